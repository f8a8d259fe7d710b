#pragma once
// The main window of the program (TForm1): the multiple-document frame with
// its menus, the two-row tool bar, the six status-bar panels, the progress
// panel, the log pane and the exchange memo. It starts the program in the
// order of its creation and show handlers, turns the window messages of the
// worker threads into their effects, keeps the open-window list with the
// "Окно" menu, and stops the program in order.
#include <QHash>
#include <QMainWindow>
#include <QPlainTextEdit>  // logEdit(): callers read the log pane
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/commands.h"
#include "core/open_windows.h"
#include "core/ui/status_panel.h"
#include "platform/main_sink.h"

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSplitter;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QWheelEvent;

namespace movra {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: the start-up state, the windows created at start-up and the
    // settings of <exe>.ini.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Form1: the main window of the process (nullptr before it exists).
    static MainWindow* instance();
    // A project named on the command line: the next main window opens it at
    // start in place of the last project of <exe>.ini. Empty: the last one.
    static void setStartupProject(const QString& path);

    QMdiArea* mdiArea() const { return mdi_; }

    // --- window messages ---
    // Handles one message in the user range (1025..1033, 1124); the result of
    // a sent message (always 0).
    std::intptr_t handleMessage(int msg, std::intptr_t wParam, std::intptr_t lParam);

    // --- progress panel and log pane ---
    void ShowProgress(const QString& text, int position, int maximum);
    void setProgressVisible(bool visible);
    bool progressVisible() const;
    void ShowLogPanel();
    void setLogText(const QStringList& lines, LogColor color);
    void appendLogLine(const QString& line, LogColor color);

    // --- open-window list and "Окно" ---
    // The common routine of the commands: the first open child of the class, or
    // a new one made by the registered factory (nullptr when none is registered).
    QMdiSubWindow* openChild(const QString& className);
    // The common routine for a window whose subsystem may not be built yet:
    // the open child or the registered window, else the shell's placeholder
    // for that class.
    QMdiSubWindow* openChildOrPlaceholder(const QString& className);
    // A new child of the class every time (registered window or placeholder).
    QMdiSubWindow* newChild(const QString& className);
    // Shows one of the windows created at start-up modally; its result.
    int execStartupWindow(const QString& className);
    // FormMouseWheel: the wheel events that reach the main window unhandled go
    // to this handler with the wheel distance and the keys held.
    void setMouseWheelHandler(std::function<void(int delta, Qt::KeyboardModifiers keys)> handler) {
        mouseWheel_ = std::move(handler);
    }
    // Registers a new child window: owned by the main window, appended to
    // ListWin, the menu rebuilt and its entry ticked; shown in normal state,
    // wholly inside the visible area (made smaller when it does not fit).
    QMdiSubWindow* addChild(QWidget* window);
    void BuildSubMenuWin();
    void DelSubMenuWin(QMdiSubWindow* window);
    void CheckSubMenuWin(QMdiSubWindow* window);
    void MySubMenuWin(QAction* item);
    bool CloseAllChildren();
    // On a stop signal whose close was refused (a window that would not go, a
    // debugging run): the edits of the project and of every window go into
    // their recovery files now, the windows that can close closing, as the
    // close would have kept them.
    void keepEditsAtStop();
    void SaveOpenWindows();
    void RestoreOpenWindows();
    const OpenWindowList<QMdiSubWindow>& ListWin() const { return listWin_; }
    // The open instance of a child window by component name ("Form8"), or nullptr.
    QWidget* childWindow(const QString& componentName) const;
    QMenu* windowMenu() const { return windowMenu_; }

    // --- commands ---
    // The action of a command by its key in the command table (cmd::BuildAll);
    // a key not in the table is reported (reportUnknownKey) and gives nullptr.
    QAction* command(const QString& handler) const;
    // Connects a command; it becomes enabled (unless its menu gates it).
    // False, reported, for a key not in the command table.
    bool setCommand(const QString& handler, std::function<void()> run);
    // The debugging commands that a build or "Включить отладку" enables.
    void setDebugEnabled(bool enabled);
    bool debugEnabled() const;

