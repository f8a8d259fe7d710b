// The console settings file <project>_SPO.ini and the start-up state of the
// console tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "platform/cp1251.h"
#include "platform/file_guard.h"
#include "platform/ini_keep.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

class SpoIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        projectFileState().ProjectPath = path(QStringLiteral("Pump.pjk"));
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QString spo() const { return path(QStringLiteral("Pump_SPO.ini")); }
    void writeSpo(const QByteArray& text) { writeAll(spo(), text); }

    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(SpoIniTest, StartUpTablesHoldTheBuiltInNames) {
    const auto& t = consoleTables();
    EXPECT_EQ(t.DopPrmSPOZur07[22].NameVal_SPO, QStringLiteral("V_Ris:string"));
    EXPECT_EQ(t.DopPrmSPOZur07[22].NameSearchPrm, QStringLiteral(u"Текущее Rиз"));
    EXPECT_EQ(t.DopPrmSPOZur07[32].NameVal_SPO, QStringLiteral("V_AinAdd1_Val"));
    EXPECT_EQ(t.DopPrmSPOZur07[39].NameSearchPrm, QStringLiteral(u"Доп. Авх.8"));
    EXPECT_EQ(t.DopPrmSPOZur07[44].NameVal_SPO, QStringLiteral("V_causeSob"));
    EXPECT_EQ(t.ErrGPrmSPOZur07[3].NameSearchPrm, QStringLiteral(u"Выходное напряжение"));
    EXPECT_EQ(t.PuskGPrmSPOZur07[5].NameSearchPrm, QStringLiteral(u"Ток ПЭД фазы W"));
    ASSERT_EQ(t.MassPrmElectr_z.size(), 6u);
    const std::size_t rows[] = {3, 28, 2, 2, 2, 2};
    for (std::size_t a = 0; a < 6; ++a) EXPECT_EQ(t.MassPrmElectr_z[a].size(), rows[a]) << a;
    // Latin "A" in the first, Cyrillic "В" in the second: the texts stand as the console expects them.
    EXPECT_EQ(t.MassPrmElectr_z[1][2].NameSearchPrm, QStringLiteral(u"Активная мощность Фаза A"));
    EXPECT_EQ(t.MassPrmElectr_z[1][4].NameSearchPrm, QStringLiteral(u"Активная мощность Фаза \u0412"));
    EXPECT_EQ(t.GurnalElectr.size(), 6u);
}

// The console data file another program (a second copy) saved after this
// one loaded it is replaced only when the user says so.
TEST_F(SpoIniTest, ASaveAsksBeforeReplacingAFileAnotherProgramChanged) {
    const QByteArray fixture = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    writeSpo(fixture);
    ReadIniSPO();
    QByteArray other = fixture;
    other.replace("YesZumGrn=1", "YesZumGrn=0");
    ASSERT_NE(other, fixture);
    writeSpo(other);
    consoleTables().Options.YesGPRS = true;  // an edit: the save has something to write
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(SaveIniSPO());
    EXPECT_EQ(readAll(spo()), other);
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QFileInfo(spo()).fileName()));
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"изменен другой программой")));
}

// A console file the project did not have: the first save creates it, and a
// change another program (or another copy) makes after that is asked about
// at the next save, as for a file that was there when it was read.
TEST_F(SpoIniTest, AFileAbsentAtTheReadAndCreatedHereIsGuardedLikeAnyOther) {
    clearFileGuard();
    struct Case {
        const char* suffix;
        void (*read)(const QString&);
        bool (*save)(const IniSaveProgress&, const QString&);
    };
    for (const Case& c : {Case{"_SPO.ini", ReadIniSPO, SaveIniSPO}, Case{"_Trend.ini", ReadIniTrend, SaveIniTrend},
                          Case{"Dostup_ASU.ini", ReadIniDostupASU, SaveIniDostupASU},
                          Case{"TroublShuting.ini", ReadIniTroublShuting, SaveIniTroublShuting}}) {
        SCOPED_TRACE(c.suffix);
        const QString file = path(QStringLiteral("Pump") + QString::fromLatin1(c.suffix));
        ASSERT_FALSE(QFileInfo::exists(file));
        c.read({});
        ui.dialogs.clear();
        ASSERT_TRUE(c.save({}, {}));
        ASSERT_TRUE(QFileInfo::exists(file));
        ASSERT_TRUE(c.save({}, {}));  // its own file: no question
        EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'|').toStdString();
        // Another program changes a value this one writes (a save that
        // changed nothing, or only added a key of its own, would leave the
        // file alone).
        QByteArray other = readAll(file);
        other.insert(other.indexOf('=', other.indexOf('\n')) + 1, "9");
        writeAll(file, other);
        ui.dialogs.queue(id::Cancel);
        EXPECT_FALSE(c.save({}, {}));
        EXPECT_EQ(readAll(file), other);
        const QStringList asked = ui.dialogs.texts().filter(QStringLiteral(u"Заменить его"));
        ASSERT_EQ(asked.size(), 1) << ui.dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(asked.front().contains(QFileInfo(file).fileName()));
    }
    clearFileGuard();
}

