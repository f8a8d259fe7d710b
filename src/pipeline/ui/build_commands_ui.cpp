#include "core/commands.h"
#include "pipeline/ui/build_commands_ui.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

#include <mutex>

#include "pipeline/build_command.h"
#include "compiler/func_order.h"
#include "compiler/plugin_loader.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/project_model.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "eco/eco_file.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

constexpr LogColor kBuiltColor = 0xFF008000;  // dark green
constexpr LogColor kFailedColor = 0xFFFF0000;

// Passes every question and message on, and keeps the text of the last
// message: the reason a failed build gives in the log and the status bar.
class RememberingDialogs : public Dialogs {
public:
    RememberingDialogs() : inner_(dialogs()) { setDialogs(this); }
    // The one it passed to is installed again (the default one too: it is
    // what dialogs() gave).
    ~RememberingDialogs() override { setDialogs(&inner_); }
    RememberingDialogs(const RememberingDialogs&) = delete;
    RememberingDialogs& operator=(const RememberingDialogs&) = delete;

    int messageBox(const QString& text, const QString& caption, int flags) override {
        const int answer = inner_.messageBox(text, caption, flags);
        note(text, (flags & mb::ButtonMask) != mb::Ok, answer);
        return answer;
    }
    int messageDlg(const QString& text, DlgKind kind, int buttons) override {
        const int answer = inner_.messageDlg(text, kind, buttons);
        note(text, (buttons & ~btn::Ok) != 0, answer);
        return answer;
    }
    void showMessage(const QString& text) override {
        note(text);
        inner_.showMessage(text);
    }
    QString openFileName(const QString& c, const QString& d, const QString& f) override { return inner_.openFileName(c, d, f); }
    QString saveFileName(const QString& c, const QString& d, const QString& f) override { return inner_.saveFileName(c, d, f); }
    bool inputQuery(const QString& c, const QString& p, QString& v) override { return inner_.inputQuery(c, p, v); }
    bool modal(const QString& name, QVariant& data) override { return inner_.modal(name, data); }

    QString last() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

private:
    // A question is no reason of its own: what it stopped is said.
    void note(const QString& text, bool question = false, int answer = 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!question) last_ = text;
        else if (answer == id::Cancel || answer == id::No || answer == id::Abort)
            last_ = QStringLiteral(u"сборка остановлена ответом на вопрос «") + text.trimmed() + QStringLiteral(u"»");
    }
    Dialogs& inner_;
    mutable std::mutex mutex_;
    QString last_;
};

// The first line of a message, for the status bar.
QString firstLine(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype end = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? t : t.left(end).trimmed();
}

QAction* debugMenuAction(MainWindow& w) {
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral(u"Отладка")) return a;
    return nullptr;
}

}  // namespace

void connectBuildCommands(MainWindow& window) {
    MainWindow* w = &window;
    installBuildServices();
    // A project from elsewhere must not load a library from anywhere unasked.
    pluginLoadGuard().policy = PluginLoadPolicy::ConfirmOutside;
    w->setCommand(cmd::BuildAll, [w] {
        // A build already running says its own end.
        if (mainState().BuildBusy) return;
        // The status bar never says "built" of a build that is running or failed.
        if (QLabel* panel = w->statusPanel(3)) panel->setText(QString());
        QString reason;
        bool built = false;
        {
            RememberingDialogs remember;
            // The verdict is this build's: a refusal before it started leaves
            // an earlier build's product loaded, but it built nothing.
            built = N29Click();
            // A stop after the assembly is the cause, whatever message came
            // before it (a missing Base ID file is said but builds).
            reason = BuildStopReason().isEmpty() ? firstLine(remember.last()) : firstLine(BuildStopReason());
        }
        // The end is said in the log and the status bar, as movra-build does:
        // a failure with the reason its last message gave.
        const QString text = BuildVerdictText(built, reason);
        mainSink().addLogLine(text, built ? kBuiltColor : kFailedColor);
        if (QLabel* panel = w->statusPanel(3)) {
            panel->setText(text);
            panel->setToolTip(text);
        }
        // The recovery files whose windows show what a build made.
        if (built) offerRecoveryFiles(projectFileState().ProjectPath, true);
    });
    w->setCommand(cmd::Assemble, [] { N37Click(); });
    w->setCommand(cmd::ResortFunctions, [] { N38Click(); });

    BuildUiHooks& h = buildUiHooks();
    h.stopReaderThreads = [] {
        if (shellServices().StopReaderThreads) shellServices().StopReaderThreads();
    };
    h.saveOpenWindows = [w] { w->SaveOpenWindows(); };
    h.closeAllChildren = [w] { return w->CloseAllChildren(); };
    h.forgetBuildVerdict = [w] {
        if (QLabel* panel = w->statusPanel(3)) {
            panel->clear();
            panel->setToolTip(QString());
        }
    };
    h.restoreOpenWindows = [w] { w->RestoreOpenWindows(); };
    h.hideLogPanel = [w] {
        if (w->logPanel()) w->logPanel()->hide();
    };
    // A plug-in whose Init failed without a text: the log pane goes, and a
    // 16-bit project's library asks the program to end (after the build has
    // returned, so the close runs its orderly stop).
    PluginState& plugin = pluginState();
    plugin.hideLogPanel = h.hideLogPanel;
    plugin.requestMainClose = [w = QPointer<MainWindow>(w)] {
        QTimer::singleShot(0, w, [w] {
            if (w) w->close();
        });
    };
    h.enableCommand = [w](const QString& command, bool on) {
        if (command == cmd::DebugMenu) {
            if (QAction* a = debugMenuAction(*w)) a->menu()->setEnabled(on);
            return;
        }
        // A command nobody runs yet stays disabled.
        if (QAction* a = w->command(command)) a->setEnabled(on && a->property("connected").toBool());
    };
    h.showCommand = [w](const QString& command, bool visible) {
        if (command == cmd::BridgePanel) {
            for (const QString& b : {cmd::BridgeOff, cmd::BridgeOn})
                if (QAction* a = w->command(b)) a->setVisible(visible);
            return;
        }
        if (QAction* a = w->command(command)) a->setVisible(visible);
    };
}

}  // namespace movra
