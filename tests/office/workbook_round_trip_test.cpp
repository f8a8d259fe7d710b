// Every workbook the program writes and reads back: exported and imported
// unchanged, in every view of based values, it leaves the project exactly as
// it was. One fixture carries based, 32-bit, float, list, hex, address, date
// and time parameters, IDs at and above 2^31, two languages and texts that
// repeat.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <pugixml.hpp>
#include <zip.h>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/net_compiler.h"
#include "console/console_workbooks.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_editor.h"
#include "lang/lang_tables.h"
#include "office/asu_workbook.h"
#include "office/dop_prm_workbook.h"
#include "office/dopflag_workbook.h"
#include "office/lang_workbook.h"
#include "office/message_workbook.h"
#include "office/office_conventions.h"
#include "office/param_workbook.h"
#include "office/sheet_columns.h"
#include "office/trend_workbook.h"
#include "office/workbook_importers.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "office/troubl_workbook.h"
#include "office_fixture.h"
#include "params/extra_flags.h"

namespace movra::test {
namespace {

constexpr std::uint32_t Rights = flg::MasterView | flg::MasterEdit | flg::TechnView | flg::UserView;

TParam param(const char* name, const char* kind, int format, std::uint32_t bits = Rights) {
    TParam p;
    p.Name = QString::fromLatin1(name);
    p.Kind = QString::fromLatin1(kind);
    p.FullName = p.Name + S(u" полное");
    p.FLGPRM = flgWithFormat(bits, format);
    p.IDGR = 3;
    p.IDPRM = 1;
    return p;
}

// A 32-bit value: the record and the one after it, which holds the high words.
void pair(std::vector<TParam>& t, TParam p, std::uint32_t low, std::uint32_t high, std::uint32_t def) {
    TParam h = param((p.Name.toStdString() + "_H").c_str(), p.Kind.toLatin1().constData(), sec2Frmt, 0);
    p.LOWLIM = std::uint16_t(low);
    h.LOWLIM = std::uint16_t(low >> 16);
    p.HIGHLIM = std::uint16_t(high);
    h.HIGHLIM = std::uint16_t(high >> 16);
    p.DEFAULTSET = std::uint16_t(def);
    h.DEFAULTSET = std::uint16_t(def >> 16);
    t.push_back(p);
    t.push_back(h);
}

std::uint32_t floatBits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

void fillParams() {
    ProjectModel& m = model();
    auto& t = m.TblParam;
    t.clear();
    // Based values whose display rounds: 200 shows 10 of 200 V, 100 shows 5.
    TParam p = param("UST4", "UST", int16Frmt, Rights | flg::NonVolatile);
    p.FLGPRM = flgWithBase(flgWithEditType(p.FLGPRM, 1), 1);
    p.HIGHLIM = 200;
    p.DEFAULTSET = 100;
    p.ID = std::int32_t(0x80000000u);
    p.UNITRAZM = 1;
    p.SHORTNAME = 0x12;
    t.push_back(p);
    p = param("UST8", "UST", uns16Frmt);
    p.FLGPRM = flgWithBase(p.FLGPRM, 2);
    p.HIGHLIM = 30000;
    p.DEFAULTSET = 12345;
    p.ID = std::int32_t(3000000000u);
    t.push_back(p);
    p = param("U_I32", "UST_4BYTE", int32Frmt);
    p.ID = -1;  // 4294967295
    pair(t, p, std::uint32_t(-100000), 2000000, 7);
    p = param("U_FL", "UST_4BYTE", floatFrmt, flgWithDecimals(Rights, 1));
    pair(t, p, floatBits(-1.25f), floatBits(1000.0f), floatBits(1.23456f));
    p = param("U_LIST", "UST_TEXT", NtxtFrmt);
    p.TextNet = QStringLiteral("NET_MODE");
    p.Texts = {S(u"Стоп"), S(u"Пуск"), S(u"Авто")};
    p.HIGHLIM = 2;
    p.DEFAULTSET = 2;
    t.push_back(p);
    p = param("U_HEX", "UST", Hex16Frmt);
    p.HIGHLIM = 0xFFFF;
    p.DEFAULTSET = 0xBEEF;
    t.push_back(p);
    pair(t, param("U_H32", "UST_4BYTE", Hex32Frmt), 0, 0xFFFFFFFFu, 0xDEADBEEFu);
    pair(t, param("U_IP", "UST_4BYTE", IPv4Frmt), 0, 0xFFFFFFFFu, 0xC0A80001u);
    p = param("U_MD", "UST", MonDayFrmt);
    p.DEFAULTSET = 64;
    t.push_back(p);
    p = param("U_HM", "UST", HourMinFrmt);
    p.HIGHLIM = 1439;
    p.DEFAULTSET = 90;
    t.push_back(p);
    pair(t, param("U_HMS", "UST_4BYTE", HmsFrmt), 0, 86399, 3723);
    pair(t, param("U_UT", "UST_4BYTE", UTimeFrmt), 0, 0x7FFFFFFF, 1600000000);
    p = param("T_CUR", "TEK_U", uns16Frmt, flg::MasterView);
    p.ID = std::int32_t(0x80000005u);
    t.push_back(p);
    p = param("U_INT", "UST", int16Frmt, Rights | flg::TechnEdit);
    p.FLGPRM = flgWithEditType(flgWithDecimals(p.FLGPRM, 2), 3);
    p.LOWLIM = std::uint16_t(-12345);
    p.HIGHLIM = 12345;
    p.UNITRAZM = 2;
    p.OFSHLP = S(u" Помощь с пробелом");
    p.ID = 42;
    t.push_back(p);

    m.TblEdIzm = {{QStringLiteral("none"), QString()}, {QStringLiteral("V"), S(u"В")}, {QStringLiteral("mA"), S(u"мА")}};
    m.BaseNames = {{S(u"Uном"), 200}, {S(u"Iном"), 100}};
    m.BaseViewMode = BaseViewByBase;

    auto& comps = netlist().TblOpisComponentAll;
    comps.clear();
    const char16_t* texts[] = {u"0 - Стоп", u"1 - Пуск", u"2 - Авто"};
    for (int i = 0; i < 3; ++i) {
        OpisComponent_type c;
        c.compInst = QStringLiteral("TEXT%1").arg(i);
        c.compValue = QString::fromUtf16(texts[i]);
        c.KindComp = kind::Text;
        c.setPinNet(1, QStringLiteral("NET_MODE"));
        comps.push_back(c);
    }
    netCompiler().ListTextComp = {0, 1, 2};
}

// Two languages: Russian with the default texts, the source of the others,
// and English with its own words, units and list texts; neither carries the
// parameters' IDs.
void fillLanguages() {
    const auto& t = model().TblParam;
    TListLang en;
    en.PageHead.Abbrev = QStringLiteral("ENU");
    en.DopInf = DopInfDefault();
    en.DopInf[0] = QStringLiteral("Address");
    en.DopInf[8] = QStringLiteral("Nonvolatile");
    en.DopInf[38] = QStringLiteral("Yes");
    en.DopInf[39] = QStringLiteral("No");
    en.DopInf[41] = QStringLiteral("Not editable");
    en.DopInf[42] = QStringLiteral("Edit when stopped");
    en.DopInf[43] = QStringLiteral("Edit always");
    en.DopInf[44] = QStringLiteral("Edit when stopped, no alarm");
    en.EdIzmText = {QString(), QStringLiteral("V"), QStringLiteral("mA")};
    en.ListTextUni.MListUni = {{QStringLiteral("NET_MODE"), {"Stop", "Run", "Auto"}, {}, 0, 0}};
    TListLang ru;
    ru.PageHead.Abbrev = QStringLiteral("RUS");
    ru.DopInf = DopInfDefault();
    ru.EdIzmText = {QString(), S(u"В"), S(u"мА")};
    ru.ListTextUni.MListUni = {{QStringLiteral("NET_MODE"), {S(u"Стоп"), S(u"Пуск"), S(u"Авто")}, {}, 0, 0}};
    for (TListLang* l : {&en, &ru}) {
        l->PrmUni.assign(t.begin(), t.end());
        for (auto& p : l->PrmUni) p.ID = 0;
    }
    en.PrmUni[0].FullName = QStringLiteral("Voltage limit");
    langTables().ListLang = {ru, en};
}

// What the language workbook carries, with source texts that repeat and
// translations that differ between the repeats: the fixed texts "Да" (38, 51),
// two parameters of one name and help, two lists of one parameter, a message,
// a filter and a status text twice.
void fillLanguageTexts() {
    const std::size_t n = model().TblParam.size();
    auto& langs = langTables().ListLang;
    for (std::size_t k = 0; k < langs.size(); ++k) {
        TListLang& l = langs[k];
        const bool en = k == 1;
        auto tr = [en](const char16_t* ru, const char* e) { return en ? QString::fromLatin1(e) : QString::fromUtf16(ru); };
        l.PageHead.NameLang = en ? QStringLiteral("English") : S(u"Русский");
        if (en) l.DopInf[51] = QStringLiteral("Y");
        l.CountPrm = std::int32_t(n);
        l.PrmNameSrc.assign(n, S(u"Уставка"));
        l.PrmHelpSrc.assign(n, S(u"Помощь"));
        for (std::size_t i = 0; i < n; ++i) {
            l.PrmUni[i].FullName = en ? QStringLiteral("Setpoint %1").arg(i) : S(u"Уставка");
            l.PrmUni[i].OFSHLP = en ? QStringLiteral("Help %1").arg(i) : S(u"Помощь");
        }
        l.ListTextUni.MListUni = {
            {QStringLiteral("NET_MODE"), {tr(u"Стоп", "Stop"), tr(u"Пуск", "Run"), tr(u"Авто", "Auto")},
             {S(u"Стоп"), S(u"Пуск"), S(u"Авто")}, 0, 0},
            {QStringLiteral("NET_EMPTY"), {}, {}, 0, 2},
            {QStringLiteral("NET_MODE"), {tr(u"Стоп", "Halt"), tr(u"Пуск", "Go")}, {S(u"Стоп"), S(u"Пуск")}, 0, 1}};
        l.CountEdIzm = 3;
        l.EdIzmCode = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        l.EdIzmTextSrc = {S(u"мА"), S(u"В"), S(u"В")};
        l.EdIzmText = {tr(u"мА", "mA"), tr(u"В", "V"), tr(u"В", "Volt")};
        l.CountGrp = 2;
        TGroupUni g;
        g.Gr = 1;
        g.Name = tr(u"Двигатель", "Motor");
        g.Help = tr(u"Данные", "Data");
        l.GrpUni = {g, g};
        l.GrpUni[1].Gr = 2;
        l.GrpUni[1].Name = tr(u"Двигатель", "Engine");
        l.GrpNameSrc = {S(u"Двигатель"), S(u"Двигатель")};
        l.GrpHelpSrc = {S(u"Данные"), S(u"Данные")};
        l.CountJrn = 2;
        TJrnRecNUni j;
        j.Num = 300;
        j.Name = tr(u"Авария", "Fault");
        j.Help = tr(u"Журнал", "Log");
        l.JrnUni = {j, j};
        l.JrnUni[1].Num = 301;
        l.JrnUni[1].Name = tr(u"Авария", "Trip");
        l.JrnNameSrc = {S(u"Авария"), S(u"Авария")};
        l.JrnHelpSrc = {S(u"Журнал"), S(u"Журнал")};
        l.CountMess = 2;
        l.MessPultSrc = {0, 2, {{7, S(u"Пуск")}, {7, S(u"Пуск")}}};
        l.MessPult = {0, 2, {{7, tr(u"Пуск", "Start")}, {7, tr(u"Пуск", "Go")}}};
        l.CountHeadTab = 2;
        l.HeadTabSrc = {2, {{QStringLiteral("F"), S(u"Частота"), S(u"Частота")}, {QStringLiteral("F"), S(u"Частота"), S(u"Частота")}}};
        l.HeadTab = {2, {{QStringLiteral("F"), tr(u"Частота", "Freq"), S(u"Частота")},
                         {QStringLiteral("F"), tr(u"Частота", "Frequency"), S(u"Частота")}}};
        l.CountFiltr = 2;
        l.FiltrNameSrc = {S(u"Все"), S(u"Все")};
        l.FiltrName = {tr(u"Все", "All"), tr(u"Все", "Everything")};
        l.CountSlowSost = 2;
        l.SlowSostNameSrc = {S(u"Готов"), S(u"Готов")};
        l.SlowSostName = {tr(u"Готов", "Ready"), tr(u"Готов", "Set")};
        l.CountMapeReg = 1;
        l.MapeRegNameSrc = {S(u"Регистры")};
        l.MapeRegName = {tr(u"Регистры", "Registers")};
        l.CountTrShut = 1;
        l.TrShutTextSrc = {S(u"Проверьте")};
        l.TrShutText = {tr(u"Проверьте", "Check")};
    }
    langTables().MasMessPult = {1, 2, {{7, S(u"Пуск")}, {7, S(u"Пуск")}}};
}

// The fixed text whose source holds a carriage return.
int crItem() {
    const auto& d = DopInfDefault();
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d[i].contains(u'\r')) return int(i);
    ADD_FAILURE() << "no fixed text with a carriage return";
    return 0;
}

class NoProgress : public LangImportProgress {
public:
    void setStatusText(const QString&) override {}
    void setPanelText(const QString&) override {}
};

// The language workbook of a language of ListLang, written and read back as
// the language editor does.
void langRoundTrip(const QString& dir, int lang) {
    const QString abbrev = langTables().ListLang[std::size_t(lang)].PageHead.Abbrev;
    const QString file = QDir(dir).filePath(QStringLiteral("driveLanguage") + abbrev + QStringLiteral(".xls"));
    // A workbook of that name from an earlier case stays: the export goes
    // beside it, and the import reads the one it wrote.
    QString written;
    ASSERT_TRUE(ExportLangToExcel(lang, file, &written));
    NoProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(written, progress));
}

