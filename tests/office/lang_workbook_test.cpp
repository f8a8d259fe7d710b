// The language workbook: one language's texts out to a workbook next to their
// source texts, and the translations back in.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_editor.h"
#include "lang/lang_tables.h"
#include "office/lang_workbook.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_importers.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

// Collects each status and panel text the import reports, in order, so a test can check a progress
// line, that both places got the same texts and that the last text (the clearing) is empty.
class RecordingProgress : public LangImportProgress {
public:
    void setStatusText(const QString& t) override { status << t; }
    void setPanelText(const QString& t) override { panel << t; }
    QStringList status, panel;
};

// Language names as they appear in the workbook: kEng is written as the last header cell of every
// sheet when language 1 is exported, and the import finds its language by that header.
const QString kRus = QStringLiteral(u"Русский (Россия)");
const QString kEng = QStringLiteral(u"Английский (США)");

// One language record over the project below; `own` gives its texts
// (the source language carries the source texts, a new one empty texts).
TListLang makeLang(const QString& name, const QString& abbrev, bool own) {
    // Gives the text only for the source language; for a new language every translation starts
    // empty while its *Src fields still hold the source texts, which is what the export writes
    // beside them.
    auto t = [own](const char16_t* s) { return own ? QString::fromUtf16(s) : QString(); };
    TListLang l;
    l.PageHead.NameLang = name;
    l.PageHead.Abbrev = abbrev;
    l.CountPrm = 3;
    // Parameters 0 and 2 share the source name "Частота", so the tests can check that repeated
    // source texts keep their own rows and translations.
    l.PrmNameSrc = {S(u"Частота"), S(u"Режим"), S(u"Частота")};
    l.PrmHelpSrc = {S(u"Выходная частота"), S(u"Режим работы"), S(u"Вторая частота")};
    const char* syms[] = {"F", "M", "F2"};
    for (int i = 0; i < 3; ++i) {
        TParamUni p;
        p.Name = QString::fromLatin1(syms[i]);
        p.IDGR = 1;
        // IDPRM is the parameter's index, so the IDPrm column of the parameter sheets reads 0, 1,
        // 2 and F2 is the one with index 2.
        p.IDPRM = std::uint8_t(i);
        p.FLGPRM = int16Frmt;
        p.FullName = own ? l.PrmNameSrc[std::size_t(i)] : QString();
        p.OFSHLP = own ? l.PrmHelpSrc[std::size_t(i)] : QString();
        l.PrmUni.push_back(p);
    }
    // The "Empty" list has no texts, so the export writes no row for it; "DirNet" still shows its
    // own list index 2 in the "№" column (see the lists sheet checks).
    l.ListTextUni.MListUni = {TTextUni{QStringLiteral("ModeNet"), {t(u"Стоп"), t(u"Пуск")}, {S(u"Стоп"), S(u"Пуск")}, 1, 1},
                              TTextUni{QStringLiteral("Empty"), {}, {}, 1, 2},
                              TTextUni{QStringLiteral("DirNet"), {t(u"Вперёд")}, {S(u"Вперёд")}, 1, 3}};
    l.CountEdIzm = 2;
    l.EdIzmCode = {QStringLiteral("0"), QStringLiteral("1")};
    l.EdIzmTextSrc = {S(u"мс"), S(u"Гц")};
    l.EdIzmText = {t(u"мс"), t(u"Гц")};
    l.CountGrp = 1;
    TGroupUni g;
    g.Gr = 4;
    g.Name = t(u"Двигатель");
    g.Help = t(u"Данные двигателя");
    l.GrpUni = {g};
    l.GrpNameSrc = {S(u"Двигатель")};
    l.GrpHelpSrc = {S(u"Данные двигателя")};
    l.CountJrn = 1;
    TJrnRecNUni j;
    j.Num = 300;
    j.Name = t(u"Авария");
    j.Help = t(u"Журнал аварий");
    l.JrnUni = {j};
    l.JrnNameSrc = {S(u"Авария")};
    l.JrnHelpSrc = {S(u"Журнал аварий")};
    l.CountMess = 2;
    // Source messages carry codes 7 and 9; the Сообщения sheet pairs each code with its source
    // text and this language's text.
    l.MessPultSrc = {0, 2, {{7, S(u"Перегрев")}, {9, S(u"Пуск")}}};
    l.MessPult = {0, 2, {{7, t(u"Перегрев")}, {9, t(u"Пуск")}}};
    l.CountHeadTab = 2;
    // The second heading "I" has an empty parameter name, so on import it can only be matched by
    // its symbol.
    l.HeadTabSrc = {2, {{QStringLiteral("F"), S(u"Частота, Гц"), S(u"Частота")}, {QStringLiteral("I"), S(u"Ток, А"), QString()}}};
    l.HeadTab = {2, {{QStringLiteral("F"), t(u"Частота, Гц"), S(u"Частота")}, {QStringLiteral("I"), t(u"Ток, А"), QString()}}};
    l.CountFiltr = 2;
    l.FiltrNameSrc = {S(u"Все"), S(u"Аварии")};
    l.FiltrName = {t(u"Все"), t(u"Аварии")};
    l.CountSlowSost = 1;
    l.SlowSostNameSrc = {S(u"Готов")};
    l.SlowSostName = {t(u"Готов")};
    l.CountMapeReg = 1;
    l.MapeRegNameSrc = {S(u"Регистры")};
    l.MapeRegName = {t(u"Регистры")};
    l.CountTrShut = 1;
    l.TrShutTextSrc = {S(u"Проверьте питание")};
    l.TrShutText = {t(u"Проверьте питание")};
    // The source language gets the default fixed texts, and a new language gets empty ones for
    // every fixed-text entry.
    for (int i = 0; i < DopInfCount; ++i) l.DopInf[std::size_t(i)] = own ? DopInfDefault()[std::size_t(i)] : QString();
    return l;
}

// The workbook as openpyxl reads it; every written cell must be a text cell.
WorkbookDump langDump(const QString& path) {
    // Each cell the dump finds written in a format other than text adds its own failure, so a
    // broken export reports how many cells went wrong.
    WorkbookDump d = dumpWorkbook(path);
    for (int i = 0; i < d.notTextFormats; ++i) ADD_FAILURE() << "a written cell is not a text cell";
    return d;
}

