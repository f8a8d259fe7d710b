// The event list file, the SCADA access file, the troubleshooting file and the
// route array built from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "compiler/netlist_events.h"
#include "console/console_ini.h"
#include "console/console_routes.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "test_support.h"

namespace movra::test {
namespace {

class ConsoleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectFileState();
        model().reset();
        resetConsoleTables();
        resetEventTables();
        clearUnloadedSections();
        projectFileState().ProjectPath = path(QStringLiteral("Pump.pjk"));
        model().ProjectNastr.VerForZuro07 = 1;
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }

    QTemporaryDir dir;
    ScopedUi ui;
};

// Two events, the second with two parameters, in the order the console keeps them.
// The second names its alarm (a file written before events carried their
// text, as the first, is read by place).
const QByteArray kTrend =
    "[Other]\r\nx=1\r\n"
    "[MassTrend_type]\r\ncount=2\r\n"
    "ID0=0\r\nnGr0=3\r\nInGr0=0\r\nTyp0=7\r\nTypIndEvent0=1\r\nMaskFiltr0=128\r\nCountPrm0=0\r\n"
    "ID1=1\r\nnGr1=3\r\nInGr1=1\r\nName1=\xCF\xF3\xF1\xEA\r\nTyp1=13\r\nTypIndEvent1=3\r\nMaskFiltr1=8\r\nCountPrm1=2\r\n"
    "MassAdrPrm1Gr0=2\r\nMassAdrPrm1InGr0=5\r\nMassAdrPrm1ID0=3000000000\r\nMassAdrPrm1NamCool0=\xD2\xEE\xEA\r\n"
    "MassAdrPrm1Gr1=1\r\nMassAdrPrm1InGr1=1\r\nMassAdrPrm1ID1=7\r\nMassAdrPrm1NamCool1=Ud\r\n"
    "[FiltrMexSPO]\r\nValue=1027\r\n";

TEST_F(ConsoleFilesTest, TrendFileRoundTripsAndFeedsTheNextRebuild) {
    writeAll(path(QStringLiteral("Pump_Trend.ini")), kTrend);
    ReadIniTrend();
    auto& t = consoleTables();
    ASSERT_EQ(t.DMassTrend_type.size(), 2u);
    EXPECT_EQ(t.CountMassTrend, 2);
    EXPECT_EQ(t.FiltrMexSPO, 0x0403u);
    const TTrend_type& e = t.DMassTrend_type[1];
    EXPECT_EQ(e.Typ, 13);
    EXPECT_EQ(e.Name, QStringLiteral(u"Пуск"));
    EXPECT_TRUE(t.DMassTrend_type[0].Name.isEmpty());
    ASSERT_EQ(e.MassAdrPrm.size(), 2u);
    EXPECT_EQ(e.MassAdrPrm[0].NamCool, QStringLiteral(u"Ток"));
    EXPECT_EQ(e.MassAdrPrm[0].ID, 3000000000u);  // "any integer": also one above 2^31, as written

    // The writer takes the event list itself: give it what was read, and the bytes come back.
    t.MassTrend_type = t.DMassTrend_type;
    ASSERT_TRUE(SaveIniTrend());
    EXPECT_EQ(readAll(path(QStringLiteral("Pump_Trend.ini"))), kTrend);
}