// Console tables with IDs at and above 2^31 wherever a sheet carries an ID.
void fillConsole() {
    ConsoleTables& t = consoleTables();
    std::uint32_t id = 0x80000000u;
    for (std::size_t i = 0; i < t.DopPrmSPOZur07.size(); ++i)
        t.DopPrmSPOZur07[i] = {QStringLiteral("v%1").arg(i), QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i),
                               id++, int(i) % 5, int(i), S(u"Имя %1").arg(i)};
    const auto grn = [&](auto& table) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            TPrmGrnSPOZur07& p = table[i];
            p.NameVal_SPO = QStringLiteral("v%1").arg(i);
            p.NameSearchPrm = QStringLiteral("s%1").arg(i);
            p.NameSym = QStringLiteral("S%1").arg(i);
            p.ID = id++;
            p.InGrp = int(i) + 1;
            p.InOfGrp = int(i) + 2;
            p.NamePrm = S(u"имя %1").arg(i);
            p.NameColumn = S(u"столбец %1").arg(i);
        }
    };
    grn(t.ErrGPrmSPOZur07);
    grn(t.PuskGPrmSPOZur07);
    grn(t.PrmUF_SPOZur07);
    for (std::size_t i = 0; i < t.MassPlotter.size(); ++i)
        t.MassPlotter[i] = {QStringLiteral("par%1").arg(i), QStringLiteral("ust%1").arg(i), id++, id++, int(i),
                            int(i) + 1, int(i) + 2, int(i) + 3, QStringLiteral("P%1").arg(i),
                            QStringLiteral("U%1").arg(i)};
    t.MassLimitPrmASU_z = {{id++, 1, 2, QStringLiteral("A"), S(u"Ток"), QStringLiteral("search")},
                           {4294967295u, -1, -1, QStringLiteral("B"), S(u"Напр"), QString()}};
    t.MassPrmXML_Mass = {{5, 1, 1, QStringLiteral("X0"), QStringLiteral("x0"), QStringLiteral("xml0")},
                         {id++, 2, 2, QStringLiteral("X1"), QStringLiteral("x1"), QStringLiteral("xml1")}};
    t.SlowSostSU = {{60000, 1, 2, QStringLiteral("Inst0"), 2, {1, 0xFFFF}, {QStringLiteral("a0"), QStringLiteral("b0")},
                     {QStringLiteral("a1"), QStringLiteral("b1")}}};
    t.NastrPolzProtASU.PrmAdr = {id++, 2, 3};
    t.NastrPolzProtASU.PrmSpeed = {4, 5, 6};
    t.NastrPolzProtASU.PrmStopByte = {7, 8, 9};
    t.NastrPolzProtASU.PrmEdIzm = {id++, 11, 12};
    t.NastrPolzProtASU.countPrmIsxProt = 2;
    t.MassPrmIsxPolzProtASU = {{id++, 1, 2}, {22, 3, 4}};
    t.NastrPolzProtTMC = {{id++, 1, 1}, {32, 2, 2}, {33, 3, 3}, {34, 4, 4}};
    t.MassPolzProtTMC = {2, {{id++, 1, 2, id++, 3, 4}, {42, 5, 6, 4294967295u, 7, 8}}};
    t.FiltrMexSPO = 0x5A5;

    TTrend_type e;
    e.ID = 0;
    e.nGr = 3;
    e.InGr = 1;
    e.Sym = QStringLiteral("Ust");
    e.Name = S(u"Уставка");
    e.Typ = 2;
    e.TypIndEvent = 1;
    TPrm_type a{4, 5, 0x80000000u, QStringLiteral("pI"), S(u"Ток"), S(u"I, А")};
    TPrm_type b{1, 2, 4294967295u, QStringLiteral("pU"), S(u"Напряжение"), QStringLiteral("U")};
    e.MassAdrPrm = {a, b};
    e.CountPrm = 2;
    t.MassTrend_type = {e};
    t.CountMassTrend = 1;
    for (int f = 0; f < kFiltrCount; ++f) t.FiltrTrend[std::size_t(f)].Name = S(u"Фильтр %1").arg(f);

    TEventU ev;
    ev.Name = S(u"Перегрев");
    ev.Gr = 2;
    ev.InGr = 5;
    ev.AdrPrm = 0x105;
    ev.YesMarsh = true;
    ev.Level = 1;
    ev.FlgMenu = 3;
    ev.contWind = 1;
    TWindTr w;
    w.NameWind = QStringLiteral("W0");
    w.NameHelp = S(u"Проверьте|питание");
    w.NameKnYes = S(u"Да");
    w.NameKnNot = S(u"Нет");
    w.NameKnESC = QStringLiteral("Esc");
    w.NomWindYes = 1;
    w.NomWindNot = 2;
    w.WindEnd = true;
    w.YesKnESC = true;
    w.NomWindParent = -1;
    w.ColorBrush = 0xFFCC00;
    w.ColorFont = clWindowText;
    w.countCharNameWind = 120;
    w.countCharHelp = 300;
    w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = 16;
    ev.MassWind = {w};
    t.EventU = {ev};
    t.DlNameWind = 120;
    t.DlHelpWind = 300;
    t.DlNameKnWind = 16;

    t.DefaultASU = {3, {300, 1153, 65535}, 2, {0, 7}};
}

class WorkbookRoundTripTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        resetConsoleTables();
        resetDopFlagNames();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        installConsoleWorkbookHooks();
        fillParams();
        fillLanguages();
        fillConsole();
    }
    void TearDown() override {
        consoleWorkbookHooks() = {};
        resetConsoleTables();
        resetDopFlagNames();
        OfficeTest::TearDown();
    }
    QTemporaryDir dir;
};

// The language texts some workbook changed: language, set and item.
QStringList langDiff(const std::vector<TListLang>& before) {
    QStringList d;
    const auto& now = langTables().ListLang;
    if (now.size() != before.size()) return {QStringLiteral("languages")};
    for (std::size_t k = 0; k < now.size(); ++k) {
        const TListLang &a = before[k], &b = now[k];
        const QString l = a.PageHead.Abbrev + QStringLiteral(": ");
        for (std::size_t i = 0; i < a.PrmUni.size() && i < b.PrmUni.size(); ++i)
            if (!(a.PrmUni[i] == b.PrmUni[i]))
                d << l + QStringLiteral("parameter %1 '%2'/'%3' -> '%4'/'%5'")
                             .arg(i)
                             .arg(a.PrmUni[i].FullName, a.PrmUni[i].OFSHLP, b.PrmUni[i].FullName, b.PrmUni[i].OFSHLP);
#define MOVRA_FIELD(f) \
    if (!(a.f == b.f)) d << l + QStringLiteral(#f);
        MOVRA_FIELD(PrmUni.size()) MOVRA_FIELD(ListTextUni) MOVRA_FIELD(EdIzmText) MOVRA_FIELD(GrpUni) MOVRA_FIELD(JrnUni)
        MOVRA_FIELD(MessPult) MOVRA_FIELD(HeadTab) MOVRA_FIELD(FiltrName) MOVRA_FIELD(SlowSostName)
        MOVRA_FIELD(MapeRegName) MOVRA_FIELD(TrShutText) MOVRA_FIELD(DopInf)
#undef MOVRA_FIELD
    }
    return d;
}

// Imports a parameter workbook and says which rows changed which fields.
QString paramDiff(const std::vector<TParam>& before) {
    const auto& t = model().TblParam;
    QStringList d;
    for (std::size_t i = 0; i < t.size() && i < before.size(); ++i) {
        const TParam &a = before[i], &b = t[i];
        if (a == b) continue;
        QStringList f;
        if (a.FLGPRM != b.FLGPRM) f << QStringLiteral("FLGPRM %1->%2").arg(a.FLGPRM, 0, 16).arg(b.FLGPRM, 0, 16);
        if (a.LOWLIM != b.LOWLIM) f << QStringLiteral("LOWLIM %1->%2").arg(a.LOWLIM).arg(b.LOWLIM);
        if (a.HIGHLIM != b.HIGHLIM) f << QStringLiteral("HIGHLIM %1->%2").arg(a.HIGHLIM).arg(b.HIGHLIM);
        if (a.DEFAULTSET != b.DEFAULTSET) f << QStringLiteral("DEFAULTSET %1->%2").arg(a.DEFAULTSET).arg(b.DEFAULTSET);
        if (a.ID != b.ID) f << QStringLiteral("ID %1->%2").arg(std::uint32_t(a.ID)).arg(std::uint32_t(b.ID));
        if (a.UNITRAZM != b.UNITRAZM) f << QStringLiteral("UNITRAZM %1->%2").arg(a.UNITRAZM).arg(b.UNITRAZM);
        if (a.OFSHLP != b.OFSHLP) f << QStringLiteral("OFSHLP '%1'->'%2'").arg(a.OFSHLP, b.OFSHLP);
        if (a.SHORTNAME != b.SHORTNAME) f << QStringLiteral("SHORTNAME");
        if (a.ADDRPAR != b.ADDRPAR) f << QStringLiteral("ADDRPAR");
        d << a.Name + QStringLiteral(": ") + (f.isEmpty() ? QStringLiteral("other") : f.join(u", "));
    }
    return d.join(u"; ");
}

struct Case {
    const char* name;
    std::function<void()> prepare;  // changes to the fixture before the export
    std::function<void(const QString& dir)> roundTrip;
};

TEST_F(WorkbookRoundTripTest, AnUnchangedWorkbookLeavesTheProjectAsItWas) {
    // The parameter window shows "по Base" for the import, whatever view the
    // export was made in, and goes back to the user's view after it.
    auto importParams = [](const QString& path) {
        const int view = model().BaseViewMode;
        model().BaseViewMode = BaseViewByBase;
        EXPECT_TRUE(ImportParamFromExcelReported(path));
        model().BaseViewMode = view;
    };
    const Case cases[] = {
        {"parameters", [] {},
         [&](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcel(&path));
             importParams(path);
         }},
        {"parameters of a single-language project", [] { langTables().ListLang.clear(); },
         [&](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcel(&path));
             importParams(path);
         }},
        {"parameters with the address column", [] {
             model().ProjectNastr.VerForPelta = 1;
             model().TblParam[0].ADDRPAR = QStringLiteral(" 0x8000");
         },
         [&](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcel(&path));
             importParams(path);
         }},
        {"parameters, English", [] { model().ProjectNastr.VerForPelta = 1; },
         [&](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcelLang(1, &path));
             importParams(path);
         }},
        {"parameters, Russian of a multilingual project", [] {},
         [&](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcelLang(0, &path));
             importParams(path);
         }},
        {"console extra parameters", [] {},
         [](const QString&) {
             ASSERT_TRUE(ExportDopPrmExcel());
             ASSERT_TRUE(ImportDopPrmExcel(nullptr, dopPrmWorkbookName()));
         }},
        {"event list", [] {},
         [](const QString&) {
             exportTrendListWorkbook();
             importTrendListWorkbook(QStringLiteral("t"));
         }},
        {"troubleshooting", [] {},
         [](const QString&) {
             exportTroublWorkbook();
             importTroublWorkbook(QStringLiteral("t"));
         }},
        {"SCADA access", [] {},
         [](const QString&) {
             exportDostupASUWorkbook();
             importDostupASUWorkbook(QStringLiteral("t"));
         }},
        {"extra flags", [] {},
         [](const QString&) {
             QString path;
             ASSERT_TRUE(ExportDopFlagPrmExcel(&path));
             ASSERT_TRUE(ImportDopFlagPrmExcel(path));
         }},
        {"language, English", fillLanguageTexts,
         [](const QString& dir) { langRoundTrip(dir, 1); }},
        {"language with empty sets",
         [] {
             fillLanguageTexts();
             TListLang& l = langTables().ListLang[1];
             l.CountJrn = l.CountGrp = l.CountFiltr = l.CountSlowSost = l.CountMapeReg = l.CountTrShut = 0;
             l.JrnUni.clear();
             l.GrpUni.clear();
             l.FiltrName.clear();
             l.SlowSostName.clear();
             l.MapeRegName.clear();
             l.TrShutText.clear();
             l.ListTextUni.MListUni = {{QStringLiteral("NET_EMPTY"), {}, {}, 0, 2}};
         },
         [](const QString& dir) { langRoundTrip(dir, 1); }},
        {"language, Russian", fillLanguageTexts,
         [](const QString& dir) { langRoundTrip(dir, 0); }},
        // Texts holding a carriage return and a text that looks like the
        // workbook format's own escape, brought back by the workbook alone.
        {"language, texts with control characters",
         [] {
             fillLanguageTexts();
             for (TListLang& l : langTables().ListLang) {
                 l.PrmNameSrc[1] = S(u"Значение\rпараметра:");
                 l.MessPultSrc.Items[1].Text = S(u"Код_x0041_");
             }
             langTables().MasMessPult.Items[1].Text = S(u"Код_x0041_");
             TListLang& en = langTables().ListLang[1];
             en.PrmUni[1].FullName = QStringLiteral("Value\rof prm:");
             en.MessPult.Items[1].Text = QStringLiteral("Code_x0041_\x01");
             en.DopInf[std::size_t(crItem())] = QStringLiteral("Value\r\nof parameter:");
         },
         [](const QString& dir) {
             const QString file = QDir(dir).filePath(QStringLiteral("driveLanguageENU.xls"));
             QString written;
             ASSERT_TRUE(ExportLangToExcel(1, file, &written));
             TListLang& en = langTables().ListLang[1];
             const TListLang kept = en;
             en.PrmUni[1].FullName.clear();
             en.MessPult.Items[1].Text.clear();
             en.DopInf[std::size_t(crItem())].clear();
             NoProgress progress;
             ASSERT_TRUE(ImportLangFromExcel(written, progress));
             EXPECT_EQ(en.PrmUni[1].FullName, kept.PrmUni[1].FullName);
             EXPECT_EQ(en.MessPult.Items[1].Text, kept.MessPult.Items[1].Text);
             EXPECT_EQ(en.DopInf[std::size_t(crItem())], kept.DopInf[std::size_t(crItem())]);
         }},
    };
    // Every workbook in every view of based values the parameter window may be in.
    const std::pair<int, const char*> views[] = {
        {BaseViewByBase, "по Base"}, {BaseViewPercent, "Проценты"}, {BaseViewRaw, "Без пересчета"}};
    for (const Case& c : cases) {
        for (const auto& [view, viewName] : views) {
            SCOPED_TRACE(std::string(c.name) + ", " + viewName);
            SetUp();
            ui.dialogs.clear();
            ui.sink.clear();
            c.prepare();
            model().BaseViewMode = view;
            const std::vector<TParam> params = model().TblParam;
            const ConsoleTables console = consoleTables();
            const auto flagNames = DopFlagNames();
            const std::vector<TListLang> langs = langTables().ListLang;
            c.roundTrip(dir.path());
            EXPECT_EQ(paramDiff(params).toStdString(), "");
            EXPECT_TRUE(model().TblParam == params);
            EXPECT_EQ(consoleDiff(console, consoleTables()).join(u", ").toStdString(), "");
            EXPECT_EQ(DopFlagNames(), flagNames);
            EXPECT_EQ(langDiff(langs).join(u"; ").toStdString(), "");
            EXPECT_EQ(model().BaseViewMode, view);  // the window's view stays the user's
            EXPECT_TRUE(ui.dialogs.texts().filter(S(u"Неверный")).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
            // Nothing was refused: an unchanged cell is never a changed one.
            EXPECT_TRUE(ui.sink.logLines().filter(QRegularExpression(S(u"не принято: [1-9]"))).isEmpty())
                << ui.sink.logLines().join(u'\n').toStdString();
            TearDown();
        }
    }
}