class LangWorkbookTest : public OfficeTest {
protected:
    // Builds a two-language project: language 0 is the Russian source with its own texts and
    // language 1 is English with empty texts. The project path sets the workbook's base name
    // ("drive") inside the per-test temporary folder. The length limits 16, 24, 12 and 4 are the
    // ones the import checks names, help texts, messages and unit texts against, and MasMessPult
    // is the project's message table that the Сообщения sheet is built from.
    void SetUp() override {
        OfficeTest::SetUp();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        ProjectModel& m = model();
        m.TblParam.resize(3);
        m.ProjectNastr.LengthName = 16;
        m.ProjectNastr.LengthHelp = 24;
        m.ProjectNastr.LengthMess = 12;
        m.ProjectNastr.LengthEdIzm = 4;
        LangTables& t = langTables();
        t.MasMessPult = {1, 2, {{7, S(u"Перегрев")}, {9, S(u"Пуск")}}};
        t.ListLang = {makeLang(kRus, QStringLiteral("RUS"), true), makeLang(kEng, QStringLiteral("ENU"), false)};
    }
    // langWorkbookPath gives the ".xls" name, but the workbook lands beside it as ".xlsx"; the
    // helper checks the name, exports language 1 and returns the path actually written.
    QString exportEnglish() {
        const QString file = langWorkbookPath(QStringLiteral("ENU"));
        EXPECT_EQ(file, dir.filePath(QStringLiteral("driveLanguageENU.xls")));
        EXPECT_TRUE(ExportLangToExcel(1, file));
        return dir.filePath(QStringLiteral("driveLanguageENU.xlsx"));
    }
    // A reference into the shared tables, so edits made through it are what the export reads and
    // what the import overwrites.
    TListLang& eng() { return langTables().ListLang[1]; }
    // Runs the Python script with the workbook path as its first argument; a null result means the
    // script failed.
    bool py(const QString& script, const QString& path) { return !runPython(script, {path}).isNull(); }
    // A fresh temporary folder per test, so earlier workbooks never change which file name an
    // export picks.
    QTemporaryDir dir;
};

TEST_F(LangWorkbookTest, ExportWritesEverySheetInReverseOrderWithItsHeadersAndRows) {
    // These translations are set before the export, so their cells must appear filled in the
    // written sheets.
    eng().PrmUni[0].FullName = S(u"Frequency");
    eng().MessPult.Items[1].Text = S(u"Start");
    eng().HeadTab.Items[0].Heading = S(u"Freq, Hz");
    const QString path = exportEnglish();
    ASSERT_TRUE(QFile::exists(path));
    // A successful export shows no message box and writes exactly one log line, which ends with
    // the .xlsx path.
    EXPECT_TRUE(ui.dialogs.records().empty());
    // One log line: where the workbook went.
    ASSERT_EQ(ui.sink.logLines().size(), 1);
    EXPECT_TRUE(ui.sink.logLines()[0].endsWith(path)) << ui.sink.logLines()[0].toStdString();
    const WorkbookDump d = langDump(path);
    // The expected sheet order is the reverse of the writing order, with the fixed-text sheet and
    // "Лист1" last.
    EXPECT_EQ(d.sheets, (QStringList{S(u"TroublShuting"), S(u"Карта регистров"), S(u"Состояние СУ"), S(u"Фильтры событий"),
                                     S(u"Столбцы таблицы параметров"), S(u"Наименование параметров"), S(u"Help параметров"),
                                     S(u"Списки текстовых параметров"), S(u"Наименования групп"), S(u"Help групп"),
                                     S(u"Наименования журналов"), S(u"Help журналов"), S(u"Сообщения"), S(u"Единицы измерения"),
                                     S(u"Дополнительная информация"), S(u"Лист1")}));
    // Headers exactly as spelled, blanks included; the language's name last.
    const std::vector<std::pair<QString, QStringList>> heads = {
        {S(u"Дополнительная информация"), {S(u"№"), S(u"Русский"), kEng}},
        {S(u"Единицы измерения"), {S(u"№"), S(u"Symbol "), S(u"Русский"), kEng}},
        {S(u"Сообщения"), {S(u"ID"), S(u"Русский "), kEng}},
        {S(u"Help журналов"), {S(u"IDRec"), S(u"Русский "), kEng}},
        {S(u"Наименования журналов"), {S(u"IDRec"), S(u"Русский "), kEng}},
        {S(u"Help групп"), {S(u"NumGrp"), S(u"Наименование группы"), S(u"Русский"), kEng}},
        {S(u"Наименования групп"), {S(u"NumGrp"), S(u"Русский"), kEng}},
        {S(u"Списки текстовых параметров"), {S(u"№"), S(u"Параметр"), S(u"№№"), S(u"Русский"), kEng}},
        {S(u"Help параметров"), {S(u"compInst"), S(u"IDGr"), S(u"IDPrm"), S(u"Параметр"), S(u"Русский"), kEng}},
        {S(u"Наименование параметров"), {S(u"compInst"), S(u"IDGr"), S(u"IDPrm"), S(u"Наименование"), kEng}},
        {S(u"Столбцы таблицы параметров"), {S(u"Наименование параметра"), S(u"Символьное обозначение "), S(u"Русский "), kEng}},
        {S(u"Фильтры событий"), {S(u"№"), S(u"Русский "), kEng}},
        {S(u"Состояние СУ"), {S(u"№"), S(u"Русский "), kEng}},
        {S(u"Карта регистров"), {S(u"№"), S(u"Русский "), kEng}},
        {S(u"TroublShuting"), {S(u"№"), S(u"Русский "), kEng}},
    };
    // Row 1 of each sheet is its header row.
    for (const auto& [sheet, head] : heads) EXPECT_EQ(d.row(sheet, 1), head) << sheet.toStdString();

    const QString dop = S(u"Дополнительная информация");
    // 120 rows = 1 header + 119 entries numbered 0 to 118; row n holds entry n−2. The expected
    // rows stop at their last non-empty cell, so row 2 has no English cell and row 120 holds only
    // its number.
    EXPECT_EQ(d.rows(dop), 120);
    EXPECT_EQ(d.row(dop, 2), (QStringList{QStringLiteral("0"), DopInfDefault()[0]}));
    EXPECT_EQ(d.row(dop, 120), QStringList{QStringLiteral("118")});  // entry 118 is empty
    // On the units sheet the columns are number, symbol code (EdIzmCode "1") and source text; the
    // English text is empty, so the row stops there.
    EXPECT_EQ(d.row(S(u"Единицы измерения"), 3), (QStringList{QStringLiteral("1"), QStringLiteral("1"), S(u"Гц")}));
    // Messages from the project's message table, the language's text beside.
    EXPECT_EQ(d.row(S(u"Сообщения"), 3), (QStringList{QStringLiteral("9"), S(u"Пуск"), S(u"Start")}));
    EXPECT_EQ(d.row(S(u"Help журналов"), 2), (QStringList{QStringLiteral("300"), S(u"Журнал аварий")}));
    EXPECT_EQ(d.row(S(u"Help групп"), 2), (QStringList{QStringLiteral("4"), S(u"Двигатель"), S(u"Данные двигателя")}));
    // Parameter F: group 1, index 0, source name, then the translation set earlier; this sheet has
    // no separate Russian column.
    EXPECT_EQ(d.row(S(u"Наименование параметров"), 2),
              (QStringList{QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("0"), S(u"Частота"), S(u"Frequency")}));
    // Row 4 is parameter F2; its "Параметр" column shows the source name "Частота", and the next
    // column shows its own help source.
    EXPECT_EQ(d.row(S(u"Help параметров"), 4),
              (QStringList{QStringLiteral("F2"), QStringLiteral("1"), QStringLiteral("2"), S(u"Частота"), S(u"Вторая частота")}));
    // Lists follow one another; a list without texts takes no row.
    const QString lists = S(u"Списки текстовых параметров");
    // Header + 2 rows for ModeNet + 1 row for DirNet = 4 rows. A continuation row leaves the list
    // number and parameter empty, and only "№№" counts the text within its list.
    EXPECT_EQ(d.rows(lists), 4);
    EXPECT_EQ(d.row(lists, 2), (QStringList{QStringLiteral("0"), QStringLiteral("ModeNet"), QStringLiteral("0"), S(u"Стоп")}));
    EXPECT_EQ(d.row(lists, 3), (QStringList{QString(), QString(), QStringLiteral("1"), S(u"Пуск")}));
    EXPECT_EQ(d.row(lists, 4), (QStringList{QStringLiteral("2"), QStringLiteral("DirNet"), QStringLiteral("0"), S(u"Вперёд")}));
    EXPECT_EQ(d.row(S(u"Столбцы таблицы параметров"), 2),
              (QStringList{S(u"Частота"), QStringLiteral("F"), S(u"Частота, Гц"), S(u"Freq, Hz")}));
    EXPECT_EQ(d.row(S(u"Фильтры событий"), 3), (QStringList{QStringLiteral("1"), S(u"Аварии")}));
    EXPECT_EQ(d.row(S(u"TroublShuting"), 2), (QStringList{QStringLiteral("0"), S(u"Проверьте питание")}));

    // LibreOffice opens it: its first sheet converted to CSV.
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Converts only the first sheet (TroublShuting) to CSV through soffice; the filter string is
    // passed as it stands.
    const QString csv = sofficeConvert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                       QStringLiteral("csv"), dir.filePath(QStringLiteral("csv")));
    ASSERT_FALSE(csv.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The CSV keeps the header's trailing blank in "Русский ", so the blank is really in the cell
    // and not just in the dump.
    EXPECT_TRUE(text.startsWith(S(u"\"№\",\"Русский \",\"") + kEng + QStringLiteral("\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(S(u"\"0\",\"Проверьте питание\""))) << text.toStdString();
}

