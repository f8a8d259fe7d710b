// The windows over a file the read took only in part: the pages of the
// sections not loaded are greyed with the reason, never shown with defaults
// as the file's data; the register-map builder shows no rows of an earlier
// opening under a refused file; the extra-flag names come back from the
// project's settings. With MOVRA_SHOT_DIR set, each window is saved there as
// a picture of what the user sees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>

#include "console/console_ini.h"
#include "console/ui/console_editor_window.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "params/extra_flags.h"
#include "params/regmap_hooks.h"
#include "params/regmap_model.h"
#include "params/ui/extra_flags_window.h"
#include "params/ui/regmap_builder_window.h"
#include "platform/cp1251.h"
#include "platform/ini_keep.h"
#include "test_support.h"

namespace movra::test {
namespace {

void shoot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("MOVRA_SHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

class KeptIniWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().ProjectNastr.YesSPO_Zuro07 = 1;
        model().TblParam.resize(1);
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Pump.pjk"));
    }
    void TearDown() override { resetProjectSession(); }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    ScopedUi ui;
};

int tabOf(QTabWidget* tabs, const char* page) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == QLatin1String(page)) return i;
    return -1;
}

// One bad limit in [DlNameInt]: the troubleshooting page is greyed, its tab
// says so, and the window names the sections and offers their replacement.
TEST_F(KeptIniWindowsTest, TroubleshootingPageOfADamagedFileIsGreyedWithTheReason) {
    QByteArray bad = readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo_consoleTroublShuting.ini"));
    bad.replace("DlNameWind=100\r\n", "DlNameWind=x\r\n");
    writeAll(file("PumpTroublShuting.ini"), bad);
    ReadIniTroublShuting();
    ConsoleEditorWindow w;
    w.resize(1200, 800);
    w.show();
    QTabWidget* tabs = w.PageControl1();
    const int i = tabOf(tabs, "TabSh_TroublSut");
    ASSERT_GE(i, 0);
    tabs->setCurrentIndex(i);
    EXPECT_FALSE(tabs->widget(i)->isEnabled());
    EXPECT_TRUE(tabs->tabText(i).contains(QStringLiteral(u"не загружено")));
    EXPECT_TRUE(tabs->tabToolTip(i).contains(QStringLiteral("[DlNameInt]")));
    EXPECT_FALSE(w.unloadedNotice()->isHidden());
    // The routes after it are read: only the damaged section is named.
    EXPECT_TRUE(w.unloadedNotice()->text().contains(QStringLiteral("[DlNameInt]")));
    EXPECT_FALSE(w.unloadedNotice()->text().contains(QStringLiteral("[EventU]")));
    EXPECT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    shoot(w, "item1_troubleshooting");
    // "Заменить поврежденные секции…" with Enter (its default "Отмена"): nothing changes.
    ui.dialogs.queue(id::Cancel);
    w.replaceDamagedButton()->click();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    const QString asked = ui.dialogs.texts().back();
    EXPECT_TRUE(asked.contains(QStringLiteral(u"«DlNameWind=x»"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral(u"«DlNameWind=100»"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("[EventU]"))) << asked.toStdString();
    EXPECT_EQ(readAll(file("PumpTroublShuting.ini")), bad);
    EXPECT_FALSE(tabs->widget(i)->isEnabled());
    // "OK": that line alone changes, the file reads back whole, the page is the editor's again.
    ui.dialogs.queue(id::Ok);
    w.replaceDamagedButton()->click();
    QByteArray mended = bad;
    mended.replace("DlNameWind=x\r\n", "DlNameWind=100\r\n");
    EXPECT_EQ(readAll(file("PumpTroublShuting.ini")), mended);
    EXPECT_TRUE(unloadedSections(QStringLiteral("TroublShuting.ini")).isEmpty());
    EXPECT_TRUE(tabs->widget(i)->isEnabled());
    EXPECT_TRUE(w.unloadedNotice()->isHidden());
    shoot(w, "item1_troubleshooting_replaced");
    w.reject();
}

// A damaged early section ([MassPlotter], [PrmUF_SPOZur07]): the window
// fills no built-in purposes into its unloaded table, so an edit of a
// section before it saves, and the damaged section keeps its bytes.
TEST_F(KeptIniWindowsTest, ADamagedEarlySectionDoesNotBlockTheSaveOfAnother) {
    const QByteArray good = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    for (const char* section : {"MassPlotter", "PrmUF_SPOZur07"}) {
        SCOPED_TRACE(section);
        QByteArray bad = good;
        const qsizetype at = bad.indexOf(QByteArray("[") + section + "]\r\n");
        ASSERT_GE(at, 0);
        const qsizetype id = bad.indexOf("ID", at);
        const qsizetype eq = bad.indexOf('=', id), eol = bad.indexOf('\r', eq);
        bad.replace(eq + 1, eol - eq - 1, "abc");
        writeAll(file("Pump_SPO.ini"), bad);
        ReadIniSPO();
        ASSERT_TRUE(unloadedSections(QStringLiteral("_SPO.ini")).contains(QString::fromLatin1(section)));
        ConsoleEditorWindow w;
        w.resize(1200, 800);
        w.show();
        consoleTables().FiltrTrend[1].CheckFiltr[2] ^= true;
        ui.dialogs.clear();
        EXPECT_TRUE(SaveIniSPO()) << ui.dialogs.texts().join(u'\n').toStdString();
        const QByteArray out = readAll(file("Pump_SPO.ini"));
        EXPECT_NE(out, bad);
        EXPECT_EQ(out.mid(out.indexOf("[DopPrmSPOZur07]")), bad.mid(bad.indexOf("[DopPrmSPOZur07]")));
        EXPECT_EQ(out.mid(out.indexOf("[ErrGPrmSPOZur07]")), bad.mid(bad.indexOf("[ErrGPrmSPOZur07]")));
        w.reject();
    }
}

// Two lines before the first section: the replace command names them and,
// asked, takes out exactly them (Enter, "Отмена", leaves the file); the
// sections are not replaced, and the file then loads whole.
TEST_F(KeptIniWindowsTest, LinesBeforeTheFirstSectionAreRemovedNotTheSectionsReplaced) {
    const QByteArray good = readAll(fixturePath(QStringLiteral("console/full_SPO.ini")));
    const QByteArray bad = "stray one\r\nstray two\r\n" + good;
    writeAll(file("Pump_SPO.ini"), bad);
    ReadIniSPO();
    ASSERT_FALSE(unloadedSections(QStringLiteral("_SPO.ini")).isEmpty());
    ConsoleEditorWindow w;
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    // The banner names the lines, not seventeen good sections.
    const QString banner = w.unloadedNotice()->text();
    EXPECT_TRUE(banner.contains(QStringLiteral(u"строка 1: «stray one»; строка 2: «stray two»"))) << banner.toStdString();
    EXPECT_FALSE(banner.contains(QStringLiteral("[DopPrmSPOZur07]"))) << banner.toStdString();
    ui.dialogs.clear();
    w.replaceDamagedButton()->click();  // the default answer
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"строка 1: «stray one»")))
        << ui.dialogs.texts().front().toStdString();
    EXPECT_EQ(readAll(file("Pump_SPO.ini")), bad);
    ui.dialogs.queue(id::Ok);
    w.replaceDamagedButton()->click();
    EXPECT_EQ(readAll(file("Pump_SPO.ini")), good);
    // The sections are read again at once, not replaced: nothing is left out.
    EXPECT_TRUE(unloadedSections(QStringLiteral("_SPO.ini")).isEmpty());
    EXPECT_TRUE(w.unloadedNotice()->isHidden());
    w.reject();
    ReadIniSPO();
    EXPECT_TRUE(unloadedSections(QStringLiteral("_SPO.ini")).isEmpty());
}