// Runs `edit` (Python over the open workbook `wb`) on a written workbook.
void editBook(const QString& path, const QString& edit) {
    ASSERT_FALSE(runPython(QStringLiteral("import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\n") + edit +
                               QStringLiteral("\nwb.save(sys.argv[1])\n"),
                           {path})
                     .isNull());
}

// Python that sets column `col` of the row whose column `keyCol` holds `key`
// on the sheet the Python expression `sheet` names.
QString setWhere(const QString& sheet, int keyCol, const QString& key, int col, const QString& value) {
    return QStringLiteral("ws = %1\nfor r in range(1, ws.max_row + 1):\n"
                          "    if str(ws.cell(row=r, column=%2).value).strip() == %3:\n"
                          "        ws.cell(row=r, column=%4).value = %5\n")
        .arg(sheet)
        .arg(keyCol)
        .arg(pyText(key))
        .arg(col)
        .arg(value);
}

// Every importer against a workbook it wrote, with cells a user may type
// that no field of it holds: each is refused, counted with its reason, and
// never taken as another value.
TEST_F(WorkbookRoundTripTest, BadCellsOfEveryImporterAreRefusedAndCounted) {
    const struct {
        const char* importer;
        std::function<void()> prepare;
        std::function<void(const QString& dir)> run;  // exports, edits, imports
        const char16_t* logged;                        // in the log
    } cases[] = {
        // A new name: the row is no longer the parameter's and is not taken.
        {"parameters: a default past Max, a new name", [] { model().BaseViewMode = BaseViewRaw; },
         [](const QString&) {
             QString path;
             ASSERT_TRUE(ExportParamToExcel(&path));
             const QString sheet = QStringLiteral("wb.worksheets[1]");
             editBook(path, setWhere(sheet, 2, QStringLiteral("U_INT"), 15, QStringLiteral("'200'")) +
                                setWhere(sheet, 2, QStringLiteral("U_INT"), 3, QStringLiteral("'Other'")));
             EXPECT_TRUE(ImportParamFromExcel(path));
         },
         u"строк с неизвестным параметром: 1"},
        {"extra flags: masks past 32 bits, negative, a word",
         [] {},
         [](const QString&) {
             QString path;
             ASSERT_TRUE(ExportDopFlagPrmExcel(&path));
             const QString sheet = QStringLiteral("wb[%1]").arg(pyText(DopFlagMaskSheetName));
             editBook(path, setWhere(sheet, 1, QStringLiteral("0"), 7, QStringLiteral("4294967297")) +
                                setWhere(sheet, 1, QStringLiteral("1"), 7, QStringLiteral("-1")) +
                                setWhere(sheet, 1, QStringLiteral("2"), 7, QStringLiteral("'abc'")));
             // Taken whole or not at all: the book is refused.
             EXPECT_THROW(ImportDopFlagPrmExcel(path), DopFlagImportError);
         },
         u"ячеек не принято: 3"},
        {"event list: a word as a kind", [] {},
         [](const QString&) {
             exportTrendListWorkbook();
             editBook(trendListWorkbookFile(), QStringLiteral("wb['Список трендов']['G2'] = 'abc'"));
             importTrendListWorkbook(QStringLiteral("t"));
         },
         u"ячеек не принято: 1"},
        {"troubleshooting: a word as an address", [] {},
         [](const QString&) {
             exportTroublWorkbook();
             editBook(workbookSaveName(troublWorkbookFile()), QStringLiteral("wb['Маршруты TroublShuting']['F4'] = 'abc'"));
             importTroublWorkbook(QStringLiteral("t"));
         },
         u"маршруты не изменены"},
        {"SCADA access: an address past 16 bits", [] {},
         [](const QString&) {
             exportDostupASUWorkbook();
             editBook(workbookSaveName(dostupASUWorkbookFile()),
                      QStringLiteral("wb['Параметры доступа по АСУ']['D2'] = 70000"));
             importDostupASUWorkbook(QStringLiteral("t"));
         },
         u"ячеек не принято: 1"},
        {"extra parameters: a word as a group", [] {},
         [](const QString&) {
             ASSERT_TRUE(ExportDopPrmExcel());
             editBook(workbookSaveName(dopPrmWorkbookName()), QStringLiteral("wb['Список специальных параметров']['F2'] = 'x'"));
             EXPECT_THROW(ImportDopPrmExcel(nullptr, dopPrmWorkbookName()), DopPrmImportError);
         },
         u"таблицы не изменены"},
        {"language: a translation of a second register", fillLanguageTexts,
         [](const QString& dir) {
             QString written;
             ASSERT_TRUE(ExportLangToExcel(1, QDir(dir).filePath(QStringLiteral("driveLanguageENU.xls")), &written));
             editBook(written, setWhere(QStringLiteral("wb[%1]").arg(pyText(S(u"Наименование параметров"))), 1, QStringLiteral("U_H32_H"), 5,
                                        QStringLiteral("'high word'")));
             NoProgress progress;
             EXPECT_TRUE(ImportLangFromExcel(written, progress));
         },
         u"второй регистр 32-битного параметра не переводится"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.importer);
        SetUp();
        ui.dialogs.clear();
        ui.sink.clear();
        c.prepare();
        const std::vector<TParam> params = model().TblParam;
        const ConsoleTables console = consoleTables();
        const std::vector<TListLang> langs = langTables().ListLang;
        c.run(dir.path());
        // No value became another: what was refused kept what it was.
        EXPECT_EQ(paramDiff(params).toStdString(), "");
        EXPECT_EQ(consoleDiff(console, consoleTables()).join(u", ").toStdString(), "");
        EXPECT_EQ(langDiff(langs).join(u"; ").toStdString(), "");
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf16(c.logged))) << log.toStdString();
        TearDown();
    }
}

// Cells put into a parameter workbook's parameter sheet.
void editSheet(const QString& path, const QString& cells) {
    runPython(QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[1]
for cell, value in %1:
    ws[cell] = value
wb.save(sys.argv[1])
)").arg(cells),
              {path});
}

TEST_F(WorkbookRoundTripTest, ChangedCellsAreReadWithTheTextsOfTheWorkbooksLanguage) {
    QString path;
    ASSERT_TRUE(ExportParamToExcelLang(1, &path));
    // UST4 (row 2): not non-volatile, edited always, in mA, a new based limit;
    // U_LIST (row 8): the English text of its default.
    editSheet(path, QStringLiteral(u"[('I2', 'No'), ('L2', 'Edit always'), ('F2', 'mA'), ('E2', '20'), "
                                   u"('O8', 'Run')]"));
    std::vector<TParam> want = model().TblParam;
    want[0].FLGPRM = flgWithEditType(want[0].FLGPRM & ~flg::NonVolatile, 2);
    want[0].UNITRAZM = 2;
    want[0].HIGHLIM = 410;  // 20 of 200 V: 409.6 of 4096
    want[6].DEFAULTSET = 1;
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(paramDiff(want).toStdString(), "");
}


// ---------------------------------------------------------------- mutation

// A workbook's sheet parts edited in place through their XML, as a
// spreadsheet program would leave them after one edit by hand.
class BookXml {
public:
    explicit BookXml(const QString& path) : path_(path) {
        int err = 0;
        zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
        if (!z) return;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            std::string data(st.size, '\0');
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
            members_.emplace_back(st.name, std::move(data));
        }
        zip_discard(z);
    }
    // The sheet part of a sheet name; empty when the book has none.
    std::string member(const QString& sheet) const {
        pugi::xml_document wb, rels;
        wb.load_string(find("xl/workbook.xml").c_str());
        rels.load_string(find("xl/_rels/workbook.xml.rels").c_str());
        for (pugi::xml_node sh : wb.document_element().child("sheets").children("sheet")) {
            if (QString::fromUtf8(sh.attribute("name").value()) != sheet) continue;
            for (pugi::xml_node r : rels.document_element().children("Relationship"))
                if (std::strcmp(r.attribute("Id").value(), sh.attribute("r:id").value()) == 0) {
                    std::string target = r.attribute("Target").value();
                    return target.rfind("/", 0) == 0 ? target.substr(1) : "xl/" + target;
                }
        }
        return {};
    }
    std::string find(const std::string& name) const {
        for (const auto& [n, d] : members_)
            if (n == name) return d;
        return {};
    }
    void put(const std::string& name, std::string data) {
        for (auto& [n, d] : members_)
            if (n == name) {
                d = std::move(data);
                return;
            }
        members_.emplace_back(name, std::move(data));
    }
    bool save(const QString& path) const {
        int err = 0;
        QFile::remove(path);
        zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z) return false;
        for (const auto& [n, d] : members_) {
            zip_source_t* src = zip_source_buffer(z, d.data(), d.size(), 0);
            if (zip_file_add(z, n.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(src);
                zip_discard(z);
                return false;
            }
        }
        return zip_close(z) == 0;
    }

private:
    QString path_;
    std::vector<std::pair<std::string, std::string>> members_;
};

std::string cellRef(int row, int col) { return ExcelCellName(col - 1, row).toStdString(); }