TEST_F(LangWorkbookTest, ALanguageWithNoTextsGivesOnlyTheFixedTextSheet) {
    // A language with no texts and no counts: every sheet with items is skipped, so only the
    // fixed-text sheet and the default "Лист1" remain.
    TListLang l;
    l.PageHead.NameLang = QStringLiteral("Bare");
    l.PageHead.Abbrev = QStringLiteral("BAR");
    langTables().ListLang = {l};
    ASSERT_TRUE(ExportLangToExcel(0, dir.filePath(QStringLiteral("bare.xls"))));
    EXPECT_EQ(langDump(dir.filePath(QStringLiteral("bare.xlsx"))).sheets,
              (QStringList{S(u"Дополнительная информация"), S(u"Лист1")}));
}

TEST_F(LangWorkbookTest, ExportRefusalsAndFailures) {
    // An empty file name and a language index past the two in the table both return false and log
    // nothing.
    EXPECT_FALSE(ExportLangToExcel(1, QString()));
    EXPECT_FALSE(ExportLangToExcel(5, dir.filePath(QStringLiteral("x.xls"))));
    EXPECT_TRUE(ui.sink.logLines().isEmpty());

    // An abbreviation from a language file that would lead out of the folder.
    for (const QString& abbrev : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("..")}) {
        eng().PageHead.Abbrev = abbrev;
        const QString file = langWorkbookPath(abbrev);
        EXPECT_TRUE(ExportLangToExcel(1, file)) << abbrev.toStdString();
        EXPECT_FALSE(QFile::exists(workbookSaveName(file))) << abbrev.toStdString();
        ASSERT_FALSE(ui.sink.logLines().isEmpty());
        EXPECT_TRUE(ui.sink.logLines().last().contains(abbrev)) << ui.sink.logLines().last().toStdString();
    }
    // A plain three-letter abbreviation passes the check, so the refusals above come from the
    // separators.
    EXPECT_TRUE(isSafeLangAbbrev(QStringLiteral("ENU")));

    // A save that fails is reported naming the file; no message box.
    eng().PageHead.Abbrev = QStringLiteral("ENU");
    // The folder does not exist, so the save fails; the export still returns true, adds exactly
    // one log line naming the .xlsx save name, and shows no dialog.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/driveLanguageENU.xls"));
    const int before = int(ui.sink.logLines().size());
    EXPECT_TRUE(ExportLangToExcel(1, missing));
    ASSERT_EQ(ui.sink.logLines().size(), before + 1);
    EXPECT_TRUE(ui.sink.logLines().last().contains(workbookSaveName(missing)));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A file already holding the target name is left byte for byte as it was. Each export then takes
// the next free name: first " (2)", then " (3)". The out parameter returns the path actually
// written.
TEST_F(LangWorkbookTest, ExportNeverReplacesAWorkbookOfItsNameAndLogsWhereEachWent) {
    // A workbook of the name already there holds what a translator typed.
    const QString first = dir.filePath(QStringLiteral("driveLanguageENU.xlsx"));
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("typed by hand");
    }
    QString written;
    // The third argument receives the path of the workbook actually written.
    ASSERT_TRUE(ExportLangToExcel(1, langWorkbookPath(QStringLiteral("ENU")), &written));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("driveLanguageENU (2).xlsx")));
    ASSERT_TRUE(ExportLangToExcel(1, langWorkbookPath(QStringLiteral("ENU")), &written));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("driveLanguageENU (3).xlsx")));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("typed by hand"));
    // Each export says where its workbook went, naming the language.
    const QStringList log = ui.sink.logLines();
    // The last two log lines belong to the two exports, one line each.
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[log.size() - 2].contains(QStringLiteral("driveLanguageENU (2).xlsx"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.last().contains(QStringLiteral("driveLanguageENU (3).xlsx")));
    EXPECT_TRUE(log.last().contains(kEng));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The translator's edits, made with openpyxl on the exported workbook.
const char* const kTranslate = R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
def put(sheet, rows):
    ws = wb[sheet]
    for r, c, v in rows:
        ws.cell(row=r, column=c, value=v)
# Greek and Chinese survive; keys with surrounding blanks match on trimmed sheets.
put('Наименование параметров', [(2, 5, 'Συχνότητα'), (3, 4, '  Режим \t'), (3, 5, '模式运行超长的名称文本测试超出限制')])
put('Help параметров', [(2, 6, 'Έξοδος'), (3, 6, 'Λειτουργία λειτουργίας μεγάλη βοήθεια')])
put('Дополнительная информация', [(2, 3, '参数表'), (3, 3, 'Ελληνικά')])
put('Единицы измерения', [(2, 4, 'ms'), (3, 3, ' Гц '), (3, 4, 'Hertz')])
put('Help групп', [(2, 4, '电机数据')])
put('Наименования групп', [(2, 2, ' Двигатель '), (2, 3, 'Motor')])
put('Help журналов', [(2, 3, 'Fault log')])
put('Наименования журналов', [(2, 3, 'Fault that is long')])
# Exact sheets: a key with blanks does not match there.
put('Сообщения', [(2, 3, 'Overheat'), (3, 2, ' Пуск'), (3, 3, 'Start')])
put('Фильтры событий', [(2, 3, 'All'), (3, 2, 'Аварии '), (3, 3, 'Faults')])
put('Состояние СУ', [(2, 3, 'Ready to run, a long status text')])
put('Карта регистров', [(2, 2, ' Регистры'), (2, 3, 'Registers')])
put('TroublShuting', [(2, 3, 'Check the supply')])
put('Столбцы таблицы параметров', [(2, 4, 'Freq, Hz'), (3, 4, 'Current, A')])
put('Списки текстовых параметров', [(2, 5, 'Stop'), (3, 4, ' Пуск '), (3, 5, 'Run'), (4, 5, 'Forward')])
wb.save(sys.argv[1])
)";

