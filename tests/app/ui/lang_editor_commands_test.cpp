// The language editor reached through the main window: "Создание языкового
// файла" on the built demo made multilingual, a second opening, and "SPO"
// with the editor open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include "app/app_wiring.h"
#include "app/main_commands_ui.h"
#include "compiler/plugin_loader.h"
#include "core/base_id_lists.h"
#include "core/commands.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_catalogue.h"
#include "lang/lang_choice.h"
#include "lang/lang_tables.h"
#include "lang/ui/lang_editor_window.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/ui/link_commands_ui.h"
#include "link/tcp_link.h"
#include "pipeline/build_command.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/text_file.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// Each test starts the main window on a copy of the demo that has been made multilingual, builds
// it and then chooses two languages, so the language editor has a built project to open on.
class LangEditorCommandsTest : public MainWindowTest {
protected:
    // Puts back every global that startBuilt touches; the language-choice wait returns to 500 ms
    // because startBuilt sets it to 0.
    void TearDown() override {
        mainCommandHooks() = {};
        ResetProjectModel();
        resetBuildUiHooks();
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        resetKeyboardLayouts();
        langChoiceSettings().WaitMs = 500;
        MainWindowTest::TearDown();
    }

    // The demo built as a multilingual project, then given Russian and English.
    MainWindow& startBuilt() {
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        EXPECT_TRUE(QFile::copy(src + QStringLiteral("demo.net"), dir.filePath(QStringLiteral("demo.net"))));
        QStringList ini;
        EXPECT_TRUE(readTextLines(src + QStringLiteral("demo.ini"), ini));
        // replaceInStrings changes that text in every line of the settings, which turns the
        // project multilingual.
        ini.replaceInStrings(QStringLiteral("YesPoliLang=0"), QStringLiteral("YesPoliLang=1"));
        EXPECT_TRUE(writeTextLines(dir.filePath(QStringLiteral("demo.ini")), ini));
        const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
        // The project file names the netlist first and the simulated firmware second.
        EXPECT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));
        installLinkServices();
        installKeyboardLayoutServices();
        MainWindow& w = start();
        installApplication(w);
        // Zero pauses let the build and the language choice run without waiting.
        buildSettings().initPauseMs = 0;
        langChoiceSettings().WaitMs = 0;
        EXPECT_TRUE(OpenProjectFile(pjk));
        // The netlist's Base ID list gets one entry before the build, as the parameter stage would
        // give it.
        baseID().BaseIDNet.resize(1);
        w.command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        // On failure, the dialog texts say why the build stopped.
        EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        LangCatalogue cat;
        FillLangPageHeads(cat);
        std::vector<TLangPageHead> chosen;
        for (const char16_t* n : {u"Русский (Россия)", u"Английский (США)"})
            EXPECT_TRUE(AddChosenLang(chosen, cat, cat.lineOf(QString::fromUtf16(n))));
        EXPECT_TRUE(ApplyLangChoice(chosen, cat));
        // The dialogs recorded during setup are dropped, so each test checks only its own.
        ui.dialogs.clear();
        return w;
    }
    // Enables the action first, because the command may still be disabled; the enabled state is
    // not restored afterwards.
    void run(MainWindow& w, const QString& handler) {
        QAction* a = w.command(handler);
        a->setEnabled(true);
        a->trigger();
        QApplication::processEvents();
    }
    // qobject_cast gives nullptr when there is no child named Form22 or it is not a language
    // editor.
    LangEditorWindow* editor(MainWindow& w) { return qobject_cast<LangEditorWindow*>(w.childWindow(QStringLiteral("Form22"))); }
    // Closes the console-data editor when it shows and tells whether it did.
    void expectConsoleEditor(bool* shown) {
        *shown = false;
        // A zero-delay timer fires inside the modal dialog's own event loop, so the dialog is
        // examined and closed while exec is still running.
        QTimer::singleShot(0, [shown] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                *shown = m->objectName() == QStringLiteral("FormDanZuro07");
                m->close();
            }
        });
    }
    QTemporaryDir dir;
};

TEST_F(LangEditorCommandsTest, OpensOnceAfterABuildAndComesForward) {
    MainWindow& w = startBuilt();
    run(w, cmd::LangFile);
    LangEditorWindow* e = editor(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(w.ListWin().size(), 1);
    EXPECT_EQ(e->maskBoxes().size(), 2u);
    EXPECT_EQ(e->pages()->tabText(0), QStringLiteral(u"Параметры"));
    EXPECT_TRUE(e->pages()->isTabVisible(0));
    EXPECT_GT(e->width(), 0);

    // A second opening brings the same window forward.
    run(w, cmd::UstTree);
    ASSERT_EQ(w.ListWin().size(), 2);
    EXPECT_NE(w.mdiArea()->activeSubWindow()->widget(), e);
    run(w, cmd::LangFile);
    EXPECT_EQ(w.ListWin().size(), 2);
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), e);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(LangEditorCommandsTest, SpoClosesTheEditorOnItsFirstPageOrIsCancelledWithIt) {
    MainWindow& w = startBuilt();
    TProjectNastr& n = model().ProjectNastr;
    n.YesSPO_Zuro07 = 1;
    n.VerForZuro07 = 1;
    run(w, cmd::LangFile);
    ASSERT_NE(editor(w), nullptr);
    ui.dialogs.clear();

    // An unsaved edit, Cancel to the close question: the editor stays, the
    // console editor does not open.
    langTables().ListLang[1].DopInf[0] = QStringLiteral("Drive");
    // Leaving the editor on page 3 shows whether SPO switches it back to the first page.
    editor(w)->pages()->setCurrentIndex(3);
    bool shown = false;
    expectConsoleEditor(&shown);
    // The queued Cancel answers the save question that closing the editor raises.
    ui.dialogs.queue(id::Cancel);
    run(w, cmd::Spo);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    ASSERT_NE(editor(w), nullptr);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(QStringLiteral(u" При закрытии окна информация будет утрачена! Данные сохранить?\n")));

    // No: first page, closed, then the console editor.
    EXPECT_EQ(editor(w)->pages()->currentIndex(), 0);
    editor(w)->pages()->setCurrentIndex(3);
    int pageAtClose = -1;
    // pageAtClose stays -1 unless the tab changes during the close.
    QObject::connect(editor(w)->pages(), &QTabWidget::currentChanged, [&](int i) { pageAtClose = i; });
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    expectConsoleEditor(&shown);
    run(w, cmd::Spo);
    EXPECT_EQ(pageAtClose, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.childWindow(QStringLiteral("Form22")), nullptr);
    // The save question is the only dialog; the console editor is closed by the timer and records
    // no text.
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
}

}  // namespace
}  // namespace movra::test