// `Value=x` in [FiltrMexSPO]: the mechanism boxes show neither ticked nor
// unticked and take no click; `nGr1=x` before it leaves the event page
// locked, and the mask after it is read all the same.
TEST_F(KeptIniWindowsTest, MechanismBoxesOfADamagedEventFileAreNotRead) {
    const QByteArray events =
        "[MassTrend_type]\r\ncount=2\r\nID0=0\r\nnGr0=3\r\nInGr0=0\r\nTyp0=7\r\nTypIndEvent0=1\r\nMaskFiltr0=5\r\n"
        "CountPrm0=0\r\nID1=1\r\nnGr1=3\r\nInGr1=1\r\nTyp1=2\r\nTypIndEvent1=3\r\nMaskFiltr1=8\r\nCountPrm1=0\r\n";
    writeAll(file("Pump_Trend.ini"), events + "[FiltrMexSPO]\r\nValue=x\r\n");
    ReadIniTrend();
    {
        ConsoleEditorWindow w;
        w.resize(1200, 800);
        w.show();
        QTabWidget* tabs = w.PageControl1();
        tabs->setCurrentIndex(tabOf(tabs, "TabSheet_DopPrm"));
        for (int tag = 0; tag < kMechanismBoxes; ++tag) {
            EXPECT_EQ(w.mechanismBox(tag)->checkState(), Qt::PartiallyChecked) << tag;
            EXPECT_FALSE(w.mechanismBox(tag)->isEnabled()) << tag;
        }
        EXPECT_TRUE(tabs->widget(tabOf(tabs, "TabSheet6"))->isEnabled());
        EXPECT_TRUE(w.unloadedNotice()->text().contains(QStringLiteral("[FiltrMexSPO]")));
        shoot(w, "item2_mechanisms");
        w.reject();
    }
    QByteArray bad = events + "[FiltrMexSPO]\r\nValue=3\r\n";
    bad.replace("nGr1=3", "nGr1=x");
    writeAll(file("Pump_Trend.ini"), bad);
    ReadIniTrend();
    ConsoleEditorWindow w;
    w.resize(1200, 800);
    w.show();
    QTabWidget* tabs = w.PageControl1();
    EXPECT_FALSE(tabs->widget(tabOf(tabs, "TabSheet6"))->isEnabled());
    EXPECT_EQ(w.mechanismBox(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.mechanismBox(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.unloadedNotice()->text().contains(QStringLiteral("[MassTrend_type]")));
    EXPECT_FALSE(w.unloadedNotice()->text().contains(QStringLiteral("[FiltrMexSPO]")));
    w.reject();
}

// A table's count `Cont_SpisParam=x`: the builder shows no rows of its
// earlier opening, takes no edit, and says why. One `NGr=x` locks that entry
// alone: the table is shown, the window works, the notice names the entry
// and the file keeps its bytes.
TEST_F(KeptIniWindowsTest, RegisterMapBuilderOverARefusedFileShowsNothingAsTheFiles) {
    regMapWorkbookHooks() = {};
    const QByteArray good =
        "[Mass_StrSum]\r\nCont_Str=1\r\n[Mass_StrSum__Mass_Str0]\r\nName=Pump\r\nCont_SpisParam=1\r\n"
        "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=5\r\n";
    writeAll(file("PumpKonfigMapeReg.ini"), good);
    RegMapBuilderWindow w;
    w.resize(1100, 600);
    w.show();
    EXPECT_EQ(w.tabs()->count(), 1);
    w.reject();
    QByteArray entry = good;
    entry.replace("NGr=5", "NGr=x");
    writeAll(file("PumpKonfigMapeReg.ini"), entry);
    ui.dialogs.clear();
    w.show();
    EXPECT_EQ(w.tabs()->count(), 1);
    EXPECT_EQ(w.grid()->rowCount(), 1);
    EXPECT_FALSE(w.refusedNotice()->isHidden());
    EXPECT_TRUE(w.refusedNotice()->text().contains(QStringLiteral("[Mass_StrSum__Mass_Str0__SpisParam0] NGr")))
        << w.refusedNotice()->text().toStdString();
    EXPECT_TRUE(w.findChild<QToolBar*>()->isEnabled());
    EXPECT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    w.close();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), entry);

    QByteArray bad = good;
    bad.replace("Cont_SpisParam=1", "Cont_SpisParam=x");
    writeAll(file("PumpKonfigMapeReg.ini"), bad);
    ui.dialogs.clear();
    w.show();
    EXPECT_EQ(w.tabs()->count(), 0);
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_FALSE(w.refusedNotice()->isHidden());
    EXPECT_TRUE(w.refusedNotice()->text().contains(QStringLiteral("Cont_SpisParam")));
    EXPECT_FALSE(w.findChild<QToolBar*>()->isEnabled());
    EXPECT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    shoot(w, "item3_regmap_builder");
    w.reject();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), bad);
    // Mended on disk: the next opening reads it again, with no build between.
    writeAll(file("PumpKonfigMapeReg.ini"), good);
    ui.dialogs.clear();
    w.show();
    EXPECT_EQ(w.tabs()->count(), 1);
    EXPECT_TRUE(w.refusedNotice()->isHidden());
    EXPECT_TRUE(w.findChild<QToolBar*>()->isEnabled());
    EXPECT_FALSE(w.replaceDamagedButton()->isVisibleTo(&w));
    w.reject();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), good);
}

