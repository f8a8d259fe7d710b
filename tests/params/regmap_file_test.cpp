// The register-map file: its readers and writer, the decoding of entries, the
// sort, and the cell accessors.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "console/console_ini.h"
#include "core/ui/damage_label.h"
#include "core/value_format.h"
#include "platform/cp1251.h"
#include "platform/strict_field.h"
#include "params/regmap_model.h"
#include "regmap_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

class RegMapFileTest : public RegMapTest {
protected:
    void SetUp() override {
        RegMapTest::SetUp();
        auto& m = model();
        m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
        TParam u = makeParam(QStringLiteral("UstU"), QStringLiteral("UST_INT"), 2, 5, int16Frmt, QStringLiteral(u"Напряжение"));
        u.UNITRAZM = 1;
        u.LOWLIM = 10;
        u.HIGHLIM = 400;
        u.DEFAULTSET = 380;
        u.FLGPRM |= 2u << flg::DecimalsShift;
        u.OFSHLP = QStringLiteral(u"Справка");
        TParam list = makeParam(QStringLiteral("UstMode"), QStringLiteral("UST_TEXT"), 2, 6, NtxtFrmt);
        list.TextNet = QStringLiteral("Modes");
        list.Texts = {QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск"), QStringLiteral(u"Авто")};
        list.HIGHLIM = 2;
        TParam tek = makeParam(QStringLiteral("TekI"), QStringLiteral("TEK_FLOAT"), 3, 7, floatFrmt);
        TParam tekHi = makeParam(QStringLiteral("TekI_hi"), QStringLiteral("TEK_FLOAT"), 3, 8, 0);
        m.TblParam = {u, list, tek, tekHi};
        langTables().ListText.MListUni = {{QStringLiteral("Other"), {QStringLiteral("x")}, {}, 0, 0},
                                          {QStringLiteral("Modes"), list.Texts, {}, 2, 6}};
    }
};

TEST_F(RegMapFileTest, FileLiesBesideTheProjectWithItsExtensionReplaced) {
    EXPECT_EQ(KonfigMapeRegPath(), mapPath());
}

// Hand-written in CP1251: two tables, an entry whose parameter the netlist no
// longer has, and a list parameter.
const QByteArray kHandFile =
    "[Mass_StrSum]\r\nCont_Str=2\r\n"
    "[Mass_StrSum__Mass_Str0]\r\nName=\xCD\xE0\xF1\xEE\xF1\r\nCont_SpisParam=2\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=5\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=9\r\nNGr=9\r\n"
    "[Mass_StrSum__Mass_Str1]\r\nName=C\r\nCont_SpisParam=1\r\n"
    "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=6\r\n";

TEST_F(RegMapFileTest, LoadDecodesTheEntriesAndNamesThoseWithoutAParameter) {
    writeAll(mapPath(), kHandFile);
    EXPECT_TRUE(LoadKonfigMapeReg(-1));
    const auto& tabs = regMap().MassStrTab;
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(regMap().CountStrTab, 2);
    EXPECT_EQ(tabs[0].NameTab, QStringLiteral(u"Насос"));
    ASSERT_EQ(tabs[0].SpisParam.size(), 2u);
    const TSpisParam& e = tabs[0].SpisParam[0];
    EXPECT_EQ(e.IndexPrm, 0);
    EXPECT_EQ(e.AdrReg, 261);
    EXPECT_EQ(e.YesWr, 1);
    EXPECT_EQ(e.YesUst, 1);
    EXPECT_EQ(e.YesFill, 1);
    EXPECT_EQ(e.YesIs, 1);
    EXPECT_EQ(e.TextPrm, QStringLiteral(u"Напряжение"));
    EXPECT_EQ(e.EdIzm, QStringLiteral(u"В"));
    EXPECT_EQ(e.MinPrm, 10.0f);
    EXPECT_EQ(e.MaxPrm, 400.0f);
    EXPECT_EQ(e.DefVal, 380.0f);
    EXPECT_EQ(e.Stepen, 2);
    EXPECT_EQ(e.Frmt, int16Frmt);
    EXPECT_EQ(e.NameFrmt, QStringLiteral("int16Frmt"));
    EXPECT_EQ(e.HelpPrm, QStringLiteral(u"Справка"));
    EXPECT_EQ(e.CountText, 1);
    EXPECT_EQ(e.MassText, std::vector<QString>{QString()});
    // A parameter gone from the netlist keeps its group and number, and is named.
    EXPECT_EQ(tabs[0].SpisParam[1], (TSpisParam{.Gr = 9, .NGr = 9, .IndexPrm = -1}));
    EXPECT_EQ(regMap().loadNotes,
              QStringList{QStringLiteral(u"Таблица «Насос», запись 2: параметра 9.9 нет в проекте")});
    ASSERT_EQ(tabs[1].SpisParam.size(), 1u);
    const TSpisParam& l = tabs[1].SpisParam[0];
    EXPECT_EQ(l.NameText, QStringLiteral("Modes"));
    EXPECT_EQ(l.CountText, 3);
    EXPECT_EQ(l.MassText, (std::vector<QString>{QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск"), QStringLiteral(u"Авто")}));

    // Project load: the count and names only.
    ReadIniKonfigMapeReg();
    EXPECT_EQ(StrTabNamesBase(), (std::vector<QString>{QStringLiteral(u"Насос"), QStringLiteral("C")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// Every number of the good file mutated, and every key removed: the load is
// refused naming the place, nothing is offered as an edit, the project load
// reports a bad count or name once, and the builder's save (its close) leaves
// the file byte for byte.
TEST_F(RegMapFileTest, EveryDamageRefusesTheLoadAndKeepsTheFile) {
    const QList<QByteArray> lines = kHandFile.split('\n');
    int cases = 0;
    QByteArray section;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) section = line;
        // An entry's damage keeps that entry alone (below).
        if (section.contains("__SpisParam")) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq);
        QList<QByteArray> mutations;
        if (key != "Name") mutations = {"2x", "1.5", "99999999999", "-1", ""};
        mutations << QByteArray();  // a null array: the key removed
        for (const QByteArray& m : mutations) {
            QList<QByteArray> out = lines;
            if (m.isNull()) out.removeAt(i);
            else out[i] = key + '=' + m + '\r';
            const QByteArray file = out.join('\n');
            SCOPED_TRACE(line.toStdString() + " -> " + (m.isNull() ? std::string("removed") : m.toStdString()));
            writeAll(mapPath(), file);
            ui.dialogs.clear();
            EXPECT_FALSE(LoadKonfigMapeReg(-1));
            EXPECT_TRUE(regMap().MassStrTab.empty());
            EXPECT_TRUE(regMap().loadRefused.contains(QString::fromLatin1(key))) << regMap().loadRefused.toStdString();
            // The builder's close of an unchanged window: no save at all, and a
            // save that runs anyway keeps the file.
            EXPECT_FALSE(SaveKonfigMapeReg() && readAll(mapPath()) != file);
            EXPECT_EQ(readAll(mapPath()), file);
            ++cases;
        }
    }
    EXPECT_GT(cases, 15);

    // A key no section of its kind has, after each header: damage named
    // like a bad value (it once loaded and built unsaid).
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith('[') || lines[i].contains("__SpisParam")) continue;
        QList<QByteArray> out = lines;
        out.insert(i + 1, "MyKey=42\r");
        const QByteArray file = out.join('\n');
        SCOPED_TRACE(lines[i].trimmed().toStdString() + " + MyKey=42");
        writeAll(mapPath(), file);
        ui.dialogs.clear();
        EXPECT_FALSE(LoadKonfigMapeReg(-1));
        EXPECT_TRUE(regMap().loadRefused.contains(QStringLiteral("MyKey"))) << regMap().loadRefused.toStdString();
        EXPECT_FALSE(SaveKonfigMapeReg() && readAll(mapPath()) != file);
        EXPECT_EQ(readAll(mapPath()), file);
    }

    // At project open a bad count is reported once and loads no names.
    writeAll(mapPath(), "[Mass_StrSum]\r\nCont_Str=2x\r\n");
    StrTabNamesBase() = {QStringLiteral("old")};
    ui.dialogs.clear();
    ReadIniKonfigMapeReg();
    EXPECT_TRUE(StrTabNamesBase().empty());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"[Mass_StrSum] Cont_Str = \"2x\": не число")));
    EXPECT_EQ(damagedConsoleIniFiles(), QStringList{mapPath()});
}