// The <c> of a cell, made (in column order, its row too) when it is not there.
pugi::xml_node cellNode(pugi::xml_node data, int row, int col) {
    pugi::xml_node r;
    for (pugi::xml_node n : data.children("row")) {
        const int at = n.attribute("r").as_int();
        if (at == row) r = n;
        if (at >= row) {
            if (!r) {
                r = data.insert_child_before("row", n);
                r.append_attribute("r") = row;
            }
            break;
        }
    }
    if (!r) {
        r = data.append_child("row");
        r.append_attribute("r") = row;
    }
    const std::string ref = cellRef(row, col);
    for (pugi::xml_node c : r.children("c")) {
        long long cr = 0, cc = 0;
        const QString a = QString::fromLatin1(c.attribute("r").value());
        int letters = 0;
        while (letters < a.size() && a[letters].isLetter()) ++letters;
        for (int i = 0; i < letters; ++i) cc = cc * 26 + (a[i].unicode() - 'A' + 1);
        cr = a.mid(letters).toLongLong();
        (void)cr;
        if (cc == col) return c;
        if (cc > col) {
            pugi::xml_node made = r.insert_child_before("c", c);
            made.append_attribute("r") = ref.c_str();
            return made;
        }
    }
    pugi::xml_node made = r.append_child("c");
    made.append_attribute("r") = ref.c_str();
    return made;
}

void clearCell(pugi::xml_node c) {
    while (c.first_child()) c.remove_child(c.first_child());
    c.remove_attribute("t");
}

// Moves the rows from `from` on by `by` (1: down, -1: up over a deleted row).
void shiftRows(pugi::xml_node data, int from, int by) {
    for (pugi::xml_node n : data.children("row")) {
        const int at = n.attribute("r").as_int();
        if (at < from) continue;
        n.attribute("r") = at + by;
        for (pugi::xml_node c : n.children("c")) {
            QString a = QString::fromLatin1(c.attribute("r").value());
            int letters = 0;
            while (letters < a.size() && a[letters].isLetter()) ++letters;
            c.attribute("r") = (a.left(letters) + QString::number(at + by)).toLatin1().constData();
        }
    }
}

enum class Damage { Blank, Merged, Word, Fraction, TooLarge, Negative, FormulaNoValue, ErrorValue, EmptyRowAbove, RowDeleted, True, Date };

// The cell style a book's styles get for a date (see withDateStyle).
int dateStyleIndex = 0;

// The book's style part with one more cell style, showing a number by the
// format `numFmtId` (`code`: a format of the book's own under that number);
// its index goes to `index`.
std::string withNumberStyle(const std::string& xml, int numFmtId, const char* code, int& index) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    pugi::xml_node sheet = doc.document_element();
    if (code) {
        pugi::xml_node fmts = sheet.child("numFmts");
        if (!fmts) fmts = sheet.prepend_child("numFmts");
        pugi::xml_node f = fmts.append_child("numFmt");
        f.append_attribute("numFmtId") = numFmtId;
        f.append_attribute("formatCode") = code;
        if (pugi::xml_attribute count = fmts.attribute("count")) count = count.as_int() + 1;
    }
    pugi::xml_node xfs = sheet.child("cellXfs");
    if (!xfs) xfs = sheet.append_child("cellXfs");
    int n = 0;
    for (pugi::xml_node x : xfs.children("xf")) (void)x, ++n;
    pugi::xml_node xf = xfs.append_child("xf");
    xf.append_attribute("numFmtId") = numFmtId;
    xf.append_attribute("applyNumberFormat") = 1;
    if (pugi::xml_attribute count = xfs.attribute("count")) count = n + 1;
    index = n;
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// The book's style part with one more cell style, showing a number as a
// date (the built-in format 14); its index goes to dateStyleIndex.
std::string withDateStyle(const std::string& xml) { return withNumberStyle(xml, 14, nullptr, dateStyleIndex); }
const char* damageName(Damage d) {
    switch (d) {
        case Damage::Blank: return "blank";
        case Damage::Merged: return "merged into the cell before";
        case Damage::Word: return "\"abc\"";
        case Damage::Fraction: return "2.5";
        case Damage::TooLarge: return "too large";
        case Damage::Negative: return "-7";
        case Damage::FormulaNoValue: return "a formula without its value";
        case Damage::ErrorValue: return "#VALUE!";
        case Damage::EmptyRowAbove: return "an empty row above";
        case Damage::RowDeleted: return "the row deleted";
        case Damage::True: return "TRUE";
        case Damage::Date: return "a date (15.03.2023)";
    }
    return "";
}