// An ID above 2^31 is kept as the unsigned ID it is, and saved back so.
TEST_F(SpoIniTest, IdsAbove2To31AreKeptUnsigned) {
    QByteArray file = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    const auto replaceIn = [&](const QByteArray& section, const QByteArray& from, const QByteArray& to) {
        const qsizetype at = file.indexOf(from, file.indexOf("[" + section + "]\r\n"));
        ASSERT_GE(at, 0) << section.constData();
        file.replace(at, from.size(), to);
    };
    replaceIn("ErrGPrmSPOZur07", "ID_1=101\r\n", "ID_1=3000000001\r\n");
    replaceIn("MassPlotter", "IDprm_0=201\r\n", "IDprm_0=4294967295\r\n");
    replaceIn("DopPrmSPOZur07", "ID_1=101\r\n", "ID_1=2147483649\r\n");
    writeSpo(file);
    ReadIniSPO();
    const auto& t = consoleTables();
    EXPECT_EQ(t.ErrGPrmSPOZur07[1].ID, 3000000001u);
    EXPECT_EQ(t.MassPlotter[0].IDprm, 4294967295u);
    EXPECT_EQ(t.DopPrmSPOZur07[1].ID, 2147483649u);
    writeSpo(QByteArray());
    clearUnloadedSections();
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_EQ(readAll(spo()), file);
}

TEST_F(SpoIniTest, FullFileRoundTripsByteForByte) {
    const QByteArray fixture = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    ASSERT_FALSE(fixture.isEmpty());
    writeSpo(fixture);
    ReadIniSPO();

    const auto& t = consoleTables();
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Фильтр F2"));
    EXPECT_TRUE(t.FiltrTrend[1].CheckFiltr[2]);
    EXPECT_EQ(t.ErrGPrmSPOZur07[1].ID, 101u);
    EXPECT_EQ(t.ErrGPrmSPOZur07[0].InGrp, -1);  // a row no parameter was chosen for
    EXPECT_EQ(t.MassPlotter[0].IDprm, 201u);
    EXPECT_EQ(t.DopPrmSPOZur07[1].ID, 101u);
    EXPECT_EQ(t.PrmUF_SPOZur07[7].NameSym, QStringLiteral("UST8"));
    EXPECT_EQ(t.SlowSostSU.size(), 2u);
    EXPECT_EQ(t.SlowSostSU[0].CombNamSost1[1], QStringLiteral(u"Авария"));
    EXPECT_EQ(t.MassPrmElectr_z[1][27].Sym, QStringLiteral("E1_27"));
    EXPECT_TRUE(t.Options.YesZumGrn);
    EXPECT_FALSE(t.Options.YesGPRS);

    // Save into a file that exists but is empty, and into the file itself: the same bytes.
    writeSpo(QByteArray());
    clearUnloadedSections();    // saved as a file never read: every section written
    ui.dialogs.queue(id::Yes);  // emptied by "another program": replaced on "Да"
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_EQ(readAll(spo()), fixture);
    ReadIniSPO();
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_EQ(readAll(spo()), fixture);
}