// Damage in one entry's section (a group or number not one, the key gone, a
// key no entry has, a stray line) loads every table: the damaged entry is
// named, kept byte for byte at a save, the build still refuses the map, and
// an edit of another table is saved around it. An edit that would move the
// damaged entry is refused, naming its section, the file untouched.
TEST_F(RegMapFileTest, ADamagedEntryIsKeptAloneAndTheOtherTablesLoad) {
    const QByteArray entry = "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=6\r\n";
    const std::pair<QByteArray, const char*> damages[] = {
        {"[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=x\r\n", "NGr"},
        {"[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\n", "NGr"},
        {"[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=99999999\r\nNGr=6\r\n", "Gr"},
        {"[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=6\r\nMyKey=42\r\n", "MyKey"},
        {"[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nstray words\r\nNGr=6\r\n", "stray words"},
    };
    for (const auto& [damaged, named] : damages) {
        SCOPED_TRACE(named);
        QByteArray file = kHandFile;
        ASSERT_TRUE(file.contains(entry));
        file.replace(entry, damaged);
        writeAll(mapPath(), file);
        ui.dialogs.clear();
        ASSERT_TRUE(LoadKonfigMapeReg(-1)) << regMap().loadRefused.toStdString();
        EXPECT_TRUE(regMap().loadRefused.isEmpty());
        EXPECT_TRUE(regMap().loadDamagedEntries.contains(QLatin1String(named)))
            << regMap().loadDamagedEntries.toStdString();
        EXPECT_TRUE(regMap().loadDamagedEntries.contains(QStringLiteral("[Mass_StrSum__Mass_Str1__SpisParam0]")));
        ASSERT_EQ(regMap().MassStrTab.size(), 2u);
        EXPECT_EQ(regMap().MassStrTab[0].NameTab, QStringLiteral(u"Насос"));
        ASSERT_EQ(regMap().MassStrTab[0].SpisParam.size(), 2u);
        EXPECT_EQ(regMap().MassStrTab[0].SpisParam[0].IndexPrm, 0);
        EXPECT_EQ(regMap().MassStrTab[1].SpisParam.size(), 1u);
        // Only entries whose parameter is gone are listed as such.
        EXPECT_EQ(regMap().loadNotes.size(), 1);
        EXPECT_TRUE(ui.dialogs.texts().isEmpty());
        // An unchanged save writes nothing.
        SaveKonfigMapeReg();
        EXPECT_EQ(readAll(mapPath()), file);
        // The build still refuses the map, naming the damage.
        ReadIniKonfigMapeReg();
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{mapPath()});

        // Another table's edit is saved; the damaged entry keeps its bytes.
        ASSERT_TRUE(LoadKonfigMapeReg(-1));
        regMap().MassStrTab[0].NameTab = QStringLiteral("Pump");
        regMap().MassStrTab[0].SpisParam.pop_back();
        ui.dialogs.clear();
        QString why;
        ASSERT_TRUE(SaveKonfigMapeReg(nullptr, &why)) << why.toStdString();
        QByteArray expected = file;
        expected.replace("Name=\xCD\xE0\xF1\xEE\xF1\r\nCont_SpisParam=2", "Name=Pump\r\nCont_SpisParam=1");
        expected.replace("[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=9\r\nNGr=9\r\n", "");
        EXPECT_EQ(readAll(mapPath()), expected);
        writeAll(mapPath(), file);

        // A new entry before the damaged one would move it: refused, named.
        ASSERT_TRUE(LoadKonfigMapeReg(-1));
        auto& list = regMap().MassStrTab[1].SpisParam;
        list.insert(list.begin(), TSpisParam{.Gr = 2, .NGr = 5, .IndexPrm = 0});
        why.clear();
        EXPECT_FALSE(SaveKonfigMapeReg(nullptr, &why));
        EXPECT_TRUE(why.contains(QStringLiteral("[Mass_StrSum__Mass_Str1__SpisParam0]"))) << why.toStdString();
        EXPECT_EQ(readAll(mapPath()), file);
    }
}

