// "SPO" opens the console-data editor modally: it re-reads <project>_SPO.ini
// and the editor shows what the file holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main_commands_ui.h"
#include "console/console_ini.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_filter_page.h"
#include "core/console_tables.h"
#include "core/recovery_file.h"
#include "platform/main_sink.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

class ConsoleEditorOpenTest : public MainWindowTest {};

TEST_F(ConsoleEditorOpenTest, SpoShowsTheEditorModallyWithTheFileRead) {
    registerConsoleEditorWindow();
    MainWindow& w = start();
    connectMainWindowCommands(w);
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Pump.pjk"));
    writeAll(dir.filePath(QStringLiteral("Pump_SPO.ini")),
             QByteArray("[FiltrTrend]\r\ncount=1\r\nName0=Start\r\nCountCheckFiltr0=0\r\n"));
    resetConsoleTables();
    model().ProjectNastr.YesSPO_Zuro07 = 1;

    QString shownName;
    QString title;
    bool timerRan = false;
    ConsoleEditorWindow* editor = nullptr;
    // The progress panel may run the event loop before the editor is shown:
    // look until the modal editor is there.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        editor = qobject_cast<ConsoleEditorWindow*>(QApplication::activeModalWidget());
        if (!editor) return;
        closer.stop();
        title = editor->windowTitle();
        shownName = editor->filterPage()->filterGroup(0)->title();
        timerRan = editor->timer()->isActive();
        editor->close();
    });
    closer.start();
    QAction* a = w.command(cmd::Spo);
    ASSERT_NE(a, nullptr);
    a->setEnabled(true);
    a->trigger();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), QStringLiteral("FormDanZuro07"));
    EXPECT_EQ(title, QStringLiteral(u"Подготовка данных проекта Зуро 07"));
    EXPECT_EQ(shownName, QStringLiteral("Start"));
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(editor->timer()->isActive());
    EXPECT_FALSE(editor->isVisible());
}


// A stop's console settings come back in the editor after a build: offered
// once, older than the project's file said with "Нет" the default; taken,
// they are unsaved edits ("Применить" on, the close asks), and once saved
// the recovery file is renamed and never offered again. Declined at the
// offer it is renamed at once; taken and dropped at close, it stays.
TEST_F(ConsoleEditorOpenTest, AConsoleRecoveryOpensInTheEditorAsUnsavedEdits) {
    registerConsoleEditorWindow();
    MainWindow& w = start();
    connectMainWindowCommands(w);
    model().ProjectNastr.YesSPO_Zuro07 = 1;
    enum class Way { TakeAndSave, Decline, TakeAndDrop, TakeCancelApplyOther };
    for (const Way way : {Way::TakeAndSave, Way::Decline, Way::TakeAndDrop, Way::TakeCancelApplyOther}) {
        SCOPED_TRACE(int(way));
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("Pump.pjk"));
        projectFileState().ProjectPath = project;
        const QString spo = dir.filePath(QStringLiteral("Pump_SPO.ini"));
        const QByteArray saved("[FiltrTrend]\r\ncount=1\r\nName0=Start\r\nCountCheckFiltr0=0\r\n");
        writeAll(spo, saved);
        // Written at an earlier stop than the file was saved.
        const QString kept = dir.filePath(QStringLiteral("Pump_recovery_console_settings_20200101_120000.ini"));
        writeAll(kept, QByteArray("[FiltrTrend]\r\ncount=1\r\nName0=Recovered\r\nCountCheckFiltr0=0\r\n"));
        resetConsoleTables();
        ReadIniSPO();

        // At opening: named, not offered (the editor is offered after a build).
        ui.dialogs.clear();
        EXPECT_EQ(offerRecoveryFiles(project), 1);
        EXPECT_TRUE(ui.dialogs.records().empty());

        QString shownName;
        bool applyOn = false;
        ConsoleEditorWindow* editor = nullptr;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            editor = qobject_cast<ConsoleEditorWindow*>(QApplication::activeModalWidget());
            if (!editor) return;
            closer.stop();
            shownName = editor->filterPage()->filterGroup(0)->title();
            applyOn = editor->applyButton()->isEnabled();
            if (way == Way::TakeCancelApplyOther) {
                // "Отменить настройки" drops the recovered settings; other
                // edits applied then do not retire the recovery file.
                editor->cancelButton()->click();
                consoleTables().FiltrTrend[0].Name = QStringLiteral("Other");
                editor->applyButton()->setEnabled(true);
                editor->applyButton()->click();
            }
            editor->close();
        });
        closer.start();
        ui.dialogs.queue(way == Way::Decline ? id::No : id::Yes);
        if (way != Way::Decline) {
            // The event page says twice (at showing, then with the recovered
            // tables) that this bare project has no parameter system.
            ui.dialogs.queue(id::Ok);
            ui.dialogs.queue(id::Ok);
            if (way != Way::TakeCancelApplyOther) ui.dialogs.queue(way == Way::TakeAndSave ? id::Yes : id::No);
        }
        EXPECT_EQ(offerRecoveryFiles(project, true), 1);
        closer.stop();
        const std::vector<DialogRecord> asked = ui.dialogs.records();
        ASSERT_FALSE(asked.empty());
        // The offer names the newer saved file and defaults to "Нет".
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral(u"Подготовка данных проекта Зуро 07"))) << asked[0].text.toStdString();
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral(u"записан позже"))) << asked[0].text.toStdString();
        EXPECT_TRUE(asked[0].flags & mb::DefButton2);
        const QStringList answered = QDir(dir.path()).entryList({QStringLiteral("Pump_answered_recovery_console_settings_*")});
        switch (way) {
        case Way::TakeAndSave:
            EXPECT_EQ(shownName, QStringLiteral("Recovered"));
            EXPECT_TRUE(applyOn);
            EXPECT_EQ(asked.back().text, askUnappliedText());
            EXPECT_TRUE(readAll(spo).contains("Name0=Recovered"));
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_EQ(answered.size(), 1);
            break;
        case Way::Decline:
            EXPECT_EQ(editor, nullptr);
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(readAll(spo), saved);
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_EQ(answered.size(), 1);
            break;
        case Way::TakeAndDrop:
            EXPECT_EQ(shownName, QStringLiteral("Recovered"));
            EXPECT_EQ(asked.back().text, askUnappliedText());
            EXPECT_EQ(readAll(spo), saved);
            EXPECT_TRUE(QFile::exists(kept));
            EXPECT_TRUE(answered.isEmpty());
            // The tables are the file's again, and a later save of other
            // edits does not retire the recovery file.
            EXPECT_EQ(consoleTables().FiltrTrend[0].Name, QStringLiteral("Start"));
            consoleTables().FiltrTrend[0].Name = QStringLiteral("Other");
            ASSERT_TRUE(SaveIniSPO());
            EXPECT_TRUE(QFile::exists(kept));
            break;
        case Way::TakeCancelApplyOther:
            EXPECT_EQ(shownName, QStringLiteral("Recovered"));
            EXPECT_TRUE(readAll(spo).contains("Name0=Other"));
            EXPECT_TRUE(QFile::exists(kept));
            EXPECT_TRUE(answered.isEmpty());
            break;
        }
        // Offered once a session.
        ui.dialogs.clear();
        offerRecoveryFiles(project, true);
        EXPECT_TRUE(ui.dialogs.records().empty());
    }
}

}  // namespace
}  // namespace movra::test