// Runs kTranslate over a fresh export and checks, item by item, what the import takes. A text
// longer than its limit is refused whole and not cut. Trimmed sheets match a source key with
// blanks around it, while exact sheets do not.
TEST_F(LangWorkbookTest, ImportTakesTheTranslationsBackByTheRulesOfEachSheet) {
    const QString path = exportEnglish();
    ASSERT_TRUE(py(QString::fromUtf8(kTranslate), path));
    RecordingProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(path, progress));
    EXPECT_TRUE(ui.dialogs.records().empty());
    const TListLang& l = eng();
    // Parameter names: longer than LengthName (16) refused, not cut; of two
    // parameters with the same source name each takes its own row (the
    // second one's left empty).
    EXPECT_EQ(l.PrmUni[0].FullName, S(u"Συχνότητα"));
    // Parameter 2's row was not edited, so it stays empty. Parameter 1's row matched "Режим" after
    // trimming, but its 17-character text is over 16 and is refused.
    EXPECT_EQ(l.PrmUni[2].FullName, QString());
    EXPECT_EQ(l.PrmUni[1].FullName, QString());
    EXPECT_EQ(l.PrmUni[0].OFSHLP, S(u"Έξοδος"));
    // The Greek help text for row 3 is longer than 24 characters, so parameter 1's help stays
    // empty.
    EXPECT_EQ(l.PrmUni[1].OFSHLP, QString());  // past LengthHelp (24)
    EXPECT_EQ(l.DopInf[0], S(u"参数表"));  // wide, not through an 8-bit code page
    EXPECT_EQ(l.DopInf[1], S(u"Ελληνικά"));
    // Row 3's source " Гц " matches after trimming, but "Hertz" is 5 characters against a limit of
    // 4, so it is refused; "ms" fits.
    EXPECT_EQ(l.EdIzmText, (std::vector<QString>{QStringLiteral("ms"), QString()}));  // "Hertz" past LengthEdIzm 4
    EXPECT_EQ(l.GrpUni[0].Help, S(u"电机数据"));
    EXPECT_EQ(l.GrpUni[0].Name, S(u"Motor"));
    EXPECT_EQ(l.JrnUni[0].Help, S(u"Fault log"));
    // "Fault that is long" is 18 characters, over the limit of 12, so the journal name stays
    // empty.
    EXPECT_EQ(l.JrnUni[0].Name, QString());  // past LengthMess 12
    EXPECT_EQ(l.MessPult.Items[0].Text, S(u"Overheat"));
    EXPECT_EQ(l.MessPult.Items[1].Text, QString());  // " Пуск" is not "Пуск" here
    EXPECT_EQ(l.FiltrName, (std::vector<QString>{QStringLiteral("All"), QString()}));
    // The status text is longer than 12 characters but is stored whole, so no length limit applies
    // on this sheet.
    EXPECT_EQ(l.SlowSostName[0], S(u"Ready to run, a long status text"));  // stored whole
    EXPECT_EQ(l.MapeRegName[0], QString());
    EXPECT_EQ(l.TrShutText[0], S(u"Check the supply"));
    EXPECT_EQ(l.HeadTab.Items[0].Heading, S(u"Freq, Hz"));
    // The "I" heading has no parameter name in its row, so the import reaches it by its symbol.
    EXPECT_EQ(l.HeadTab.Items[1].Heading, S(u"Current, A"));  // no parameter name: found by its symbol
    // Row 3's key " Пуск " matches "Пуск" after trimming on the lists sheet, so both ModeNet texts
    // are taken.
    EXPECT_EQ(l.ListTextUni.MListUni[0].Texts, (std::vector<QString>{QStringLiteral("Stop"), QStringLiteral("Run")}));
    EXPECT_EQ(l.ListTextUni.MListUni[2].Texts, std::vector<QString>{QStringLiteral("Forward")});
    // The Russian language is not named by the workbook: untouched.
    EXPECT_EQ(langTables().ListLang[0].PrmUni[0].FullName, S(u"Частота"));
    // Source texts and counts never change.
    EXPECT_EQ(l.PrmNameSrc[1], S(u"Режим"));
    EXPECT_EQ(l.CountPrm, 3);
    // Progress in both places: sheet name, two blanks, rows read less the item; cleared at the end.
    EXPECT_TRUE(progress.status.contains(S(u"Наименование параметров  8")));
    EXPECT_EQ(progress.status, progress.panel);
    EXPECT_EQ(progress.status.last(), QString());
    // What was not taken is named by sheet and cell, with the reason.
    const QString log = ui.sink.logLines().join(u'\n');
    for (const char16_t* line : {u"лист «Наименование параметров», ячейка E3", u"длиннее 16 знаков (17)",
                                 u"лист «Help параметров», ячейка F3", u"лист «Единицы измерения», ячейка D3",
                                 u"лист «Наименования журналов», ячейка C2", u"лист «Сообщения», ячейка C3",
                                 u"лист «Фильтры событий», ячейка C3", u"лист «Карта регистров», ячейка C2",
                                 u"исходный текст строки не найден в проекте", u"ячеек не принято: 7",
                                 u"эти тексты не изменены; принято текстов: 17"})
        EXPECT_TRUE(log.contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString() << "\n" << log.toStdString();
}