// The map saved in UTF-8 (its table names become mojibake) or UTF-16 is
// refused whole by both readers, named once with its encoding; the build
// stops on it and a save keeps the file as it is.
TEST_F(RegMapFileTest, FileInAnotherEncodingIsRefusedWhole) {
    const QString text = fromCp1251(kHandFile);
    const std::pair<QByteArray, const char*> cases[] = {
        {text.toUtf8(), "UTF-8"},
        {"\xEF\xBB\xBF" + text.toUtf8(), "UTF-8"},
        {QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), "UTF-16"},
    };
    for (const auto& [file, encoding] : cases) {
        SCOPED_TRACE(encoding);
        const QString message = foreignEncodingMessage(mapPath(), QLatin1String(encoding));
        writeAll(mapPath(), file);
        ui.dialogs.clear();
        EXPECT_FALSE(LoadKonfigMapeReg(-1));
        EXPECT_TRUE(regMap().MassStrTab.empty());
        EXPECT_TRUE(regMap().loadRefused.contains(message)) << regMap().loadRefused.toStdString();
        EXPECT_TRUE(ui.dialogs.texts().isEmpty());  // the window shows loadRefused
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{mapPath()});
        EXPECT_TRUE(SaveKonfigMapeReg());
        EXPECT_EQ(readAll(mapPath()), file);

        StrTabNamesBase() = {QStringLiteral("old")};
        ReadIniKonfigMapeReg();
        EXPECT_TRUE(StrTabNamesBase().empty());
        EXPECT_EQ(regMap().CountStrTab, 0);
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(message)) << ui.dialogs.texts()[0].toStdString();
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{mapPath()});
        EXPECT_TRUE(SaveKonfigMapeReg());
        EXPECT_EQ(readAll(mapPath()), file);
    }
}