TEST_F(ConsoleFilesTest, TrendReaderRules) {
    const QString file = path(QStringLiteral("Pump_Trend.ini"));
    consoleTables().FiltrMexSPO = 5;
    ReadIniTrend();  // no file: the mask stays
    EXPECT_EQ(consoleTables().FiltrMexSPO, 5u);

    writeAll(file, "[MassTrend_type]\r\ncount=0\r\n");
    ReadIniTrend();
    EXPECT_EQ(consoleTables().FiltrMexSPO, 0u);  // no [FiltrMexSPO]

    // Counts beyond what the file holds, values beyond their fields: reported,
    // the list not loaded; the mask after it is read all the same.
    for (const char* bad : {"[MassTrend_type]\r\ncount=100000000\r\n", "[MassTrend_type]\r\ncount=1\r\nCountPrm0=60000\r\n",
                            "[MassTrend_type]\r\ncount=1\r\nTyp0=70000\r\n",
                            "[MassTrend_type]\r\ncount=1\r\nTyp0=x\r\nCountPrm0=0\r\n",
                            "[MassTrend_type]\r\ncount=1\r\nCountPrm0=1\r\nMassAdrPrm0ID0=4294967296\r\n"}) {
        consoleTables().FiltrMexSPO = 9;
        writeAll(file, QByteArray(bad) + "[FiltrMexSPO]\r\nValue=1\r\n");
        ui.dialogs.clear();
        ReadIniTrend();
        EXPECT_TRUE(consoleTables().DMassTrend_type.empty()) << bad;
        EXPECT_EQ(consoleTables().FiltrMexSPO, 1u) << bad;
        EXPECT_EQ(unloadedSections(QStringLiteral("_Trend.ini")), QStringList{QStringLiteral("MassTrend_type")}) << bad;
        EXPECT_EQ(ui.dialogs.texts().size(), 1) << bad;
        if (QByteArray(bad).contains("012771"))
            EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("AdrPrmTek0 = \"012771\""))) << ui.dialogs.texts()[0].toStdString();
    }
}

TEST_F(ConsoleFilesTest, ScadaAccessFile) {
    const QString file = path(QStringLiteral("PumpDostup_ASU.ini"));
    auto& a = consoleTables().DefaultASU;
    ASSERT_TRUE(SaveIniDostupASU());  // created when missing
    EXPECT_EQ(readAll(file), QByteArray("[DefaultASU]\r\nCountTek=0\r\nCountUst=0\r\n"));

    a.CountTek = 2;
    a.AdrPrmTek = {277, 1034};
    ASSERT_TRUE(SaveIniDostupASU());
    EXPECT_EQ(readAll(file), QByteArray("[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=277\r\nAdrPrmTek1=1034\r\nCountUst=0\r\n"));

    writeAll(file, "[DefaultASU]\r\nCountTek=3\r\nAdrPrmTek0=5\r\nAdrPrmTek1=0\r\nAdrPrmTek2=7\r\nCountUst=1\r\nAdrPrmUst0=0\r\n");
    ReadIniDostupASU();
    EXPECT_EQ(a.AdrPrmTek, (std::vector<std::uint16_t>{5, 0, 7}));
    EXPECT_EQ(a.AdrPrmUst, (std::vector<std::uint16_t>{0}));

    for (const char* bad : {"[DefaultASU]\r\nCountTek=0\r\nCountUst=70000\r\n", "[DefaultASU]\r\nCountTek=1\r\nAdrPrmTek0=-1\r\n",
                            "[DefaultASU]\r\nCountTek=60000\r\n", "[DefaultASU]\r\nCountTek=2x\r\n",
                            "[DefaultASU]\r\nCountTek=2\r\nAdrPrmTek0=1\r\nCountUst=0\r\n",
                            // A code spelt otherwise than the program writes it.
                            "[DefaultASU]\r\nCountTek=1\r\nAdrPrmTek0=012771\r\nCountUst=0\r\n",
                            "[DefaultASU]\r\nCountTek=0\r\nCountUst=1\r\nAdrPrmUst0=+129\r\n"}) {
        writeAll(file, bad);
        ui.dialogs.clear();
        ReadIniDostupASU();
        // Not loaded (its page locked); a save keeps the file as it is.
        EXPECT_EQ(unloadedSections(QStringLiteral("Dostup_ASU.ini")), QStringList{QStringLiteral("DefaultASU")}) << bad;
        EXPECT_EQ(ui.dialogs.texts().size(), 1) << bad;
        ASSERT_TRUE(SaveIniDostupASU()) << bad;
        EXPECT_EQ(readAll(file), QByteArray(bad));
    }
}