// Applies one damage to cell (row, col) of a sheet part's XML.
std::string damaged(const std::string& xml, int row, int col, Damage d, const SheetColumn& column) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    pugi::xml_node ws = doc.document_element();
    pugi::xml_node data = ws.child("sheetData");
    const auto setInline = [&](const char* text) {
        pugi::xml_node c = cellNode(data, row, col);
        clearCell(c);
        c.append_attribute("t") = "inlineStr";
        c.append_child("is").append_child("t").text() = text;
    };
    // A cached value, of the given cell type (none: a number).
    const auto setValue = [&](const std::string& v, const char* type = nullptr) {
        pugi::xml_node c = cellNode(data, row, col);
        clearCell(c);
        if (type) c.append_attribute("t") = type;
        c.append_child("v").text() = v.c_str();
    };
    switch (d) {
        case Damage::Blank: clearCell(cellNode(data, row, col)); break;
        case Damage::Merged: {
            // Merged with the cell before it (the row above in column A): the
            // hidden cell's value is gone, as the spreadsheet program drops it.
            clearCell(cellNode(data, row, col));
            const std::string ref = col > 1 ? cellRef(row, col - 1) + ":" + cellRef(row, col)
                                            : cellRef(row - 1, col) + ":" + cellRef(row, col);
            pugi::xml_node merges = ws.child("mergeCells");
            if (!merges) merges = ws.insert_child_after("mergeCells", data);
            merges.append_child("mergeCell").append_attribute("ref") = ref.c_str();
            break;
        }
        case Damage::Word: setInline("abc"); break;
        case Damage::Fraction: setValue("2.5"); break;
        case Damage::TooLarge: setValue(std::to_string(column.range.max + 1)); break;
        case Damage::Negative: setValue("-7"); break;
        case Damage::FormulaNoValue: {
            pugi::xml_node c = cellNode(data, row, col);
            clearCell(c);
            c.append_child("f").text() = "1+1";
            break;
        }
        case Damage::ErrorValue: setValue("#VALUE!", "e"); break;
        case Damage::True: setValue("1", "b"); break;
        case Damage::Date: {
            pugi::xml_node c = cellNode(data, row, col);
            clearCell(c);
            c.remove_attribute("s");
            c.append_attribute("s") = dateStyleIndex;
            c.append_child("v").text() = "45000";
            break;
        }
        case Damage::EmptyRowAbove: shiftRows(data, row, 1); break;
        case Damage::RowDeleted:
            for (pugi::xml_node n : data.children("row"))
                if (n.attribute("r").as_int() == row) {
                    data.remove_child(n);
                    break;
                }
            shiftRows(data, row + 1, -1);
            break;
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// The text of every filled cell of a sheet in the columns of a table, row by
// row with empty rows left out (a re-export writes spare rows of its own).
using CellSpelling = std::function<QString(const SheetColumn&, const QString&)>;
QStringList sheetRows(const QString& path, const SheetTable& table, const QHash<QPair<int, int>, QString>& replace = {},
                      const CellSpelling& spelling = {}) {
    WorkbookReader book;
    SheetBlock b;
    QStringList rows;
    if (!book.open(path) || !book.findSheet(table.sheet)) return rows;
    book.readBlock(book.findSheet(table.sheet), 1, 1, kReadRows, kReadCols, b);
    for (int r = table.firstRow; r <= kReadRows; ++r) {
        QStringList cells;
        bool any = false;
        for (const SheetColumn& c : table.columns) {
            QString t = b.text(r, c.col).trimmed();
            if (t.isEmpty() && replace.contains({r, c.col})) t = replace.value({r, c.col});
            if (spelling) t = spelling(c, t);
            any = any || !t.isEmpty();
            cells << t;
        }
        if (any) rows << cells.join(u'|');
    }
    return rows;
}

// The console message book as an engineer keeps it (the program reads it,
// never writes it): codes in A and texts in B from row 3, numbers as numbers.
QString writeMessageBook() {
    WorkbookWriter w;
    w.setSheetName(1, QStringLiteral("1"));
    w.setText(1, 1, 1, S(u"Код"));
    w.setText(1, 1, 2, S(u"Сообщение"));
    // A book of no messages would give the mutation test no cell to damage.
    if (langTables().MasMessPult.Items.empty()) langTables().MasMessPult = {1, 2, {{7, S(u"Пуск")}, {9, S(u"Стоп")}}};
    int row = 3;
    for (const TDescriptorMessPultUni& m : langTables().MasMessPult.Items) {
        w.setNumber(1, row, 1, m.Code);
        w.setText(1, row, 2, m.Text);
        ++row;
    }
    const QString path = messagePultPath(projectFileState().ProjectPath) + QStringLiteral("x");
    EXPECT_TRUE(w.save(path));
    return path;
}

// The language book in the mutation test: the fixture's second language with
// every text the book carries. Each import starts from those texts (a case
// taken leaves its own), and a refused one must leave them byte for byte.
std::vector<TListLang>& mutatedLanguages() {
    static std::vector<TListLang> base;
    return base;
}
QString exportMutatedLanguage() {
    // A new fixture has no filter texts yet: the first export of a test fills them.
    if (langTables().ListLang[1].CountFiltr == 0) {
        fillLanguageTexts();
        mutatedLanguages() = langTables().ListLang;
    }
    QString written;
    EXPECT_TRUE(ExportLangToExcel(1, langWorkbookPath(QStringLiteral("ENU")), &written));
    return written;
}
void importMutatedLanguage(const QString& path) {
    langTables().ListLang = mutatedLanguages();
    NoProgress progress;
    EXPECT_TRUE(ImportLangFromExcel(path, progress));
}

// Whether row r of a sheet's block is one of the table's rows: its key in
// column A, or none of the other tables' keys of the sheet.
bool rowOfTable(const SheetBlock& b, int r, const SheetTable& table, const BookTables& tables) {
    const QString a = b.text(r, 1).trimmed();
    if (!table.rowKey.isEmpty()) return a.startsWith(table.rowKey);
    for (const SheetTable& other : tables.sheets)
        if (other.sheet == table.sheet && !other.rowKey.isEmpty() && a.startsWith(other.rowKey)) return false;
    return true;
}

// How the test drives one registered importer (office/workbook_importers.h),
// found by the name the registry gives it; the registry gives its tables.
struct MutatedImporter {
    const char* name;
    std::function<QString()> exportBook;  // the book written
    std::function<void(const QString& path)> import;  // refusals as they come (log or exception)
    // Whether the log says a cell was counted as not taken (the book taken
    // otherwise, that cell's value kept): none for the books refused whole.
    std::function<bool(const QString& log)> countedNotTaken = {};
    // What the log says when the book is refused whole.
    QString refusal = S(u"не принят");
    // A cell as the export spells the value it was read as.
    CellSpelling spelling = {};
};

// Every declared column of every importer's sheets, damaged one way at a
// time in a book the program exported: the book is refused whole, the sheet
// and cell named and every table as it was, or the cell is taken exactly as
// it stands (a re-export writes it back as the damaged book has it).
std::vector<MutatedImporter> mutatedImporters(ScopedUi& ui) {
    return {
        {"troubleshooting routes",
         [] {
             EXPECT_TRUE(ExportTroublShutingExcel());
             return workbookSaveName(troublWorkbookFile());
         },
         [](const QString& p) { ImportTroublShutingExcel(p); }},
        {"SCADA access",
         [] {
             EXPECT_TRUE(ExportDostupASUExcel());
             return workbookSaveName(dostupASUWorkbookFile());
         },
         [](const QString& p) { ImportDostupASUExcel(p); }},
        {"event list",
         [] {
             EXPECT_TRUE(ExportSpisTrendExcel());
             return workbookSaveName(trendListWorkbookFile());
         },
         // As the editor imports it: the buffer merged into the list.
         [](const QString&) { importTrendListWorkbook(QStringLiteral("t")); }},
        {"console extra parameters",
         [] {
             // The meter's entries have no names or symbols of their own: given
             // some (once, not again over a name a case emptied), their columns
             // are damaged too.
             auto& meter = consoleTables().MassPrmElectr_z;
             const bool unnamed = std::all_of(meter.cbegin(), meter.cend(), [](const TMasPrmDop_type& g) {
                 return std::all_of(g.cbegin(), g.cend(), [](const TPrmDop_type& p) { return p.Name.isEmpty() && p.Sym.isEmpty(); });
             });
             for (std::size_t g = 0; unnamed && g < meter.size(); ++g)
                 for (std::size_t i = 0; i < meter[g].size(); ++i) {
                     meter[g][i].Name = S(u"счетчик %1.%2").arg(g).arg(i);
                     meter[g][i].Sym = QStringLiteral("E%1_%2").arg(g).arg(i);
                 }
             EXPECT_TRUE(ExportDopPrmExcel());
             return workbookSaveName(dopPrmWorkbookName());
         },
         [](const QString& p) {
             try {
                 ImportDopPrmExcel(nullptr, p);
             } catch (const DopPrmImportError&) {
             }
         }},
        {"extra flags",
         [] {
             // Every flag named, so that the export fills each bit column.
             // (Once: not again over a name a case emptied.)
             for (int b = 0; DopFlagNames()[DopFlagCount - 1].isEmpty() && b < DopFlagCount; ++b)
                 if (DopFlagNames()[std::size_t(b)].isEmpty()) DopFlagNames()[std::size_t(b)] = QStringLiteral("F%1").arg(b);
             QString written;
             EXPECT_TRUE(ExportDopFlagPrmExcel(&written));
             return written;
         },
         [](const QString& p) {
             try {
                 ImportDopFlagPrmExcel(p);
             } catch (const DopFlagImportError&) {
             }
         }},
        {"console messages", writeMessageBook,
         [](const QString& p) { ReadMessagePultExcel(p); }},
        // The parameter book counts a cell it cannot take in its report and
        // keeps the value; a cell that holds no value refuses it whole.
        {"parameters",
         [] {
             QString written;
             EXPECT_TRUE(ExportParamToExcel(&written));
             return written;
         },
         [](const QString& p) {
             try {
                 ImportParamFromExcel(p);
             } catch (const ParamImportError&) {
             }
         },
         [](const QString& log) {
             return !log.contains(S(u"измененных ячеек не принято: 0;")) ||
                    !log.contains(S(u"строк с неизвестным параметром: 0"));
         },
         S(u"книга не принята"),
         // The short name is read as hex and written back with eight digits.
         // "Доступ ASU" and "Доступ USB" show two of its bits, so a short
         // name taken changes them: they are left out of the comparison (an
         // edit of theirs taken would show in the short name).
         [](const SheetColumn& c, const QString& t) {
             if (c.name == S(u"Доступ ASU") || c.name == S(u"Доступ USB")) return QString();
             bool ok = false;
             const uint v = t.toUInt(&ok, 16);
             return c.name == S(u"Кратк. имя") && ok ? QStringLiteral("%1").arg(v, 8, 16, QChar(u'0')).toUpper() : t;
         }},
        // The language book: a damaged cell refuses it whole, every language
        // as it was; an edited source text, a deleted row or a text past its
        // field is counted as not taken, the rest of the book taken.
        {"languages", exportMutatedLanguage,
         [&ui](const QString& p) {
             importMutatedLanguage(p);
             if (ui.sink.logLines().join(u'\n').contains(S(u"книга не принята, тексты языков не изменены")))
                 EXPECT_EQ(langDiff(mutatedLanguages()).join(u"; ").toStdString(), "");
         },
         [](const QString& log) { return log.contains(S(u"ячеек не принято")); }, S(u"книга не принята")},
    };
}

TEST_F(WorkbookRoundTripTest, EveryDeclaredColumnRefusesDamageOrTakesTheCellAsItStands) {
    const std::vector<MutatedImporter> importers = mutatedImporters(ui);
    const Damage cellDamages[] = {Damage::Blank,    Damage::Merged,         Damage::Word,
                                  Damage::Fraction, Damage::TooLarge,       Damage::Negative,
                                  Damage::FormulaNoValue, Damage::ErrorValue, Damage::True, Damage::Date};
    // A driver for a name the registry does not know drives nothing.
    for (const MutatedImporter& imp : importers)
        EXPECT_TRUE(std::any_of(workbookImporters().begin(), workbookImporters().end(),
                                [&](const WorkbookImporter& r) { return std::strcmp(r.name, imp.name) == 0; }))
            << "a driver for \"" << imp.name << "\", which is no registered importer";
    int cases = 0;
    for (const WorkbookImporter& registered : workbookImporters()) {
        SCOPED_TRACE(registered.name);
        const auto driver = std::find_if(importers.begin(), importers.end(),
                                         [&](const MutatedImporter& m) { return std::strcmp(m.name, registered.name) == 0; });
        if (driver == importers.end()) {
            ADD_FAILURE() << "the registered importer \"" << registered.name
                          << "\" has no driver here: add its export and import to the list above";
            continue;
        }
        const MutatedImporter& imp = *driver;
        const QString exported = imp.exportBook();
        ASSERT_TRUE(QFile::exists(exported));
        const QString original = exported + QStringLiteral(".orig");
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(exported, original));
        const BookXml book(original);
        const BookTables tables = registered.tables();
        QStringList unreached;
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(original));
        for (const SheetTable& table : tables.sheets) {
            const std::string member = book.member(table.sheet);
            ASSERT_FALSE(member.empty()) << table.sheet.toStdString() << " is not in the exported book";
            const int sheetNo = reader.findSheet(table.sheet);
            SheetBlock b;
            ASSERT_TRUE(reader.readBlock(sheetNo, 1, 1, kReadRows, kReadCols, b));
            // The rows of this table: its key in column A, or none of the
            // other tables' keys of the sheet.
            const auto ofTable = [&](int r) { return rowOfTable(b, r, table, tables); };
            for (const SheetColumn& column : table.columns) {
                int row = 0;
                for (int r = table.firstRow; r <= kReadRows && !row; ++r)
                    if (ofTable(r) && !b.text(r, column.col).trimmed().isEmpty()) row = r;
                if (!row) {  // the export fills no such cell: a column no case reaches
                    unreached << QStringLiteral("%1 «%2»").arg(table.sheet, column.name);
                    continue;
                }
                std::vector<Damage> damages(std::begin(cellDamages), std::end(cellDamages));
                if (column.col == 1) damages.insert(damages.end(), {Damage::EmptyRowAbove, Damage::RowDeleted});
                for (const Damage d : damages) {
                    if (column.text && (d == Damage::TooLarge || d == Damage::Negative)) continue;
                    if (!column.text && d == Damage::Negative && column.range.min < 0) continue;
                    const QString place = ExcelCellName(column.col - 1, row);
                    SCOPED_TRACE(QStringLiteral("%1 %2 (%3): %4").arg(table.sheet, place, column.name).arg(damageName(d)).toStdString());
                    BookXml mutated = book;
                    if (d == Damage::Date) mutated.put("xl/styles.xml", withDateStyle(book.find("xl/styles.xml")));
                    mutated.put(member, damaged(book.find(member), row, column.col, d, column));
                    ASSERT_TRUE(mutated.save(exported));
                    ui.sink.clear();
                    ui.dialogs.clear();
                    const ConsoleTables console = consoleTables();
                    const std::vector<TParam> params = model().TblParam;
                    const auto flagNames = DopFlagNames();
                    const TMasMessPult messages = langTables().MasMessPult;
                    imp.import(exported);
                    ++cases;
                    const QString log = ui.sink.logLines().join(u'\n');
                    const bool refused = log.contains(imp.refusal);
                    if (refused) {
                        EXPECT_TRUE(log.contains(S(u"«%1»").arg(table.sheet))) << log.toStdString();
                        if (d != Damage::EmptyRowAbove && d != Damage::RowDeleted)
                            EXPECT_TRUE(log.contains(place) ||
                                        (d == Damage::Merged && log.contains(ExcelCellName(column.col - 1, row))))
                                << log.toStdString();
                        EXPECT_EQ(consoleDiff(console, consoleTables()).join(u", ").toStdString(), "");
                        EXPECT_EQ(paramDiff(params).toStdString(), "");
                        EXPECT_EQ(DopFlagNames(), flagNames);
                        EXPECT_TRUE(langTables().MasMessPult == messages);
                        continue;
                    }
                    // An edit of a cell written for the reader only is not
                    // taken, and the log counts it. (Not yet so in the
                    // language, parameter and event-list books.)
                    const bool countsShownEdits = std::strcmp(registered.name, "languages") != 0 &&
                                                  std::strcmp(registered.name, "parameters") != 0 &&
                                                  std::strcmp(registered.name, "event list") != 0;
                    if (column.informational && countsShownEdits && d != Damage::Blank && d != Damage::EmptyRowAbove &&
                        d != Damage::RowDeleted)
                        EXPECT_TRUE(log.contains(place) && log.contains(S(u"не принят"))) << log.toStdString();
                    // Taken: written back, the sheet is what the damaged book says.
                    QHash<QPair<int, int>, QString> kept;
                    if (column.blank == BlankCell::Keeps || column.informational)
                        kept.insert({row, column.col}, b.text(row, column.col).trimmed());
                    QStringList want = sheetRows(exported, table, kept, imp.spelling);
                    if (column.informational || (imp.countedNotTaken && imp.countedNotTaken(log)))
                        want = sheetRows(original, table, {}, imp.spelling);
                    // Written where the damaged book stood (removed first: the
                    // export asks before it replaces a file it did not write).
                    ASSERT_TRUE(QFile::remove(exported));
                    const QString again = imp.exportBook();
                    EXPECT_EQ(sheetRows(again, table, {}, imp.spelling).join(u'\n').toStdString(), want.join(u'\n').toStdString())
                        << log.toStdString();
                    // Back to the tables as they were for the next case.
                    consoleTables() = console;
                    model().TblParam = params;
                    DopFlagNames() = flagNames;
                    langTables().MasMessPult = messages;
                }
            }
        }
        ASSERT_TRUE(QFile::remove(exported));
        ASSERT_TRUE(QFile::rename(original, exported));
        // Every declared column is damaged: the export this driver makes
        // fills at least one cell of each.
        EXPECT_EQ(unreached.join(u", ").toStdString(), "") << "columns the exported book leaves empty";
    }
    EXPECT_GT(cases, 0);
}

// The project's tables an import may change, kept before it: after it each
// must be as it was (a refused book changes nothing; a book that says what
// the project holds leaves it so), then put back for the next case.
struct KeptTables {
    ConsoleTables console = consoleTables();
    std::vector<TParam> params = model().TblParam;
    std::decay_t<decltype(DopFlagNames())> flagNames = DopFlagNames();
    TMasMessPult messages = langTables().MasMessPult;
    void expectKept(const QString& log, const char* importer) const {
        EXPECT_EQ(consoleDiff(console, consoleTables()).join(u", ").toStdString(), "") << log.toStdString();
        EXPECT_EQ(paramDiff(params).toStdString(), "") << log.toStdString();
        EXPECT_EQ(DopFlagNames(), flagNames);
        // (Its flag is the project's setting, copied at every read.)
        EXPECT_TRUE(langTables().MasMessPult.Items == messages.Items) << log.toStdString();
        if (std::strcmp(importer, "languages") == 0)
            EXPECT_EQ(langDiff(mutatedLanguages()).join(u"; ").toStdString(), "") << log.toStdString();
    }
    void restore() const {
        consoleTables() = console;
        model().TblParam = params;
        DopFlagNames() = flagNames;
        langTables().MasMessPult = messages;
    }
};

// ---------------------------------------------------------------- .xls

// Writes, for each group of target cells of the book, two `.xls` copies of
// it (every sheet, every value) with those cells a logical TRUE and an error
// value: as the old format stores them (BOOLERR records), which FreeXL alone
// reads as the number 1 and as nothing. The copies are out/<i>-true.xls and
// out/<i>-error.xls.
const char* const kXlsCopiesPy = R"(
import openpyxl, xlwt, sys, json
src, out, groups = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
wb = openpyxl.load_workbook(src)
sheets = [(ws.title, [(c.row - 1, c.column - 1, c.value) for row in ws.iter_rows() for c in row if c.value is not None])
          for ws in wb.worksheets]
for i, group in enumerate(groups):
    hit = {(s, r - 1, c - 1) for s, r, c in group}
    for kind in ('true', 'error'):
        book = xlwt.Workbook(encoding='utf-8')
        for title, cells in sheets:
            ws = book.add_sheet(title, cell_overwrite_ok=True)
            for r, c, v in cells:
                if (title, r, c) not in hit:
                    ws.write(r, c, v)
            for s, r, c in hit:
                if s != title:
                    continue
                if kind == 'true':
                    ws.write(r, c, True)
                else:
                    ws.row(r).set_cell_error(c, '#DIV/0!')
        book.save('%s/%d-%s.xls' % (out, i, kind))
)";

