// Every editor of an INI file that can be partly loaded, against its good
// file damaged section by section: for each section, one value damaged, the
// file loaded by the editor's own reader, one value of each section edited
// through the editor's tables, and the file saved. The damaged section and
// every section not edited keep their bytes; an edit of a loaded section is
// written; an edit that needs a section the read did not load refuses the
// whole save, naming it, with no question; and the file saved loads again in
// the program's own reader once the damaged value is mended. Every kind of
// kept file must have a recipe here, and a recipe an edit for every section
// of its file: a new editor fails this test until it is given one.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <functional>
#include <map>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/ui/damage_label.h"
#include "params/extra_flags.h"
#include "params/regmap_model.h"
#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "ini_lines_lost.h"
#include "test_support.h"

namespace movra::test {
namespace {

struct Recipe {
    QString kind;
    QString fileName;                      // beside Pump.pjk
    std::function<QByteArray()> goodFile;  // CP1251, CR LF
    // The editor's own reader; true when the file loaded whole.
    std::function<bool(const QString& path)> load;
    std::function<bool(const QString& path)> save;
    // One edit of a value of each section, through the editor's tables.
    std::map<QString, std::function<void()>> edits;
};

const QByteArray kTrend =
    "[MassTrend_type]\r\ncount=2\r\n"
    "ID0=0\r\nnGr0=3\r\nInGr0=0\r\nTyp0=7\r\nTypIndEvent0=1\r\nMaskFiltr0=5\r\nCountPrm0=0\r\n"
    "ID1=1\r\nnGr1=3\r\nInGr1=1\r\nTyp1=2\r\nTypIndEvent1=3\r\nMaskFiltr1=8\r\nCountPrm1=1\r\n"
    "MassAdrPrm1Gr0=2\r\nMassAdrPrm1InGr0=5\r\nMassAdrPrm1ID0=3000000000\r\nMassAdrPrm1NamCool0=Tok\r\n"
    "[FiltrMexSPO]\r\nValue=3\r\n";

const QByteArray kAsu = "[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=261\r\nAdrPrmTek1=262\r\nCountUst=1\r\nAdrPrmUst0=517\r\n";

const QByteArray kMap =
    "[Mass_StrSum]\r\nCont_Str=2\r\n"
    "[Mass_StrSum__Mass_Str0]\r\nName=Pump\r\nCont_SpisParam=1\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=5\r\n"
    "[Mass_StrSum__Mass_Str1]\r\nName=Motor\r\nCont_SpisParam=1\r\n"
    "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=6\r\n";

// The project's settings file with the extra-flag names among other sections.
QByteArray flagNamesFile() {
    QByteArray b = "[Other]\r\nKey=1\r\n[NameDopFlag]\r\ncount=32\r\n";
    for (int i = 0; i < DopFlagCount; ++i)
        b += "Name_" + QByteArray::number(i) + '=' +
             (i == 2 ? toCp1251(QStringLiteral(u"Мой флаг 2")) : i == 3 ? QByteArray("F3") : QByteArray()) + "\r\n";
    return b + "[Form1Placement]\r\nLeft=3\r\n";
}

// What a save that reports by its return, not by a message, last said.
QString& saveError() {
    static QString e;
    return e;
}

bool loadedClean(const ScopedUi& ui) { return ui.dialogs.texts().isEmpty(); }

// The first row of a list, made when the list is empty (a table the read did
// not load holds no rows).
template <typename List>
auto& first(List& list) {
    if (list.empty()) list.resize(1);
    return list.front();
}

std::vector<Recipe> recipes(const ScopedUi& ui) {
    auto& t = [] () -> ConsoleTables& { return consoleTables(); }();
    const auto spoEdit = [](auto f) { return std::function<void()>(f); };
    std::vector<Recipe> r;
    r.push_back({QStringLiteral("_SPO.ini"), QStringLiteral("Pump_SPO.ini"),
                 [] { return readAll(fixturePath(QStringLiteral("console/full_SPO.ini"))); },
                 [&ui](const QString&) { ReadIniSPO(); return loadedClean(ui); },
                 [](const QString&) { return SaveIniSPO(); },
                 {{QStringLiteral("FiltrTrend"), spoEdit([&t] { t.FiltrTrend[1].CheckFiltr[2] ^= true; })},
                  {QStringLiteral("DopPrmSPOZur07"), spoEdit([&t] { t.DopPrmSPOZur07[0].ID += 1; })},
                  {QStringLiteral("ErrGPrmSPOZur07"), spoEdit([&t] { t.ErrGPrmSPOZur07[0].ID += 1; })},
                  {QStringLiteral("PuskGPrmSPOZur07"), spoEdit([&t] { t.PuskGPrmSPOZur07[0].ID += 1; })},
                  {QStringLiteral("PrmUF_SPOZur07"), spoEdit([&t] { t.PrmUF_SPOZur07[0].ID += 1; })},
                  {QStringLiteral("MassPlotter"), spoEdit([&t] { t.MassPlotter[0].NamePar += u'z'; })},
                  {QStringLiteral("MassLimitPrmASU_z"), spoEdit([&t] { first(t.MassLimitPrmASU_z).ID += 1; })},
                  {QStringLiteral("NastrPolzProtASU"), spoEdit([&t] { t.NastrPolzProtASU.PrmAdr.ID += 1; })},
                  {QStringLiteral("MassPrmIsxPolzProtASU"), spoEdit([&t] { first(t.MassPrmIsxPolzProtASU).InGr += 1; })},
                  {QStringLiteral("NastrPolzProtTMC"), spoEdit([&t] { t.NastrPolzProtTMC.PrmAdr.ID += 1; })},
                  {QStringLiteral("MassPolzProtTMC"), spoEdit([&t] { first(t.MassPolzProtTMC.Rows).PrmIst_InGr += 1; })},
                  {QStringLiteral("MassPrmElectr_z"), spoEdit([&t] { first(first(t.MassPrmElectr_z)).InGr += 1; })},
                  {QStringLiteral("GurnalElectr"), spoEdit([&t] { if (t.GurnalElectr.empty()) t.GurnalElectr.resize(1);
                                                             t.GurnalElectr[0] = !t.GurnalElectr[0]; })},
                  {QStringLiteral("MassPrmXML_Mass"), spoEdit([&t] { first(t.MassPrmXML_Mass).InGr += 1; })},
                  {QStringLiteral("SlowSostSU"), spoEdit([&t] { first(t.SlowSostSU).ID += 1; })},
                  {QStringLiteral("NameSlowSostSU"), spoEdit([&t] { first(t.NameSlowSostSU) += u'z'; })},
                  {QStringLiteral("YesReadFileUsr"), spoEdit([&t] { t.Options.YesGPRS = !t.Options.YesGPRS; })}}});
    r.push_back({QStringLiteral("_Trend.ini"), QStringLiteral("Pump_Trend.ini"), [] { return kTrend; },
                 [&ui](const QString&) { ReadIniTrend(); return loadedClean(ui); },
                 [](const QString&) { return SaveIniTrend(); },
                 // The event list is saved from the rebuilt list, which starts
                 // from the one read.
                 {{QStringLiteral("MassTrend_type"),
                   [&t] {
                       t.MassTrend_type = t.DMassTrend_type;
                       if (!t.MassTrend_type.empty()) t.MassTrend_type[0].MaskFiltr ^= 2;
                       else t.MassTrend_type.resize(1);
                   }},
                  {QStringLiteral("FiltrMexSPO"), [&t] { t.FiltrMexSPO ^= 16; }}}});
    r.push_back({QStringLiteral("TroublShuting.ini"), QStringLiteral("PumpTroublShuting.ini"),
                 [] { return readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini")); },
                 [&ui](const QString&) { ReadIniTroublShuting(); return loadedClean(ui); },
                 [](const QString&) { return SaveIniTroublShuting(); },
                 {{QStringLiteral("DlNameInt"), [&t] { t.DlNameKnWind += 1; }},
                  {QStringLiteral("EventU"),
                   [&t] {
                       if (t.EventU.empty()) t.EventU.resize(1);
                       t.EventU[0].Name += u'z';
                   }}}});
    r.push_back({QStringLiteral("Dostup_ASU.ini"), QStringLiteral("PumpDostup_ASU.ini"), [] { return kAsu; },
                 [&ui](const QString&) { ReadIniDostupASU(); return loadedClean(ui); },
                 [](const QString&) { return SaveIniDostupASU(); },
                 {{QStringLiteral("DefaultASU"), [&t] {
                       t.DefaultASU.AdrPrmTek.push_back(300);
                       t.DefaultASU.CountTek = std::uint16_t(t.DefaultASU.AdrPrmTek.size());
                   }}}});
    const auto mapEntry = [](std::size_t table, std::size_t entry) {
        return [table, entry] {
            auto& tabs = regMap().MassStrTab;
            if (tabs.size() <= table) tabs.resize(table + 1);
            if (tabs[table].SpisParam.size() <= entry) tabs[table].SpisParam.resize(entry + 1);
            tabs[table].SpisParam[entry].NGr += 1;
            regMap().CountStrTab = int(tabs.size());
        };
    };
    const auto mapTable = [](std::size_t table) {
        return [table] {
            auto& tabs = regMap().MassStrTab;
            if (tabs.size() <= table) tabs.resize(table + 1);
            tabs[table].NameTab += u'Z';
            regMap().CountStrTab = int(tabs.size());
        };
    };
    r.push_back({KonfigMapeRegKind(), QStringLiteral("PumpKonfigMapeReg.ini"), [] { return kMap; },
                 [](const QString&) { return LoadKonfigMapeReg(-1); },
                 [](const QString&) { return SaveKonfigMapeReg(nullptr, &saveError()); },
                 {{QStringLiteral("Mass_StrSum"),
                   [] {
                       regMap().MassStrTab.push_back(TStr_tab{0, QStringLiteral("Z"), {}});
                       regMap().CountStrTab = int(regMap().MassStrTab.size());
                   }},
                  {QStringLiteral("Mass_StrSum__Mass_Str0"), mapTable(0)},
                  {QStringLiteral("Mass_StrSum__Mass_Str0__SpisParam0"), mapEntry(0, 0)},
                  {QStringLiteral("Mass_StrSum__Mass_Str1"), mapTable(1)},
                  {QStringLiteral("Mass_StrSum__Mass_Str1__SpisParam0"), mapEntry(1, 0)}}});
    r.push_back({dopFlagNamesKind(), QStringLiteral("Pump.ini"), [] { return flagNamesFile(); },
                 [](const QString& path) { return ReadDopFlagNames(path); },
                 [](const QString& path) { return SaveDopFlagNames(path, DopFlagNames(), &saveError()); },
                 {{QStringLiteral("NameDopFlag"), [] { DopFlagNames()[5] = QStringLiteral("F5"); }},
                  // Sections of other owners in the same file: nothing here edits them.
                  {QStringLiteral("Other"), nullptr},
                  {QStringLiteral("Form1Placement"), nullptr}}});
    return r;
}

// The file's sections as their bytes: header and lines up to the next header.
std::map<QString, QByteArray> sectionBytes(const QByteArray& file) {
    std::map<QString, QByteArray> out;
    QString current;
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the last line's break
    for (const QByteArray& line : lines) {
        const QByteArray l = line.trimmed();
        if (l.startsWith('[') && l.endsWith(']')) current = QString::fromLatin1(l.mid(1, l.size() - 2)).toLower();
        out[current] += line + '\n';
    }
    return out;
}

// `from` in the file put as `to`; a failure, the file as it was, when the
// file lacks it.
::testing::AssertionResult damage(QByteArray& file, const QByteArray& from, const QByteArray& to) {
    if (!file.contains(from)) return ::testing::AssertionFailure() << "the file lacks " << from.toStdString();
    file.replace(from, to);
    return ::testing::AssertionSuccess();
}

// The first "key=number" line of a section: the value the test damages.
int firstNumberLine(const QList<QByteArray>& lines, const QString& section) {
    bool in = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray l = lines[i].trimmed();
        if (l.startsWith('[')) {
            in = QString::fromLatin1(l.mid(1, l.size() - 2)).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = l.indexOf('=');
        bool number = false;
        if (in && eq > 0) l.mid(eq + 1).toLongLong(&number);
        if (number) return i;
    }
    return -1;
}

class KeptIniEditorsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { resetProjectSession(); }
    void reset() {
        resetProjectSession();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Pump.pjk"));
        model().ProjectNastr.YesSPO_Zuro07 = 1;
    }
    QString path(const Recipe& r) const { return dir.filePath(r.fileName); }
    // Writes `bytes` and loads them; the dialogs shown.
    QStringList load(const Recipe& r, const QByteArray& bytes) {
        reset();
        writeAll(path(r), bytes);
        ui.dialogs.clear();
        r.load(path(r));
        return ui.dialogs.texts();
    }

    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(KeptIniEditorsTest, EveryKeptKindHasARecipe) {
    const std::vector<Recipe> all = recipes(ui);
    for (const KeptIniKindInfo& k : keptIniKinds()) {
        const bool has = std::any_of(all.begin(), all.end(), [&](const Recipe& r) { return r.kind == k.kind; });
        EXPECT_TRUE(has) << "no recipe for the kept file kind " << k.kind.toStdString();
    }
}

// A clean load, one section edited: only that section changes on disk.
TEST_F(KeptIniEditorsTest, ASaveWritesOnlyTheSectionEdited) {
    for (const Recipe& r : recipes(ui)) {
        const QByteArray good = r.goodFile();
        const auto before = sectionBytes(good);
        for (const auto& [section, edit] : r.edits) {
            if (!edit) continue;
            SCOPED_TRACE((r.kind + QStringLiteral(" edit [") + section + QLatin1Char(']')).toStdString());
            ASSERT_TRUE(load(r, good).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
            edit();
            ASSERT_TRUE(r.save(path(r))) << ui.dialogs.texts().join(u'\n').toStdString();
            const auto after = sectionBytes(readAll(path(r)));
            for (const auto& [s, bytes] : before) {
                const auto it = after.find(s);
                ASSERT_NE(it, after.end()) << s.toStdString();
                if (s == section.toLower()) EXPECT_NE(it->second, bytes) << "the edit is not in";
                else EXPECT_EQ(it->second, bytes) << s.toStdString();
            }
        }
    }
}

TEST_F(KeptIniEditorsTest, DamagedSectionAndEveryUneditedOneKeepTheirBytes) {
    for (const Recipe& r : recipes(ui)) {
        const QByteArray good = r.goodFile();
        const QList<QByteArray> lines = good.split('\n');
        // Every section of the file has its edit (or is named as another's).
        for (const auto& [s, bytes] : sectionBytes(good)) {
            if (s.isEmpty()) continue;
            EXPECT_TRUE(std::any_of(r.edits.begin(), r.edits.end(),
                                    [&](const auto& e) { return e.first.toLower() == s; }))
                << r.kind.toStdString() << ": no edit for section [" << s.toStdString() << "]";
        }
        // A damaged value, a key no reader takes and a stray line after the
        // section's header.
        for (const auto& [damaged, ownEdit] : r.edits)
        for (const char* kind : {"value", "unknown key", "stray line"}) {
            if (!ownEdit) continue;  // another owner's section: not this editor's to read
            const int at = firstNumberLine(lines, damaged);
            int header = -1;
            for (int i = 0; i < lines.size() && header < 0; ++i)
                if (lines[i].trimmed().compare(("[" + damaged + "]").toLatin1(), Qt::CaseInsensitive) == 0) header = i;
            QList<QByteArray> m = lines;
            QByteArray key, inserted;
            if (std::string(kind) == "value") {
                if (at < 0) continue;  // nothing to damage (a section of text only)
                key = m[at].left(m[at].indexOf('='));
                m[at] = key + "=x\r";
            } else {
                if (header < 0) continue;
                inserted = std::string(kind) == "unknown key" ? QByteArray("MyKey=42\r\n") : QByteArray("stray words\r\n");
                m.insert(header + 1, inserted.chopped(1));
                key = inserted.trimmed();
            }
            const QByteArray bad = m.join('\n');
            for (const auto& [edited, edit] : r.edits) {
                if (!edit) continue;
                SCOPED_TRACE((r.kind + QStringLiteral(": [%1] %2 (%3), edit [%4]")
                                           .arg(damaged, QString::fromLatin1(key), QString::fromLatin1(kind), edited))
                                 .toStdString());
                const QStringList shown = load(r, bad);
                // The extra-flag names keep a key of the user's own, not damage.
                if (!inserted.isEmpty() && shown.isEmpty() && keptIniUnloaded(r.kind).isEmpty() &&
                    r.kind == dopFlagNamesKind())
                    continue;
                ASSERT_FALSE(shown.isEmpty() && keptIniUnloaded(r.kind).isEmpty()) << "the damage was not reported";
                const QStringList unloaded = keptIniUnloaded(r.kind);
                ASSERT_TRUE(unloaded.contains(damaged, Qt::CaseInsensitive)) << unloaded.join(u',').toStdString();
                edit();
                ui.dialogs.clear();
                saveError().clear();
                const bool saved = r.save(path(r));
                const QByteArray out = readAll(path(r));
                // No question at all: a refusal is a message, never a choice.
                for (const QString& text : ui.dialogs.texts()) EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
                if (unloaded.contains(edited, Qt::CaseInsensitive)) {
                    EXPECT_FALSE(saved);
                    EXPECT_EQ(out, bad) << "a refused save changed the file";
                    ASSERT_LE(ui.dialogs.texts().size(), 1);
                    const QString said = ui.dialogs.texts().isEmpty() ? saveError() : ui.dialogs.texts()[0];
                    EXPECT_TRUE(said.contains(QLatin1Char('[') + edited + QLatin1Char(']'))) << said.toStdString();
                    EXPECT_TRUE(said.contains(QStringLiteral(u"исправьте файл или удалите секцию"))) << said.toStdString();
                    continue;
                }
                ASSERT_TRUE(saved) << ui.dialogs.texts().join(u'\n').toStdString();
                const auto before = sectionBytes(bad);
                const auto after = sectionBytes(out);
                for (const auto& [s, bytes] : before) {
                    const auto it = after.find(s);
                    ASSERT_NE(it, after.end()) << s.toStdString();
                    if (s == edited.toLower()) EXPECT_NE(it->second, bytes) << "the edit is not in";
                    else EXPECT_EQ(it->second, bytes) << "[" << s.toStdString() << "] changed";
                }
                // The saved file, its damage mended, loads whole again.
                QByteArray mended = out;
                if (inserted.isEmpty()) mended.replace(key + "=x\r\n", lines[at] + '\n');
                else mended.replace(inserted, "");
                ASSERT_NE(mended, out);
                EXPECT_TRUE(load(r, mended).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
                EXPECT_TRUE(keptIniUnloaded(r.kind).isEmpty());
            }
        }
    }
}

// The cases as users met them.

// One bad limit in [DlNameInt], "Кнопки" edited: the save is refused naming
// [DlNameInt] with no question, and the route of the file is all there.
TEST_F(KeptIniEditorsTest, TroubleshootingLimitDamagedKeepsEveryRoute) {
    const Recipe r = recipes(ui)[2];
    QByteArray bad = r.goodFile();
    ASSERT_TRUE(damage(bad, "DlNameWind=100\r\n", "DlNameWind=x\r\n"));
    load(r, bad);
    // The routes after it are read all the same.
    EXPECT_EQ(keptIniUnloaded(r.kind), (QStringList{QStringLiteral("DlNameInt")}));
    EXPECT_FALSE(consoleTables().EventU.empty());
    consoleTables().DlNameKnWind = 21;
    ui.dialogs.clear();
    EXPECT_FALSE(SaveIniTroublShuting());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("[DlNameInt]")));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"исправьте файл или удалите секцию")));
    EXPECT_EQ(readAll(path(r)), bad);
}