TEST_F(ConsoleFilesTest, FailedScadaSaveKeepsTheOldFile) {
    // A folder where the temporary file would go cannot be renamed over: use a
    // file name that is a folder, so the save fails and the folder stays.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("PumpDostup_ASU.ini"))));
    EXPECT_FALSE(SaveIniDostupASU());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("PumpDostup_ASU.ini"))).isDir());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    // The warning names the file and the reason.
    const QString said = ui.dialogs.texts()[0];
    EXPECT_TRUE(said.startsWith(QStringLiteral(u"Настройки Dostup_ASU не сохранены!\n") +
                                QDir::toNativeSeparators(path(QStringLiteral("PumpDostup_ASU.ini"))) + QLatin1Char('\n')))
        << said.toStdString();
    EXPECT_GT(said.count(QLatin1Char('\n')), 1);
}

// One alarm word with two alarms; the second alarm has a route of two windows.
const QByteArray kTrouble =
    "[DlNameInt]\r\nDlNameWind=100\r\nDlHelpWind=400\r\nDlNameKnWind=20\r\n"
    "[EventU]\r\nCount=3\r\n"
    "Name0=Word\r\nFlgMenu0=0\r\nGr0=2\r\nInGr0=44\r\nAdrPrm0=300\r\nindex0=0\r\nLevel0=0\r\nInMegGr0=1\r\nYesMarsh0=0\r\ncontWind0=0\r\n"
    "Name1=A1\r\nFlgMenu1=0\r\nGr1=-1\r\nInGr1=-1\r\nAdrPrm1=300\r\nindex1=0\r\nLevel1=0\r\nInMegGr1=0\r\nYesMarsh1=0\r\ncontWind1=0\r\n"
    "Name2=A2\r\nFlgMenu2=1\r\nGr2=-1\r\nInGr2=-1\r\nAdrPrm2=300\r\nindex2=1\r\nLevel2=1\r\nInMegGr2=0\r\nYesMarsh2=1\r\ncontWind2=2\r\n"
    "2MassWind0countCharNameWind=100\r\n2MassWind0NameWind=Start\r\n2MassWind0countCharHelp=400\r\n"
    "2MassWind0NameHelp=Check|fuse\r\n2MassWind0countCharNameKnYes=20\r\n2MassWind0NameKnYes=Yes\r\n"
    "2MassWind0countCharNameKnNot=20\r\n2MassWind0NameKnNot=No\r\n2MassWind0countCharNameKnESC=20\r\n2MassWind0NameKnESC=Esc\r\n"
    "2MassWind0NomWindYes=1\r\n2MassWind0NomWindNot=1\r\n2MassWind0WindEnd=0\r\n2MassWind0YesKnESC=1\r\n2MassWind0YesNorm=0\r\n"
    "2MassWind0NomWindParent=0\r\n2MassWind0IndWind=0\r\n2MassWind0ColorBrush=-16777211\r\n2MassWind0ColorFont=-16777208\r\n"
    "2MassWind1countCharNameWind=100\r\n2MassWind1NameWind=End\r\n2MassWind1countCharHelp=400\r\n2MassWind1NameHelp=\r\n"
    "2MassWind1countCharNameKnYes=20\r\n2MassWind1NameKnYes=\r\n2MassWind1countCharNameKnNot=20\r\n2MassWind1NameKnNot=\r\n"
    "2MassWind1countCharNameKnESC=20\r\n2MassWind1NameKnESC=\r\n2MassWind1NomWindYes=0\r\n2MassWind1NomWindNot=0\r\n"
    "2MassWind1WindEnd=1\r\n2MassWind1YesKnESC=0\r\n2MassWind1YesNorm=1\r\n2MassWind1NomWindParent=0\r\n2MassWind1IndWind=1\r\n"
    "2MassWind1ColorBrush=255\r\n2MassWind1ColorFont=0\r\n";