// Table 2 with `NGr=x`: the entry names its parameter by group and number,
// so the replace command makes up no number for it (it once wrote `NGr=0`,
// which built against another parameter): it refuses, naming the line, the
// file stays as it is and the notice stays. With `Name` of table 2 given
// twice with other values, it writes that table alone. A map file of 0
// bytes is a map of no tables, not a refusal.
TEST_F(KeptIniWindowsTest, RegisterMapReplaceCommandMendsTheDamagedEntryAlone) {
    regMapWorkbookHooks() = {};
    const QByteArray good =
        "[Mass_StrSum]\r\nCont_Str=2\r\n[Mass_StrSum__Mass_Str0]\r\nName=Pump\r\nCont_SpisParam=1\r\n"
        "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=5\r\n"
        "[Mass_StrSum__Mass_Str1]\r\nName=Motor\r\nCont_SpisParam=1\r\n"
        "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=6\r\n";
    QByteArray bad = good;
    bad.replace("NGr=6", "NGr=x");
    writeAll(file("PumpKonfigMapeReg.ini"), bad);
    RegMapBuilderWindow w;
    w.resize(1100, 600);
    ui.dialogs.clear();
    w.show();
    ASSERT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    w.replaceDamagedButton()->click();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    const QString asked = ui.dialogs.texts().front();
    EXPECT_TRUE(asked.contains(QStringLiteral("[Mass_StrSum__Mass_Str1__SpisParam0]"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral(u"«NGr=x»"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral(u"ничего не заменено"))) << asked.toStdString();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), bad);
    EXPECT_FALSE(w.refusedNotice()->isHidden());
    w.reject();

    QByteArray twice = good;
    twice.replace("Name=Motor\r\n", "Name=Motor\r\nName=Fan\r\n");
    writeAll(file("PumpKonfigMapeReg.ini"), twice);
    ui.dialogs.clear();
    w.show();
    ASSERT_TRUE(w.replaceDamagedButton()->isVisibleTo(&w));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    w.replaceDamagedButton()->click();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    const QString askedTwice = ui.dialogs.texts().front();
    EXPECT_TRUE(askedTwice.contains(QStringLiteral(u"«Name=Fan»"))) << askedTwice.toStdString();
    EXPECT_FALSE(askedTwice.contains(QStringLiteral("[Mass_StrSum]:"))) << askedTwice.toStdString();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), good);
    EXPECT_EQ(w.tabs()->count(), 2);
    EXPECT_TRUE(w.refusedNotice()->isHidden());
    ui.dialogs.clear();
    w.close();
    EXPECT_EQ(readAll(file("PumpKonfigMapeReg.ini")), good);
    for (const QString& t : ui.dialogs.texts()) EXPECT_FALSE(t.contains(u'?')) << t.toStdString();

    writeAll(file("PumpKonfigMapeReg.ini"), QByteArray());
    ui.dialogs.clear();
    w.show();
    EXPECT_TRUE(w.refusedNotice()->isHidden());
    EXPECT_TRUE(w.findChild<QToolBar*>()->isEnabled());
    EXPECT_EQ(w.tabs()->count(), 0);
    EXPECT_TRUE(keptIniUnloaded(KonfigMapeRegKind()).isEmpty());
    w.reject();
    ReadIniKonfigMapeReg();
    EXPECT_TRUE(damagedConsoleIniFiles().isEmpty());
}

