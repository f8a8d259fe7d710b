#pragma once
// A main window on a clean start-up state, with scripted dialogs, a recording
// place for what the services were asked, and child windows that record the
// messages they receive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWidget>

#include <memory>

#include "core/commands.h"
#include "core/project_session.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/setpoint_tree.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "platform/paths.h"
#include "test_support.h"

namespace movra::test {

// A child window that records the messages it receives.
class RecordingChild : public QWidget, public ShellWindow {
public:
    RecordingChild(const QString& name, QStringList* log, bool throws = false) : log_(log), throws_(throws) {
        setObjectName(name);
        setWindowTitle(name);
    }
    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t) override {
        *log_ << QStringLiteral("%1:%2:%3").arg(objectName()).arg(msg).arg(qint64(wParam));
        if (throws_) throw std::runtime_error("repaint failed");
    }
    void receiveSetpointTree(const SetpointTree& tree) override { *log_ << QStringLiteral("tree:%1").arg(tree.roots.size()); }
    void afterCreate() override { *log_ << objectName() + QStringLiteral(":created"); }

private:
    QStringList* log_;
    bool throws_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMainState();
        resetShellServices();
        clearWindowRegistry();
        resetProjectSession();
        resetProjectSettings();
        QFile::remove(exeIniPath());
        unknownKeysAtStart = unknownKeyReports();
    }
    void TearDown() override {
        // A command or window key missing from its table is a fault of the
        // code that named it, unless the test asked for it on purpose.
        EXPECT_EQ(unknownKeyReports() - unknownKeysAtStart, expectedUnknownKeys) << "a key not in its table was used";
        setMainSink(nullptr);
        sink.reset();
        if (window) {
            mainState().BuildBusy = 0;
            resetShellServices();
            window->close();
        }
        window.reset();
        clearWindowRegistry();
        QFile::remove(exeIniPath());
    }
    // Creates and shows the main window with the GUI sink installed.
    MainWindow& start() {
        window = std::make_unique<MainWindow>();
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        window->show();
        QApplication::processEvents();
        return *window;
    }
    void registerChild(const QString& cls, bool throws = false) {
        registerChildWindow(cls, [this, cls, throws](QWidget*) {
            return new RecordingChild(componentName(cls), &childLog, throws);
        });
    }
    QStringList windowEntries() const {
        QStringList out;
        const auto items = window->windowMenu()->actions();
        for (int i = CountFixWinMenu; i < items.size(); ++i) out << items[i]->text();
        return out;
    }

    ScopedUi ui;  // scripted dialogs and a recording sink until the GUI sink is set
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
    QStringList childLog;
    int unknownKeysAtStart = 0;
    int expectedUnknownKeys = 0;
};

}  // namespace movra::test