// A fresh console project has no settings file: saving creates it with the
// sections in their write order, and reading it back restores the edits.
TEST_F(SpoIniTest, SaveCreatesAMissingFileThatReadsBack) {
    ReadIniSPO();  // a missing file changes nothing
    consoleTables().Options.YesGPRS = true;
    consoleTables().FiltrTrend[4].Name = QStringLiteral(u"Сеть");
    consoleTables().MassPolzProtTMC.Rows.resize(2);
    consoleTables().MassPolzProtTMC.Rows[1].PrmValue_ID = 77;
    ASSERT_TRUE(SaveIniSPO());
    const QByteArray out = readAll(spo());
    const char* order[] = {"[FiltrTrend]",      "[ErrGPrmSPOZur07]", "[PuskGPrmSPOZur07]", "[PrmUF_SPOZur07]",
                           "[MassPlotter]",     "[SlowSostSU]",      "[NameSlowSostSU]",   "[YesReadFileUsr]",
                           "[DopPrmSPOZur07]",  "[MassLimitPrmASU_z]", "[NastrPolzProtASU]",
                           "[NastrPolzProtTMC]", "[MassPolzProtTMC]", "[MassPrmElectr_z]",  "[GurnalElectr]",
                           "[MassPrmXML_Mass]"};
    qsizetype at = -1;
    for (const char* sec : order) {
        const qsizetype next = out.indexOf(sec);
        EXPECT_GT(next, at) << sec;
        at = next;
    }
    EXPECT_TRUE(out.startsWith("[FiltrTrend]\r\ncount=10\r\n"));

    resetConsoleTables();
    ReadIniSPO();
    EXPECT_TRUE(consoleTables().Options.YesGPRS);
    EXPECT_EQ(consoleTables().FiltrTrend[4].Name, QStringLiteral(u"Сеть"));
    ASSERT_EQ(consoleTables().MassPolzProtTMC.Rows.size(), 2u);
    EXPECT_EQ(consoleTables().MassPolzProtTMC.Rows[1].PrmValue_ID, 77u);
}

TEST_F(SpoIniTest, SaveErasesSectionsThatBelongElsewhereAndKeepsForeignOnes) {
    writeSpo("[Mine]\r\nx=1\r\n[MassTrend_type]\r\na=1\r\n[FiltrMexSPO]\r\nValue=3\r\n[BaseSpo_type]\r\nb=2\r\n"
             "[EventU]\r\nc=3\r\n");
    ASSERT_TRUE(SaveIniSPO());
    const QByteArray out = readAll(spo());
    EXPECT_TRUE(out.startsWith("[Mine]\r\nx=1\r\n[FiltrTrend]\r\ncount=10\r\n"));
    for (const char* gone : {"[MassTrend_type]", "[FiltrMexSPO]", "[BaseSpo_type]", "[EventU]"})
        EXPECT_FALSE(out.contains(gone)) << gone;
    EXPECT_TRUE(out.contains("[PrmUF_SPOZur07]\r\ncount=4\r\n"));
    EXPECT_TRUE(out.contains("NameSym_7="));
}

TEST_F(SpoIniTest, FailedSaveIsReported) {
    // A folder where the file should be: it exists, but cannot be read nor replaced.
    ASSERT_TRUE(QDir().mkpath(spo()));
    EXPECT_FALSE(SaveIniSPO());
    EXPECT_TRUE(QFileInfo(spo()).isDir());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().first().contains(QStringLiteral("Pump_SPO.ini")));
}

struct ReadCase {
    const char* name;
    const char* file;
    std::function<void(const ConsoleTables&)> check;
};

// The keys of one whole row of a list, as the writer writes them.
QByteArray row(std::initializer_list<const char*> keys, int i, const char* value = "0") {
    QByteArray out;
    for (const char* k : keys) out += QByteArray(k) + QByteArray::number(i) + '=' + value + "\r\n";
    return out;
}
// The twelve keys of a protocol set-up, every group -1 and ID 0 unless given.
QByteArray protSetup(const QByteArray& over) {
    QByteArray out;
    for (const char* r : {"PrmAdr", "PrmSpeed", "PrmStopByte", "PrmEdIzm"})
        for (const char* f : {"_ID", "_Gr", "_InGr"}) {
            const QByteArray k = QByteArray(r) + f;
            if (!over.contains(k + '=')) out += k + (QByteArray(f) == "_ID" ? "=0\r\n" : "=-1\r\n");
        }
    return over + out;
}