// `nGr1=x` in the event list, one mechanism ticked: the mask after it was
// read, so the tick is saved, and the events stay as the file has them.
TEST_F(KeptIniEditorsTest, EventListDamagedKeepsItsEventsAndTheMaskAfterItIsRead) {
    const Recipe r = recipes(ui)[1];
    QByteArray bad = r.goodFile();
    bad.replace("nGr1=3", "nGr1=x");
    load(r, bad);
    EXPECT_EQ(keptIniUnloaded(r.kind), QStringList{QStringLiteral("MassTrend_type")});
    EXPECT_EQ(consoleTables().FiltrMexSPO, 3u);
    consoleTables().FiltrMexSPO |= 4;
    ui.dialogs.clear();
    EXPECT_TRUE(SaveIniTrend());
    QByteArray expected = bad;
    expected.replace("[FiltrMexSPO]\r\nValue=3", "[FiltrMexSPO]\r\nValue=7");
    EXPECT_EQ(readAll(path(r)), expected);
}

// One `NGr=x`: the build's reader refuses the map; the builder loads both
// tables with that entry kept as on disk, and a map of a new table alone (the
// damaged entry dropped unread) is not written over it.
TEST_F(KeptIniEditorsTest, RegisterMapWithOneBadEntryIsNeitherBuiltNorOverwritten) {
    const Recipe r = recipes(ui)[4];
    QByteArray bad = r.goodFile();
    bad.replace("NGr=6", "NGr=x");
    writeAll(path(r), bad);
    ui.dialogs.clear();
    ReadIniKonfigMapeReg();  // the build's reader
    EXPECT_EQ(damagedConsoleIniFiles(), QStringList{path(r)});
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("NGr")));
    EXPECT_TRUE(LoadKonfigMapeReg(-1));
    EXPECT_EQ(regMap().MassStrTab.size(), 2u);
    regMap().MassStrTab = {TStr_tab{0, QStringLiteral("Z"), {}}};
    regMap().CountStrTab = 1;
    QString why;
    EXPECT_FALSE(SaveKonfigMapeReg(nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("SpisParam0]"))) << why.toStdString();
    EXPECT_EQ(readAll(path(r)), bad);
    // Replaced by the command of its own: the map is the builder's, but for
    // the damaged number, which no replacement writes over.
    replaceKeptIniSections(KonfigMapeRegKind(), keptIniUnloaded(KonfigMapeRegKind()));
    ASSERT_TRUE(SaveKonfigMapeReg(nullptr, &why)) << why.toStdString();
    EXPECT_EQ(readAll(path(r)), "[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=Z\r\nCont_SpisParam=0\r\n"
                                "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nNGr=x\r\n")
        << readAll(path(r)).toStdString();
}