TEST_F(ConsoleFilesTest, TroubleshootingFileRoundTripsAndKeepsCancelButtons) {
    const QString file = path(QStringLiteral("PumpTroublShuting.ini"));
    writeAll(file, kTrouble);
    ReadIniTroublShuting();
    const auto& t = consoleTables();
    ASSERT_EQ(t.EventU.size(), 3u);
    EXPECT_EQ(t.EventU[0].Gr, 2);
    EXPECT_EQ(t.EventU[0].InGr, 44);
    ASSERT_EQ(t.EventU[2].MassWind.size(), 2u);
    EXPECT_TRUE(t.EventU[2].MassWind[0].YesKnESC);  // read back: the Cancel button stays
    EXPECT_EQ(t.EventU[2].MassWind[0].NameHelp, QStringLiteral("Check|fuse"));
    ASSERT_TRUE(SaveIniTroublShuting());
    EXPECT_EQ(readAll(file), kTrouble);

    // The route array: records for the alarms only, texts by number.
    PrepareEventULng();
    ASSERT_EQ(t.EventULng.size(), 2u);
    EXPECT_TRUE(t.EventULng[0].Wind.empty());
    ASSERT_EQ(t.EventULng[1].Wind.size(), 2u);
    EXPECT_EQ(t.EventULng[1].Wind[1].IdxNameWind, 5);
    EXPECT_EQ(t.EventULng[1].Wind[1].IdxNameKnESC, 9);
    EXPECT_EQ(t.EventULng[1].Wind[0].YesKnESC, 1);
    EXPECT_EQ(t.EventULng[1].Wind[1].ColorBrush, 255);
    ASSERT_EQ(t.NameWindLng.size(), 10u);
    EXPECT_EQ(t.NameWindLng[0], QStringLiteral("Start"));
    EXPECT_EQ(t.NameWindLng[5], QStringLiteral("End"));
}

TEST_F(ConsoleFilesTest, TroubleshootingReaderRules) {
    const QString file = path(QStringLiteral("PumpTroublShuting.ini"));
    consoleTables().EventU.resize(1);
    consoleTables().DlNameWind = 7;
    ReadIniTroublShuting();  // no file: the limits are the defaults, EventU stays
    EXPECT_EQ(consoleTables().DlNameWind, 100);
    EXPECT_EQ(consoleTables().EventU.size(), 1u);

    writeAll(file, "[DlNameInt]\r\nDlNameKnWind=30\r\n[EventU]\r\nCount=1\r\nName0=A\r\nFlgMenu0=0\r\nGr0=0\r\n"
                   "InGr0=0\r\nAdrPrm0=0\r\nindex0=0\r\nLevel0=0\r\nInMegGr0=1\r\nYesMarsh0=0\r\ncontWind0=0\r\n");
    ReadIniTroublShuting();
    const auto& t = consoleTables();
    EXPECT_EQ(t.DlHelpWind, 400);  // a limit an older file lacks keeps its default
    EXPECT_EQ(t.DlNameKnWind, 30);
    ASSERT_EQ(t.EventU.size(), 1u);
    EXPECT_TRUE(t.EventU[0].InMegGr);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    consoleTables().EventU.resize(2);

    // Counts beyond what the file holds, and alarm lists the program cannot
    // have written (an alarm before any word, an alarm away from its word's
    // address): reported once, that section not loaded and kept as it is.
    // A row past the count too: hidden from the build, erased by the next save.
    for (const char* bad : {"[EventU]\r\nCount=900000\r\n", "[EventU]\r\nCount=0\r\nName0=a\r\ncontWind0=0\r\n",
                            "[EventU]\r\nCount=1\r\nName0=a\r\ncontWind0=100000\r\n",
                            "[EventU]\r\nCount=2\r\nInMegGr0=1\r\ncontWind0=3\r\nName1=b\r\ncontWind1=3\r\n",
                            "[EventU]\r\nCount=1\r\nName0=a\r\nInMegGr0=0\r\n",
                            "[EventU]\r\nCount=2\r\nInMegGr0=1\r\nAdrPrm0=300\r\nAdrPrm1=301\r\n",
                            "[EventU]\r\nCount=1\r\nName0=a\r\nFlgMenu0=300\r\n",
                            "[EventU]\r\nCount=1\r\nName0=a\r\nAdrPrm0=70000\r\n",
                            "[EventU]\r\nCount=1\r\nName0=a\r\ncontWind0=1\r\n0MassWind0NomWindYes=65536\r\n",
                            "[DlNameInt]\r\nDlNameWind=70000\r\n", "[DlNameInt]\r\nDlHelpWind=x\r\n",
                            "[EventU]\r\nCount=abc\r\n", "[EventU]\r\nCount=2\r\nName0=a\r\n"}) {
        writeAll(file, bad);
        ui.dialogs.clear();
        ReadIniTroublShuting();
        EXPECT_FALSE(unloadedSections(QStringLiteral("TroublShuting.ini")).isEmpty()) << bad;
        EXPECT_EQ(ui.dialogs.texts().size(), 1) << bad;
        ASSERT_TRUE(SaveIniTroublShuting()) << bad;
        EXPECT_EQ(readAll(file), QByteArray(bad));
    }
}