TEST_F(SpoIniTest, ReaderRulesAndDefaults) {
    const QByteArray word = "[SlowSostSU]\r\nCount=1\r\nID_0=65535\r\nIDGr_0=0\r\nIDPrm_0=0\r\nCountRash_0=2\r\ncompInst_0=0\r\n"
                            "0_CombByte_0=3\r\n0_CombNamSost0_0=A\r\n0_CombNamSost1_0=B\r\n"
                            "0_CombByte_1=65535\r\n0_CombNamSost0_1=C\r\n0_CombNamSost1_1=D\r\n";
    const QByteArray grn = "[ErrGPrmSPOZur07]\r\ncount=1\r\nNameVal_SPO_0=V\r\nNameSym_0=S\r\nID_0=-5\r\nInGrp_0=-1\r\n"
                           "InOfGrp_0=-1\r\nNamePrm_0=P\r\nNameColumn_0=C\r\n";
    const QByteArray prot = "[NastrPolzProtASU]\r\ncountPrmIsxProt=1\r\n" + protSetup("PrmAdr_ID=-1\r\n") +
                            "[MassPrmIsxPolzProtASU]\r\nID_0=-1\r\nGr_0=0\r\nInGr_0=0\r\n";
    const std::string wordFile = word.toStdString();
    const std::string namesFile = (word + "[NameSlowSostSU]\r\nCount=0\r\n").toStdString();
    const std::string grnFile = grn.toStdString();
    const std::string protFile = prot.toStdString();
    const ReadCase cases[] = {
        {"status-word ID and states in 16 bits", wordFile.c_str(),
         [](const ConsoleTables& t) {
             ASSERT_EQ(t.SlowSostSU.size(), 1u);
             EXPECT_EQ(t.SlowSostSU[0].ID, 65535);
             EXPECT_EQ(t.SlowSostSU[0].CombByte, (std::vector<std::uint16_t>{3, 65535}));
         }},
        {"state names are built when the file has none", namesFile.c_str(),
         [](const ConsoleTables& t) {
             EXPECT_EQ(t.NameSlowSostSU, (std::vector<QString>{QStringLiteral("A  /  B"), QStringLiteral("C  /  D")}));
         }},
        {"search names of the journal graphs stay the built-in ones; a negative ID is none", grnFile.c_str(),
         [](const ConsoleTables& t) {
             EXPECT_EQ(t.ErrGPrmSPOZur07[0].NameSearchPrm, QStringLiteral(u"Напряжение Ud"));
             EXPECT_EQ(t.ErrGPrmSPOZur07[0].ID, 0u);
             EXPECT_EQ(t.ErrGPrmSPOZur07[0].NameColumn, QStringLiteral("C"));
         }},
        {"option flags an older file lacks keep their defaults", "[YesReadFileUsr]\r\nYesGPRS=1\r\n",
         [](const ConsoleTables& t) {
             EXPECT_TRUE(t.Options.YesGPRS);
             EXPECT_FALSE(t.Options.YesDinamogr);
             EXPECT_TRUE(t.Options.YesZumGrn);  // as without the file
         }},
        {"a file without the option section reads them as a missing file does", "[GurnalElectr]\r\ncount=0\r\n",
         [](const ConsoleTables& t) { EXPECT_EQ(t.Options, TConsoleOptions{}); }},
        {"protocol rows take a negative ID as its 32-bit pattern", protFile.c_str(),
         [](const ConsoleTables& t) {
             EXPECT_EQ(t.NastrPolzProtASU.PrmAdr.ID, 0u);
             ASSERT_EQ(t.MassPrmIsxPolzProtASU.size(), 1u);
             EXPECT_EQ(t.MassPrmIsxPolzProtASU[0].ID, 0xFFFFFFFFu);
         }},
        {"a damaged section leaves the others read, before it and after it",
         "[DopPrmSPOZur07]\r\ncount=1\r\nNameVal_SPO_0=V\r\nNameSearchPrm_0=S\r\nNameSym_0=KEPT\r\nID_0=1\r\nInGrp_0=1\r\n"
         "InOfGrp_0=1\r\nNamePrm_0=P\r\n[SlowSostSU]\r\nCount=1\r\nCountRash_0=-1\r\n[YesReadFileUsr]\r\nYesGPRS=1\r\n",
         [](const ConsoleTables& t) {
             EXPECT_EQ(t.DopPrmSPOZur07[0].NameSym, QStringLiteral("KEPT"));
             EXPECT_TRUE(t.Options.YesGPRS);
         }},
        {"a row the count promises and the file lacks leaves the section unloaded, holding what was read",
         "[DopPrmSPOZur07]\r\ncount=2\r\nNameVal_SPO_0=V\r\nNameSearchPrm_0=S\r\nNameSym_0=GONE\r\nID_0=1\r\nInGrp_0=1\r\n"
         "InOfGrp_0=1\r\nNamePrm_0=P\r\n",
         [](const ConsoleTables& t) {
             EXPECT_TRUE(unloadedSections(QStringLiteral("_SPO.ini")).contains(QStringLiteral("DopPrmSPOZur07")));
             EXPECT_EQ(t.DopPrmSPOZur07[0].NameVal_SPO, QStringLiteral("V"));
         }},
        {"an absurd row count is a bad file, not an allocation",
         "[MassLimitPrmASU_z]\r\ncount=2000000000\r\n[YesReadFileUsr]\r\nYesGPRS=1\r\n",
         [](const ConsoleTables& t) {
             EXPECT_TRUE(t.MassLimitPrmASU_z.empty());
             EXPECT_TRUE(t.Options.YesGPRS);
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetConsoleTables();
        writeSpo(QByteArray(c.file));
        ReadIniSPO();
        c.check(consoleTables());
    }
}

// A count no well-formed file holds is refused before anything is sized by
// it: the table holds what could be read (a status word what it held), its
// arrays agree with its counts, the file is reported once, the sections after
// it are read, and a save right after writes a whole file promptly.
TEST_F(SpoIniTest, BadCountsAreRefusedWithTheTablesWhole) {
    const char* const bad[] = {
        "[SlowSostSU]\r\nCount=1\r\nID_0=5\r\nCountRash_0=2000000000\r\n",
        "[SlowSostSU]\r\nCount=2\r\nCountRash_0=1\r\n0_CombByte_0=1\r\nCountRash_1=-4\r\n",
        "[SlowSostSU]\r\nCount=100000\r\n",
        "[NameSlowSostSU]\r\nCount=500\r\n0_Sost=a\r\n",
        "[NastrPolzProtASU]\r\ncountPrmIsxProt=2000000000\r\n[MassPrmIsxPolzProtASU]\r\nID_0=1\r\n",
        "[MassPolzProtTMC]\r\ncountPrmIsxProt=70000\r\nPrmIst_ID_0=1\r\n",
        "[MassPrmXML_Mass]\r\ncount=999\r\nName_0=x\r\n",
        "[MassLimitPrmASU_z]\r\ncount=3\r\nName_0=x\r\n",
    };
    for (const char* file : bad) {
        SCOPED_TRACE(file);
        resetConsoleTables();
        ConsoleTables& t = consoleTables();
        TStructSlowSost word;
        word.ID = 7;
        word.CountRash = 2;
        word.CombByte = {1, 2};
        word.CombNamSost0 = {QStringLiteral("a"), QStringLiteral("b")};
        word.CombNamSost1 = {QStringLiteral("c"), QStringLiteral("d")};
        t.SlowSostSU = {word};
        t.NameSlowSostSU = {QStringLiteral("a  /  c"), QStringLiteral("b  /  d")};
        t.MassLimitPrmASU_z.resize(1);
        t.MassPrmXML_Mass.resize(1);
        t.MassPrmIsxPolzProtASU.resize(1);
        t.NastrPolzProtASU.countPrmIsxProt = 1;
        t.MassPolzProtTMC.Rows.resize(1);
        t.MassPolzProtTMC.countPrmIsxProt = 1;
        const std::vector<QString> names = t.NameSlowSostSU;
        writeSpo(QByteArray(file) + "[YesReadFileUsr]\r\nYesGPRS=1\r\n");
        ui.dialogs.clear();
        ReadIniSPO();
        EXPECT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(t.Options.YesGPRS);  // read past the damaged section
        ASSERT_EQ(t.SlowSostSU.size(), 1u);
        EXPECT_EQ(t.SlowSostSU[0].ID, 7);
        EXPECT_EQ(t.SlowSostSU[0].CountRash, 2);
        // A count that disagrees with its rows: the rows the file holds are the data.
        if (QByteArray(file).contains("NameSlowSostSU")) EXPECT_EQ(t.NameSlowSostSU, std::vector<QString>{QStringLiteral("a")});
        else EXPECT_EQ(t.NameSlowSostSU, names);
        // Sections read before the bad one hold what the file gave them; no
        // count contradicts its rows.
        EXPECT_EQ(t.NastrPolzProtASU.countPrmIsxProt, static_cast<int>(t.MassPrmIsxPolzProtASU.size()));
        EXPECT_EQ(t.MassPolzProtTMC.countPrmIsxProt, static_cast<int>(t.MassPolzProtTMC.Rows.size()));
        if (QByteArray(file).contains("NastrPolzProtASU")) EXPECT_EQ(t.MassPrmIsxPolzProtASU.size(), 1u);
        // A list whose count was refused holds the rows the file holds in a
        // row, never made-up ones: what its replacement writes, with their count.
        if (QByteArray(file).contains("MassPolzProtTMC")) EXPECT_EQ(t.MassPolzProtTMC.Rows.size(), 1u);
        if (QByteArray(file).contains("XML")) EXPECT_EQ(t.MassPrmXML_Mass.size(), 1u);
        if (QByteArray(file).contains("Limit")) EXPECT_EQ(t.MassLimitPrmASU_z.size(), 1u);

        // A save right after keeps what was not loaded as the file has it,
        // without a question (nothing of it was changed): the next read finds
        // the same value again.
        ui.dialogs.clear();
        ASSERT_TRUE(SaveIniSPO());
        EXPECT_TRUE(ui.dialogs.texts().isEmpty());
        EXPECT_TRUE(readAll(spo()).startsWith(QByteArray(file) + "[YesReadFileUsr]\r\nYesGPRS=1\r\n"));
        ReadIniSPO();
        EXPECT_EQ(ui.dialogs.texts().size(), 1);
    }
}

// Values their fields cannot take (a group or number beyond a byte, a 16-bit
// word beyond 65535, an ID beyond 32 bits) are refused like a bad count: the
// file, section, key and value are named, that section is not loaded, and
// the sections after it are.
TEST_F(SpoIniTest, ValuesOutOfTheirFieldsRangeAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"DopPrmSPOZur07", "InGrp_0", "300"},       {"DopPrmSPOZur07", "InOfGrp_0", "-2"},
        {"ErrGPrmSPOZur07", "ID_0", "4294967296"},  {"MassPlotter", "InGrpUst_0", "256"},
        {"MassLimitPrmASU_z", "Gr_0", "1000"},      {"MassPolzProtTMC", "PrmValue_InGr_0", "999"},
        {"SlowSostSU", "ID_0", "70000"},
        {"MassPrmXML_Mass", "InGr_0", "-7"},        {"NastrPolzProtTMC", "PrmSpeed_Gr", "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        resetConsoleTables();
        const QByteArray sec(c.section);
        QByteArray rows = "count=1\r\ncountPrmIsxProt=1\r\nCount=1\r\nCountRash_0=1\r\n";
        writeSpo("[" + sec + "]\r\n" + rows + c.key + "=" + c.value + "\r\n[YesReadFileUsr]\r\nYesGPRS=1\r\n");
        ui.dialogs.clear();
        ReadIniSPO();
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        const QString text = ui.dialogs.texts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral(u"Файл %1 поврежден:").arg(spo()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(u"[%1] %2 = \"%3\"")
                                      .arg(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                           QString::fromLatin1(c.value))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(u"Секция [%1] не загружена; остальные секции файла загружены.")
                                      .arg(QString::fromLatin1(c.section))))
            << text.toStdString();
        EXPECT_TRUE(consoleTables().Options.YesGPRS);
        EXPECT_EQ(unloadedSections(QStringLiteral("_SPO.ini")), QStringList{QString::fromLatin1(c.section)});
    }
}