TEST_F(RegMapFileTest, CountsThatAreNotNumbersOrCannotBeInTheFile) {
    const struct {
        const char* file;
        bool ok;
    } cases[] = {
        {"[Mass_StrSum]\r\nCont_Str=two\r\n", false},
        {"[Mass_StrSum]\r\nCont_Str=2000000000\r\n", false},
        {"[Other]\r\nx=1\r\n", true},
        {"[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=many\r\n", false},
        {"[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=1999999999\r\n", false},
        // A table or an entry past its count (hidden by the load, erased by
        // the next save), a line without "=", a cut last line.
        {"[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=0\r\n"
         "[Mass_StrSum__Mass_Str1]\r\nName=B\r\nCont_SpisParam=0\r\n",
         false},
        {"[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=1\r\n"
         "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=1\r\nNGr=1\r\n[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=1\r\nNGr=2\r\n",
         false},
        {"[Mass_StrSum]\r\nCont_Str=0\r\nName A\r\n", false},
        {"[Mass_StrSum]\r\nCont_Str=0", false},
        // Zero bytes: a map of no tables (nothing in it to keep or refuse).
        {"", true},
        {"[Mass_StrSum]\r\nCont_Str=0\r\n", true},
    };
    for (const auto& c : cases) {
        writeAll(mapPath(), c.file);
        EXPECT_EQ(LoadKonfigMapeReg(-1), c.ok) << c.file;
        EXPECT_TRUE(regMap().MassStrTab.empty()) << c.file;
        EXPECT_EQ(regMap().loadRefused.isEmpty(), c.ok) << c.file;
    }
}