// Source texts repeat (the fixed texts "Да", "Min", two parameters of one
// name, two lists of one parameter): each item takes the row written for it
// while that row's source still matches, found by its "№" where the sheet has
// one; an item whose row's source was changed takes no other item's row.
TEST_F(LangWorkbookTest, RepeatedSourceTextsKeepTheirOwnTranslations) {
    // A fourth list for the same parameter ModeNet, in both languages, so two lists share "Стоп"
    // as a source text.
    langTables().ListLang[0].ListTextUni.MListUni.push_back(
        TTextUni{QStringLiteral("ModeNet"), {S(u"Стоп"), S(u"Ход")}, {S(u"Стоп"), S(u"Ход")}, 1, 4});
    eng().ListTextUni.MListUni.push_back(TTextUni{QStringLiteral("ModeNet"), {QString(), QString()}, {S(u"Стоп"), S(u"Ход")}, 1, 4});
    // Both filters get the same source text, so only their "№" can tell their rows apart.
    eng().FiltrNameSrc = {S(u"Все"), S(u"Все")};
    // Entry 52 gets its own translation before the export. The script then changes that row's
    // source, so the import must keep "Nope" and name the row.
    eng().DopInf[52] = QStringLiteral("Nope");
    const QString path = exportEnglish();
    ASSERT_TRUE(py(QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Дополнительная информация']
assert ws.cell(row=40, column=2).value == ws.cell(row=53, column=2).value == 'Да'
ws.cell(row=40, column=3, value='Yes'); ws.cell(row=53, column=3, value='Y')
assert ws.cell(row=41, column=2).value == ws.cell(row=54, column=2).value == 'Нет'
ws.cell(row=41, column=3, value='No')
ws.cell(row=54, column=2, value='Другое'); ws.cell(row=54, column=3, value='N')  # not item 52's any more
ws = wb['Наименование параметров']
ws.cell(row=2, column=5, value='Frequency'); ws.cell(row=4, column=5, value='Frequency 2')
ws = wb['Help параметров']
ws.cell(row=2, column=6, value='Output'); ws.cell(row=4, column=6, value='Second')
ws.cell(row=4, column=5, value='Другая помощь')  # no longer its source: the first match
ws = wb['Списки текстовых параметров']
assert ws.cell(row=5, column=2).value == 'ModeNet'
ws.cell(row=2, column=5, value='Stop'); ws.cell(row=3, column=5, value='Run')
ws.cell(row=5, column=5, value='Halt'); ws.cell(row=6, column=5, value='Go')
# The filters sorted the other way round: found by their number.
ws = wb['Фильтры событий']
ws.cell(row=2, column=1, value='1'); ws.cell(row=2, column=3, value='All 2')
ws.cell(row=3, column=1, value='0'); ws.cell(row=3, column=3, value='All 1')
wb.save(sys.argv[1])
)"),
                   path));
    RecordingProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(path, progress));
    const TListLang& l = eng();
    // Rows 40 and 53 hold entries 38 and 51 (row = entry + 2); both have the source "Да", and each
    // takes the text typed on its own row.
    EXPECT_EQ(l.DopInf[38], QStringLiteral("Yes"));
    EXPECT_EQ(l.DopInf[51], QStringLiteral("Y"));
    EXPECT_EQ(l.DopInf[39], QStringLiteral("No"));
    // Row 54's source now reads "Другое", so entry 52 takes no row, not even the first "Нет" row
    // (41) with its "No".
    EXPECT_EQ(l.DopInf[52], QStringLiteral("Nope"));  // kept, named: not the first "Нет"'s "No"
    EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(S(u"в строке этого текста исходный текст изменен")));
    EXPECT_EQ(l.PrmUni[0].FullName, QStringLiteral("Frequency"));
    EXPECT_EQ(l.PrmUni[2].FullName, QStringLiteral("Frequency 2"));
    EXPECT_EQ(l.PrmUni[0].OFSHLP, QStringLiteral("Output"));
    // Row 4's help source was changed in the sheet, so parameter 2 finds no row and its help stays
    // empty.
    EXPECT_EQ(l.PrmUni[2].OFSHLP, QString());  // its source "Вторая частота" is on no row now
    EXPECT_EQ(l.ListTextUni.MListUni[0].Texts, (std::vector<QString>{QStringLiteral("Stop"), QStringLiteral("Run")}));
    // List 3 takes rows 5 and 6, written for it, even though list 0 has the same source "Стоп".
    EXPECT_EQ(l.ListTextUni.MListUni[3].Texts, (std::vector<QString>{QStringLiteral("Halt"), QStringLiteral("Go")}));
    // The filter rows were renumbered in swapped order, and each text follows its "№", not its row
    // position.
    EXPECT_EQ(l.FiltrName, (std::vector<QString>{QStringLiteral("All 1"), QStringLiteral("All 2")}));
}