    // --- parts the tests and the other windows look at ---
    QLabel* statusPanel(int index) const;
    // Widens status-bar panel index to hold every text a subsystem may show
    // in it, so none is cut at the opening size.
    void reserveStatusPanel(int index, const QStringList& texts);
    // A start-up window, hidden until it is used. It is made when first asked
    // for: none is shown at start-up, and making them all before the main
    // window appeared cost start-up time and memory for nothing.
    QWidget* startupWindow(const QString& className) const;
    QStringList startupWindowOrder() const { return startupOrder_; }
    QPlainTextEdit* exchangeMemo() const { return memo_; }
    QPlainTextEdit* logEdit() const { return richEdit_; }
    // True while lines of a long log are still being put into the pane.
    bool logFilling() const { return logNext_ < logPending_.size(); }
    QWidget* logPanel() const { return logPanel_; }
    QWidget* progressPanel() const { return panelProgress_; }
    QLabel* progressLabel() const { return labelProgress_; }
    QProgressBar* progressBar() const { return progressBar1_; }
    QCheckBox* exchangeBox(const QString& caption) const;
    QToolBar* toolBar(int row) const;
    // The link controls of a link type: the link button for the serial port;
    // the TCP buttons, "Параметры связи" and "Intensive" for the TCP links.
    void showLinkControls(int type);
    // SetModemButtons: 0 disconnected (connect enabled), 1 connected (disconnect
    // enabled), 2 switched on but down (both: connect again, or switch it off).
    void setModemButtons(int state);
    void setTcpButtonHints(const QString& connectHint, const QString& disconnectHint);
    QToolButton* linkButton() const { return linkButton_; }
    QToolButton* tcpConnectButton() const { return tcpConnect_; }
    QToolButton* tcpDisconnectButton() const { return tcpDisconnect_; }
    QCheckBox* intensiveBox() const { return intensiveBox_; }
    // The "Обмен" group of the tool bar (hidden while two windows poll at once).
    void setExchangeGroupVisible(bool visible);
    // Unticks "Контроль" and "Лог" with their handlers held off, closing the exchange log.
    void stopExchangeLogging();
    // Re-reads the caption from the project state.
    void refreshCaption();
    // ResetProject: the project model emptied; false when a debugging window
    // still runs.
    bool ResetProject(bool newProject);
    // The project window with the project file as caption (an open one is
    // closed first); the menus follow the project settings.
    void ShowProjectWindow(const QString& path);
    // The markers of the last orderly stop, in the order they were passed.
    QStringList closeMarkers() const { return markers_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void fitIntoArea(QMdiSubWindow* frame);
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createPanels();
    void createStartupWindows();
    QWidget* makeStartupWindow(const QString& className) const;
    void connectShellCommands();
    void followProjectSettings();
    void FormCreate();
    void FormShow();
    bool FormClose();
    void FormClick();
    void FormMouseWheel(const QWheelEvent& e);
    void layoutProgressPanel();
    void EnableLinkControls();
    void setLinkHints(int linkType);
    void progressStep(std::intptr_t bar, std::intptr_t lParam);
    void exchangeMode(std::intptr_t wParam, std::intptr_t lParam);
    void refreshChildren(const QStringList& names, int msg, std::intptr_t wParam, std::intptr_t lParam);
    void resetCountersClick();
    void logBoxClick(bool checked);
    void controlBoxClick(bool checked);
    QAction* addCommand(const MainCommand& command);
    QToolButton* addButton(QWidget* bar, const MainCommand& command);
    QList<QToolButton*> addButtons(QWidget* bar, ToolGroup group);
    bool saveOrderlyStopProject();
    // "Идентификация привода - команда $2В": the identification window on the netlist's identity.
    void intensiveClick(bool on);
    void reportIniWriteFailure(const QString& path, const QString& error);
    // The saves the orderly stop offers before the project goes: a changed
    // project list, the open-window list (openWindows, taken before the child
    // windows closed), changed setpoints, a changed parameter system and
    // changed journal parameters. step marks each stage (FormClose's markers).
    // False when a question was cancelled, or a Yes saved nothing.
    bool offerToSaveProjectChanges(const QStringList& openWindows, const std::function<void(const char*)>& step = {});
    // Before a project is opened, created or reset: the child windows closed
    // (false, nothing asked, when one refuses: its own question was
    // cancelled, or a debugging window runs), then the exit's saves (false
    // when one of them was cancelled: the project and its edits stay).
    bool leaveProject(const std::function<void(const char*)>& step = {});
    QStringList openWindowNames() const;
    void saveOpenWindowList(const QStringList& names);

    QMdiArea* mdi_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* debugMenu_ = nullptr;
    QMenu* linkParamsMenu_ = nullptr;
    QAction* langFileMenu_ = nullptr;
    QHash<QString, QAction*> commands_;
    QList<QAction*> debugCommands_;
    QToolBar* bar1_ = nullptr;
    QToolBar* bar2_ = nullptr;
    QWidget* intensivePanel_ = nullptr;
    QCheckBox* intensiveBox_ = nullptr;
    QWidget* bridgePanel_ = nullptr;
    QAction* bridgeAction_ = nullptr;  // the bridge-test panel, collapsed unless for the Pelta device
    QToolButton* linkButton_ = nullptr;
    QToolButton* tcpConnect_ = nullptr;
    QToolButton* tcpDisconnect_ = nullptr;
    QWidget* exchangeGroup_ = nullptr;
    QAction* exchangeGroupAction_ = nullptr;
    QCheckBox* logBox_ = nullptr;
    QCheckBox* controlBox_ = nullptr;
    QCheckBox* errBox_ = nullptr;
    QCheckBox* noMemBox_ = nullptr;
    QLabel* clock_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    StatusPanel* panels_[6] = {};
    QWidget* panelProgress_ = nullptr;
    QLabel* labelProgress_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    qint64 lastProgressPump_ = 0;
    QWidget* logPanel_ = nullptr;
    QPlainTextEdit* richEdit_ = nullptr;
    // A long log goes into the pane a batch per turn of the event loop, so
    // the window answers while a failed build's hundred thousand lines arrive.
    struct PendingLogLine {
        QString text;
        LogColor color;
    };
    std::vector<PendingLogLine> logPending_;
    std::size_t logNext_ = 0;
    bool logFlushQueued_ = false;
    void putLogLines(std::size_t from, std::size_t to);
    void flushLogBatch();
    void clearLog();
    QString logProject_;  // the project whose messages the log shows
    QPlainTextEdit* memo_ = nullptr;
    QPoint memoDragStart_;
    bool memoDragging_ = false;
    mutable QHash<QString, QWidget*> startupWindows_;
    QStringList startupOrder_;
    OpenWindowList<QMdiSubWindow> listWin_;
    QStringList markers_;
    bool shown_ = false;
    std::function<void(int, Qt::KeyboardModifiers)> mouseWheel_;
};

// The main window's class by its original name.
using TForm1 = MainWindow;

}  // namespace movra
