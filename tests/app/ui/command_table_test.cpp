// The command table and the window table against the program as it starts:
// every command the tables list is on the main window and wired, everything
// the main window shows is in the command table, and every window class that
// any subsystem registers is in the window table.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "../../core/ui/main_window_fixture.h"
#include "app/app_wiring.h"
#include "core/commands.h"
#include "core/window_classes.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "link/ui/link_commands_ui.h"
#include "core/build_state.h"

namespace movra::test {
namespace {

class CommandTableTest : public MainWindowTest {
protected:
    void TearDown() override {
        resetBuildUiHooks();
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        MainWindowTest::TearDown();
    }
    MainWindow& startWired() {
        installLinkServices();
        MainWindow& w = start();
        installApplication(w);
        return w;
    }
};

TEST_F(CommandTableTest, EveryCommandIsOnTheWindowAndWired) {
    MainWindow& w = startWired();
    // The TCP switches are connected only where the platform has TCP links.
    const bool tcp = linkControl().tcpAvailable();
    for (const MainCommand& c : mainCommands()) {
        SCOPED_TRACE(c.key.toStdString());
        QAction* a = w.command(c.key);
        ASSERT_NE(a, nullptr);
        if (!tcp && (c.key == cmd::TcpConnect || c.key == cmd::TcpDisconnect)) continue;
        EXPECT_TRUE(a->property("connected").toBool());
    }
}

TEST_F(CommandTableTest, EverythingTheWindowShowsIsInTheTable) {
    MainWindow& w = startWired();
    QStringList unlisted;
    const auto check = [&](QAction* a, const QString& where) {
        if (!a || a->isSeparator() || a->menu()) return;
        const MainCommand* c = findMainCommand(a->objectName());
        if (!c) {
            unlisted << where + QLatin1Char('/') + a->text();
            return;
        }
        EXPECT_EQ(w.command(c->key), a) << c->key.toStdString();
    };
    for (QAction* top : w.menuBar()->actions()) {
        QMenu* m = top->menu();
        if (!m) {
            check(top, QStringLiteral("bar"));
            continue;
        }
        if (m == w.windowMenu()) continue;  // the open-window list, not commands
        for (QAction* a : m->actions()) {
            check(a, m->title());
            if (a->menu()) ADD_FAILURE() << "a submenu the table cannot describe: " << a->text().toStdString();
        }
    }
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->defaultAction()) check(b->defaultAction(), QStringLiteral("tool bar"));
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(QStringLiteral(", ")).toStdString();
}

TEST_F(CommandTableTest, EveryWindowClassIsInTheWindowTable) {
    MainWindow& w = startWired();
    // Registration refuses (and reports, which the fixture counts) any class
    // not in the table; what did register is in it with the right kind.
    const QStringList registered = registeredWindowClasses();
    EXPECT_FALSE(registered.isEmpty());
    for (const QString& key : registered) {
        const WindowClass* c = findWindowClass(key);
        ASSERT_NE(c, nullptr) << key.toStdString();
        EXPECT_NE(c->kind, WindowKind::Main) << key.toStdString();
    }
    // The main window created exactly the table's start-up windows, in its order.
    EXPECT_EQ(w.startupWindowOrder(), startupWindowClasses());
    EXPECT_EQ(startupWindowClasses().size(), 27);
    for (const QString& key : startupWindowClasses())
        EXPECT_EQ(w.startupWindow(key)->objectName(), findWindowClass(key)->objectName) << key.toStdString();
}

}  // namespace
}  // namespace movra::test