// `Gr_1=x` in the U/f protocol's rows: an edit elsewhere is saved, and the
// row count, written from the size of the rows that were not loaded, stays 2.
TEST_F(KeptIniEditorsTest, ProtocolCountOfUnloadedRowsIsKept) {
    const Recipe r = recipes(ui)[0];
    QByteArray bad = r.goodFile();
    ASSERT_TRUE(damage(bad, "Gr_1=2\r\nInGr_1=2\r\n[NastrPolzProtTMC]", "Gr_1=x\r\nInGr_1=2\r\n[NastrPolzProtTMC]"));
    load(r, bad);
    EXPECT_TRUE(keptIniUnloaded(r.kind).contains(QStringLiteral("NastrPolzProtASU")));
    consoleTables().DopPrmSPOZur07[0].ID += 1;
    ASSERT_TRUE(SaveIniSPO());
    const IniFile out(path(r));
    EXPECT_EQ(out.readString(QStringLiteral("NastrPolzProtASU"), QStringLiteral("countPrmIsxProt"), QString()),
              QStringLiteral("2"));
    EXPECT_EQ(sectionBytes(readAll(path(r)))["massprmisxpolzprotasu"], sectionBytes(bad)["massprmisxpolzprotasu"]);
}

// `[FiltrTrend] count=12`: that section alone stays out; the sections after
// it load (the U/f and recorder rows), and a special-parameter edit is
// saved with the filters kept byte for byte.
TEST_F(KeptIniEditorsTest, FilterCountPastItsFieldLeavesTheLaterSectionsLoaded) {
    const Recipe r = recipes(ui)[0];
    QByteArray bad = r.goodFile();
    ASSERT_TRUE(bad.startsWith("[FiltrTrend]\r\ncount=10\r\n"));
    bad.replace(0, 24, "[FiltrTrend]\r\ncount=12\r\n");
    load(r, bad);
    EXPECT_EQ(keptIniUnloaded(r.kind), QStringList{QStringLiteral("FiltrTrend")});
    consoleTables().DopPrmSPOZur07[0].NameVal_SPO += u'z';
    EXPECT_TRUE(SaveIniSPO());
    const auto before = sectionBytes(bad);
    const auto after = sectionBytes(readAll(path(r)));
    for (const auto& [s, bytes] : before)
        if (s != QStringLiteral("dopprmspozur07")) EXPECT_EQ(after.at(s), bytes) << s.toStdString();
    EXPECT_NE(after.at(QStringLiteral("dopprmspozur07")), before.at(QStringLiteral("dopprmspozur07")));
}