// Every declared column of every importer's book, in an `.xls` copy of the
// book the program exported, holding TRUE and then #DIV/0!: the book is
// refused or the cell counted as not taken, named with its sheet, and every
// table stays as it was. (FreeXL gives TRUE as the number 1 and an error or
// a formula's text as an empty cell: a text would be read as erased.)
TEST_F(WorkbookRoundTripTest, AnXlsLogicalOrErrorCellInEveryDeclaredColumnIsNeverAValue) {
    const std::vector<MutatedImporter> importers = mutatedImporters(ui);
    QTemporaryDir out;
    int cases = 0;
    for (const WorkbookImporter& registered : workbookImporters()) {
        SCOPED_TRACE(registered.name);
        const auto driver = std::find_if(importers.begin(), importers.end(),
                                         [&](const MutatedImporter& m) { return std::strcmp(m.name, registered.name) == 0; });
        ASSERT_NE(driver, importers.end()) << registered.name;
        const MutatedImporter& imp = *driver;
        const QString exported = imp.exportBook();
        ASSERT_TRUE(QFile::exists(exported));
        const QString original = exported + QStringLiteral(".orig");
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(exported, original));
        const BookTables tables = registered.tables();
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(original));
        struct Target {
            QString sheet;
            int row, col;
        };
        std::vector<Target> targets;
        for (const SheetTable& table : tables.sheets) {
            SheetBlock b;
            ASSERT_TRUE(reader.readBlock(reader.findSheet(table.sheet), 1, 1, kReadRows, kReadCols, b));
            const auto ofTable = [&](int r) { return rowOfTable(b, r, table, tables); };
            for (const SheetColumn& column : table.columns)
                for (int r = table.firstRow; r <= kReadRows; ++r)
                    if (ofTable(r) && !b.text(r, column.col).trimmed().isEmpty()) {
                        targets.push_back({table.sheet, r, column.col});
                        break;
                    }
        }
        // One cell a book: an importer stops at the first sheet it refuses,
        // so a second damaged cell would go unread.
        constexpr std::size_t kPerBook = 1;
        QJsonArray json;
        for (std::size_t i = 0; i < targets.size(); i += kPerBook) {
            QJsonArray group;
            for (std::size_t k = i; k < std::min(targets.size(), i + kPerBook); ++k)
                group.append(QJsonArray{targets[k].sheet, targets[k].row, targets[k].col});
            json.append(group);
        }
        const QString dir = out.filePath(QString::fromLatin1(registered.name).replace(u' ', u'_'));
        ASSERT_TRUE(QDir().mkpath(dir));
        // (openpyxl reads a book by its extension.)
        const QString source = dir + QStringLiteral("/book.xlsx");
        ASSERT_TRUE(QFile::copy(original, source));
        ASSERT_FALSE(runPython(QString::fromUtf8(kXlsCopiesPy),
                               {source, dir, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))})
                         .isNull());
        for (std::size_t i = 0; i * kPerBook < targets.size(); ++i)
            for (const char* kind : {"true", "error"}) {
                SCOPED_TRACE(QStringLiteral("book %1: %2").arg(i).arg(QLatin1String(kind)).toStdString());
                ASSERT_TRUE(QFile::remove(exported));
                ASSERT_TRUE(QFile::copy(QStringLiteral("%1/%2-%3.xls").arg(dir).arg(i).arg(QLatin1String(kind)), exported));
                ui.sink.clear();
                ui.dialogs.clear();
                const KeptTables kept;
                imp.import(exported);
                ++cases;
                const QString log = ui.sink.logLines().join(u'\n');
                for (std::size_t k = i * kPerBook; k < std::min(targets.size(), (i + 1) * kPerBook); ++k) {
                    const Target& t = targets[k];
                    const QString place = S(u"лист «%1», ячейка %2").arg(t.sheet, ExcelCellName(t.col - 1, t.row));
                    EXPECT_TRUE(log.contains(place)) << place.toStdString() << "\n" << log.toStdString();
                }
                kept.expectKept(log, registered.name);
                kept.restore();
            }
        ASSERT_TRUE(QFile::remove(exported));
        ASSERT_TRUE(QFile::rename(original, exported));
    }
    EXPECT_GT(cases, 0);
}

// ---------------------------------------------------------------- the book's shape

// The workbook part's XML of a book, edited through pugixml.
template <class Edit>
std::string editedXml(const std::string& xml, Edit edit) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    edit(doc.document_element());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// The book with its sheet `from` named `to`.
BookXml renamedSheet(const BookXml& book, const QString& from, const QString& to) {
    BookXml b = book;
    b.put("xl/workbook.xml", editedXml(book.find("xl/workbook.xml"), [&](pugi::xml_node wb) {
              for (pugi::xml_node sh : wb.child("sheets").children("sheet"))
                  if (QString::fromUtf8(sh.attribute("name").value()) == from) sh.attribute("name") = to.toUtf8().constData();
          }));
    return b;
}

// The book with a sheet put in front of the others: empty, or with a
// heading and rows of numbers and texts below it (notes, or an old list
// kept hidden), hidden or not.
BookXml sheetInFront(const BookXml& book, const QString& name, bool notes, bool hidden = false) {
    BookXml b = book;
    b.put("xl/workbook.xml", editedXml(book.find("xl/workbook.xml"), [&](pugi::xml_node wb) {
              pugi::xml_node sheets = wb.child("sheets");
              pugi::xml_node sh = sheets.prepend_child("sheet");
              sh.append_attribute("name") = name.toUtf8().constData();
              sh.append_attribute("sheetId") = 901;
              if (hidden) sh.append_attribute("state") = "hidden";
              sh.append_attribute("r:id") = "rIdFront";
          }));
    b.put("xl/_rels/workbook.xml.rels", editedXml(book.find("xl/_rels/workbook.xml.rels"), [](pugi::xml_node rels) {
              pugi::xml_node r = rels.append_child("Relationship");
              r.append_attribute("Id") = "rIdFront";
              r.append_attribute("Type") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
              r.append_attribute("Target") = "worksheets/front.xml";
          }));
    std::string data;
    if (notes) {
        data = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + name.toStdString() + "</t></is></c></row>";
        for (int r = 2; r <= 5; ++r)
            data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                    std::to_string(r - 1) + "</v></c><c r=\"B" + std::to_string(r) +
                    "\" t=\"inlineStr\"><is><t>Заметка " + std::to_string(r) + "</t></is></c></row>";
    }
    b.put("xl/worksheets/front.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
              data + "</sheetData></worksheet>");
    return b;
}

// The book with one sheet hidden.
BookXml hiddenSheet(const BookXml& book, const QString& name) {
    BookXml b = book;
    b.put("xl/workbook.xml", editedXml(book.find("xl/workbook.xml"), [&](pugi::xml_node wb) {
              for (pugi::xml_node sh : wb.child("sheets").children("sheet"))
                  if (QString::fromUtf8(sh.attribute("name").value()) == name) sh.append_attribute("state") = "hidden";
          }));
    return b;
}

int cellColumn(pugi::xml_node c) {
    const QString a = QString::fromLatin1(c.attribute("r").value());
    int col = 0;
    for (const QChar ch : a) {
        if (!ch.isLetter()) break;
        col = col * 26 + (ch.unicode() - 'A' + 1);
    }
    return col;
}

// Columns `a` and `a + 1` of every row swapped, headings and all.
std::string swappedColumns(const std::string& xml, int a) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        for (pugi::xml_node row : ws.child("sheetData").children("row")) {
            const int r = row.attribute("r").as_int();
            std::vector<std::pair<int, pugi::xml_node>> cells;
            for (pugi::xml_node c : row.children("c")) {
                int col = cellColumn(c);
                if (col == a || col == a + 1) {
                    col = col == a ? a + 1 : a;
                    c.attribute("r") = cellRef(r, col).c_str();
                }
                cells.emplace_back(col, c);
            }
            std::stable_sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (const auto& [col, c] : cells) row.append_move(c);
        }
    });
}

// The cells of a row emptied.
std::string withRowCleared(const std::string& xml, int row) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        for (pugi::xml_node n : ws.child("sheetData").children("row"))
            if (n.attribute("r").as_int() == row)
                for (pugi::xml_node c : n.children("c")) clearCell(c);
    });
}

// One cell set to a text.
std::string withText(const std::string& xml, int row, int col, const QString& text) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node c = cellNode(ws.child("sheetData"), row, col);
        clearCell(c);
        c.append_attribute("t") = "inlineStr";
        c.append_child("is").append_child("t").text() = text.toUtf8().constData();
    });
}

// Row `row` given again right under it, with the cell of `col` changed to `value`.
std::string duplicatedRow(const std::string& xml, int row, int col, const QString& value) {
    const std::string shifted = editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node data = ws.child("sheetData");
        shiftRows(data, row + 1, 1);
        for (pugi::xml_node n : data.children("row"))
            if (n.attribute("r").as_int() == row) {
                pugi::xml_node copy = data.insert_copy_after(n, n);
                copy.attribute("r") = row + 1;
                for (pugi::xml_node c : copy.children("c")) c.attribute("r") = cellRef(row + 1, cellColumn(c)).c_str();
                break;
            }
    });
    return withText(shifted, row + 1, col, value);
}

// A case of the book's shape, refused or taken: refused names the sheet (and
// the cell when one is given) with every table as it was; taken leaves every
// table as it was (nothing the book says differs from what the project holds).
struct ShapeCase {
    QString what;
    BookXml book;
    QString sheet;  // named when refused
    QString cell;   // named when refused, if any
    bool mustRefuse = false;
    QString unread = {};  // a sheet the log names as not read, refused or taken
};