// Without the file a load gives nothing; a save makes the file only when
// there is a table to keep, and the maps come back at the next opening.
TEST_F(RegMapFileTest, MissingFileLoadsNothingAndIsCreatedForATable) {
    StrTabNamesBase() = {QStringLiteral("kept")};
    regMap().CountStrTab = 1;
    ReadIniKonfigMapeReg();
    EXPECT_EQ(StrTabNamesBase(), std::vector<QString>{QStringLiteral("kept")});
    EXPECT_TRUE(LoadKonfigMapeReg(-1));
    EXPECT_TRUE(regMap().MassStrTab.empty());
    EXPECT_EQ(regMap().CountStrTab, 0);
    EXPECT_FALSE(SaveKonfigMapeReg());
    EXPECT_FALSE(QFile::exists(mapPath()));

    TSpisParam e;
    e.Gr = 2;
    e.NGr = 5;
    regMap().MassStrTab = {{0, QStringLiteral("T"), {e}}};
    regMap().CountStrTab = 1;
    EXPECT_TRUE(SaveKonfigMapeReg());
    EXPECT_TRUE(QFile::exists(mapPath()));
    regMap().MassStrTab.clear();
    EXPECT_TRUE(LoadKonfigMapeReg(-1));
    ASSERT_EQ(regMap().MassStrTab.size(), 1u);
    EXPECT_EQ(regMap().MassStrTab[0].NameTab, QStringLiteral("T"));
    ASSERT_EQ(regMap().MassStrTab[0].SpisParam.size(), 1u);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam[0].IndexPrm, 0);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// Each count may fit the file's sections while together they ask for tables
// x entries: such a file is refused whole, with the reason, before anything
// is allocated for it.
TEST_F(RegMapFileTest, CountsTogetherBeyondTheFileAreRefused) {
    QByteArray text = "[Mass_StrSum]\r\nCont_Str=3\r\n";
    for (int i = 0; i < 3; ++i)
        text += "[Mass_StrSum__Mass_Str" + QByteArray::number(i) + "]\r\nName=T\r\nCont_SpisParam=3\r\n";
    writeAll(mapPath(), text);
    EXPECT_FALSE(LoadKonfigMapeReg(-1));
    EXPECT_TRUE(regMap().MassStrTab.empty());
    EXPECT_EQ(regMap().CountStrTab, 0);
    EXPECT_TRUE(regMap().loadRefused.contains(QStringLiteral(u"таблиц 3 и записей 9, а разделов только 4")))
        << regMap().loadRefused.toStdString();
    // The same counts with their entries' sections are a map.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            text += "[Mass_StrSum__Mass_Str" + QByteArray::number(i) + "__SpisParam" + QByteArray::number(j) +
                    "]\r\nGr=2\r\nNGr=5\r\n";
    writeAll(mapPath(), text);
    EXPECT_TRUE(LoadKonfigMapeReg(-1));
    EXPECT_EQ(regMap().MassStrTab.size(), 3u);
    EXPECT_TRUE(regMap().loadRefused.isEmpty());
}

TEST_F(RegMapFileTest, ProjectLoadReadsTheNamesAndAnotherProjectForgetsThem) {
    installConsoleServices();
    consoleIniHooks().readIniKonfigMapeReg = [] { ReadIniKonfigMapeReg(); };
    writeAll(mapPath(), "[Mass_StrSum]\r\nCont_Str=2\r\n[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=0\r\n"
                        "[Mass_StrSum__Mass_Str1]\r\nName=\r\nCont_SpisParam=0\r\n");
    ReadConsoleIni();
    EXPECT_EQ(StrTabNamesBase(), (std::vector<QString>{QStringLiteral("A"), QString()}));
    EXPECT_EQ(regMap().CountStrTab, 2);
    resetProjectSession();
    EXPECT_TRUE(StrTabNamesBase().empty());
    EXPECT_EQ(regMap().CountStrTab, 0);
    consoleIniHooks().readIniKonfigMapeReg = nullptr;
}