// After a section was not loaded, a save keeps it as the file has it; only
// what the user changed in it is offered, by name, for replacing.
TEST_F(SpoIniTest, SectionsNotLoadedAreKeptUnlessTheUserReplacesThem) {
    writeSpo("[YesReadFileUsr]\r\nYesGPRS=1\r\nYesDinamogr=x\r\n[SlowSostSU]\r\nCount=1\r\nID_0=3\r\nCountRash_0=2000000000\r\n");
    ReadIniSPO();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(unloadedSections(QStringLiteral("_SPO.ini")),
              (QStringList{QStringLiteral("SlowSostSU"), QStringLiteral("YesReadFileUsr")}));
    auto& t = consoleTables();

    // An edit of a loaded table: written, the rest kept, nothing asked.
    t.FiltrTrend[0].Name = QStringLiteral("Edited");
    ui.dialogs.clear();
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    QByteArray out = readAll(spo());
    EXPECT_TRUE(out.startsWith("[YesReadFileUsr]\r\nYesGPRS=1\r\nYesDinamogr=x\r\n"
                               "[SlowSostSU]\r\nCount=1\r\nID_0=3\r\nCountRash_0=2000000000\r\n"));
    EXPECT_TRUE(out.contains("Name0=Edited\r\n"));

    // An edit of a table that was not loaded: no question, the save refused
    // naming only its section, and the file left as it is.
    t.Options.YesZumGrn = !t.Options.YesZumGrn;
    const QByteArray kept = readAll(spo());
    ui.dialogs.clear();
    EXPECT_FALSE(SaveIniSPO());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("[YesReadFileUsr]")));
    EXPECT_FALSE(ui.dialogs.texts()[0].contains(QStringLiteral("[SlowSostSU]")));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QDir::toNativeSeparators(spo())));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"исправьте файл или удалите секцию")));
    EXPECT_EQ(readAll(spo()), kept);

    // Replaced by the command of its own: written as the editor has it.
    replaceKeptIniSections(QStringLiteral("_SPO.ini"), {QStringLiteral("YesReadFileUsr")});
    ui.dialogs.clear();
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    out = readAll(spo());
    EXPECT_TRUE(out.contains("YesGPRS=1\r\n"));
    EXPECT_FALSE(out.contains("YesDinamogr=x"));
    EXPECT_TRUE(out.contains("[SlowSostSU]\r\nCount=1\r\nID_0=3\r\nCountRash_0=2000000000\r\n"));
    EXPECT_EQ(unloadedSections(QStringLiteral("_SPO.ini")), (QStringList{QStringLiteral("SlowSostSU")}));
}