// Names saved in an earlier session come back when the project opens.
TEST_F(KeptIniWindowsTest, ExtraFlagNamesOfTheProjectAreShown) {
    QByteArray ini = "[NameDopFlag]\r\ncount=32\r\n";
    for (int i = 0; i < DopFlagCount; ++i)
        ini += "Name_" + QByteArray::number(i) + '=' +
               (i == 2 ? toCp1251(QStringLiteral(u"Мой флаг 2")) : i == 3 ? toCp1251(QStringLiteral(u"Мой флаг 3"))
                                                                          : QByteArray()) +
               "\r\n";
    writeAll(file("Pump.ini"), ini);
    ASSERT_TRUE(ReadDopFlagNames(file("Pump.ini")));
    ExtraFlagsWindow w;
    w.resize(900, 500);
    w.show();
    QApplication::processEvents();
    w.pages()->setCurrentIndex(1);
    EXPECT_EQ(w.nameGrid()->item(2, 1)->text(), QStringLiteral(u"Мой флаг 2"));
    EXPECT_EQ(w.nameGrid()->item(3, 1)->text(), QStringLiteral(u"Мой флаг 3"));
    EXPECT_TRUE(w.nameGrid()->isEnabled());
    shoot(w, "item6_flag_names");
    w.reject();
    resetDopFlagNames();
}