// Two messages of one code and text, each with its own translation, on a
// sheet with no index: an empty row inserted above them, a row deleted or a
// row added never gives one the other's translation.
TEST_F(LangWorkbookTest, RepeatedMessagesNeverTakeEachOthersTranslation) {
    // Two messages with the same code 7 and text "Пуск", in the project and in every language, so
    // the sheet has nothing to tell them apart but their order.
    langTables().MasMessPult = {1, 2, {{7, S(u"Пуск")}, {7, S(u"Пуск")}}};
    for (TListLang& l : langTables().ListLang) l.MessPultSrc = {0, 2, {{7, S(u"Пуск")}, {7, S(u"Пуск")}}};
    const struct {
        const char* name;
        const char* edit;  // Python over the sheet `ws`
        const char* first;
        const char* second;
        const char16_t* named;
    } cases[] = {
        {"an empty row above", "ws.insert_rows(2); ws['C3'] = 'Start!'; ws['C4'] = 'Go!'", "Start!", "Go!", nullptr},
        {"the first row deleted", "ws['C3'] = 'Go!'; ws.delete_rows(2)", "Start", "Go", u"меньше, чем текстов"},
        {"a row added below an empty one", "ws.insert_rows(2); ws['A5'] = 7; ws['B5'] = 'Пуск'; ws['C5'] = 'Extra'",
         "Start", "Go", u"больше, чем текстов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.sink.clear();
        // Resets both translations for each case, so the expected values do not depend on the
        // previous case's import.
        eng().MessPult = {0, 2, {{7, QStringLiteral("Start")}, {7, QStringLiteral("Go")}}};
        QString path;
        // Files from earlier cases stay in the folder, so each export takes the next free name;
        // the path written comes back through the out parameter.
        ASSERT_TRUE(ExportLangToExcel(1, langWorkbookPath(QStringLiteral("ENU")), &path));
        ASSERT_TRUE(py(QStringLiteral("import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\nws = wb['Сообщения']\n") +
                           QString::fromUtf8(c.edit) + QStringLiteral("\nwb.save(sys.argv[1])\n"),
                       path));
        RecordingProgress progress;
        ASSERT_TRUE(ImportLangFromExcel(path, progress));
        EXPECT_EQ(eng().MessPult.Items[0].Text, QString::fromUtf8(c.first));
        EXPECT_EQ(eng().MessPult.Items[1].Text, QString::fromUtf8(c.second));
        const QString log = ui.sink.logLines().join(u'\n');
        // Even the cases that name a mismatch must not refuse the whole book.
        EXPECT_FALSE(log.contains(S(u"книга не принята"))) << log.toStdString();
        if (c.named) EXPECT_TRUE(log.contains(S(u"лист «Сообщения», «7 Пуск»")) && log.contains(QString::fromUtf16(c.named))) << log.toStdString();
    }
}

// What the import cannot take is said, by sheet and cell: a header naming no
// language, a sheet of another name. Blanks around a sheet's name or its
// language header, and an empty row, change nothing.
TEST_F(LangWorkbookTest, ImportSaysWhatItDoesNotTake) {
    // The script covers several cases at once. Help column F is retitled "Klingon", which names no
    // language, so F2's "nope" is not taken. An unknown sheet "Регистры" is added. The Сообщения
    // sheet gets a trailing blank in its name, and the group help header gets a trailing blank. An
    // empty row is inserted at 3 of the names sheet, so "Режим" moves to row 4 and the second
    // "Частота" to row 5.
    const QString path = exportEnglish();
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Help параметров']; ws['F1'] = 'Klingon'; ws['F2'] = 'nope'\n"
        "wb.create_sheet('Регистры').cell(row=2, column=3, value='Registers')\n"
        "wb['Сообщения'].title = 'Сообщения '\n"
        "wb['Сообщения '].cell(row=2, column=3, value='Overheat')\n"
        "ws = wb['Help групп']; ws['D1'] = ws['D1'].value + ' '; ws['D2'] = 'Motor data'\n"
        "ws = wb['Наименование параметров']\n"
        "ws.insert_rows(3)\n"
        "ws.cell(row=2, column=5, value='Frequency')\n"
        "ws.cell(row=4, column=5, value='Mode')\n"
        "wb.save(sys.argv[1])\n");
    ASSERT_TRUE(py(script, path));
    RecordingProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(path, progress));
    // Column F was refused at its header, so the help typed in F2 is not taken.
    EXPECT_EQ(eng().PrmUni[0].OFSHLP, QString());
    EXPECT_EQ(eng().MapeRegName[0], QString());
    // The sheet name with a trailing blank still matches Сообщения, so its row is taken.
    EXPECT_EQ(eng().MessPult.Items[0].Text, S(u"Overheat"));
    EXPECT_EQ(eng().GrpUni[0].Help, S(u"Motor data"));
    EXPECT_EQ(eng().PrmUni[0].FullName, S(u"Frequency"));
    EXPECT_EQ(eng().PrmUni[1].FullName, S(u"Mode"));
    // The second "Частота" keeps its own row below the inserted one: it is
    // not given the first one's translation.
    EXPECT_EQ(eng().PrmUni[2].FullName, QString());
    // Two items not taken: the F1 header and the unknown sheet. Four texts taken: "Overheat",
    // "Motor data", "Frequency" and "Mode".
    const QString log = ui.sink.logLines().join(u'\n');
    for (const char16_t* line : {u"лист «Help параметров», ячейка F1", u"такого языка в проекте нет",
                                 u"лист «Регистры»", u"не относится к книге языка",
                                 u"ячеек не принято: 2", u"принято текстов: 4"})
        EXPECT_TRUE(log.contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString() << "\n" << log.toStdString();
}

// A sheet the export writes deleted, renamed or hidden refuses the book
// naming it: its texts would stay as they were while the rest is taken.
TEST_F(LangWorkbookTest, ASheetTheExportWritesDeletedRenamedOrHiddenRefusesTheBook) {
    // Each edit makes a sheet the export writes unusable; the whole book is then refused, so the
    // "Overheat" typed on another sheet must not be taken either.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"del wb['Карта регистров']", u"переименован или удален"},
        {"wb['Карта регистров'].title = 'Регистры'", u"переименован или удален"},
        {"wb['Карта регистров'].sheet_state = 'hidden'", u"покажите его"},
    };
    for (const auto& [edit, why] : cases) {
        SCOPED_TRACE(edit);
        ui.sink.clear();
        // Removing the earlier workbook makes each export write driveLanguageENU.xlsx again, the
        // path exportEnglish returns.
        QFile::remove(dir.filePath(QStringLiteral("driveLanguageENU.xlsx")));  // else the export goes beside it
        const QString path = exportEnglish();
        ASSERT_TRUE(py(QStringLiteral("import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                      "wb['Сообщения'].cell(row=2, column=3, value='Overheat')\n") +
                           QString::fromUtf8(edit) + QStringLiteral("\nwb.save(sys.argv[1])\n"),
                       path));
        const auto before = eng().MessPult;
        RecordingProgress progress;
        // A refused book still returns true; the refusal shows up in the log.
        ASSERT_TRUE(ImportLangFromExcel(path, progress));
        EXPECT_EQ(eng().MessPult, before);  // nothing taken
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(S(u"лист «Карта регистров»")) && log.contains(QString::fromUtf16(why)) &&
                    log.contains(S(u"книга не принята")))
            << log.toStdString();
    }
}

// A deleted row leaves its item's translation as it was, named in the log;
// the rest of the book is taken, rows below the gap included.
TEST_F(LangWorkbookTest, ADeletedRowLeavesItsTranslationAndIsNamed) {
    // A translation set before the export, so the test can show it survives the deletion of its
    // row.
    eng().PrmUni[1].FullName = QStringLiteral("Mode");
    // After the export, row 3 ("Режим") is deleted, so "Speed 2", typed at row 4, moves to row 3
    // while keeping its source "Частота" (parameter 2).
    const QString path = exportEnglish();
    ASSERT_TRUE(py(QStringLiteral("import openpyxl, sys\n"
                                  "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                  "ws = wb['Наименование параметров']\n"
                                  "ws['E2'] = 'Speed'\n"
                                  "ws['E4'] = 'Speed 2'\n"
                                  "ws.delete_rows(3)\n"
                                  "wb.save(sys.argv[1])\n"),
                   path));
    RecordingProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(path, progress));
    EXPECT_EQ(eng().PrmUni[0].FullName, QStringLiteral("Speed"));
    EXPECT_EQ(eng().PrmUni[1].FullName, QStringLiteral("Mode"));
    EXPECT_EQ(eng().PrmUni[2].FullName, QStringLiteral("Speed 2"));
    EXPECT_TRUE(ui.dialogs.records().empty());
    const QString log = ui.sink.logLines().join(u'\n');
    // One item not taken (the "Режим" row is gone) and two texts taken, "Speed" and "Speed 2".
    for (const char16_t* line : {u"лист «Наименование параметров», «Режим»", u"строки с этим исходным текстом в книге нет",
                                 u"ячеек не принято: 1", u"принято текстов: 2"})
        EXPECT_TRUE(log.contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString() << "\n" << log.toStdString();
}