// A status word whose count claims more states than its lists hold is saved
// with the states it has, so the file reads back whole.
TEST_F(SpoIniTest, SaveWritesTheStatesAStatusWordHolds) {
    TStructSlowSost word;
    word.CountRash = 2000000000;
    word.CombByte = {3};
    consoleTables().SlowSostSU = {word};
    ASSERT_TRUE(SaveIniSPO());
    EXPECT_TRUE(readAll(spo()).contains("CountRash_0=1\r\n"));
    resetConsoleTables();
    ReadIniSPO();
    ASSERT_EQ(consoleTables().SlowSostSU.size(), 1u);
    EXPECT_EQ(consoleTables().SlowSostSU[0].CombByte, std::vector<std::uint16_t>{3});
}

TEST_F(SpoIniTest, OpeningAnotherProjectLeavesNothingOfTheFirst) {
    const QByteArray nastr = "[Nastr]\r\nYesSPO_Zuro07=1\r\n";
    writeAll(path(QStringLiteral("A.pjk")), "A.net\r\nlib.so\r\nA.eco\r\n");
    writeAll(path(QStringLiteral("A.ini")), nastr);
    writeAll(path(QStringLiteral("A_SPO.ini")),
             "[MassLimitPrmASU_z]\r\ncount=1\r\nName_0=from A\r\nID_0=1\r\nGr_0=1\r\nInGr_0=1\r\nSym_0=S\r\n"
             "[YesReadFileUsr]\r\nYesGPRS=1\r\n"
             "[DopPrmSPOZur07]\r\ncount=1\r\nNameVal_SPO_0=A_ONLY\r\nNameSearchPrm_0=S\r\nNameSym_0=S\r\nID_0=1\r\n"
             "InGrp_0=1\r\nInOfGrp_0=1\r\nNamePrm_0=P\r\n");
    writeAll(path(QStringLiteral("B.pjk")), "B.net\r\nlib.so\r\nB.eco\r\n");
    writeAll(path(QStringLiteral("B.ini")), nastr);
    installConsoleServices();  // the project load's console step

    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("A.pjk"))));
    ASSERT_EQ(consoleTables().MassLimitPrmASU_z.size(), 1u);
    EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].NameVal_SPO, QStringLiteral("A_ONLY"));

    projectFileState().ConsoleIniRead = false;  // as the open command does
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("B.pjk"))));
    EXPECT_TRUE(consoleTables().MassLimitPrmASU_z.empty());
    EXPECT_FALSE(consoleTables().Options.YesGPRS);
    EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].NameVal_SPO, QStringLiteral("V_Nkusta"));
    projectHooks() = ProjectHooks{};
}