// Names written by the window are read back at the next opening, and a save
// of one more name keeps them.
TEST_F(KeptIniEditorsTest, ExtraFlagNamesAreReadBackAndKept) {
    const Recipe r = recipes(ui)[5];
    load(r, r.goodFile());
    EXPECT_EQ(DopFlagNames()[2], QStringLiteral(u"Мой флаг 2"));
    EXPECT_EQ(DopFlagNames()[3], QStringLiteral("F3"));
    DopFlagNames()[5] = QStringLiteral("F5");
    ASSERT_TRUE(SaveDopFlagNames(path(r), DopFlagNames()));
    ASSERT_TRUE(ReadDopFlagNames(path(r)));
    EXPECT_EQ(DopFlagNames()[2], QStringLiteral(u"Мой флаг 2"));
    EXPECT_EQ(DopFlagNames()[5], QStringLiteral("F5"));
}

// A key given twice in a section the user did not edit survives a save of
// another section, line for line.
TEST_F(KeptIniEditorsTest, ADuplicatedLineOfAnUneditedSectionSurvives) {
    const Recipe r = recipes(ui)[0];
    QByteArray twice = r.goodFile();
    const qsizetype at = twice.indexOf("[DopPrmSPOZur07]\r\n") + 18;
    twice.insert(at, "ID_0=5\r\n");
    load(r, twice);
    consoleTables().FiltrTrend[0].CheckFiltr[0] ^= true;
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_EQ(sectionBytes(readAll(path(r)))["dopprmspozur07"], sectionBytes(twice)["dopprmspozur07"]);
}