// Worked out from the file rules: the map's sections are replaced whole, so
// the third table of a longer earlier save goes; sections that are not the
// map's stay; a name outside the code page gets "?"; a table without entries
// has no entry sections.
TEST_F(RegMapFileTest, SaveReplacesTheMapsSectionsAndWritesOnlyGroupAndNumber) {
    writeAll(mapPath(),
             "[Other]\r\nx=1\r\n"
             "[Mass_StrSum]\r\nCont_Str=3\r\n"
             "[Mass_StrSum__Mass_Str2]\r\nName=Old\r\nCont_SpisParam=1\r\n"
             "[Mass_StrSum__Mass_Str2__SpisParam0]\r\nGr=1\r\nNGr=1\r\n");
    TSpisParam a{.Gr = 2, .NGr = 5, .IndexPrm = 0, .TextPrm = QStringLiteral("not stored")};
    TSpisParam gone{.Gr = 9, .NGr = 9};
    regMap().MassStrTab = {{0, QStringLiteral(u"Насос ☃"), {a, gone}}, {0, QStringLiteral("Empty"), {}}};
    regMap().CountStrTab = 2;
    ASSERT_TRUE(SaveKonfigMapeReg());
    const QByteArray expected =
        "[Other]\r\nx=1\r\n"
        "[Mass_StrSum]\r\nCont_Str=2\r\n"
        "[Mass_StrSum__Mass_Str0]\r\nName=\xCD\xE0\xF1\xEE\xF1 ?\r\nCont_SpisParam=2\r\n"
        "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=5\r\n"
        "[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=9\r\nNGr=9\r\n"
        "[Mass_StrSum__Mass_Str1]\r\nName=Empty\r\nCont_SpisParam=0\r\n";
    EXPECT_EQ(readAll(mapPath()), expected);

    ASSERT_TRUE(LoadKonfigMapeReg(-1));
    ASSERT_EQ(regMap().MassStrTab.size(), 2u);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 2u);

    // An outside INI reader takes the file as written.
    const QString py = python3Path();
    if (py.isEmpty()) GTEST_SKIP() << "python3 not installed";
    QProcess p;
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import configparser,sys\n"
                                "c=configparser.ConfigParser()\n"
                                "c.read(sys.argv[1],encoding='cp1251')\n"
                                "s='Mass_StrSum__Mass_Str0'\n"
                                "print(c['Mass_StrSum']['cont_str'],c[s]['name'],c[s]['cont_spisparam'],"
                                "c[s+'__SpisParam1']['gr'],c[s+'__SpisParam1']['ngr'])\n"),
                 mapPath()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral(u"2 Насос ? 2 9 9"));
}

TEST_F(RegMapFileTest, FailedSaveWarnsAndLeavesWhatWasThere) {
    // A folder in the file's place cannot be read, so it is not overwritten.
    ASSERT_TRUE(QDir().mkpath(mapPath()));
    regMap().MassStrTab = {{0, QStringLiteral("T"), {}}};
    regMap().CountStrTab = 1;
    EXPECT_FALSE(SaveKonfigMapeReg());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    // The warning names the file and the reason.
    EXPECT_TRUE(ui.dialogs.records()[0].text.startsWith(QStringLiteral(u"Настройки карты регистров не сохранены!\n") +
                                                        QDir::toNativeSeparators(mapPath()) + QLatin1Char('\n')))
        << ui.dialogs.records()[0].text.toStdString();
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Предупреждение"));
    EXPECT_TRUE(QFileInfo(mapPath()).isDir());
}

TEST_F(RegMapFileTest, DecodingInALanguageTakesItsTexts) {
    TListLang l;
    l.PrmUni = model().TblParam;
    l.PrmUni[0].FullName = QStringLiteral("Voltage");
    l.PrmUni[0].OFSHLP = QStringLiteral("Help");
    l.PrmUni[1].TextNet = QStringLiteral("ModesEn");
    l.EdIzmText = {QString(), QStringLiteral("V")};
    l.ListTextUni.MListUni = {{QStringLiteral("ModesEn"), {QStringLiteral("Stop"), QStringLiteral("Run")}, {}, 2, 6}};
    l.PrmUni[1].Texts = {QStringLiteral("Stop"), QStringLiteral("Run")};
    langTables().ListLang = {TListLang{}, l};
    regMap().MassStrTab = {{0, QStringLiteral("T"), {TSpisParam{.Gr = 2, .NGr = 5}, TSpisParam{.Gr = 2, .NGr = 6}}}};
    DecodeKonfigMapeReg(1);
    const auto& s = regMap().MassStrTab[0].SpisParam;
    EXPECT_EQ(s[0].TextPrm, QStringLiteral("Voltage"));
    EXPECT_EQ(s[0].EdIzm, QStringLiteral("V"));
    EXPECT_EQ(s[0].HelpPrm, QStringLiteral("Help"));
    EXPECT_EQ(s[1].NameText, QStringLiteral("Modes"));  // the base list name in every language
    EXPECT_EQ(s[1].CountText, 2);
    // A language index beyond the languages: the base texts.
    DecodeKonfigMapeReg(5);
    EXPECT_EQ(s[0].TextPrm, QStringLiteral(u"Напряжение"));
    EXPECT_EQ(s[1].CountText, 3);
}