// A window's transition that is no number is told once: not again as a
// transition to a window the route lacks.
TEST_F(ConsoleFilesTest, ATransitionNotANumberIsToldOnce) {
    const QString file = path(QStringLiteral("PumpTroublShuting.ini"));
    QByteArray bytes = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
    ASSERT_TRUE(bytes.contains("1MassWind0NomWindYes=1\r\n"));
    bytes.replace("1MassWind0NomWindYes=1\r\n", "1MassWind0NomWindYes=x\r\n");
    writeAll(file, bytes);
    ReadIniTroublShuting();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    const QString text = ui.dialogs.texts()[0];
    EXPECT_EQ(text.count(QStringLiteral("1MassWind0NomWindYes")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(u"1MassWind0NomWindYes = \"x\": не число"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(u"нет окна"))) << text.toStdString();
}

// A transition is a window's number: one that no window of the route bears
// leads nowhere and refuses the file, naming the key and the number; the
// numbers of a route's last window lead nowhere by design and are read.
TEST_F(ConsoleFilesTest, ATransitionToNoWindowOfTheRouteIsRefused) {
    const QString file = path(QStringLiteral("PumpTroublShuting.ini"));
    const QByteArray good = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
    const struct {
        const char* from;
        const char* to;
        const char16_t* told;  // nullptr: read
    } cases[] = {
        {"1MassWind0NomWindYes=1\r\n", "1MassWind0NomWindYes=5\r\n",
         u"[EventU] 1MassWind0NomWindYes = \"5\": недопустимо (в маршруте нет окна с этим номером)"},
        {"1MassWind0NomWindNot=2\r\n", "1MassWind0NomWindNot=40\r\n",
         u"[EventU] 1MassWind0NomWindNot = \"40\": недопустимо (в маршруте нет окна с этим номером)"},
        {"1MassWind1NomWindYes=0\r\n", "1MassWind1NomWindYes=9\r\n", nullptr},  // window 1 ends the route
        // The window a window was opened from: one of the route's, the last
        // window's too.
        {"1MassWind1NomWindParent=0\r\n", "1MassWind1NomWindParent=9\r\n",
         u"[EventU] 1MassWind1NomWindParent = \"9\": недопустимо (в маршруте нет окна с этим номером)"},
        {"1MassWind2NomWindParent=0\r\n", "1MassWind2NomWindParent=-1\r\n",
         u"[EventU] 1MassWind2NomWindParent = \"-1\": недопустимо (в маршруте нет окна с этим номером)"},
        {"1MassWind2NomWindParent=0\r\n", "1MassWind2NomWindParent=1\r\n", nullptr},
        // Two windows of one number: a transition to it would lead to either.
        {"1MassWind2IndWind=2\r\n", "1MassWind2IndWind=1\r\n",
         u"[EventU] 1MassWind2IndWind = \"1\": недопустимо (номер окна 1 уже у окна 1 маршрута (1MassWind1)"},
        // A word row's group and number are its address's; an alarm row has none.
        {"Gr0=2\r\n", "Gr0=7\r\n", u"[EventU] Gr0 = \"7\": недопустимо (группа и номер Gr0/InGr0 = 7/9, а адрес слова AdrPrm0 = 265 — это 2/9)"},
        {"InGr0=9\r\n", "InGr0=999\r\n", u"Gr0/InGr0 = 2/999, а адрес слова AdrPrm0 = 265"},
        {"Gr1=-1\r\n", "Gr1=2\r\n", u"[EventU] Gr1 = \"2\": недопустимо (у строки аварии группы и номера нет"},
        {"InGr2=-1\r\n", "InGr2=9\r\n", u"(Gr2/InGr2 = -1/-1), а здесь -1/9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        QByteArray bytes = good;
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(c.from, c.to);
        writeAll(file, bytes);
        ui.dialogs.clear();
        ReadIniTroublShuting();
        if (!c.told) {
            EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'|').toStdString();
            EXPECT_TRUE(damagedConsoleIniFiles().isEmpty());
            continue;
        }
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QString::fromUtf16(c.told))) << ui.dialogs.texts()[0].toStdString();
        EXPECT_EQ(damagedConsoleIniFiles(), QStringList{file});
    }
}