// Names the session has not read yet (the project opened, not built) are
// read when the window opens: the grid shows the file's names, and a name
// set by the user is saved with every other name, the file's spellings of
// bits 0 and 1 included, as it stood.
TEST_F(KeptIniWindowsTest, ExtraFlagNamesAreReadAtOpeningAndASaveKeepsTheOthers) {
    resetDopFlagNames();
    const QByteArray ini = "[Other]\r\nKey=1\r\n[NameDopFlag]\r\ncount=3\r\nName_0=ASU Wr\r\nName_1=USB Wr\r\nName_2=Flag two\r\n";
    writeAll(file("Pump.ini"), ini);
    ExtraFlagsWindow w;
    w.resize(900, 500);
    w.show();
    QApplication::processEvents();
    w.pages()->setCurrentIndex(1);
    EXPECT_EQ(w.nameGrid()->item(2, 1)->text(), QStringLiteral("Flag two"));
    w.nameGrid()->item(5, 1)->setText(QStringLiteral("F5"));
    // "В данные внесены изменения!Сохранить?": Enter takes "Да".
    w.reject();
    const QByteArray out = readAll(file("Pump.ini"));
    // The file's count grows to the name typed, no further (not to 32 names).
    EXPECT_EQ(out, "[Other]\r\nKey=1\r\n[NameDopFlag]\r\ncount=6\r\nName_0=ASU Wr\r\nName_1=USB Wr\r\n"
                   "Name_2=Flag two\r\nName_3=\r\nName_4=\r\nName_5=F5\r\n")
        << out.toStdString();
    resetDopFlagNames();
}

}  // namespace
}  // namespace movra::test