TEST_F(RegMapFileTest, SortIsStableByRegisterAddress) {
    const auto e = [](int adr, int tag) { return TSpisParam{.Gr = tag, .AdrReg = adr}; };
    regMap().MassStrTab = {{0, QStringLiteral("T"), {e(300, 1), e(5, 2), e(300, 3), e(17, 4)}}, {0, QStringLiteral("E"), {}}};
    SortStrTab();
    std::vector<int> order;
    for (const TSpisParam& x : regMap().MassStrTab[0].SpisParam) order.push_back(x.Gr);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(RegMapFileTest, ExistsAndDeleteStayInRange) {
    regMap().MassStrTab = {{0, QStringLiteral("T"), {TSpisParam{.Gr = 2, .NGr = 5}, TSpisParam{.Gr = 3, .NGr = 7}}}};
    EXPECT_TRUE(SpisParamExists(0, 3, 7));
    EXPECT_FALSE(SpisParamExists(0, 7, 3));
    EXPECT_FALSE(SpisParamExists(1, 2, 5));
    for (auto [t, j] : {std::pair{1, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) DeleteSpisParam(t, j);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 2u);
    DeleteSpisParam(0, 0);
    ASSERT_EQ(regMap().MassStrTab[0].SpisParam.size(), 1u);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam[0].Gr, 3);
}

TEST_F(RegMapFileTest, CellAccessorsFollowTheParameter) {
    auto& tbl = model().TblParam;
    tbl[0].FLGPRM |= flg::VarLimits | flg::VarPowUnit | (1u << flg::EditTypeShift);
    tbl[2].FLGPRM |= flg::VarLimits | (2u << flg::BaseShift);
    TParam hex = makeParam(QStringLiteral("UstHex"), QStringLiteral("UST_HEX"), 4, 1, Hex16Frmt);
    hex.LOWLIM = 0x1234;
    hex.HIGHLIM = 0xABCD;
    tbl.push_back(hex);
    model().BaseNames = {{QStringLiteral("b1"), 1}, {QStringLiteral("b2"), 2}};
    model().MassBaseSpo[1].Name = QStringLiteral(u"Напряжение сети");
    model().MassBaseSpo[3].Gr = 4;
    model().MassBaseSpo[3].Num = 1;
    regMap().MassStrTab = {{0, QStringLiteral("T"),
                            {TSpisParam{.IndexPrm = 0}, TSpisParam{.IndexPrm = 1}, TSpisParam{.IndexPrm = 2},
                             TSpisParam{.IndexPrm = 4}, TSpisParam{.IndexPrm = -1}, TSpisParam{.IndexPrm = 99}}}};
    // Setpoint with the variable-limit bit; a current value with it is not.
    EXPECT_TRUE(IsVarLimitKart(0, 0));
    EXPECT_FALSE(IsVarLimitKart(0, 2));
    EXPECT_TRUE(IsVarUnitKart(0, 0));
    EXPECT_EQ(GetEditTypeKart(0, 0), 1);
    EXPECT_EQ(GetBaseNameKart(0, 2), QStringLiteral(u"Напряжение сети"));
    EXPECT_TRUE(GetBaseNameKart(0, 0).isEmpty());
    EXPECT_FALSE(IsBasePrmKart(0, 0));
    EXPECT_TRUE(IsBasePrmKart(0, 3));
    EXPECT_EQ(GetMinTextKart(0, 0), QStringLiteral("0,10"));
    EXPECT_EQ(GetMaxTextKart(0, 0), QStringLiteral("4,00"));
    // A list: the raw limits.
    EXPECT_EQ(GetMinTextKart(0, 1), QStringLiteral("0"));
    EXPECT_EQ(GetMaxTextKart(0, 1), QStringLiteral("2"));
    EXPECT_EQ(GetListMaxKart(0, 1), 2);
    EXPECT_EQ(GetListMaxKart(0, 0), 0);
    EXPECT_EQ(GetMinTextKart(0, 3), QStringLiteral("0x1234"));
    EXPECT_EQ(GetMaxTextKart(0, 3), QStringLiteral("0xABCD"));
    // Out of range or unresolved: 0, false, empty.
    for (auto [t, j] : {std::pair{0, 4}, std::pair{0, 5}, std::pair{0, 6}, std::pair{1, 0}, std::pair{-1, 0}}) {
        EXPECT_FALSE(IsVarLimitKart(t, j) || IsVarUnitKart(t, j) || IsBasePrmKart(t, j));
        EXPECT_TRUE(GetMinTextKart(t, j).isEmpty() && GetMaxTextKart(t, j).isEmpty() && GetBaseNameKart(t, j).isEmpty());
        EXPECT_EQ(GetListMinKart(t, j) + GetListMaxKart(t, j) + GetEditTypeKart(t, j), 0);
    }
}

TEST_F(RegMapFileTest, EditTypeAndListTexts) {
    const QString base[] = {QStringLiteral(u"Не редактир"), QStringLiteral(u"Ред в остан"), QStringLiteral(u"Ред всегда"),
                            QString()};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(EditTypeText(t), base[t]);
        EXPECT_EQ(EditTypeTextLang(t, 0), base[t]);  // no languages: the base texts
    }
    EXPECT_TRUE(EditTypeText(-1).isEmpty());
    TListLang l;
    l.DopInf[42] = QStringLiteral("Edit stopped");
    l.ListTextUni.MListUni = {{QStringLiteral("Modes"), {QStringLiteral("a")}, {}, 0, 0}};
    langTables().ListLang = {l};
    EXPECT_EQ(EditTypeTextLang(1, 0), QStringLiteral("Edit stopped"));
    EXPECT_EQ(CountListTexts(QStringLiteral("Modes")), 3);
    EXPECT_EQ(CountListTexts(QStringLiteral("modes")), 0);
    EXPECT_EQ(CountListTextsLang(0, QStringLiteral("Modes")), 1);
    EXPECT_EQ(CountListTextsLang(1, QStringLiteral("Modes")), 0);
    std::vector<QString> texts(2);
    FillListTexts(texts, 1, 3);  // as far as the array reaches
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск")}));
}