// The good file with `section` given a comment and a key no editor knows
// after its header, a comment line before it, and an identical copy of it
// (with them) at the end of the file.
QByteArray withCopyAndForeignLines(const QByteArray& good, const QString& section, const QByteArray& extra) {
    QByteArray file = good;
    const QByteArray header = '[' + section.toLatin1() + "]\r\n";
    const qsizetype at = file.indexOf(header);
    if (at < 0) return {};
    const qsizetype next = file.indexOf("\r\n[", at + header.size());
    const QByteArray body = file.mid(at + header.size(), next < 0 ? file.size() - at - header.size() : next + 2 - at - header.size());
    file.insert(at + header.size(), extra);
    file.insert(at, "; a note before it\r\n");
    return file + header + extra + body;
}

// Every kept file's every section, with a comment, an unknown key, a comment
// line before it and an identical copy: loaded whole; saved without an edit
// the file keeps every byte; saved after the section's edit, only lines of
// the keys the edit changed differ, both copies took it, and the file loads
// whole again.
TEST_F(KeptIniEditorsTest, CommentsUnknownKeysAndCopiesOfEverySectionStay) {
    for (const Recipe& r : recipes(ui)) {
        for (const auto& [section, edit] : r.edits) {
            if (!edit) continue;
            SCOPED_TRACE((r.kind + QStringLiteral(" [") + section + QLatin1Char(']')).toStdString());
            // The console files' readers take a key of no row of theirs for
            // a lost header, and the map's a key of no section of its kind
            // (damage, kept as it is): those get the comment.
            QByteArray extra = "; my note\r\nMyKey=7\r\n";
            QByteArray file = withCopyAndForeignLines(r.goodFile(), section, extra);
            ASSERT_FALSE(file.isEmpty());
            if (!load(r, file).isEmpty() || !keptIniUnloaded(r.kind).isEmpty()) {
                extra = "; my note\r\n";
                file = withCopyAndForeignLines(r.goodFile(), section, extra);
            }
            ASSERT_TRUE(load(r, file).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
            ASSERT_TRUE(r.save(path(r))) << saveError().toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
            EXPECT_EQ(readAll(path(r)), file) << "a save without an edit changed the file";

            ASSERT_TRUE(load(r, file).isEmpty());
            edit();
            ASSERT_TRUE(r.save(path(r))) << saveError().toStdString() << ui.dialogs.texts().join(u'\n').toStdString();
            const QByteArray out = readAll(path(r));
            QList<QByteArray> changed;
            for (const QByteArray& l : linesLost(out, file)) changed << lineKey(l);
            EXPECT_FALSE(changed.isEmpty()) << "the edit is not in";
            for (const QByteArray& l : linesLost(file, out))
                EXPECT_TRUE(l.contains('=') && changed.contains(lineKey(l))) << "a line not edited is lost: " << l.toStdString();
            EXPECT_EQ(out.count(extra), 2);
            EXPECT_TRUE(load(r, out).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
        }
    }
}

// The replace command over every kept file kind, each section damaged in
// turn by an unknown key, a stray line and a value that is not one: the read
// names that section alone damaged and loads the others (a section after it
// too); the command names only it, says what goes and what comes, and on
// "OK" writes it alone; the file then reads back whole, and every other
// section keeps its bytes.
TEST_F(KeptIniEditorsTest, ReplaceCommandReplacesOnlyTheDamagedSectionAndTheFileReadsBackWhole) {
    // A section whose written form derives from another (a row count) and
    // that other stand or fall together.
    const auto tied = [](const QString& a, const QString& b) {
        for (const KeptIniKindInfo& k : keptIniKinds())
            for (const auto& [section, sources] : k.derived)
                if ((section == a && sources.contains(b)) || (section == b && sources.contains(a))) return true;
        return false;
    };
    struct Mutation {
        const char* name;
        std::function<QByteArray(const QList<QByteArray>& lines, int header, int number)> apply;
    };
    const Mutation mutations[] = {
        {"unknown key", [](QList<QByteArray> l, int header, int) {
             l.insert(header + 1, "MyKey=42\r");
             return l.join('\n');
         }},
        {"stray line", [](QList<QByteArray> l, int header, int) {
             l.insert(header + 1, "stray words\r");
             return l.join('\n');
         }},
        {"damaged value", [](QList<QByteArray> l, int, int number) {
             l[number] = l[number].left(l[number].indexOf('=')) + "=x\r";
             return l.join('\n');
         }},
        // A comment above a key stays above it (it was moved to the end).
        {"unknown key, a comment above a key", [](QList<QByteArray> l, int header, int number) {
             l.insert(number, "; keep here\r");
             l.insert(header + 1, "MyKey=42\r");
             return l.join('\n');
         }},
    };
    for (const Recipe& r : recipes(ui)) {
        if (r.kind == dopFlagNamesKind()) continue;  // no replace command: the names' window keeps them
        const bool map = r.kind == KonfigMapeRegKind();
        const KeptIniWrite write = map ? KonfigMapeRegSalvageWriter() : consoleIniWriter(r.kind);
        const QByteArray good = r.goodFile();
        const QList<QByteArray> lines = good.split('\n');
        for (const auto& [section, edit] : r.edits) {
            int header = -1;
            for (int i = 0; i < lines.size() && header < 0; ++i)
                if (lines[i].trimmed().compare(("[" + section + "]").toLatin1(), Qt::CaseInsensitive) == 0) header = i;
            if (header < 0) continue;
            const int number = firstNumberLine(lines, section);
            for (const Mutation& m : mutations) {
                const bool comment = std::string(m.name).find("comment") != std::string::npos;
                if (number < 0 && (std::string(m.name) == "damaged value" || comment)) continue;
                SCOPED_TRACE((r.kind + QStringLiteral(": [%1] %2").arg(section, QString::fromLatin1(m.name))).toStdString());
                const QByteArray bad = m.apply(lines, header, number);
                load(r, bad);
                // A key the map's reader does not know is kept, not damage.
                if (map && keptIniUnloaded(r.kind).isEmpty()) continue;
                ASSERT_EQ(keptIniDamaged(r.kind), QStringList{section}) << keptIniUnloaded(r.kind).join(u',').toStdString();
                if (!map) {
                    // The sections after it are read; none but those tied to it stay out.
                    for (const QString& s : keptIniUnloaded(r.kind))
                        EXPECT_TRUE(s.compare(section, Qt::CaseInsensitive) == 0 || tied(section, s))
                            << s.toStdString() << " left unloaded";
                }
                ui.dialogs.clear();
                ui.dialogs.queue(id::Ok);
                // An entry of the map names its parameter by group and
                // number: a value of them not read is never made up, the
                // command refuses naming the line and the file stays.
                // The trend list the editor writes is made from the netlist's
                // events (none here), not from the file: written over the
                // file's list it would erase every event's choices, so the
                // command refuses naming them.
                const bool trendList = section == QStringLiteral("MassTrend_type");
                if (trendList || (map && std::string(m.name) == "damaged value" && section.contains(QStringLiteral("SpisParam")))) {
                    EXPECT_FALSE(runReplaceDamagedSections(r.kind, write, [](const QStringList&) { return QStringList(); }));
                    EXPECT_TRUE(ui.dialogs.texts().join(u'\n').contains(QStringLiteral(u"не заменяется")))
                        << ui.dialogs.texts().join(u'\n').toStdString();
                    EXPECT_EQ(readAll(path(r)), bad);
                    EXPECT_EQ(keptIniDamaged(r.kind), QStringList{section});
                    continue;
                }
                const bool changed = runReplaceDamagedSections(
                    r.kind, write, [&](const QStringList& s) {
                        return map ? QStringList() : RereadConsoleSections(r.kind, s);
                    });
                // A value of the console files that names a parameter (an ID,
                // a group, a number in a group) not read is never made up
                // either: the command refuses naming the line, the file stays.
                const QString damagedLine = QString::fromLatin1(lines[number].trimmed()).section(u'=', 0, 0) + QStringLiteral("=x");
                if (!map && !changed && std::string(m.name) == "damaged value") {
                    const QString said = ui.dialogs.texts().join(u'\n');
                    EXPECT_TRUE(said.contains(QStringLiteral(u"значений которых редактор не прочитал")) &&
                                said.contains(QStringLiteral(u"«%1»").arg(damagedLine)))
                        << said.toStdString();
                    EXPECT_EQ(readAll(path(r)), bad);
                    continue;
                }
                ASSERT_TRUE(changed) << ui.dialogs.texts().join(u'\n').toStdString();
                const QString asked = ui.dialogs.texts().value(0);
                EXPECT_TRUE(asked.contains(QLatin1Char('[') + section + QLatin1Char(']'))) << asked.toStdString();
                // Only the damaged section is named to be replaced.
                for (const auto& [other, e] : r.edits)
                    if (other != section)
                        EXPECT_FALSE(asked.contains(QLatin1Char('[') + other + QStringLiteral("]:")))
                            << other.toStdString() << " offered: " << asked.toStdString();
                if (std::string(m.name) != "damaged value")
                    EXPECT_TRUE(asked.contains(QStringLiteral(u"уйдут"))) << asked.toStdString();
                const QByteArray out = readAll(path(r));
                const auto before = sectionBytes(bad);
                const auto after = sectionBytes(out);
                for (const auto& [s, bytes] : before) {
                    if (s == section.toLower() || s.isEmpty()) continue;
                    const auto it = after.find(s);
                    ASSERT_NE(it, after.end()) << s.toStdString();
                    EXPECT_EQ(it->second, bytes) << "[" << s.toStdString() << "] changed";
                }
                EXPECT_FALSE(out.contains("MyKey=42"));
                EXPECT_FALSE(out.contains("stray words"));
                if (comment) {
                    const QList<QByteArray> outLines = out.split('\n');
                    const qsizetype at = outLines.indexOf("; keep here\r");
                    ASSERT_GE(at, 0) << out.toStdString();
                    const QByteArray key = lines[number].left(lines[number].indexOf('=') + 1);
                    EXPECT_TRUE(outLines.value(at + 1).startsWith(key)) << out.toStdString();
                }
                // The file reads back whole.
                EXPECT_TRUE(load(r, out).isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
                EXPECT_TRUE(keptIniUnloaded(r.kind).isEmpty()) << keptIniUnloaded(r.kind).join(u',').toStdString();
            }
        }
    }
}

// A damaged or disagreeing row count: the rows the file holds are the data.
// The replace command writes their count and every row as the file has them,
// so the file reads back as the sound one; it never writes a count that
// drops rows, nor a row or value the file lacks (a count above the rows, a
// row or a key cut out): where it would have to make one up it refuses,
// naming the lines, and the file stays as it is, still damaged.
TEST_F(KeptIniEditorsTest, ReplaceCommandOverADamagedCountKeepsItsRows) {
    const std::vector<Recipe> all = recipes(ui);
    const auto recipe = [&](const QString& kind) -> const Recipe& {
        return *std::find_if(all.begin(), all.end(), [&](const Recipe& r) { return r.kind == kind; });
    };
    struct Case {
        const char* kind;
        const char* section;
        const char* from;  // a pattern within the section
        const char* to;
        bool mended;       // else refused
    };
    const Case cases[] = {
        {"_SPO.ini", "FiltrTrend", "CountCheckFiltr0=19", "CountCheckFiltr0=x", true},
        {"_SPO.ini", "MassPolzProtTMC", "countPrmIsxProt=2", "countPrmIsxProt=3", true},
        {"_SPO.ini", "MassPolzProtTMC", "countPrmIsxProt=2", "countPrmIsxProt=1", true},
        {"_SPO.ini", "NastrPolzProtASU", "countPrmIsxProt=2", "countPrmIsxProt=3", true},
        {"_SPO.ini", "ErrGPrmSPOZur07", "count=4", "count=x", true},
        {"_SPO.ini", "ErrGPrmSPOZur07", "\r\nID_1=101", "", false},
        {"_SPO.ini", "PrmUF_SPOZur07", "\r\n[A-Za-z_]+_7=[^\r]*", "", false},
        {"_SPO.ini", "PrmUF_SPOZur07", "\r\n[A-Za-z_]+_6=[^\r]*", "", false},
        // A parameter ID not read: made up as 0 it would point the console
        // image at another parameter.
        {"_SPO.ini", "MassPlotter", "IDust_0=101", "IDust_0=1x1", false},
        {"TroublShuting.ini", "EventU", "contWind1=3", "contWind1=xyz", true},
        {"TroublShuting.ini", "EventU", "contWind1=3", "contWind1=4", true},
        {"TroublShuting.ini", "EventU", "Count=4", "Count=x", true},
        // A transition's window: the editor holds none it read (it would
        // write 0, which the reader refuses too), or the same one the file
        // names (writing it mends nothing, and the command came back).
        {"TroublShuting.ini", "EventU", "1MassWind0NomWindYes=1", "1MassWind0NomWindYes=x", false},
        {"TroublShuting.ini", "EventU", "1MassWind0NomWindYes=1", "1MassWind0NomWindYes=9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " [" + c.section + "] " + c.from + " -> " + c.to);
        const Recipe& r = recipe(QString::fromLatin1(c.kind));
        const QByteArray good = r.goodFile();
        // The pattern is replaced inside its section only.
        const QByteArray header = "[" + QByteArray(c.section) + "]";
        const qsizetype sec = good.indexOf(header);
        ASSERT_GE(sec, 0);
        qsizetype end = good.indexOf("\r\n[", sec);
        if (end < 0) end = good.size();
        QString body = QString::fromLatin1(good.mid(sec, end - sec));
        const QString was = body;
        body.replace(QRegularExpression(QString::fromLatin1(c.from)), QString::fromLatin1(c.to));
        ASSERT_NE(body, was);
        QByteArray bad = good;
        bad.replace(sec, end - sec, body.toLatin1());
        const QString loaded = load(r, bad).join(u'\n');
        ASSERT_EQ(keptIniDamaged(r.kind), QStringList{QString::fromLatin1(c.section)});
        // A U/f point with one of its two records is named by the record it lacks.
        if (QByteArray(c.section) == "PrmUF_SPOZur07") {
            const bool first = QByteArray(c.from).contains("_6");
            EXPECT_TRUE(loaded.contains(QStringLiteral(u"у точки U/f 4 есть только %1 запись из двух: нет ключей "
                                                       u"NameVal_SPO_%2")
                                            .arg(first ? QStringLiteral(u"вторая") : QStringLiteral(u"первая"))
                                            .arg(first ? 6 : 7)))
                << loaded.toStdString();
        }
        ui.dialogs.clear();
        ui.dialogs.queue(id::Ok);
        const bool replaced = runReplaceDamagedSections(
            r.kind, consoleIniWriter(r.kind), [&](const QStringList& s) { return RereadConsoleSections(r.kind, s); });
        const QString said = ui.dialogs.texts().join(u'\n');
        if (c.mended) {
            ASSERT_TRUE(replaced) << said.toStdString();
            EXPECT_EQ(readAll(path(r)), good);
            EXPECT_TRUE(load(r, readAll(path(r))).isEmpty());
            EXPECT_TRUE(keptIniUnloaded(r.kind).isEmpty());
        } else {
            EXPECT_FALSE(replaced);
            EXPECT_TRUE(said.contains(QStringLiteral(u"не заменяется"))) << said.toStdString();
            const QString why = QByteArray(c.to).endsWith("=x") || QByteArray(c.to).endsWith("=1x1")
                                    ? QString::fromLatin1(c.to)
                                : QByteArray(c.to).endsWith("=9") ? QStringLiteral(u"те же строки")
                                                                  : QStringLiteral(u"которых в файле нет");
            EXPECT_TRUE(said.contains(why)) << said.toStdString();
            EXPECT_EQ(readAll(path(r)), bad);
            EXPECT_EQ(keptIniDamaged(r.kind), QStringList{QString::fromLatin1(c.section)});
        }
    }
}

}  // namespace
}  // namespace movra::test