// A cell that holds no value it may hold refuses the book whole: every
// language as it was (the edit of another sheet not taken either), the sheet
// and cell named in the log and a message. A blank where a translation stood
// is a lost cell, never an erased text.
TEST_F(LangWorkbookTest, ADamagedCellRefusesTheBookWholeNamingItsCell) {
    // Texts set before the export, so blanking their cells can be told apart from a cell that was
    // empty all along.
    eng().PrmUni[0].FullName = QStringLiteral("Speed");
    eng().FiltrName[1] = QStringLiteral("Faults");
    const struct {
        const char* name;
        const char* edit;  // Python over the open workbook `wb`
        const char16_t* named;
    } cases[] = {
        {"a blank where a translation stood", "wb['Наименование параметров']['E2'] = None",
         u"лист «Наименование параметров», ячейка E2: отсутствует (пустая ячейка на месте текста «Speed»"},
        {"blanks where a translation stood", "wb['Фильтры событий']['C3'] = '   '",
         u"лист «Фильтры событий», ячейка C3"},
        {"an error value", "wb['Фильтры событий']['C2'] = '#DIV/0!'", u"лист «Фильтры событий», ячейка C2 = \"#DIV/0!\""},
        {"a formula without its value", "wb['TroublShuting']['C2'] = '=1/0'", u"лист «TroublShuting», ячейка C2"},
        {"a translation hidden by a merge", "wb['Наименование параметров'].merge_cells('D2:E2')",
         u"лист «Наименование параметров», ячейка E2"},
        {"a message code that is no number", "wb['Сообщения']['A3'] = 'семь'", u"лист «Сообщения», ячейка A3 = \"семь\""},
        {"a message code past its field", "wb['Сообщения']['A3'] = 256", u"лист «Сообщения», ячейка A3 = \"256\""},
        {"a parameter's group as a fraction", "wb['Help параметров']['B3'] = 2.5", u"лист «Help параметров», ячейка B3"},
        {"an index that is negative", "wb['Дополнительная информация']['A5'] = -3",
         u"лист «Дополнительная информация», ячейка A5"},
        {"a list's first row without its number", "wb['Списки текстовых параметров']['A4'] = None",
         u"лист «Списки текстовых параметров», ячейка A4"},
        {"a list text without its place", "wb['Списки текстовых параметров']['C3'] = None",
         u"лист «Списки текстовых параметров», ячейка C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.sink.clear();
        ui.dialogs.clear();
        QString path;
        ASSERT_TRUE(ExportLangToExcel(1, langWorkbookPath(QStringLiteral("ENU")), &path));
        ASSERT_TRUE(py(QStringLiteral("import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\n") +
                           QString::fromUtf8(c.edit) +
                           QStringLiteral("\nwb['Единицы измерения']['D2'] = 'ms'\nwb.save(sys.argv[1])\n"),
                       path));
        // A copy of every language taken before the import, to compare against after the refusal.
        const std::vector<TListLang> before = langTables().ListLang;
        RecordingProgress progress;
        // The import returns true even when it refuses the book, and it shows exactly one dialog.
        EXPECT_TRUE(ImportLangFromExcel(path, progress));
        const TListLang& l = eng();
        EXPECT_EQ(l.EdIzmText, before[1].EdIzmText);
        EXPECT_EQ(l.PrmUni[0].FullName, QStringLiteral("Speed"));
        EXPECT_TRUE(l.PrmUni == before[1].PrmUni && l.FiltrName == before[1].FiltrName &&
                    l.MessPult == before[1].MessPult && l.TrShutText == before[1].TrShutText &&
                    l.DopInf == before[1].DopInf && l.ListTextUni == before[1].ListTextUni);
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf16(c.named))) << log.toStdString();
        EXPECT_TRUE(log.contains(S(u"книга не принята, тексты языков не изменены"))) << log.toStdString();
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        // The dialog has to carry the log line's text up to its second comma, so it names the
        // sheet and the cell.
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QString::fromUtf16(c.named).section(u',', 0, 1)))
            << ui.dialogs.texts()[0].toStdString();
        // Progress is cleared even when the book is refused.
        EXPECT_EQ(progress.status.last(), QString());
    }
}

// The program's own export of a language of a three-language project comes
// back whole: a row whose source text is empty ends nothing, so a text edited
// below it is taken, and only the language the workbook names changes.
TEST_F(LangWorkbookTest, AnExportComesBackWholeBelowARowWithAnEmptySource) {
    // Adds a third language at index 2 and exports that one. In every language, filter 0 and
    // journal 0's help get an empty source, and a second journal "Пуски" is added, so an edited
    // row sits below each empty-source row.
    const QString kDeu = QStringLiteral(u"Немецкий (Германия)");
    langTables().ListLang.push_back(makeLang(kDeu, QStringLiteral("DEU"), false));
    for (TListLang& l : langTables().ListLang) {
        l.FiltrNameSrc = {QString(), S(u"Аварии")};
        l.JrnHelpSrc = {QString()};
        l.CountJrn = 2;
        l.JrnUni.push_back(l.JrnUni[0]);
        l.JrnNameSrc.push_back(S(u"Пуски"));
        l.JrnHelpSrc.push_back(S(u"Журнал пусков"));
    }
    // A copy of English, to show that importing the German book leaves it unchanged.
    const auto english = eng();
    const QString file = langWorkbookPath(QStringLiteral("DEU"));
    ASSERT_TRUE(ExportLangToExcel(2, file));
    const QString path = dir.filePath(QStringLiteral("driveLanguageDEU.xlsx"));
    ASSERT_TRUE(py(QStringLiteral("import openpyxl, sys\n"
                                  "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                  "ws = wb['Фильтры событий']\n"
                                  "assert ws.cell(row=2, column=2).value in (None, '')\n"
                                  "ws.cell(row=3, column=3, value='Störungen')\n"
                                  "ws = wb['Help журналов']\n"
                                  "ws.cell(row=3, column=3, value='Startprotokoll')\n"
                                  "wb.save(sys.argv[1])\n"),
                   path));
    RecordingProgress progress;
    ASSERT_TRUE(ImportLangFromExcel(path, progress));
    const TListLang& deu = langTables().ListLang[2];
    // Filter 0's empty source row is skipped without ending the sheet, so row 3's "Störungen"
    // reaches filter 1.
    EXPECT_EQ(deu.FiltrName, (std::vector<QString>{QString(), S(u"Störungen")}));
    EXPECT_EQ(deu.JrnUni[1].Help, S(u"Startprotokoll"));
    EXPECT_EQ(eng().FiltrName, english.FiltrName);
    EXPECT_EQ(eng().JrnUni[1].Help, english.JrnUni[1].Help);
    EXPECT_TRUE(ui.sink.logLines().filter(S(u"не принято")).isEmpty()) << ui.sink.logLines().join(u'\n').toStdString();
    // A clean book still says what it brought: the two texts edited in it.
    EXPECT_TRUE(ui.sink.logLines().contains(S(u"Книга %1: принято текстов: 2").arg(path)))
        << ui.sink.logLines().join(u'\n').toStdString();
}

