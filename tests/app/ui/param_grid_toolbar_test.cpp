// Every button of the parameter-system window's tool bar, as the program
// wires them: the workbook exported and imported back through the office
// layer, the neighbouring editors run from the main window's start-up
// windows, the document settings window for a project with languages, and
// the base-values command.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/app_wiring.h"
#include "core/ui/qt_dialogs.h"
#include "lang/lang_tables.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "office/office_conventions.h"
#include "office/ui/document_settings_dialog.h"
#include "params/extra_flags.h"
#include "params/param_grid_commands.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "params/ui/regmap_builder_window.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// Each test opens the parameter-system window on a one-record project and swaps in its own modal
// runner. TearDown puts the runner back and clears the office hooks, the language list, the
// extra-flag names and the link state, because they are process-wide and would otherwise carry
// into the next test.
class ParamGridToolbarTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Kept so TearDown can restore the runner any test replaces.
        savedRunner = ParamGridCommands::modalRunner();
        // Each test starts with no languages loaded and the default flag names, so the document
        // button takes its no-language path unless a test loads languages itself.
        langTables().ListLang.clear();
        resetDopFlagNames();
    }
    void TearDown() override {
        ParamGridCommands::modalRunner() = savedRunner;
        paramOfficeHooks() = {};
        langTables().ListLang.clear();
        resetDopFlagNames();
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        MainWindowTest::TearDown();
    }
    // The project path points into dir, so every file the buttons write lands in the temporary
    // folder. It returns null when the opened child is not a ParamGridWindow, and callers must
    // check that.
    ParamGridWindow* open() {
        installApplicationServices(qt);
        officeHooks().openDocument = nullptr;  // no desktop program in tests
        MainWindow& w = start();
        installApplication(w);
        // Exported files follow this name: Drive.pjk gives Drive.xlsx.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        TParam p;
        p.Name = QStringLiteral("UST_A");
        p.Kind = QStringLiteral("UST_INT");
        p.FullName = QStringLiteral("A");
        p.FLGPRM = 3;
        model().TblParam = {p};
        // The result table is an exact copy, so the window opens with no row marked as changed.
        model().TblParamRes = model().TblParam;
        model().ProjectNastr.VerForZuro07 = 1;
        model().ProjectNastr.YesAddAttr = 1;
        QMdiSubWindow* sub = w.openChild(QStringLiteral("TForm6"));
        auto* grid = sub ? qobject_cast<ParamGridWindow*>(sub->widget()) : nullptr;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_NE(grid, nullptr);
        return grid;
    }
    // This fails the test when the button is missing or disabled. The ASSERT only leaves this
    // helper, so the caller goes on after a failure. processEvents lets queued work finish before
    // the checks.
    void press(ParamGridWindow* g, const char* name) {
        auto* b = g->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        QApplication::processEvents();
    }

    // The real dialog services, installed as the application's services in open().
    QtDialogs qt;
    QTemporaryDir dir;
    ParamGridCommands::ModalRunner savedRunner;
};

// The runner logs each modal dialog's object name and notes the register-map builder's LangIndex.
// It rejects every dialog, so none of them blocks.
TEST_F(ParamGridToolbarTest, EveryButtonRunsItsTarget) {
    ParamGridWindow* g = open();
    ASSERT_NE(g, nullptr);
    QStringList ran;
    // 99 is never a valid result, so reading -1 later proves the runner set it.
    int kartLang = 99;
    ParamGridCommands::modalRunner() = [&](QDialog& d) {
        ran << d.objectName();
        if (auto* k = qobject_cast<RegMapBuilderWindow*>(&d)) kartLang = k->LangIndex;
        return int(QDialog::Rejected);
    };

    // Workbook out and back in.
    press(g, "SpeedButton3");
    const QString book = dir.filePath(QStringLiteral("Drive.xlsx"));
    EXPECT_TRUE(QFile::exists(book));
    ui.dialogs.clear();
    // This is the answer to the import's only dialog, which is why exactly one record follows.
    ui.dialogs.queue(book);
    press(g, "SpeedButton5");
    EXPECT_EQ(ui.dialogs.records().size(), 1u) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Param_Excel.txt"))));

    // Document button, "Yes": the register-map builder in the base language.
    ui.dialogs.clear();
    // The Ok answers the first box, and the Yes picks the register-map builder.
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::Yes);
    press(g, "SpeedButtonW");
    EXPECT_EQ(kartLang, -1);

    press(g, "But_AddAttr");
    press(g, "Butt_DopFl");
    // The order is the document button's builder, then the attribute editor, then the extra-flag
    // window.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("F_ShowKartReg"), QStringLiteral("FormAtrib"), QStringLiteral("Form27")}));

    bool baseRan = false;
    // The action's triggered signal shows that SpeedButton2 forwards to the main window's
    // base-values command.
    QObject::connect(window->command(cmd::BaseValues), &QAction::triggered, [&] { baseRan = true; });
    press(g, "SpeedButton2");
    EXPECT_TRUE(baseRan);

    const QString cwd = QDir::currentPath();
    // The file is looked for in dir while the current directory points there. The old directory is
    // restored so later tests are not affected.
    QDir::setCurrent(dir.path());
    press(g, "SpeedButton4");
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ConstDR.pas"))));

    press(g, "Button1");
    // After Button1 the progress bar is hidden.
    EXPECT_FALSE(g->progressBar()->isVisible());
}