// A recovery file of the SCADA access lists read aside: the tables take its
// lists, the record stays that of the project's file (whose extra lines the
// save keeps), and the save writes the recovered lists there. A damaged
// recovery file takes nothing.
TEST_F(SpoIniTest, AConsoleRecoveryIsReadAsideAndSavedAsChangesOfTheProjectsFile) {
    const QString asu = path(QStringLiteral("PumpDostup_ASU.ini"));
    writeAll(asu, "; kept\r\n[DefaultASU]\r\nCountTek=1\r\nAdrPrmTek0=5\r\nCountUst=0\r\n");
    ReadIniDostupASU();
    ASSERT_EQ(consoleTables().DefaultASU.AdrPrmTek, std::vector<std::uint16_t>{5});
    const QString bad = path(QStringLiteral("Pump_recovery_console_asu_20260101_000000.ini"));
    writeAll(bad, "[DefaultASU]\r\nCountTek=99999\r\nAdrPrmTek0=7\r\nCountUst=0\r\n");
    QString why;
    ui.dialogs.clear();
    EXPECT_FALSE(ReadConsoleRecovery(QStringLiteral("console_asu"), bad, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, std::vector<std::uint16_t>{5});
    EXPECT_EQ(keptIniPath(QStringLiteral("Dostup_ASU.ini")), asu);
    EXPECT_TRUE(keptIniUnloaded(QStringLiteral("Dostup_ASU.ini")).isEmpty());

    const QString kept = path(QStringLiteral("Pump_recovery_console_asu_20260101_000001.ini"));
    writeAll(kept, "[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=7\r\nAdrPrmTek1=8\r\nCountUst=0\r\n");
    ASSERT_TRUE(ReadConsoleRecovery(QStringLiteral("console_asu"), kept, why)) << why.toStdString();
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, (std::vector<std::uint16_t>{7, 8}));
    EXPECT_EQ(keptIniPath(QStringLiteral("Dostup_ASU.ini")), asu);
    ASSERT_TRUE(SaveIniDostupASU());
    EXPECT_EQ(readAll(asu), QByteArray("; kept\r\n[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=7\r\nAdrPrmTek1=8\r\nCountUst=0\r\n"));
    EXPECT_EQ(consoleRecoverySuffix(QStringLiteral("console_events")), QStringLiteral("_Trend.ini"));
    EXPECT_TRUE(consoleRecoverySuffix(QStringLiteral("languages")).isEmpty());
}

