// "SPO" opens the console-data editor modally: it re-reads <project>_SPO.ini
// and the editor shows what the file holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main_commands_ui.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_filter_page.h"
#include "core/console_tables.h"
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

}  // namespace
}  // namespace movra::test