// Every registered importer, its exported book changed in shape: each
// declared sheet renamed, an empty and a notes sheet put in front, each pair
// of adjacent declared columns swapped with their headings, each heading
// changed, a data row of each table given twice with one value changed. And
// no exported column stands outside the tables.
TEST_F(WorkbookRoundTripTest, TheBooksShapeIsReadByNameAndHeadingOrRefused) {
    const std::vector<MutatedImporter> importers = mutatedImporters(ui);
    int cases = 0;
    for (const WorkbookImporter& registered : workbookImporters()) {
        SCOPED_TRACE(registered.name);
        const auto driver = std::find_if(importers.begin(), importers.end(),
                                         [&](const MutatedImporter& m) { return std::strcmp(m.name, registered.name) == 0; });
        ASSERT_NE(driver, importers.end()) << registered.name;
        const MutatedImporter& imp = *driver;
        const QString exported = imp.exportBook();
        ASSERT_TRUE(QFile::exists(exported));
        const QString original = exported + QStringLiteral(".orig");
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(exported, original));
        const BookXml book(original);
        const BookTables tables = registered.tables();
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(original));
        std::vector<ShapeCase> shape;
        QStringList sheetNames, undeclared;
        for (const SheetTable& t : tables.sheets)
            if (!sheetNames.contains(t.sheet)) sheetNames << t.sheet;
        for (const QString& sheet : sheetNames) {
            const std::string member = book.member(sheet);
            ASSERT_FALSE(member.empty()) << sheet.toStdString();
            shape.push_back({QStringLiteral("sheet renamed"), renamedSheet(book, sheet, sheet + QStringLiteral(" (2)")), sheet});
            // Notes in front of a renamed or a hidden sheet: nothing tells
            // which sheet the data is on; never the notes.
            shape.push_back({QStringLiteral("sheet renamed, a notes sheet in front"),
                             sheetInFront(renamedSheet(book, sheet, sheet + QStringLiteral(" (2)")), S(u"Заметки"), true),
                             sheet, {}, true});
            shape.push_back({QStringLiteral("sheet hidden behind a notes sheet"),
                             sheetInFront(hiddenSheet(book, sheet), S(u"Заметки"), true), sheet, {}, true});
            SheetBlock b;
            ASSERT_TRUE(reader.readBlock(reader.findSheet(sheet), 1, 1, kReadRows, kReadCols, b));
            // Every filled column of the sheet is one a table declares.
            QSet<int> declared;
            for (const SheetTable& t : tables.sheets)
                if (t.sheet == sheet)
                    for (const SheetColumn& c : t.columns) declared.insert(c.col);
            for (int col = 1; col <= kReadCols; ++col)
                for (int r = 1; r <= kReadRows && !declared.contains(col); ++r)
                    if (!b.text(r, col).trimmed().isEmpty()) {
                        undeclared << QStringLiteral("%1 %2").arg(sheet, ExcelCellName(col - 1, r));
                        break;
                    }
            for (const SheetTable& t : tables.sheets) {
                if (t.sheet != sheet) continue;
                const int headRow = t.headingRow > 0 ? t.headingRow : (t.rowKey.isEmpty() && t.firstRow > 1 ? 1 : 0);
                // Adjacent declared columns swapped with their headings, and
                // each heading changed.
                for (std::size_t i = 0; headRow && i < t.columns.size(); ++i) {
                    const SheetColumn& c = t.columns[i];
                    if (b.text(headRow, c.col).trimmed().isEmpty()) continue;
                    const QString place = ExcelCellName(c.col - 1, headRow);
                    BookXml renamed = book;
                    renamed.put(member, withText(book.find(member), headRow, c.col, QStringLiteral("x") + b.text(headRow, c.col)));
                    shape.push_back({QStringLiteral("heading %1 changed").arg(place), renamed, sheet, place, t.headingRow > 0});
                    if (i + 1 < t.columns.size() && t.columns[i + 1].col == c.col + 1 &&
                        b.text(headRow, c.col) != b.text(headRow, c.col + 1)) {
                        BookXml swapped = book;
                        swapped.put(member, swappedColumns(book.find(member), c.col));
                        shape.push_back({QStringLiteral("columns %1 and %2 swapped").arg(place, ExcelCellName(c.col, headRow)),
                                         swapped, sheet, {}, t.headingRow > 0});
                        // The heading row cleared first: nothing tells the
                        // columns apart but their headings, which the export
                        // always writes.
                        BookXml blank = book;
                        blank.put(member, swappedColumns(withRowCleared(book.find(member), headRow), c.col));
                        // (Refused naming the first heading above values:
                        // the log names the first few cells.)
                        const QString first = ExcelCellName(t.columns.front().col - 1, headRow);
                        shape.push_back({QStringLiteral("heading row cleared, columns %1 and %2 swapped")
                                             .arg(place, ExcelCellName(c.col, headRow)),
                                         blank, sheet, t.headingRow > 0 ? first : QString(), t.headingRow > 0});
                    }
                }
                // The table's first data row given twice, its last filled
                // column changed in the copy. (On the language book's sheets
                // of journal heads and of messages equal rows may be two
                // items: a repeat no item takes is counted there, the text kept.)
                const bool keyed = std::strcmp(registered.name, "languages") != 0 ||
                                   (t.sheet != S(u"Сообщения") &&
                                    std::any_of(t.columns.begin(), t.columns.end(), [](const SheetColumn& c) { return !c.text; }));
                for (int r = t.firstRow; keyed && r <= kReadRows; ++r) {
                    const QString a = b.text(r, t.columns.front().col).trimmed();
                    if (a.isEmpty() || (!t.rowKey.isEmpty() && !a.startsWith(t.rowKey))) continue;
                    int col = 0;
                    for (const SheetColumn& c : t.columns)
                        if (!c.informational && !b.text(r, c.col).trimmed().isEmpty()) col = c.col;
                    if (!col) break;
                    bool number = false;
                    const qlonglong v = b.text(r, col).trimmed().toLongLong(&number);
                    const QString changed = number ? QString::number(v == 0 ? 1 : v - 1) : b.text(r, col) + QStringLiteral("x");
                    BookXml twice = book;
                    twice.put(member, duplicatedRow(book.find(member), r, col, changed));
                    shape.push_back({QStringLiteral("row %1 given twice, %2 changed").arg(r).arg(ExcelCellName(col - 1, r + 1)),
                                     twice, sheet, {}, true});
                    break;
                }
            }
        }
        shape.push_back({QStringLiteral("an empty sheet in front"), sheetInFront(book, S(u"Пусто"), false), {}});
        shape.push_back({QStringLiteral("a notes sheet in front"), sheetInFront(book, S(u"Заметки"), true), S(u"Заметки"),
                         {}, false, S(u"Заметки")});
        // A hidden sheet is never data, whatever it holds.
        shape.push_back({QStringLiteral("a hidden sheet in front"), sheetInFront(book, S(u"Старый"), true, true),
                         S(u"Старый"), {}, false, S(u"Старый")});
        EXPECT_EQ(undeclared.join(u", ").toStdString(), "") << "exported columns no table declares";
        for (const ShapeCase& c : shape) {
            SCOPED_TRACE(c.what.toStdString());
            ASSERT_TRUE(c.book.save(exported));
            ui.sink.clear();
            ui.dialogs.clear();
            const KeptTables kept;
            imp.import(exported);
            ++cases;
            const QString log = ui.sink.logLines().join(u'\n');
            const bool refused = log.contains(imp.refusal);
            if (c.mustRefuse) EXPECT_TRUE(refused) << log.toStdString();
            if (refused) {
                if (!c.sheet.isEmpty()) EXPECT_TRUE(log.contains(S(u"«%1»").arg(c.sheet))) << log.toStdString();
                if (!c.cell.isEmpty()) EXPECT_TRUE(log.contains(c.cell)) << log.toStdString();
            }
            if (!c.unread.isEmpty()) EXPECT_TRUE(log.contains(S(u"«%1»").arg(c.unread))) << log.toStdString();
            kept.expectKept(log, registered.name);
            kept.restore();
        }
        ASSERT_TRUE(QFile::remove(exported));
        ASSERT_TRUE(QFile::rename(original, exported));
    }
    EXPECT_GT(cases, 0);
}


// ---------------------------------------------------------------- both formats

// The tables an import may change, as they stand (a snapshot to compare).
struct TablesNow {
    ConsoleTables console = consoleTables();
    std::vector<TParam> params = model().TblParam;
    std::decay_t<decltype(DopFlagNames())> flagNames = DopFlagNames();
    TMasMessPult messages = langTables().MasMessPult;
    std::vector<TListLang> languages = langTables().ListLang;
    // What differs from the tables now.
    QString diff() const {
        QStringList d = consoleDiff(console, consoleTables());
        if (const QString p = paramDiff(params); !p.isEmpty()) d << p;
        if (DopFlagNames() != flagNames) d << QStringLiteral("extra-flag names");
        if (!(langTables().MasMessPult.Items == messages.Items)) d << QStringLiteral("console messages");
        d << langDiff(languages);
        return d.join(u", ");
    }
    void restore() const {
        consoleTables() = console;
        model().TblParam = params;
        DopFlagNames() = flagNames;
        langTables().MasMessPult = messages;
        langTables().ListLang = languages;
    }
};

// The cell damaged to a formula giving the number the cell holds (a text
// column's cell: 1), its result kept.
std::string formulaCell(const std::string& xml, int row, int col, const QString& number) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node c = cellNode(ws.child("sheetData"), row, col);
        clearCell(c);
        c.append_child("f").text() = ("0+" + number.toStdString()).c_str();
        c.append_child("v").text() = number.toUtf8().constData();
    });
}

// The cell damaged to a formula giving a text of digits, its result kept (in
// a cell shown as text, LibreOffice keeps it in an .xls as the number 0).
std::string textFormulaCell(const std::string& xml, int row, int col) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node c = cellNode(ws.child("sheetData"), row, col);
        clearCell(c);
        c.append_attribute("t") = "str";
        c.append_child("f").text() = "\"1\"&\"2\"";
        c.append_child("v").text() = "12";
    });
}

// The cell damaged to a formula (its text as the file keeps it), its result
// kept as `value` of the cell type `type` (none: a number), as LibreOffice
// writes one; `shared`/`array`: the first cell of a shared formula's range
// over this cell and the one below (which names it), or of an array
// formula's range of this cell alone.
enum class FormulaForm { Plain, Shared, Array };
std::string formulaCellAs(const std::string& xml, int row, int col, const std::string& formula, const std::string& value,
                          const char* type = nullptr, FormulaForm form = FormulaForm::Plain) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node data = ws.child("sheetData");
        pugi::xml_node c = cellNode(data, row, col);
        clearCell(c);
        if (type) c.append_attribute("t") = type;
        pugi::xml_node f = c.append_child("f");
        f.text() = formula.c_str();
        c.append_child("v").text() = value.c_str();
        if (form == FormulaForm::Array) {
            f.append_attribute("t") = "array";
            f.append_attribute("ref") = cellRef(row, col).c_str();
        } else if (form == FormulaForm::Shared) {
            f.append_attribute("t") = "shared";
            f.append_attribute("ref") = (cellRef(row, col) + ":" + cellRef(row + 1, col)).c_str();
            f.append_attribute("si") = "0";
            pugi::xml_node below = cellNode(data, row + 1, col);
            clearCell(below);
            if (type) below.append_attribute("t") = type;
            pugi::xml_node g = below.append_child("f");
            g.append_attribute("t") = "shared";
            g.append_attribute("si") = "0";
            below.append_child("v").text() = value.c_str();
        }
    });
}

// The cell damaged to the number `value` in the cell style `style`.
std::string styledNumberCell(const std::string& xml, int row, int col, const std::string& value, int style) {
    return editedXml(xml, [&](pugi::xml_node ws) {
        pugi::xml_node c = cellNode(ws.child("sheetData"), row, col);
        clearCell(c);
        c.remove_attribute("s");
        c.append_attribute("s") = style;
        c.append_child("v").text() = value.c_str();
    });
}

// A heading row's cells `col` and `col + 1` merged, the first keeping its
// heading, with the columns' data swapped below: the merge hides the swap.
std::string mergedOverSwap(const std::string& xml, int headRow, int col, const QString& heading) {
    const std::string swapped = withText(swappedColumns(xml, col), headRow, col, heading);
    return editedXml(swapped, [&](pugi::xml_node ws) {
        pugi::xml_node data = ws.child("sheetData");
        clearCell(cellNode(data, headRow, col + 1));
        pugi::xml_node merges = ws.child("mergeCells");
        if (!merges) merges = ws.insert_child_after("mergeCells", data);
        merges.append_child("mergeCell").append_attribute("ref") = (cellRef(headRow, col) + ":" + cellRef(headRow, col + 1)).c_str();
    });
}