// A recovery is a full copy of the settings file. One cut to its first
// section, or one with a damaged section, is taken section by section: its
// sound sections over the project's file, the project's own data for the
// rest; the save then changes only what the recovery changed, and the log
// names the sections taken from the project's file.
TEST_F(SpoIniTest, AnIncompleteOrDamagedRecoveryTakesOnlyItsSoundSections) {
    const QByteArray fixture = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    ASSERT_FALSE(fixture.isEmpty());
    QByteArray edited = fixture;
    const QByteArray name0 = "Name0=" + QByteArray(fixture.mid(fixture.indexOf("Name0=") + 6).split('\r').front());
    edited.replace(fixture.indexOf(name0), name0.size(), "Name0=Recov");
    const qsizetype second = edited.indexOf("\r\n[ErrGPrmSPOZur07]") + 2;
    QByteArray damaged = edited;
    const qsizetype limits = damaged.indexOf("[MassLimitPrmASU_z]\r\ncount=");
    ASSERT_GT(limits, 0);
    damaged.insert(limits + qsizetype(sizeof("[MassLimitPrmASU_z]\r\ncount=")) - 1, "abc");
    const struct {
        const char* what;
        QByteArray recovery;
        const char* named;  // a section said to come from the project's file
    } cases[] = {{"cut to its first section", edited.left(second), "ErrGPrmSPOZur07"},
                 {"one section damaged", damaged, "MassLimitPrmASU_z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSpo(fixture);
        ReadIniSPO();
        const QString recovery = path(QStringLiteral("Pump_recovery_console_settings_20260101_000000.ini"));
        writeAll(recovery, c.recovery);
        ui.sink.clear();
        ui.dialogs.clear();
        QString why;
        ASSERT_TRUE(ReadConsoleRecovery(QStringLiteral("console_settings"), recovery, why)) << why.toStdString();
        const auto& t = consoleTables();
        EXPECT_EQ(t.FiltrTrend[0].Name, QStringLiteral("Recov"));
        EXPECT_EQ(t.ErrGPrmSPOZur07[1].ID, 101u);
        EXPECT_EQ(t.MassPrmElectr_z[1][27].Sym, QStringLiteral("E1_27"));
        EXPECT_TRUE(t.Options.YesZumGrn);
        const QStringList said = ui.sink.logLines().filter(QStringLiteral(u"взят по секциям"));
        ASSERT_EQ(said.size(), 1) << ui.sink.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(said[0].contains(QString::fromLatin1(c.named))) << said[0].toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.tmp*")}, QDir::Files).isEmpty());
        ASSERT_TRUE(SaveIniSPO());
        EXPECT_EQ(readAll(spo()), edited);
        QFile::remove(recovery);
    }
}

}  // namespace
}  // namespace movra::test