// A table's entry count above the entries it holds: the entries are the
// data. Both readers name the count (and every other damage, not the first
// found); the replace command writes the count of the entries, after which
// the file reads back whole; it never offers a replacement that writes
// nothing (it came back after every OK).
TEST_F(RegMapFileTest, ACountAboveItsEntriesIsNamedAndTheReplaceCommandMendsIt) {
    QByteArray file = kHandFile;
    file.replace("Cont_SpisParam=2", "Cont_SpisParam=3");
    file.replace("[Mass_StrSum__Mass_Str1]\r\nName=C\r\n", "[Mass_StrSum__Mass_Str1]\r\nName=C\r\nMyKey=42\r\n");
    writeAll(mapPath(), file);
    ui.dialogs.clear();
    ReadIniKonfigMapeReg();
    const QString said = ui.dialogs.texts().join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral(u"[Mass_StrSum__Mass_Str0] Cont_SpisParam"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"в файле их подряд 2"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("MyKey"))) << said.toStdString();

    EXPECT_FALSE(LoadKonfigMapeReg(-1));
    EXPECT_TRUE(regMap().loadRefused.contains(QStringLiteral("Cont_SpisParam"))) << regMap().loadRefused.toStdString();
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    ASSERT_TRUE(runReplaceDamagedSections(KonfigMapeRegKind(), KonfigMapeRegSalvageWriter(), {}))
        << ui.dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(readAll(mapPath()), kHandFile);
    ui.dialogs.clear();
    EXPECT_TRUE(LoadKonfigMapeReg(-1)) << regMap().loadRefused.toStdString();
    EXPECT_TRUE(keptIniDamaged(KonfigMapeRegKind()).isEmpty());
}

}  // namespace
}  // namespace movra::test