TEST_F(LangWorkbookTest, AMessageCodeThatIsNoNumberEndsTheImport) {
    // The bad code sits in row 3 of Сообщения, between a names edit read earlier and a units edit
    // read later.
    const QString path = exportEnglish();
    // Sheets are read in workbook order: "Наименование параметров" comes
    // before "Сообщения", "Единицы измерения" after it.
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "wb['Наименование параметров'].cell(row=2, column=5, value='Frequency')\n"
        "ws = wb['Сообщения']\n"
        "ws.cell(row=2, column=3, value='Overheat')\n"
        "ws.cell(row=3, column=1, value='семь')\n"
        "wb['Единицы измерения'].cell(row=2, column=4, value='ms')\n"
        "wb.save(sys.argv[1])\n");
    ASSERT_TRUE(py(script, path));
    RecordingProgress progress;
    // Returns true and shows one dialog naming the bad value. Every text edited here stays empty,
    // including the one read before the bad row.
    EXPECT_TRUE(ImportLangFromExcel(path, progress));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(S(u"семь"))) << ui.dialogs.texts()[0].toStdString();
    // A refused import takes nothing: the sheets read before the bad row
    // are put back too, so no half of the workbook is kept.
    EXPECT_EQ(eng().PrmUni[0].FullName, QString());
    EXPECT_EQ(eng().MessPult.Items[0].Text, QString());
    EXPECT_EQ(eng().EdIzmText[0], QString());
    EXPECT_EQ(progress.status.last(), QString());
}

// A book of many sheets that cannot be read (here: listed, but absent from
// the archive) names the first twenty in the log and counts them all.
TEST_F(LangWorkbookTest, SheetsThatCannotBeReadAreNamedUpToTwentyThenCounted) {
    // A zip holding only workbook.xml, which lists 25 sheets under one name with no sheet parts
    // behind them, so every listed sheet fails to read.
    const QString path = dir.filePath(QStringLiteral("many.xlsx"));
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "sheets = ''.join('<sheet name=\"Наименование параметров\" sheetId=\"%d\"/>' % i for i in range(1, 26))\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('xl/workbook.xml', '<workbook><sheets>' + sheets + '</sheets></workbook>')\n");
    ASSERT_TRUE(py(script, path));
    RecordingProgress progress;
    // The log names the first 20 failures individually, and the summary line counts all 25.
    EXPECT_TRUE(ImportLangFromExcel(path, progress));
    const QStringList lines = ui.sink.logLines();
    EXPECT_EQ(lines.filter(S(u"Лист «Наименование параметров» не прочитан")).size(), 20) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(S(u"Книга %1: листов не прочитано: 25").arg(path))) << lines.join(u'\n').toStdString();
}

TEST_F(LangWorkbookTest, MissingFileAndFileThatIsNoWorkbook) {
    RecordingProgress progress;
    // Gone between the file dialog and the import: said so, nothing else done.
    const QString none = dir.filePath(QStringLiteral("none.xlsx"));
    // A missing file returns true, writes one log line and shows one dialog, each with exactly the
    // text checked below.
    EXPECT_TRUE(ImportLangFromExcel(none, progress));
    ASSERT_EQ(ui.sink.logLines().size(), 1);
    EXPECT_EQ(ui.sink.logLines()[0], S(u"Книга %1 не импортирована: файл не найден").arg(none));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], S(u"Файл %1 не найден!").arg(none));
    const QString junk = dir.filePath(QStringLiteral("junk.xlsx"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    // A file that is not a zip workbook makes the import return false; the last log line names the
    // file.
    EXPECT_FALSE(ImportLangFromExcel(junk, progress));
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    EXPECT_TRUE(ui.sink.logLines().last().contains(junk));
}

// The translation column's blank rule, read through the cell door: a blank
// (or blanks only) is taken where the item has no text, and is damage named
// with its cell where a text stood; a text replaces the item's text.
TEST(LangTranslationColumn, ABlankIsTakenOnlyWhereTheItemHasNoText) {
    // A one-sheet workbook where row 2 holds blanks only, row 3 holds "New" and row 4 has no cell
    // at all, read back as a block through WorkbookReader.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    WorkbookWriter w;
    w.setText(1, 2, 1, QStringLiteral("   "));
    w.setText(1, 3, 1, QStringLiteral("New"));
    ASSERT_TRUE(w.save(path));
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 4, 1, b));
    // The column is declared with EmptyWhereNoText: a blank reads as empty text only where the
    // item had none.
    const SheetTable table(QStringLiteral("Лист"), 2, {textColumn(1, QStringLiteral("Перевод"), BlankCell::EmptyWhereNoText)});
    const DeclaredBookForTest declared({QStringLiteral("t"), {table}});
    const struct {
        int row;
        const char* had;
        bool read;
        const char* now;
    } cases[] = {
        {2, "", true, ""},          {2, "Speed", false, "Speed"},  // blanks only
        {4, "", true, ""},          {4, "Speed", false, "Speed"},  // no cell at all
        {3, "Speed", true, "New"},  {3, "", true, "New"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.had);
        FieldReport report;
        // A new report and door per case, so clean() reflects only that case's read.
        SheetCellDoor door(b, table, report);
        QString text = QString::fromLatin1(c.had);
        EXPECT_EQ(door.text(c.row, 1, text), c.read);
        EXPECT_EQ(text, QString::fromLatin1(c.now));
        // The report stays clean exactly when the read succeeds; a failed read names its cell as
        // "ячейка A<row>:".
        EXPECT_EQ(report.clean(), c.read);
        if (!c.read)
            EXPECT_TRUE(report.messages().join(u'\n').contains(S(u"ячейка A%1").arg(c.row) + QStringLiteral(":")))
                << report.messages().join(u'\n').toStdString();
    }
}

TEST(TruncLangText, CutsToTheLimit) {
    // Keeps the first n characters: 3 of "abcd" gives "abc", a limit equal to the length keeps it
    // whole, and 0 gives an empty string.
    EXPECT_EQ(TruncLangText(3, QStringLiteral("abcd")), QStringLiteral("abc"));
    EXPECT_EQ(TruncLangText(4, QStringLiteral("abcd")), QStringLiteral("abcd"));
    EXPECT_EQ(TruncLangText(0, QStringLiteral("abcd")), QString());
}

TEST_F(LangWorkbookTest, InstalledAsTheEditorsHooks) {
    // Clears the hooks so the test can show that installLangWorkbookHooks fills both of them. The
    // export hook writes the real .xlsx. The hooks are cleared again at the end so later tests
    // start without them.
    langWorkbookHooks() = {};
    installLangWorkbookHooks();
    ASSERT_TRUE(langWorkbookHooks().exportLanguage);
    EXPECT_TRUE(langWorkbookHooks().exportLanguage(1, langWorkbookPath(QStringLiteral("ENU"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("driveLanguageENU.xlsx"))));
    ASSERT_TRUE(langWorkbookHooks().importLanguage);
    langWorkbookHooks() = {};
}

}  // namespace
}  // namespace movra::test