// Every registered importer, its exported book damaged from one list of
// cases (cells merged away, logical values, formulas giving a number or a
// logical, words in number columns, columns swapped, headings changed or
// merged over a swap, rows given twice), each read as the `.xlsx` and as the
// `.xls` LibreOffice makes of it: both are refused naming the same cell, or
// both taken with the same tables. A case refused in one format and taken in
// the other fails. (The books are converted a hundred to a run of LibreOffice.)
// The importers are shared among kXlsxAndXlsRuns runs (importer k in run
// k % kXlsxAndXlsRuns, so a new importer is in one of them): each run is a
// test entry of its own (the build gives the number of entries), and on a
// small machine they take turns with the other tests instead of one long
// entry ending last.
#ifdef MOVRA_XLSX_AND_XLS_RUNS
constexpr int kXlsxAndXlsRuns = MOVRA_XLSX_AND_XLS_RUNS;
#else
constexpr int kXlsxAndXlsRuns = 1;
#endif
class XlsxAndXlsTest : public WorkbookRoundTripTest, public ::testing::WithParamInterface<int> {};
TEST_P(XlsxAndXlsTest, EveryDamageReadsTheSameInXlsxAndXls) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    const std::vector<MutatedImporter> importers = mutatedImporters(ui);
    QTemporaryDir out;
    out.setAutoRemove(qEnvironmentVariableIsEmpty("MOVRA_KEEP_BOOKS"));
    struct Case {
        QString what;
        QString sheet, cell;  // named when refused (the cell, if any)
        bool mustRefuse = false;
        QString xlsx, xls;
        QString alsoCell;  // or this cell (a row whose key is refused is read no further)
    };
    struct Book {
        const WorkbookImporter* registered;
        const MutatedImporter* imp;
        std::vector<Case> cases;
    };
    std::vector<Book> books;
    QStringList all;
    int index = -1;
    for (const WorkbookImporter& registered : workbookImporters()) {
        SCOPED_TRACE(registered.name);
        const auto driver = std::find_if(importers.begin(), importers.end(),
                                         [&](const MutatedImporter& m) { return std::strcmp(m.name, registered.name) == 0; });
        ASSERT_NE(driver, importers.end()) << registered.name;
        Book book{&registered, &*driver, {}};
        // Every run exports every book in order (an export may fill the
        // tables the later books are made of), each its own books' cases only.
        const QString exported = driver->exportBook();
        ASSERT_TRUE(QFile::exists(exported));
        if (++index % kXlsxAndXlsRuns != GetParam()) continue;
        const BookXml xml(exported);
        const BookTables tables = registered.tables();
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(exported));
        const auto add = [&](const QString& what, const BookXml& b, const QString& sheet, const QString& cell, bool refuse,
                             const QString& alsoCell = {}) {
            const QString path = out.filePath(QStringLiteral("b%1_%2.xlsx").arg(books.size()).arg(book.cases.size()));
            ASSERT_TRUE(b.save(path));
            all << path;
            book.cases.push_back({what, sheet, cell, refuse, path, QString(), alsoCell});
        };
        bool factsAdded = false;
        add(QStringLiteral("untouched"), xml, {}, {}, false);
        QSet<int> kinds;
        for (const SheetTable& t : tables.sheets) {
            const std::string member = xml.member(t.sheet);
            ASSERT_FALSE(member.empty()) << t.sheet.toStdString();
            SheetBlock b;
            ASSERT_TRUE(reader.readBlock(reader.findSheet(t.sheet), 1, 1, kReadRows, kReadCols, b));
            const auto ofTable = [&](int r) { return rowOfTable(b, r, t, tables); };
            // A column of each kind of the book (a text or a number, shown
            // only or taken, what an empty cell means), its first filled
            // cell: merged away (as the program that merges drops its
            // value), a logical value (which LibreOffice keeps in the old
            // format as the formula TRUE() with the number 1 in a text
            // cell), a formula giving a number, a word. (Every column of
            // every book takes each damage in `.xlsx` in the tests above.)
            for (const SheetColumn& c : t.columns) {
                const int kind = (c.text ? 1 : 0) | (c.informational ? 2 : 0) | (int(c.blank) << 2);
                if (kinds.contains(kind)) continue;
                int row = 0;
                for (int r = t.firstRow; r <= kReadRows && !row; ++r)
                    if (ofTable(r) && !b.text(r, c.col).trimmed().isEmpty()) row = r;
                if (!row) continue;
                kinds.insert(kind);
                const QString place = ExcelCellName(c.col - 1, row);
                const std::string sheetXml = xml.find(member);
                BookXml merged = xml, logical = xml, numberFormula = xml, word = xml, textFormula = xml;
                merged.put(member, damaged(sheetXml, row, c.col, Damage::Merged, c));
                logical.put(member, damaged(sheetXml, row, c.col, Damage::True, c));
                bool isNumber = false;
                b.text(row, c.col).trimmed().toLongLong(&isNumber);
                numberFormula.put(member, formulaCell(sheetXml, row, c.col,
                                                      !c.text && isNumber ? b.text(row, c.col).trimmed() : QStringLiteral("1")));
                word.put(member, damaged(sheetXml, row, c.col, Damage::Word, c));
                textFormula.put(member, textFormulaCell(sheetXml, row, c.col));
                const QString col = QStringLiteral("%1 %2 «%3»").arg(t.sheet, place, c.name);
                // A merged-away cell may be named by its range's first cell too.
                add(col + QStringLiteral(": merged into the cell before"), merged, t.sheet, {}, false);
                add(col + QStringLiteral(": TRUE"), logical, t.sheet, place, false);
                add(col + QStringLiteral(": a formula giving a number"), numberFormula, t.sheet, place, false);
                if (!c.text) add(col + QStringLiteral(": a word"), word, t.sheet, place, false);
                add(col + QStringLiteral(": a formula giving a text"), textFormula, t.sheet, place, c.text && !c.informational);
                // A formula's kind, decided from its expression in both
                // formats (whatever kind the file records beside it): a
                // comparison, a sign or two over it, brackets, IF with
                // branches of two kinds, a reference to a text, to a number,
                // to a logical, to a cell no table reads, a shared and an
                // array formula. Any formula in a text column is refused.
                const std::string v = !c.text && isNumber ? b.text(row, c.col).trimmed().toStdString() : std::string("1");
                const QString refused = t.sheet;
                struct Formula {
                    const char* what;
                    std::string text, value;
                    const char* type;
                    FormulaForm form;
                    bool refuse;  // in a number column too
                };
                int other = 0;  // another row of the table with a number in this column
                for (int r = t.firstRow; r <= kReadRows && !other; ++r) {
                    bool n = false;
                    b.text(r, c.col).trimmed().toLongLong(&n);
                    if (r != row && ofTable(r) && n) other = r;
                }
                const int headRow = t.headingRow > 0 ? t.headingRow : 1;
                std::vector<Formula> formulas = {
                    {"=1=1 kept as a number", "1=1", "1", nullptr, FormulaForm::Plain, true},
                    {"=--(1=1) kept as a logical", "--(1=1)", "1", "b", FormulaForm::Plain, true},
                    {"=-(1=1)", "-(1=1)", "-1", nullptr, FormulaForm::Plain, true},
                    {"=(0+value)", "(0+" + v + ")", v, nullptr, FormulaForm::Plain, false},
                    {"=IF(1,value,TRUE())", "IF(1," + v + ",TRUE())", v, nullptr, FormulaForm::Plain, true},
                    {"a reference to the heading (a text)", cellRef(headRow, c.col), b.text(headRow, c.col).toStdString(), "str",
                     FormulaForm::Plain, true},
                    {"a reference to a cell no table reads", cellRef(row, kReadCols + 50), "0", nullptr, FormulaForm::Plain, true},
                    {"a shared =1=1 over this cell and the next", "1=1", "1", nullptr, FormulaForm::Shared, true},
                    {"an array formula =0+value", "0+" + v, v, nullptr, FormulaForm::Array, false},
                };
                if (other && !c.text)
                    formulas.push_back({"a reference to a number of the column", cellRef(other, c.col),
                                        b.text(other, c.col).trimmed().toStdString(), nullptr, FormulaForm::Plain, false});
                for (const Formula& f : formulas) {
                    BookXml fb = xml;
                    fb.put(member, formulaCellAs(sheetXml, row, c.col, f.text, f.value, f.type, f.form));
                    add(col + QStringLiteral(": ") + QString::fromUtf8(f.what), fb, refused, place,
                        (f.refuse || c.text) && !c.informational);
                }
                // A reference to a logical value (the next row's cell, made TRUE).
                if (other) {
                    BookXml fb = xml;
                    fb.put(member, formulaCellAs(damaged(sheetXml, other, c.col, Damage::True, c), row, c.col,
                                                 cellRef(other, c.col), "1", "b"));
                    add(col + QStringLiteral(": a reference to a logical"), fb, t.sheet, {}, !c.informational);
                }
            }
            // Facts the two formats once gave apart, in one book taken in
            // both and one refused in both (of the importer's first table
            // that has a column of numbers or of texts the import reads): a
            // number whose format carries a unit text (" ms", no time); a
            // formula whose number an `.xls` keeps to the last bit
            // (v*0.1*3*10/3) where an `.xlsx` of LibreOffice keeps 15
            // digits; a text spelled as an error value ("#N/A"); a formula
            // giving the empty text (="") in a text and in a number column.
            if (!factsAdded) {
                int numCol = 0, numRow = 0, otherRow = 0, textCol = 0, textRow = 0;
                for (const SheetColumn& c : t.columns) {
                    if (c.informational) continue;
                    for (int r = t.firstRow; r <= kReadRows; ++r) {
                        if (!ofTable(r) || b.text(r, c.col).trimmed().isEmpty()) continue;
                        bool n = false;
                        b.text(r, c.col).trimmed().toLongLong(&n);
                        if (c.text && !textCol) {
                            textCol = c.col;
                            textRow = r;
                        } else if (!c.text && n && !numCol) {
                            numCol = c.col;
                            numRow = r;
                        } else if (!c.text && n && numCol == c.col && !otherRow) {
                            otherRow = r;
                        }
                    }
                }
                if (numCol || textCol) {
                    factsAdded = true;
                    std::string sheetXml = xml.find(member);
                    BookXml taken = xml, refused = xml;
                    QStringList what;
                    if (numCol) {
                        int unitStyle = 0;
                        taken.put("xl/styles.xml", withNumberStyle(xml.find("xl/styles.xml"), 190, "0\" ms\"", unitStyle));
                        sheetXml = styledNumberCell(sheetXml, numRow, numCol,
                                                    b.text(numRow, numCol).trimmed().toStdString(), unitStyle);
                        what << QStringLiteral("%1 in the format 0\" ms\"").arg(ExcelCellName(numCol - 1, numRow));
                    }
                    if (otherRow) {
                        const long long v = b.text(otherRow, numCol).trimmed().toLongLong();
                        const double x = 0.1 * 3 * 10 * double(v) / 3;
                        char kept[40];
                        std::snprintf(kept, sizeof kept, "%.17g", x);
                        sheetXml = formulaCellAs(sheetXml, otherRow, numCol, "0.1*3*10*" + std::to_string(v) + "/3", kept);
                        what << QStringLiteral("%1 =0.1*3*10*%2/3 kept as %3")
                                    .arg(ExcelCellName(numCol - 1, otherRow)).arg(v).arg(QString::fromLatin1(kept));
                    }
                    if (textCol) {
                        sheetXml = withText(sheetXml, textRow, textCol, QStringLiteral("#N/A"));
                        what << QStringLiteral("%1 the text \"#N/A\"").arg(ExcelCellName(textCol - 1, textRow));
                    }
                    taken.put(member, sheetXml);
                    add(t.sheet + QStringLiteral(": ") + what.join(u", "), taken, t.sheet, {}, false);
                    std::string emptyText = xml.find(member);
                    QString first, second;
                    for (const auto& [col, r] : {std::pair{textCol, textRow}, std::pair{numCol, numRow}}) {
                        if (!col) continue;
                        emptyText = formulaCellAs(emptyText, r, col, "\"\"", "", "str");
                        (first.isEmpty() ? first : second) = ExcelCellName(col - 1, r);
                    }
                    refused.put(member, emptyText);
                    add(t.sheet + QStringLiteral(": =\"\" in %1 %2").arg(first, second), refused, t.sheet, first, true, second);
                }
            }
            // The headings: the first changed; the first and the third pair
            // of adjacent columns swapped, and merged over a swap.
            if (t.headingRow <= 0) continue;
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                const SheetColumn& c = t.columns[i];
                const QString heading = b.text(t.headingRow, c.col);
                if (heading.trimmed().isEmpty()) continue;
                const QString place = ExcelCellName(c.col - 1, t.headingRow);
                if (i == 0) {
                    BookXml changed = xml;
                    changed.put(member, withText(xml.find(member), t.headingRow, c.col, QStringLiteral("x") + heading));
                    add(QStringLiteral("%1: heading %2 changed").arg(t.sheet, place), changed, t.sheet, place, true);
                }
                if (i + 1 >= t.columns.size() || t.columns[i + 1].col != c.col + 1 ||
                    heading == b.text(t.headingRow, c.col + 1) || (i != 0 && i != 2))
                    continue;
                BookXml swapped = xml, mergedHead = xml;
                swapped.put(member, swappedColumns(xml.find(member), c.col));
                add(QStringLiteral("%1: columns %2 and the next swapped").arg(t.sheet, place), swapped, t.sheet, {}, true);
                mergedHead.put(member, mergedOverSwap(xml.find(member), t.headingRow, c.col, heading));
                add(QStringLiteral("%1: heading %2 merged over the next, the columns swapped").arg(t.sheet, place),
                    mergedHead, t.sheet, ExcelCellName(c.col, t.headingRow), true);
            }
        }
        books.push_back(std::move(book));
    }
    // Every book of every importer converted together.
    std::cout << all.size() << " books, each read as .xlsx and as .xls" << std::endl;
    const QStringList converted = sofficeConvertAll(all, QStringLiteral("xls"), QStringLiteral("xls"), out.path());
    ASSERT_EQ(converted.size(), all.size());
    int k = 0;
    for (Book& book : books)
        for (Case& c : book.cases) c.xls = converted[k++];
    int cases = 0;
    for (const Book& book : books) {
        SCOPED_TRACE(book.registered->name);
        const MutatedImporter& imp = *book.imp;
        const QString exported = imp.exportBook();
        const QString original = exported + QStringLiteral(".orig");
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(exported, original));
        for (const Case& c : book.cases) {
            SCOPED_TRACE(c.what.toStdString());
            const TablesNow before;
            // As the `.xlsx`, then as the `.xls` at the same name.
            bool refused[2] = {};
            QString logs[2];
            TablesNow after[2];
            for (int f = 0; f < 2; ++f) {
                ASSERT_TRUE(QFile::remove(exported));
                ASSERT_TRUE(QFile::copy(f == 0 ? c.xlsx : c.xls, exported));
                ui.sink.clear();
                ui.dialogs.clear();
                imp.import(exported);
                ++cases;
                logs[f] = ui.sink.logLines().join(u'\n');
                refused[f] = logs[f].contains(imp.refusal);
                after[f] = TablesNow();
                if (refused[f]) {
                    if (!c.sheet.isEmpty()) EXPECT_TRUE(logs[f].contains(S(u"«%1»").arg(c.sheet))) << logs[f].toStdString();
                    if (!c.cell.isEmpty())
                        EXPECT_TRUE(logs[f].contains(c.cell) || (!c.alsoCell.isEmpty() && logs[f].contains(c.alsoCell)))
                            << logs[f].toStdString();
                    EXPECT_EQ(before.diff().toStdString(), "") << logs[f].toStdString();
                }
                before.restore();
            }
            if (c.mustRefuse) EXPECT_TRUE(refused[0]) << logs[0].toStdString();
            EXPECT_EQ(refused[0], refused[1]) << ".xlsx:\n" << logs[0].toStdString() << "\n.xls:\n" << logs[1].toStdString();
            // Taken in both: the same tables from either.
            if (!refused[0] && !refused[1]) {
                after[0].restore();
                EXPECT_EQ(after[1].diff().toStdString(), "") << ".xls:\n" << logs[1].toStdString();
                before.restore();
            }
        }
        ASSERT_TRUE(QFile::remove(exported));
        ASSERT_TRUE(QFile::rename(original, exported));
    }
    // A run past the importers there are has nothing to read.
    if (GetParam() < int(workbookImporters().size())) EXPECT_GT(cases, 0);
}
INSTANTIATE_TEST_SUITE_P(ByImporter, XlsxAndXlsTest, ::testing::Range(0, kXlsxAndXlsRuns));
}  // namespace
}  // namespace movra::test