// The routes of a file that could not be loaded stay in it at a save: kept
// while the table is as the read left it; a change of them refuses the save,
// naming the section, with no question; only the command of its own
// replaces them.
TEST_F(ConsoleFilesTest, RoutesNotLoadedAreNotReplacedWithoutAQuestion) {
    const QString file = path(QStringLiteral("PumpTroublShuting.ini"));
    const QByteArray routes = "[EventU]\r\nCount=2\r\nInMegGr0=1\r\nAdrPrm0=300\r\nAdrPrm1=70000\r\nName1=Kept\r\n";
    writeAll(file, "[DlNameInt]\r\nDlNameWind=90\r\n" + routes);
    ReadIniTroublShuting();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(unloadedSections(QStringLiteral("TroublShuting.ini")), QStringList{QStringLiteral("EventU")});
    EXPECT_EQ(damagedConsoleIniFiles(), QStringList{file});

    ui.dialogs.clear();
    consoleTables().DlNameWind = 120;
    ASSERT_TRUE(SaveIniTroublShuting());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    // The file keeps its order: the limits written anew where they stood.
    EXPECT_EQ(readAll(file), "[DlNameInt]\r\nDlNameWind=120\r\nDlHelpWind=400\r\nDlNameKnWind=20\r\n" + routes);

    consoleTables().EventU.resize(1);
    const QByteArray kept = readAll(file);
    EXPECT_FALSE(SaveIniTroublShuting());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("[EventU]")));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"исправьте файл или удалите секцию")));
    EXPECT_EQ(readAll(file), kept);

    replaceKeptIniSections(QStringLiteral("TroublShuting.ini"), {QStringLiteral("EventU")});
    ASSERT_TRUE(SaveIniTroublShuting());
    EXPECT_FALSE(readAll(file).contains("Kept"));
    EXPECT_TRUE(damagedConsoleIniFiles().isEmpty());
}