TEST_F(ParamGridToolbarTest, ExtraFlagWindowIsTheStartupDialogAndItsWorkbookRoundTrips) {
    ParamGridWindow* g = open();
    ASSERT_NE(g, nullptr);
    // The extra-flag window is the instance registered as a start-up window, not one made per
    // press.
    auto* flags = qobject_cast<QDialog*>(window->startupWindow(QStringLiteral("TForm27")));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->objectName(), QStringLiteral("Form27"));
    // The runner exports the workbook, changes a record and a flag name, then imports. The No is
    // queued only in case a close question appears, and the empty text list checked after the
    // press shows none was asked.
    ParamGridCommands::modalRunner() = [&](QDialog& d) {
        // The window's export, a change, then its import.
        d.show();
        d.findChild<QAbstractButton*>(QStringLiteral("SpeedButton3"))->click();
        model().TblParam[0].SHORTNAME = 0;
        DopFlagNames()[4] = QStringLiteral("gone");
        d.findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"))->click();
        ui.dialogs.queue(id::No);
        d.reject();
        return int(QDialog::Rejected);
    };
    // With 0x12 exported, set to 0, then imported, the value reads 0x12 again.
    model().TblParam[0].SHORTNAME = 0x12;
    press(g, "Butt_DopFl");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DopFlagPrm.xlsx"))));
    EXPECT_EQ(model().TblParam[0].SHORTNAME, 0x12u);
    // The import brought back the names the window opened with (bit 0 with
    // its fixed name): nothing changed, nothing to ask at close.
    EXPECT_EQ(DopFlagNames()[0], QStringLiteral("ASU_Wr"));
    // The name set to "gone" is empty again after the import.
    EXPECT_EQ(DopFlagNames()[4], QString());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{});
    ui.dialogs.clear();

    // Without the workbook the import names the file it looked for.
    QFile::remove(dir.filePath(QStringLiteral("DopFlagPrm.xlsx")));
    ui.dialogs.clear();
    // This time the runner only presses the import, with the workbook removed.
    ParamGridCommands::modalRunner() = [&](QDialog& d) {
        d.findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"))->click();
        return int(QDialog::Rejected);
    };
    press(g, "Butt_DopFl");
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Программа Excel не установлена или файл ") +
                                              dir.filePath(QStringLiteral("DopFlagPrm.xls")) +
                                              QStringLiteral(u" не существует!!")});
}

// Here two languages are loaded, so the document button first shows the document settings window.
TEST_F(ParamGridToolbarTest, LanguagesLoadedGoThroughTheDocumentSettingsWindow) {
    ParamGridWindow* g = open();
    ASSERT_NE(g, nullptr);
    langTables().ListLang.resize(2);
    langTables().ListLang[1].PageHead.Abbrev = QStringLiteral("ENU");
    int kartLang = 99;
    ParamGridCommands::modalRunner() = [&](QDialog& d) {
        if (auto* k = qobject_cast<RegMapBuilderWindow*>(&d)) kartLang = k->LangIndex;
        return int(QDialog::Rejected);
    };
    bool styleShown = false;
    // A zero-delay timer runs inside the modal dialog's own event loop, so activeModalWidget is
    // the settings dialog at that moment.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<DocumentSettingsDialog*>(QApplication::activeModalWidget());
        // If no settings dialog is showing, nothing is clicked and the checks below fail.
        if (!d) return;
        styleShown = d->GroupBox1->isVisibleTo(d);
        // The second language button matches index 1, the one the builder is expected to receive.
        d->languageButtons().at(1)->click();
    });
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::Yes);
    press(g, "SpeedButtonW");
    EXPECT_TRUE(styleShown);
    EXPECT_EQ(kartLang, 1);
    // Two boxes were shown, one for each queued answer.
    EXPECT_EQ(ui.dialogs.texts().size(), 2);
}

}  // namespace
}  // namespace movra::test