// A word's name is its event group's text, which may be empty: the program
// writes such a file, reads it back whole, keeps its routes at the next
// showing of the editor and puts them into the route array.
TEST_F(ConsoleFilesTest, EmptyWordNameKeepsTheRoutes) {
    TWindTr end;
    end.NameWind = QStringLiteral("End");
    end.WindEnd = true;
    consoleTables().EventU = {TEventU{QString(), 0, 0, 2, 44, 300, 0, true, false, 0, {}},
                              TEventU{QStringLiteral("A1"), 0, 0, -1, -1, 300, 0, false, true, 1, {end}}};
    ASSERT_TRUE(SaveIniTroublShuting());
    resetConsoleTables();
    ReadIniTroublShuting();
    ASSERT_EQ(consoleTables().EventU.size(), 2u);
    EXPECT_TRUE(consoleTables().EventU[0].Name.isEmpty());
    RebuildEventUFromNet();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    ASSERT_EQ(consoleTables().EventU.size(), 2u);
    EXPECT_TRUE(consoleTables().EventU[1].YesMarsh);
    PrepareEventULng();
    ASSERT_EQ(consoleTables().EventULng.size(), 1u);
    EXPECT_EQ(consoleTables().EventULng[0].YesMarsh, 1);
    EXPECT_EQ(consoleTables().NameWindLng.front(), QStringLiteral("End"));
}

TEST_F(ConsoleFilesTest, RoutesFromTheNetlistAndTheArrayRules) {
    TGGEventNet g;
    TEventNet w;
    w.EventText = QStringLiteral("Word");
    w.EventPrmAdr = 300;
    w.EventNum = 0;
    TREvt a, b;
    a.ValueText = QStringLiteral("A");
    b.ValueText = QStringLiteral("B");
    w.MassValue = {a, b};
    g.MassGrEvent = {w};
    eventTables().MassGEventNet = {g};
    RebuildEventUFromNet();
    auto& t = consoleTables();
    ASSERT_EQ(t.EventU.size(), 3u);
    EXPECT_TRUE(t.EventU[0].InMegGr);
    EXPECT_EQ(t.EventU[0].Gr, 2);
    EXPECT_EQ(t.EventU[0].InGr, 44);
    EXPECT_EQ(t.EventU[2].Gr, -1);
    EXPECT_EQ(t.EventU[2].AdrPrm, 300);
    EXPECT_EQ(t.EventU[2].index, 1);

    // A window whose target does not fit 16 bits stops the builder silently.
    TWindTr win;
    win.NomWindYes = 70000;
    t.EventU[1].contWind = 1;
    t.EventU[1].MassWind = {win};
    PrepareEventULng();
    EXPECT_TRUE(t.NameWindLng.empty());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    t.EventU[1].MassWind[0].NomWindYes = 1;
    t.EventU[1].MassWind[0].NameWind = QStringLiteral("  Title\t ");
    PrepareEventULng();
    ASSERT_EQ(t.NameWindLng.size(), 5u);
    EXPECT_EQ(t.NameWindLng[0], QStringLiteral("Title"));

    model().ProjectNastr.VerForZuro07 = 0;  // without console journals nothing changes
    t.EventU[1].contWind = 0;
    t.EventU[1].MassWind.clear();
    PrepareEventULng();
    EXPECT_EQ(t.NameWindLng.size(), 5u);
}

TEST_F(ConsoleFilesTest, ConsoleIniReadOncePerOpenedProject) {
    installConsoleServices();
    int konfig = 0, prepare = 0;
    consoleIniHooks().readIniKonfigMapeReg = [&] { ++konfig; };
    consoleIniHooks().prepareEventULng = [&] { ++prepare; };
    writeAll(path(QStringLiteral("Pump.pjk")), "a.net\r\n");
    writeAll(path(QStringLiteral("Pump.ini")), "[Nastr]\r\nYesSPO_Zuro07=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("Pump.pjk"))));
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("Pump.pjk"))));
    EXPECT_EQ(konfig, 1);   // the INI files once per opened project
    EXPECT_EQ(prepare, 2);  // the routes at every load
    projectFileState().ConsoleIniRead = false;  // the open command allows it again
    ReadConsoleIni();
    EXPECT_EQ(konfig, 2);
    consoleIniHooks() = ConsoleIniHooks{};
    projectHooks() = ProjectHooks{};
}

}  // namespace
}  // namespace movra::test
