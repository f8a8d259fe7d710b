#include "core/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

#include "core/close_checks.h"
#include "core/commands.h"
#include "core/window_classes.h"
#include "core/ui/window_placement.h"
#include "core/firmware_ident.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "platform/text_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/setpoint_tree.h"
#include "core/shell_services.h"
#include "core/ui/about_window.h"
#include "core/ui/gui_sink.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/project_window.h"
#include "core/ui/units_window.h"
#include "core/ui/shell_window.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/workstation.h"

namespace movra {
namespace {

MainWindow* g_form1 = nullptr;

QString warningTitle() { return QStringLiteral(u"Предупреждение"); }

constexpr LogColor kErrorLogColor = 0xFFFF0000;

// The project named on the command line, if any.
QString& startupProject() {
    static QString path;
    return path;
}

// Why the project named at start-up could not be read, for the user: the
// last project of <exe>.ini, or the one named on the command line.
// `error`: what the read said (a damaged file names its damage).
QString whyNotOpened(const QString& path, bool named, const QString& error) {
    const QFileInfo info(path);
    QString reason;
    if (!error.isEmpty()) {
        reason = error;
        if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
    } else if (!info.absoluteDir().exists())
        reason = QStringLiteral(u"папка %1 не найдена").arg(QDir::toNativeSeparators(info.absolutePath()));
    else if (!info.exists())
        reason = QStringLiteral(u"файл не найден");
    else if (!info.isFile())
        reason = QStringLiteral(u"это не файл");
    else
        reason = QStringLiteral(u"файл не прочитан");
    return (named ? QStringLiteral(u"Проект %1 не открыт: %2. Открыт новый проект.")
                  : QStringLiteral(u"Последний проект %1 не открыт: %2. Открыт новый проект."))
        .arg(QDir::toNativeSeparators(path), reason);
}

int linkType() {
    const auto& s = shellServices();
    return s.TipProtocolConect ? s.TipProtocolConect() : 0;
}

// A window of a subsystem that is not built yet: it exists so that start-up
// and the orderly stop go through every window in order.
class PlaceholderWindow : public QDialog, public ShellWindow {
public:
    PlaceholderWindow(const QString& className, QWidget* parent) : QDialog(parent) {
        setWindowTitle(className);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(className, this));
        // The drive-file read and write windows have a bar that WM_ProgressStep steps.
        if (className == QStringLiteral("TForm19") || className == QStringLiteral("TForm25")) {
            bar_ = new QProgressBar(this);
            layout->addWidget(bar_);
        }
    }
    QProgressBar* stepBar() override { return bar_; }

private:
    QProgressBar* bar_ = nullptr;
};

// The child window of a subsystem that is not built yet: the command that
// opens it reaches it, and it says what it stands for.
class ChildPlaceholder : public QWidget {
public:
    explicit ChildPlaceholder(const QString& className) {
        setObjectName(componentName(className));
        setWindowTitle(className);
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(className + QStringLiteral(u": это окно появится вместе со своей подсистемой."), this);
        text->setObjectName(QStringLiteral("PlaceholderText"));
        layout->addWidget(text);
        layout->addStretch();
        resize(420, 120);
    }
};

// The frame of a child window: tells the main window when the child closed.
// A window that closes itself (its "Закрыть" or "Применить") closes its frame
// with it, so no empty frame and no stale "Окно" entry stay behind.
class ChildFrame : public QMdiSubWindow {
public:
    explicit ChildFrame(MainWindow* main) : main_(main) {
        setAttribute(Qt::WA_DeleteOnClose);
        // Ctrl+F4 closes the child window that has the focus, as the frame's
        // × does (its own questions first). The frame's menu has the key on
        // some platforms, but only while that menu is open; taken from it, it
        // works wherever the focus is in the window, and is never claimed twice.
        const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
        QAction* own = nullptr;
        if (QMenu* menu = systemMenu())
            for (QAction* a : menu->actions())
                if (a->shortcuts().contains(ctrlF4)) own = a;
        if (own) {
            own->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(own);
        } else {
            auto* close = new QShortcut(ctrlF4, this);
            close->setContext(Qt::WidgetWithChildrenShortcut);
            connect(close, &QShortcut::activated, this, &QWidget::close);
        }
    }

    void watch(QWidget* inner) {
        inner->installEventFilter(this);
        // A window without border icons keeps them off its frame too.
        if ((inner->windowFlags() & Qt::CustomizeWindowHint) && !(inner->windowFlags() & Qt::WindowCloseButtonHint))
            setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // A text still open in a cell editor is stored before the window
        // goes; a refused one keeps the window open.
        if (!commitOpenEdits(this)) {
            e->ignore();
            return;
        }
        closing_ = true;
        QMdiSubWindow::closeEvent(e);
        if (!e->isAccepted()) {
            closing_ = false;
            return;
        }
        if (main_) main_->DelSubMenuWin(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget() && e->type() == QEvent::Close && !closing_) {
            // Let the inner window decide first; close the frame once it agreed.
            QPointer<ChildFrame> self(this);
            QTimer::singleShot(0, this, [self] {
                if (!self || self->closing_) return;
                QWidget* inner = self->widget();
                if (!inner || !inner->isVisible()) self->close();
            });
        }
        return QMdiSubWindow::eventFilter(watched, e);
    }

private:
    QPointer<MainWindow> main_;
    bool closing_ = false;
};

// Alt+C by the key, not by its text: on a Russian layout the same key gives
// the Cyrillic "С" (U+0421), and the X11 key code of the C key is 54.
bool isAltC(const QKeyEvent& k) {
    if (!(k.modifiers() & Qt::AltModifier) || (k.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) return false;
    if (k.key() == Qt::Key_C || k.key() == 0x0421) return true;
    constexpr quint32 kX11KeyCodeC = 54;
    return k.nativeScanCode() == kX11KeyCodeC && QGuiApplication::platformName() == QStringLiteral("xcb");
}

ShellWindow* shellWindowOf(QWidget* w) { return w ? dynamic_cast<ShellWindow*>(w) : nullptr; }

// One StepIt of a progress bar: past the maximum it starts over from the minimum.
void stepIt(QProgressBar* bar, int step) {
    int v = bar->value() + step;
    if (v > bar->maximum()) v = bar->minimum() + (v - bar->maximum() - 1) % (bar->maximum() - bar->minimum() + 1);
    bar->setValue(v);
}

QColor colorOf(LogColor c) { return QColor::fromRgba(c); }

// The local time as the program shows it: hours, minutes and seconds with the
// user's time separator (the long format of the locale may carry a zone).
QString timeText() {
    const QChar s = workstation().timeSeparator;
    return QTime::currentTime().toString(QStringLiteral("HH") + s + QStringLiteral("mm") + s + QStringLiteral("ss"));
}

}  // namespace

MainWindow* MainWindow::instance() { return g_form1; }

void MainWindow::setStartupProject(const QString& path) { startupProject() = path; }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    g_form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(mainCaption());
    resize(1280, 800);
    createPanels();
    createMenus();
    createToolBars();
    createStatusBar();
    createStartupWindows();
    // What the project file commands call back in the main window.
    projectHooks().saveOpenWindows = [this] { SaveOpenWindows(); };
    projectHooks().captionChanged = [this] { refreshCaption(); };
    projectHooks().resetProject = [this](bool newProject) { return ResetProject(newProject); };
    projectHooks().showProjectWindow = [this](const QString& path) { ShowProjectWindow(path); };
    connectShellCommands();
    FormCreate();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    if (g_form1 == this) g_form1 = nullptr;
    projectHooks().saveOpenWindows = nullptr;
    projectHooks().captionChanged = nullptr;
    projectHooks().resetProject = nullptr;
    projectHooks().showProjectWindow = nullptr;
}

// ---------------------------------------------------------------------------
// The parts of the window

QAction* MainWindow::addCommand(const MainCommand& c) {
    auto* a = new QAction(c.caption, this);
    a->setObjectName(c.key);
    a->setVisible(!c.hidden);
    a->setCheckable(c.checkable);
    if (!c.shortcut.isEmpty()) a->setShortcut(QKeySequence(c.shortcut, QKeySequence::PortableText));
    if (!c.hint.isEmpty()) a->setToolTip(c.hint);
    a->setEnabled(false);  // until the subsystem that runs it connects it
    commands_.insert(c.key, a);
    if (c.enabledByBuild) debugCommands_ << a;
    return a;
}

QToolButton* MainWindow::addButton(QWidget* bar, const MainCommand& c) {
    QAction* a = commands_.value(c.key);
    // A button may be captioned otherwise than its menu item ("FUNC", "Функции").
    a->setIconText(c.button);
    auto* b = new QToolButton(bar);
    b->setDefaultAction(a);
    b->setText(c.button);
    if (auto* tb = qobject_cast<QToolBar*>(bar)) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tb->addWidget(b);
    } else if (bar->layout()) {
        bar->layout()->addWidget(b);
    }
    return b;
}

QList<QToolButton*> MainWindow::addButtons(QWidget* bar, ToolGroup group) {
    QList<QToolButton*> out;
    for (const MainCommand& c : mainCommands())
        if (c.group == group) out << addButton(bar, c);
    return out;
}

void MainWindow::createMenus() {
    // Every command gets its action; a menu item, a menu-bar item or neither.
    QMenuBar* mb = menuBar();
    QHash<QString, QMenu*> menus;
    for (const MainCommand& c : mainCommands()) {
        QAction* a = addCommand(c);
        if (c.place == CommandPlace::MenuBar) {
            mb->addAction(a);
        } else if (c.place == CommandPlace::Menu) {
            QMenu*& m = menus[c.menu];
            if (!m) m = mb->addMenu(c.menu);
            if (c.separatorBefore) m->addSeparator();
            m->addAction(a);
        }
    }
    langFileMenu_ = commands_.value(cmd::LangFile);
    debugMenu_ = menus.value(menu::Debug);
    debugMenu_->setEnabled(false);
    linkParamsMenu_ = nullptr;

    // The open-window list sits before "Помощь".
    windowMenu_ = new QMenu(menu::Window, mb);
    mb->insertMenu(menus.value(menu::Help)->menuAction(), windowMenu_);
    QAction* cascade = windowMenu_->addAction(QStringLiteral(u"Каскадом"));
    QAction* tile = windowMenu_->addAction(QStringLiteral(u"Упорядочить"));
    windowMenu_->addSeparator();
    QAction* minimizeAll = windowMenu_->addAction(QStringLiteral(u"Свернуть все"));
    windowMenu_->addSeparator();
    QAction* closeAll = windowMenu_->addAction(QStringLiteral(u"Закрыть все"));
    windowMenu_->addSeparator();
    connect(cascade, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : mdi_->subWindowList()) w->showNormal();
        mdi_->cascadeSubWindows();
    });
    connect(tile, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : mdi_->subWindowList()) w->showNormal();
        mdi_->tileSubWindows();
    });
    connect(minimizeAll, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : listWin_.items()) w->showMinimized();
    });
    connect(closeAll, &QAction::triggered, this, [this] { CloseAllChildren(); });

    // Commands the shell runs itself.
    setCommand(cmd::Exit, [this] { close(); });
    setCommand(cmd::DriveFile, [] {});
    setCommand(cmd::ResetProject, [this] {
        if (!leaveProject()) return;
        ResetProject(false);
    });
}

void MainWindow::createToolBars() {
    bar1_ = addToolBar(QStringLiteral(u"Проект"));
    bar1_->setObjectName(QStringLiteral("ToolBar1"));
    bar1_->setMovable(false);
    addButtons(bar1_, ToolGroup::Project);
    bar1_->addSeparator();
    addButtons(bar1_, ToolGroup::Debug);
    addToolBarBreak();
    bar2_ = addToolBar(QStringLiteral(u"Связь"));
    bar2_->setObjectName(QStringLiteral("ToolBar2"));
    bar2_->setMovable(false);
    for (QToolButton* b : addButtons(bar2_, ToolGroup::Link)) {
        const QString key = b->defaultAction()->objectName();
        if (key == cmd::Link) linkButton_ = b;
        else if (key == cmd::TcpConnect) tcpConnect_ = b;
        else if (key == cmd::TcpDisconnect) tcpDisconnect_ = b;
    }
    intensivePanel_ = new QWidget(bar2_);
    auto* ip = new QHBoxLayout(intensivePanel_);
    ip->setContentsMargins(4, 0, 4, 0);
    intensiveBox_ = new QCheckBox(QStringLiteral("Intensive"), intensivePanel_);
    ip->addWidget(intensiveBox_);
    connect(intensiveBox_, &QCheckBox::clicked, this, [this](bool on) { intensiveClick(on); });
    bar2_->addWidget(intensivePanel_)->setObjectName(QStringLiteral("IntensivePanelAction"));
    bar2_->addSeparator();

    // The exchange group "Обмен".
    auto* group = new QWidget(bar2_);
    group->setObjectName(QStringLiteral("ExchangeGroup"));
    exchangeGroup_ = group;
    auto* gl = new QHBoxLayout(group);
    gl->setContentsMargins(4, 0, 4, 0);
    gl->addWidget(new QLabel(QStringLiteral(u"Обмен:"), group));
    auto* reset = new QToolButton(group);
    reset->setText(QStringLiteral(u"Сброс"));
    reset->setObjectName(QStringLiteral("ResetCounters"));
    gl->addWidget(reset);
    connect(reset, &QToolButton::clicked, this, [this] { resetCountersClick(); });
    logBox_ = new QCheckBox(QStringLiteral(u"Лог"), group);
    controlBox_ = new QCheckBox(QStringLiteral(u"Контроль"), group);
    errBox_ = new QCheckBox(QStringLiteral("Err"), group);
    noMemBox_ = new QCheckBox(QStringLiteral(u"Нет  *.mem"), group);
    for (QCheckBox* b : {logBox_, controlBox_, errBox_, noMemBox_}) gl->addWidget(b);
    connect(logBox_, &QCheckBox::clicked, this, [this](bool on) { logBoxClick(on); });
    connect(controlBox_, &QCheckBox::clicked, this, [this](bool on) { controlBoxClick(on); });
    connect(noMemBox_, &QCheckBox::toggled, this, [](bool on) { consoleImageSettings().NoMemFiles = on; });
    exchangeGroupAction_ = bar2_->addWidget(group);
    bar2_->addSeparator();
    addButtons(bar2_, ToolGroup::Tests);
    // The bridge-test panel: width 0 unless the project is for the Pelta device.
    bridgePanel_ = new QWidget(bar2_);
    auto* bridge = new QHBoxLayout(bridgePanel_);
    bridge->setContentsMargins(0, 0, 0, 0);
    addButtons(bridgePanel_, ToolGroup::Bridge);
    bridgeAction_ = bar2_->addWidget(bridgePanel_);
    bar2_->addSeparator();
    clock_ = new QLabel(bar2_);
    clock_->setObjectName(QStringLiteral("Clock"));
    clock_->setMinimumWidth(70);
    bar2_->addWidget(clock_);
    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this,
            [this] { clock_->setText(timeText()); });
    clockTimer_->start(1000);
    clock_->setText(timeText());

}

void MainWindow::createStatusBar() {
    QStatusBar* sb = statusBar();
    // Floors; each panel asks for the widest text it is told it may show.
    // Panel 4 shows nothing the program writes: it keeps a narrow frame.
    // Panel 3 (the device, the build's outcome) asks for nothing: it takes
    // the room the others leave, so a long text there cannot squeeze them,
    // and elides what does not fit, whole in its tip.
    const int widths[6] = {60, 70, 60, 40, 30, 200};
    for (int i = 0; i < 6; ++i) {
        panels_[i] = new StatusPanel(sb);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        sb->addWidget(panels_[i], i == 3 ? 1 : 0);
    }
    panels_[3]->setSizePolicy(QSizePolicy::Ignored, panels_[3]->sizePolicy().verticalPolicy());
    // The counters of a long session: six digits each.
    reserveStatusPanel(5, {MainState::exchangeStatText(999999, 999999, 999999)});
}

void MainWindow::reserveStatusPanel(int index, const QStringList& texts) {
    if (index >= 0 && index < 6) panels_[index]->reserve(texts);
}

void MainWindow::createPanels() {
    splitter_ = new QSplitter(Qt::Vertical, this);
    mdi_ = new QMdiArea(splitter_);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    splitter_->addWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w) CheckSubMenuWin(w);
    });
    // The client area's clicks and wheel, its moves and resizes (the progress
    // panel follows it) and the exchange memo's drags reach eventFilter through
    // the application-wide filter that FormCreate installs; a filter of their
    // own as well would run each handler twice per event.

    // The log pane: compile messages in colour, until its close button hides it.
    logPanel_ = new QWidget(splitter_);
    logPanel_->setObjectName(QStringLiteral("Panel1"));
    auto* lv = new QVBoxLayout(logPanel_);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->addStretch();
    auto* closeLog = new QToolButton(logPanel_);
    closeLog->setObjectName(QStringLiteral("CloseLogPanel"));
    closeLog->setText(QStringLiteral("x"));
    closeLog->setAutoRaise(true);
    head->addWidget(closeLog);
    lv->addLayout(head);
    richEdit_ = new QPlainTextEdit(logPanel_);
    richEdit_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit_->setReadOnly(true);
    // A log is never undone: no copy of each line is kept for it.
    richEdit_->setUndoRedoEnabled(false);
    lv->addWidget(richEdit_);
    connect(closeLog, &QToolButton::clicked, logPanel_, &QWidget::hide);
    splitter_->addWidget(logPanel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    logPanel_->hide();
    setCentralWidget(splitter_);

    // The progress panel floats over the bottom of the client area.
    panelProgress_ = new QFrame(this);
    panelProgress_->setObjectName(QStringLiteral("PanelProgress"));
    static_cast<QFrame*>(panelProgress_)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panelProgress_->setAutoFillBackground(true);
    labelProgress_ = new QLabel(panelProgress_);
    labelProgress_->setObjectName(QStringLiteral("LabelProgress"));
    progressBar1_ = new QProgressBar(panelProgress_);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    panelProgress_->hide();

    // The exchange memo; a press on it moves it with the mouse.
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setPlainText(QStringLiteral(u"Протокол"));
    memo_->setGeometry(200, 150, 420, 160);
    memo_->hide();
}

void MainWindow::createStartupWindows() {
    // Only their order: each is made when first asked for (startupWindow).
    startupOrder_ = startupWindowClasses();
}

QWidget* MainWindow::makeStartupWindow(const QString& cls) const {
    auto* self = const_cast<MainWindow*>(this);
    const WindowFactory f = startupWindowFactory(cls);
    QWidget* w = f ? f(self) : nullptr;
    if (!w && cls == QStringLiteral("TFMovra_EdIzm")) w = new UnitsWindow(self);
    if (!w) w = new PlaceholderWindow(cls, self);
    if (w->objectName().isEmpty()) w->setObjectName(componentName(cls));
    if (!w->parent()) w->setParent(self, w->windowFlags() | Qt::Dialog);
    w->hide();
    startupWindows_.insert(cls, w);
    return w;
}

// ---------------------------------------------------------------------------
// Start-up

void MainWindow::FormCreate() {
    MainState& st = mainState();
    ShellServices& sv = shellServices();
    // The link starts in ordinary mode with its exchange boxes speaking.
    st.IntensivePeriod = 2500;
    st.IntensiveMode = 0;
    st.ExchBoxesMuted = 0;
    // Log dates follow the workstation's date separator.
    const QChar ds = workstation().dateSeparator;
    st.LogDateFormat = QStringLiteral("yyyy") + ds + QStringLiteral("MM") + ds + QStringLiteral("dd");
    if (sv.SetDefaultLinkSettings) sv.SetDefaultLinkSettings();
    // No project files are known yet.
    projectFileState().ProjectFiles.fill(QString());
    st.WordGridOption = 0;
    // The locks exist before any thread can.
    shellLocks();
    // ProjectFileList and ListWin start empty.
    projectFileState().ProjectFileList.clear();
    listWin_.clear();
    // Keyboard layouts are only recorded, never switched.
    st.SavedKeyboardLayout = QLocale::system().name();
    // Empty language data; the keyboard layouts the user had are remembered.
    if (sv.ResetLangData) sv.ResetLangData();
    if (sv.SaveKeyboardLayouts) sv.SaveKeyboardLayouts();
    // Project settings at their defaults until a project is read.
    resetNastr(model().ProjectNastr);
    // <exe>.ini: [Common] and the project it names.
    if (sv.ReadLinkIni) sv.ReadLinkIni();
    bool loaded = false;
    const QString last = readWorkstationCommon();
    // Said once at start, as the link settings' faults: the keys not taken.
    if (!projectSettings().CommonDamage.clean())
        dialogs().messageBox(QStringLiteral(u"Настройки [Common], которые не загружены (действуют прежние значения; "
                                            u"при выходе они не запишутся поверх файла):\n") +
                                 projectSettings().CommonDamage.summary(),
                             QStringLiteral(u"Предупреждение"), mb::Ok | mb::IconWarning);
    const bool named = !startupProject().isEmpty();
    const QString path = named ? startupProject() : last;
    QString loadError;
    if (!path.isEmpty()) loaded = loadProjectAtStartup(path, &loadError);
    const QString notOpened = loaded || path.isEmpty() || (!named && path == newProjectName())
                                  ? QString()
                                  : whyNotOpened(path, named, loadError);
    // The last project could not be opened (a share not mounted, a folder
    // moved): its path stays in [Common] at the exit while the new project
    // in its place is open; another project opened is written.
    if (!loaded && !last.isEmpty() && last != newProjectName())
        projectSettings().CommonUnread.insert(QStringLiteral("Path"), newProjectName());
    commands_.value(cmd::ReadByGroups)->setChecked(projectSettings().ReadGroup);
    commands_.value(cmd::Read67)->setChecked(projectSettings().Read67Command);
    if (loaded) setWindowTitle(mainCaption() + QStringLiteral(" - ") + projectFileState().ProjectPath);
    // Without a project from the ini file the model starts as a new project.
    ResetProject(!loaded);
    // The last project could not be opened: the new project in its place says
    // so, naming it and the reason, in the log and the status bar.
    if (!notOpened.isEmpty()) {
        logProject_ = projectFileState().ProjectPath;
        appendLogLine(notOpened, kErrorLogColor);
        ShowLogPanel();
        // The panel holds a short form that fits at the opening size; the
        // whole text, with the folder and the reason, is in the log and the
        // panel's tip.
        panels_[3]->setText((named ? QStringLiteral(u"Проект %1 не открыт. Открыт новый проект.")
                                   : QStringLiteral(u"Последний проект %1 не открыт. Открыт новый проект."))
                                .arg(QFileInfo(path).fileName()));
        panels_[3]->setToolTip(notOpened);
    }
    // The status bar shows the port and its speed; the window opens maximised.
    panels_[0]->setText(sv.ComPortName ? sv.ComPortName() : QStringLiteral("COM1"));
    panels_[1]->setText(sv.BaudText ? sv.BaudText() : QStringLiteral("115200"));
    langFileMenu_->setVisible(false);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The TCP commands are only offered for the two Ethernet link types.
    const int type = linkType();
    commands_.value(cmd::LinkParams)->setVisible(type == 1 || type == 2);
    if (QAction* a = bar2_->findChild<QAction*>(QStringLiteral("IntensivePanelAction"))) a->setVisible(type == 1 || type == 2);
    // The sockets of this platform need no start-up.
    st.WinsockReady = 1;
    setLinkHints(type);
    // Alt+C from any window toggles the link; the client area and the
    // exchange memo are watched through the same filter.
    qApp->installEventFilter(this);
}

void MainWindow::setLinkHints(int type) {
    if (type == 1) {
        tcpConnect_->defaultAction()->setToolTip(QStringLiteral(u"Установить соединение по Ethernet"));
        tcpDisconnect_->defaultAction()->setToolTip(QStringLiteral(u"Разорвать соединение по Ethernet"));
    } else if (type == 2) {
        tcpConnect_->defaultAction()->setToolTip(QStringLiteral(u"Установить соединение TCP Ethernet"));
        tcpDisconnect_->defaultAction()->setToolTip(QStringLiteral(u"Разорвать соединение TCP Ethernet"));
    } else {
        tcpConnect_->defaultAction()->setToolTip(QStringLiteral(u"Установить соединение"));
        tcpDisconnect_->defaultAction()->setToolTip(QStringLiteral(u"Разорвать соединение"));
    }
}

void MainWindow::EnableLinkControls() {
    ShellServices& sv = shellServices();
    if (sv.EnableLinkControls) sv.EnableLinkControls();
    else showLinkControls(linkType());
}

void MainWindow::showLinkControls(int type) {
    const bool tcp = type == 1 || type == 2;
    QAction* link = commands_.value(cmd::Link);
    link->setEnabled(!tcp && link->property("connected").toBool());
    commands_.value(cmd::LinkParams)->setVisible(tcp);
    if (QAction* a = bar2_->findChild<QAction*>(QStringLiteral("IntensivePanelAction"))) a->setVisible(tcp);
    // A tool-bar widget is shown and hidden through the bar's action for it.
    for (QAction* a : bar2_->actions())
        if (QWidget* b = bar2_->widgetForAction(a); b && (b == tcpConnect_ || b == tcpDisconnect_)) a->setVisible(tcp);
}

void MainWindow::setTcpButtonHints(const QString& connectHint, const QString& disconnectHint) {
    tcpConnect_->defaultAction()->setToolTip(connectHint);
    tcpDisconnect_->defaultAction()->setToolTip(disconnectHint);
}

void MainWindow::setModemButtons(int state) {
    // Connect while disconnected, disconnect while connected; a link that went
    // down while switched on offers both: connect again, or switch it off.
    QAction* connectAction = tcpConnect_->defaultAction();
    QAction* disconnectAction = tcpDisconnect_->defaultAction();
    connectAction->setEnabled(state != 1 && connectAction->property("connected").toBool());
    disconnectAction->setEnabled(state != 0 && disconnectAction->property("connected").toBool());
}

void MainWindow::FormShow() {
    MainState& st = mainState();
    EnableLinkControls();
    st.BuildBusy = 0;
    intensiveBox_->setChecked(st.IntensiveMode != 0);
    st.ProjectBuilt = 0;
    st.AppClosing = 0;
    st.zeroExchCounters();
    bridgeAction_->setVisible(false);
    {
        const QSignalBlocker b1(controlBox_), b2(logBox_);
        controlBox_->setChecked(st.ExchangeControl != 0);
        logBox_->setChecked(false);
    }
    layoutProgressPanel();
    if (shellServices().InitConsoleDefaults) shellServices().InitConsoleDefaults();
    ReadNastr(projectFileState().ProjectPath);
    // The settings of the project opened at start are known now: its
    // language command is offered as after opening it by the menu.
    langFileMenu_->setVisible(model().ProjectNastr.YesPoliLang != 0);
    // The TCP buttons start in the disconnected state.
    setModemButtons(0);
    // The recovery files a stop left beside the project opened at start are
    // named and offered once the window stands.
    QTimer::singleShot(0, this, [] {
        noteProjectSetAtOpening(projectFileState().ProjectPath);
        offerRecoveryFiles(projectFileState().ProjectPath);
    });
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    layoutProgressPanel();
}

void MainWindow::layoutProgressPanel() {
    if (!panelProgress_ || !mdi_) return;
    // The client area of the child windows, above the log pane.
    const QRect client(mdi_->mapTo(this, QPoint(0, 0)), mdi_->size());
    const int h = 40;
    panelProgress_->setGeometry(client.left() + 2, client.bottom() - h - 2, client.width() - 4, h);
    const int w = panelProgress_->width();
    labelProgress_->setGeometry(20, 2, w - 22, 16);
    progressBar1_->setGeometry(1, 20, w - 2, 16);
    panelProgress_->raise();
}

// ---------------------------------------------------------------------------
// Messages

bool MainWindow::event(QEvent* e) {
    const int t = int(e->type());
    if ((t > WM_USER && t <= WM_ExchangeMode) || t == WM_LinkState) {
        if (auto* m = dynamic_cast<class WindowMessage*>(e)) {
            handleMessage(t, m->wParam, m->lParam);
            return true;
        }
    }
    return QMainWindow::event(e);
}

void MainWindow::refreshChildren(const QStringList& names, int msg, std::intptr_t wParam, std::intptr_t lParam) {
    for (const QString& name : names) {
        ShellWindow* w = shellWindowOf(childWindow(name));
        if (!w) continue;
        // A failing repaint of one window must not keep the others from theirs.
        // It stays silent: the next refresh repaints again, and a line per
        // failed refresh would flood the log pane while debugging runs.
        try {
            w->shellMessage(msg, wParam, lParam);
        } catch (...) {
        }
    }
}

std::intptr_t MainWindow::handleMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
    case WM_RefreshDebug:
        if (wParam == kRefreshFunctionOrder)
            refreshChildren({QStringLiteral("Form9")}, msg, wParam, lParam);
        else
            refreshChildren({QStringLiteral("Form9"), QStringLiteral("Form10"), QStringLiteral("Form11"),
                             QStringLiteral("Form8")},
                            msg, wParam, lParam);
        break;
    case WM_ProjectFile: {
        // A change of the ECO member lets the build go and asks about its
        // edits first: a text still open in a cell editor is one of them.
        if (!commitOpenEdits()) break;
        ProjectWindowSelection sel;
        const ProjectWindowSelection* selPtr = nullptr;
        if (auto* pw = qobject_cast<ProjectWindow*>(childWindow(QStringLiteral("Form4")))) {
            sel = pw->selection();
            selPtr = &sel;
        }
        ProjectFileMessage(wParam, lParam, selPtr);
        break;
    }
    case WM_RefreshParamGrid:
        for (QMdiSubWindow* f : listWin_.items())
            if (f->widget() && f->widget()->objectName() == QStringLiteral("Form6")) {
                if (ShellWindow* w = shellWindowOf(f->widget())) {
                    // Silent like refreshChildren: the next refresh repaints again.
                    try {
                        w->shellMessage(msg, wParam, lParam);
                    } catch (...) {
                    }
                }
            }
        break;
    case WM_RefreshDebugGrid: {
        QString target;
        if (wParam == 1) target = QStringLiteral("Form17");
        else if (wParam == 32) target = QStringLiteral("Form10");
        else if (wParam == 33) target = QStringLiteral("Form16");
        else if (wParam == 34) target = QStringLiteral("FormSocket");
        if (!target.isEmpty()) refreshChildren({target}, msg, wParam, lParam);
        break;
    }
    case WM_StatusText: panels_[3]->setText(mainState().statusText()); break;
    case WM_ProgressStep: progressStep(wParam, lParam); break;
    case WM_ExchangeStat: panels_[5]->setText(mainState().exchangeStatText(linkType())); break;
    case WM_UstWritten:
        if (wParam == 0) refreshChildren({QStringLiteral("FormCreateFileUst")}, msg, wParam, lParam);
        break;
    case WM_ExchangeMode: exchangeMode(wParam, lParam); break;
    case WM_LinkState:
        if (shellServices().LinkStateMessage) shellServices().LinkStateMessage(wParam, lParam);
        break;
    default: break;
    }
    return 0;
}

void MainWindow::progressStep(std::intptr_t bar, std::intptr_t lParam) {
    // The senders always pass a positive count; a zero would divide by zero,
    // so such a message is ignored.
    if (lParam <= 0 && bar != 1) return;
    if (bar == 0) {
        QWidget* tree = childWindow(QStringLiteral("Form3"));
        ShellWindow* w = shellWindowOf(tree);
        QProgressBar* pb = w ? w->stepBar() : nullptr;
        if (!pb) return;
        const int step = int((pb->maximum() / lParam) / 2);
        stepIt(pb, step);
    } else if (bar == 1 || bar == 2) {
        // The bar of a drive-file window not made yet is not shown either.
        ShellWindow* w =
            shellWindowOf(startupWindows_.value(bar == 1 ? QStringLiteral("TForm19") : QStringLiteral("TForm25")));
        QProgressBar* pb = w ? w->stepBar() : nullptr;
        if (!pb) return;
        int v = pb->maximum();
        if (lParam > 0) v = int(pb->maximum() / lParam);
        if (bar == 2 && pb->value() >= pb->maximum()) pb->setValue(0);
        if (pb->value() + v > pb->maximum()) pb->setValue(pb->maximum());
        else stepIt(pb, v);
    } else {
        return;
    }
    QCoreApplication::processEvents();
}

void MainWindow::exchangeMode(std::intptr_t wParam, std::intptr_t lParam) {
    if (wParam == 0) {
        dialogs().messageBox(QStringLiteral(u"Ошибка функции pFuncModbus!"), mainCaption(), mb::IconError);
    } else if (wParam == 1) {
        const Workstation& ws = workstation();
        QString line = QDate::currentDate().toString(ws.shortDateFormat) + QLatin1Char(';') +
                       timeText() + QLatin1Char(';');
        if (lParam == 0) line += QStringLiteral(u"\"  режим эмуляции");
        else if (lParam == 1) line += QStringLiteral(u"\"  Обмен с устройством");
        QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
        if (lines.isEmpty()) lines << QString();
        lines[0] = line;
        memo_->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

// ---------------------------------------------------------------------------
// Progress panel and log pane

void MainWindow::setProgressVisible(bool visible) {
    if (visible) layoutProgressPanel();
    panelProgress_->setVisible(visible);
    if (visible) panelProgress_->raise();
}

bool MainWindow::progressVisible() const { return panelProgress_->isVisible(); }

void MainWindow::ShowProgress(const QString& text, int position, int maximum) {
    if (!panelProgress_->isVisible()) return;
    progressBar1_->setMinimum(0);
    progressBar1_->setMaximum(maximum);
    if (position <= maximum) progressBar1_->setValue(position);
    labelProgress_->setText(text);
    // Pending messages keep the window alive during long work; pumping them at
    // every node would cost more than the work, so at most every 40 ms.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastProgressPump_ >= 40 || position >= maximum) {
        lastProgressPump_ = now;
        QCoreApplication::processEvents();
    }
}

void MainWindow::ShowLogPanel() {
    logPanel_->show();
    const QList<int> sizes = splitter_->sizes();
    // Before the window is first laid out the splitter has no height to
    // share: sizes of 0 would keep the pane collapsed, so the stretch
    // factors place it then.
    if (sizes.size() == 2 && sizes[1] < 80 && sizes[0] + sizes[1] > 0) {
        const int total = sizes[0] + sizes[1];
        splitter_->setSizes({total * 3 / 4, total / 4});
    }
}

namespace {
// Lines put into the log pane in one turn of the event loop: a batch costs a
// few milliseconds, and a log of a few screens goes in at once.
constexpr std::size_t kLogBatch = 2000;
}  // namespace

void MainWindow::clearLog() {
    logPending_.clear();
    logNext_ = 0;
    richEdit_->clear();
}

void MainWindow::setLogText(const QStringList& lines, LogColor color) {
    clearLog();
    logPending_.reserve(std::size_t(lines.size()));
    for (const QString& l : lines) logPending_.push_back({l, color});
    flushLogBatch();
}

void MainWindow::appendLogLine(const QString& line, LogColor color) {
    // After the lines still waiting, in the order they were said.
    if (logFilling()) {
        logPending_.push_back({line, color});
        return;
    }
    logPending_.clear();
    logNext_ = 0;
    logPending_.push_back({line, color});
    flushLogBatch();
}

void MainWindow::putLogLines(std::size_t from, std::size_t to) {
    // One edit for the whole batch, each run of one colour one insertion, and
    // the view scrolled to the end once: the plain-text view lays out only
    // the lines it shows.
    QTextCursor c(richEdit_->document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    bool first = richEdit_->document()->isEmpty();
    for (std::size_t i = from; i < to;) {
        const LogColor color = logPending_[i].color;
        QString run;
        for (; i < to && logPending_[i].color == color; ++i) {
            if (!first) run += QLatin1Char('\n');
            first = false;
            run += logPending_[i].text;
        }
        QTextCharFormat f;
        f.setForeground(colorOf(color));
        c.insertText(run, f);
    }
    c.endEditBlock();
    richEdit_->setTextCursor(c);
    richEdit_->ensureCursorVisible();
}

void MainWindow::flushLogBatch() {
    const std::size_t to = std::min(logPending_.size(), logNext_ + kLogBatch);
    if (logNext_ < to) putLogLines(logNext_, to);
    logNext_ = to;
    if (logNext_ >= logPending_.size()) {
        logPending_.clear();
        logNext_ = 0;
        return;
    }
    if (logFlushQueued_) return;
    logFlushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        logFlushQueued_ = false;
        flushLogBatch();
    });
}

// ---------------------------------------------------------------------------
// Open-window list

QWidget* MainWindow::childWindow(const QString& name) const {
    for (QMdiSubWindow* f : listWin_.items())
        if (f->widget() && f->widget()->objectName() == name) return f->widget();
    return nullptr;
}

QMdiSubWindow* MainWindow::addChild(QWidget* window) {
    // A window that set its own size keeps it (the frame would otherwise size
    // itself from the window's size hint), but never below what its controls need.
    const QSize asked =
        window->testAttribute(Qt::WA_Resized) ? window->size().expandedTo(window->minimumSizeHint()) : QSize();
    // While the active child is maximised a new one opens maximised too, over
    // the whole area; its own size is where it returns to when restored.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const bool maximized = active && active->isMaximized();
    auto* frame = new ChildFrame(this);
    frame->setWidget(window);
    frame->watch(window);
    frame->setWindowTitle(window->windowTitle());
    connect(window, &QWidget::windowTitleChanged, frame, [this, frame](const QString& t) {
        frame->setWindowTitle(t);
        BuildSubMenuWin();
    });
    mdi_->addSubWindow(frame);
    listWin_.append(frame);
    BuildSubMenuWin();
    CheckSubMenuWin(frame);
    if (ShellWindow* w = shellWindowOf(window)) w->afterCreate();
    frame->showNormal();
    if (asked.isValid()) frame->resize(asked + (frame->size() - window->size()));
    if (!maximized) fitIntoArea(frame);
    mdi_->setActiveSubWindow(frame);
    // The area may have marked it maximised while it kept the size set above.
    if (maximized) {
        frame->showNormal();
        frame->showMaximized();
    }
    frame->raise();
    return frame;
}

void MainWindow::fitIntoArea(QMdiSubWindow* frame) {
    // A new window lies wholly in the visible part of the area: moved in, and
    // made smaller where it is larger than the area (its scroll bars or its
    // own layout show the rest).
    if (!mdi_->isVisible() || !frame->widget()) return;  // no area laid out yet
    fitIntoVisibleArea(frame->widget());
}

QMdiSubWindow* MainWindow::openChild(const QString& className) {
    const WindowClass* cls = windowClass(className, WindowKind::Child);
    if (!cls) return nullptr;
    for (QMdiSubWindow* f : listWin_.items())
        if (f->widget() && f->widget()->objectName() == cls->objectName) {
            f->showNormal();
            f->raise();
            mdi_->setActiveSubWindow(f);
            return f;
        }
    const WindowFactory factory = childWindowFactory(className);
    if (!factory) return nullptr;
    QWidget* w = factory(nullptr);
    if (!w) return nullptr;
    if (w->objectName().isEmpty()) w->setObjectName(cls->objectName);
    return addChild(w);
}

QMdiSubWindow* MainWindow::newChild(const QString& className) {
    const WindowClass* cls = windowClass(className, WindowKind::Child);
    if (!cls) return nullptr;
    const WindowFactory factory = childWindowFactory(className);
    QWidget* w = factory ? factory(nullptr) : nullptr;
    if (!w) w = new ChildPlaceholder(className);
    if (w->objectName().isEmpty()) w->setObjectName(cls->objectName);
    return addChild(w);
}

QMdiSubWindow* MainWindow::openChildOrPlaceholder(const QString& className) {
    if (!windowClass(className, WindowKind::Child)) return nullptr;
    if (QMdiSubWindow* f = openChild(className)) return f;
    return newChild(className);
}

int MainWindow::execStartupWindow(const QString& className) {
    auto* d = qobject_cast<QDialog*>(startupWindow(className));
    return d ? d->exec() : QDialog::Rejected;
}

void MainWindow::FormMouseWheel(const QWheelEvent& e) {
    // Alt turns the vertical wheel into a horizontal one on some platforms.
    const int delta = e.angleDelta().y() != 0 ? e.angleDelta().y() : e.angleDelta().x();
    if (mouseWheel_ && delta != 0) mouseWheel_(delta, e.modifiers());
}

void MainWindow::wheelEvent(QWheelEvent* e) {
    FormMouseWheel(*e);
    // The event is not marked handled.
    e->ignore();
}

void MainWindow::BuildSubMenuWin() {
    const QList<QAction*> items = windowMenu_->actions();
    for (int i = int(items.size()) - 1; i >= CountFixWinMenu; --i) {
        windowMenu_->removeAction(items[i]);
        delete items[i];
    }
    const auto& list = listWin_.items();
    for (int k = 0; k < int(list.size()); ++k) {
        QMdiSubWindow* w = list[std::size_t(k)];
        if (!w) continue;
        // The caption is shown as it is: "&" would otherwise underline.
        QString caption = w->windowTitle();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = windowMenu_->addAction(windowEntryText(k, caption));
        a->setCheckable(true);
        a->setData(windowEntryText(k, w->windowTitle()));
        connect(a, &QAction::triggered, this, [this, a] { MySubMenuWin(a); });
    }
    // The active window keeps its tick across a rebuild.
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && listWin_.contains(active)) CheckSubMenuWin(active);
}

void MainWindow::DelSubMenuWin(QMdiSubWindow* window) {
    listWin_.remove(window);
    BuildSubMenuWin();
}

void MainWindow::CheckSubMenuWin(QMdiSubWindow* window) {
    const QList<QAction*> items = windowMenu_->actions();
    const QString caption = window ? window->windowTitle() : QString();
    for (int i = CountFixWinMenu; i < int(items.size()); ++i)
        items[i]->setChecked(window && entryCaptionForCheck(items[i]->data().toString()) == caption);
}

void MainWindow::MySubMenuWin(QAction* item) {
    const QList<QAction*> items = windowMenu_->actions();
    for (int i = CountFixWinMenu; i < int(items.size()); ++i) items[i]->setChecked(false);
    item->setChecked(true);
    const QString caption = entryCaptionForChoice(item->data().toString());
    for (QMdiSubWindow* w : listWin_.items())
        if (w->windowTitle() == caption) {
            w->showNormal();
            mdi_->setActiveSubWindow(w);
        }
}

bool MainWindow::CloseAllChildren() {
    ShellServices& sv = shellServices();
    const bool runner = sv.FunctionRunnerRegistered && sv.FunctionRunnerRegistered();
    const QChar dump = sv.DumpReaderKind ? sv.DumpReaderKind() : QChar();
    const bool reader = sv.SetpointReaderRegistered && sv.SetpointReaderRegistered();
    int i = 0;
    bool busyLeft = false;
    while (i < listWin_.size()) {
        QMdiSubWindow* f = listWin_.items()[std::size_t(i)];
        const QString name = f->widget() ? f->widget()->objectName() : QString();
        const bool busy = (name == QStringLiteral("Form9") && runner) ||
                          (name == QStringLiteral("Form10") && dump == QLatin1Char(' ')) ||
                          (name == QStringLiteral("Form16") && dump == QLatin1Char('!')) ||
                          (name == QStringLiteral("Form17") && reader);
        if (busy) {
            busyLeft = true;
            ++i;
            continue;
        }
        const int before = listWin_.size();
        f->close();
        QCoreApplication::processEvents();
        // A child that refused to close stays; go on with the next one.
        if (listWin_.size() == before && listWin_.indexOf(f) == i) ++i;
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (listWin_.empty()) return true;
    // Only a debugging window left open is told about; a window whose own
    // close question the user cancelled has already had its say. Nobody
    // reads it on a stop.
    if (busyLeft && !stopRequestedBySignal())
        dialogs().messageBox(QStringLiteral(u"Прежде чем закрыть форму, остановите отладку!"), warningTitle(),
                             mb::IconWarning);
    return false;
}

QStringList MainWindow::openWindowNames() const {
    QStringList names;
    for (QMdiSubWindow* f : listWin_.items())
        if (f->widget()) names << f->widget()->objectName();
    return names;
}

void MainWindow::SaveOpenWindows() { saveOpenWindowList(openWindowNames()); }

void MainWindow::saveOpenWindowList(const QStringList& names) {
    const ProjectFileState& pf = projectFileState();
    if (pf.ProjectFileList.isEmpty() || !debugMenu_->isEnabled()) return;
    QString err;
    const QString ini = windowStateIniPath(pf.ProjectPath);
    if (ini.isEmpty()) return;
    if (!writeOpenWindows(ini, names, &err)) reportIniWriteFailure(ini, err);
}

void MainWindow::RestoreOpenWindows() {
    const QStringList keys = openWindowKeysToRestore(windowStateReadPath(QString::fromUtf16(OpenWindowsSection)));
    for (const QString& key : keys) {
        if (key == QStringLiteral("TForm17")) {
            const SetpointTree tree = buildSetpointTree(model().TblParam, model().TblGroup);
            if (tree.groupCount == 0 || tree.conflict) continue;
            const WindowFactory f = childWindowFactory(key);
            QWidget* w = f ? f(nullptr) : nullptr;
            if (!w) continue;
            if (w->objectName().isEmpty()) w->setObjectName(componentName(key));
            if (ShellWindow* sw = shellWindowOf(w)) sw->receiveSetpointTree(tree);
            addChild(w);
            continue;
        }
        const WindowFactory f = childWindowFactory(key);
        QWidget* w = f ? f(nullptr) : nullptr;
        if (!w) continue;
        if (w->objectName().isEmpty()) w->setObjectName(componentName(key));
        addChild(w);
    }
}

// ---------------------------------------------------------------------------
// Commands and state

QAction* MainWindow::command(const QString& handler) const {
    QAction* a = commands_.value(handler);
    if (!a) reportUnknownKey(QStringLiteral(u"команд главного окна"), handler);
    return a;
}

bool MainWindow::setCommand(const QString& handler, std::function<void()> run) {
    QAction* a = command(handler);
    if (!a) return false;
    a->disconnect(this);
    // The build lets the event loop run (its progress panel, its pause before
    // the plug-in starts): a command that would touch the project meanwhile is
    // refused, silently, like a second build. The table names the few that
    // may run: help, exit, the empty drive-file command and the two read
    // options (refusing those would leave their tick and the setting apart).
    const bool allowedDuringBuild = findMainCommand(handler)->allowedDuringBuild;
    connect(a, &QAction::triggered, this, [run = std::move(run), allowedDuringBuild] {
        if (mainState().BuildBusy && !allowedDuringBuild) return;
        // A command reads the tables as they are (a build, the exit, another
        // project...): a text still open in a cell editor is stored first,
        // and a refused one stops the command.
        if (!mainState().BuildBusy && !commitOpenEdits()) return;
        run();
    });
    a->setProperty("connected", true);
    a->setEnabled(!debugCommands_.contains(a) || debugEnabled());
    return true;
}

void MainWindow::setDebugEnabled(bool enabled) {
    debugMenu_->setEnabled(enabled);
    for (QAction* a : debugCommands_)
        if (a) a->setEnabled(enabled && a->property("connected").toBool());
    const TProjectNastr& n = model().ProjectNastr;
    if (QAction* a = commands_.value(cmd::BaseId))
        a->setEnabled(enabled && n.YesBaseID && a->property("connected").toBool());
    if (QAction* a = commands_.value(cmd::Spo))
        a->setEnabled(enabled && ((n.VerForZuro07 && n.YesSPO_Zuro07) || (!n.VerForZuro07 && n.YesVelmar)) &&
                      a->property("connected").toBool());
}

bool MainWindow::debugEnabled() const { return debugMenu_->isEnabled(); }

QLabel* MainWindow::statusPanel(int index) const { return index >= 0 && index < 6 ? panels_[index] : nullptr; }

QWidget* MainWindow::startupWindow(const QString& className) const {
    if (!windowClass(className, WindowKind::Startup)) return nullptr;
    if (QWidget* w = startupWindows_.value(className)) return w;
    return makeStartupWindow(className);
}

QCheckBox* MainWindow::exchangeBox(const QString& caption) const {
    for (QCheckBox* b : {logBox_, controlBox_, errBox_, noMemBox_})
        if (b->text() == caption) return b;
    return nullptr;
}

QToolBar* MainWindow::toolBar(int row) const { return row == 0 ? bar1_ : bar2_; }

void MainWindow::refreshCaption() {
    setWindowTitle(projectCaption());
    // Another project in place of the last: its log starts afresh, so no
    // message of the project before is read as one of this one.
    const QString path = projectFileState().ProjectPath;
    if (path == logProject_) return;
    // The same project saved under another name keeps its log.
    const bool renamed = !logProject_.isEmpty() && logProject_ == projectFileState().PreviousPath;
    logProject_ = path;
    if (renamed) return;
    // The sink keeps the lines too (a generator asks it what was said).
    if (auto* sink = dynamic_cast<GuiSink*>(&mainSink()); sink && sink->window() == this) sink->setLogLines({}, LogBlack);
    else if (richEdit_) clearLog();
    if (panels_[3]) panels_[3]->clear();
}

bool MainWindow::ResetProject(bool newProject) {
    if (!CloseAllChildren()) return false;
    ShellServices& sv = shellServices();
    if (sv.ResetProject) sv.ResetProject(newProject);
    else model().clearBuildTables();
    resetProjectFile(newProject);
    refreshCaption();
    setDebugEnabled(false);
    return true;
}

void MainWindow::followProjectSettings() {
    const TProjectNastr& n = model().ProjectNastr;
    langFileMenu_->setVisible(n.YesPoliLang != 0);
    commands_.value(cmd::AltHeader)->setVisible(n.VerForPelta != 0);
    bridgeAction_->setVisible(n.VerForPelta != 0);
}

void MainWindow::ShowProjectWindow(const QString& path) {
    if (QWidget* open = childWindow(QStringLiteral("Form4"))) {
        for (QMdiSubWindow* f : listWin_.items())
            if (f->widget() == open) f->close();
        QCoreApplication::processEvents();
    }
    auto* w = new ProjectWindow(path);
    connect(w, &ProjectWindow::settingsApplied, this, [this] { followProjectSettings(); });
    addChild(w);
    followProjectSettings();
}

void MainWindow::connectShellCommands() {
    // Every command that puts another project (or none) in place of the loaded
    // one offers the exit's saves first, so nothing changed is dropped unasked.
    setCommand(cmd::NewProject, [this] {
        if (!leaveProject()) return;
        NewProjectCommand();
    });
    setCommand(cmd::OpenProject, [this] {
        if (!leaveProject()) return;
        langFileMenu_->setVisible(false);
        // The reset of the open project, once a project file is chosen, marks
        // it unbuilt: a cancelled choice keeps it as it was.
        const QString before = projectFileState().ProjectPath;
        OpenProjectCommand();
        if (projectFileState().ProjectPath != before) {
            noteProjectSetAtOpening(projectFileState().ProjectPath);
            offerRecoveryFiles(projectFileState().ProjectPath);
        }
    });
    // The project file holds the member list only: edits of the parameter
    // system, the bases and the function order stay unsaved, and the log says
    // where they go.
    const auto save = [](const std::function<bool()>& run) {
        if (!run()) return;
        const CloseChanges c = detectCloseChanges(model());
        QStringList what;
        if (c.params) what << QStringLiteral(u"системы параметров");
        if (c.bases) what << QStringLiteral(u"значений Base");
        if (c.funcOrder) what << QStringLiteral(u"порядка функций");
        if (c.journal) what << QStringLiteral(u"дополнительных параметров");
        if (what.isEmpty()) return;
        mainSink().addLogLine(
            QStringLiteral(u"Проект сохранен; изменения %1 в файл проекта не входят и не сохранены. Они записываются "
                           u"в ECO файл (\"Создать ECO файл\" или вопрос при выходе); сборка берет их из ECO файла, "
                           u"включенного в проект.")
                .arg(what.join(QStringLiteral(", "))),
            LogColor(0xFF0000FF));
        mainSink().showLogPanel();
    };
    setCommand(cmd::Save, [save] { save(SaveCommand); });
    setCommand(cmd::SaveButton, [save] { save(SaveCommand); });
    setCommand(cmd::SaveAs, [save] { save(SaveProjectAs); });
    setCommand(cmd::ViewProject, [this] { ShowProjectWindow(projectFileState().ProjectPath); });
    setCommand(cmd::AddToProject, [] { mainSink().post(WM_ProjectFile, 0, 0); });
    setCommand(cmd::RemoveFromProject, [] { mainSink().post(WM_ProjectFile, 1, 0); });
    setCommand(cmd::Help, [this] {
        if (!openChild(QStringLiteral("TFormAbout"))) {
            auto* about = new AboutWindow;
            if (about->objectName().isEmpty()) about->setObjectName(QStringLiteral("FormAbout"));
            addChild(about);
        }
    });
    setCommand(cmd::UnitConstants, [this] {
        if (model().TblEdIzm.empty()) {
            dialogs().messageBox(QStringLiteral(u"Откройте проект!"), mainCaption(), mb::IconError);
            return;
        }
        if (auto* units = qobject_cast<QDialog*>(startupWindow(QStringLiteral("TFMovra_EdIzm")))) units->exec();
    });
}

void MainWindow::intensiveClick(bool on) {
    ShellServices& sv = shellServices();
    const bool polling = (sv.SetpointReaderRegistered && sv.SetpointReaderRegistered()) ||
                         (sv.ScaleReaderRegistered && sv.ScaleReaderRegistered()) ||
                         (sv.DumpReaderKind && !sv.DumpReaderKind().isNull());
    if (!polling) {
        mainState().IntensiveMode = on ? 1 : 0;
        return;
    }
    dialogs().messageBox(QStringLiteral(u"После прекращения опроса установите/сбросьте свойство \"Intensive\" и "
                                        u"запустите опрос!\n\rАктуально одновременного обмена Watch +\"Чтение/запись "
                                        u"уставок\" по протоколу ТСР!!"),
                         mainCaption(), mb::IconWarning);
    const QSignalBlocker b(intensiveBox_);
    intensiveBox_->setChecked(mainState().IntensiveMode != 0);
}

void MainWindow::reportIniWriteFailure(const QString& path, const QString& error) {
    // On a stop nobody reads a box, and one would hold up the recovery files
    // still to be written: the log and the standard error say it.
    if (stopRequestedBySignal()) {
        const QString text = QStringLiteral(u"Файл - ") + path + QStringLiteral(u" не записан: ") + error;
        appendLogLine(text, kErrorLogColor);
        qWarning("movra: %s", qUtf8Printable(text));
        return;
    }
    dialogs().messageBox(QStringLiteral(u"Файл - ") + path + QStringLiteral(u" не записан.\n") + error,
                         QStringLiteral(u"Ошибка"), mb::IconError);
}

// ---------------------------------------------------------------------------
// Exchange group

void MainWindow::resetCountersClick() {
    mainState().zeroExchCounters();
    mainSink().post(WM_ExchangeStat, 0, 0);
    if (shellServices().LogExchange) shellServices().LogExchange(QString(), QStringLiteral(u"Сброс счетчиков"));
    memo_->clear();
}

void MainWindow::logBoxClick(bool checked) {
    MainState& st = mainState();
    if (st.ExchBoxesMuted) return;
    st.ExchangeLogOn = checked ? 1 : 0;
    for (int i = 0; i < 3; ++i) st.ExchCounters[std::size_t(i)] = 0;
    if (!checked) return;  // each line is appended and closed by the logger
    const QString file = workstationFile(QStringLiteral("Prot_ErrRs") + QString::number(QCoreApplication::applicationPid()) +
                                         QStringLiteral(".csv"));
    st.ExchLogFile = file;
    bool append = false;
    if (QFileInfo::exists(file))
        append = dialogs().messageBox(QStringLiteral(u"Протоколирование в ") + file + QStringLiteral(u" продолжать?"),
                                      QStringLiteral(u"Уточнение"), mb::YesNo) == id::Yes;
    QFile f;
    if (!openUserFile(file, f, append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
        dialogs().showMessage(QStringLiteral(u"Ошибка открытия файла ") + file + QStringLiteral("!"));
        st.ExchangeLogOn = 0;
        const QSignalBlocker b(logBox_);
        logBox_->setChecked(false);
    }
}

void MainWindow::controlBoxClick(bool checked) {
    MainState& st = mainState();
    if (st.ExchBoxesMuted) return;
    if (!checked && logBox_->isChecked()) {
        logBox_->setChecked(false);
        logBoxClick(false);
    }
    st.ExchangeControl = checked ? 1 : 0;
}

void MainWindow::setExchangeGroupVisible(bool visible) {
    if (exchangeGroupAction_) exchangeGroupAction_->setVisible(visible);
}

void MainWindow::stopExchangeLogging() {
    MainState& st = mainState();
    st.ExchBoxesMuted = 1;
    st.ExchangeLogOn = 0;
    st.ExchangeControl = 0;
    memo_->hide();
    controlBox_->setChecked(false);
    QThread::msleep(100);
    logBox_->setChecked(false);
    QThread::msleep(100);
    st.ExchLogFile.clear();
    st.ExchBoxesMuted = 0;
}

void MainWindow::FormClick() {
    if (mainState().ExchangeLogOn == 1) {
        memo_->setVisible(!memo_->isVisible());
        if (memo_->isVisible()) memo_->raise();
    } else {
        memo_->hide();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isAltC(*k)) {
            if (QAction* a = commands_.value(cmd::Link); a && a->isEnabled()) a->trigger();
            else if (shellServices().SpeedButton3Click && !mainState().BuildBusy) shellServices().SpeedButton3Click();
            return true;
        }
        return false;
    }
    if (watched == mdi_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        layoutProgressPanel();
        return false;
    }
    // The client area passes the wheel to its scroll bars and no further, so
    // the main window's wheel handler looks at it here.
    if (watched == mdi_->viewport() && e->type() == QEvent::Wheel) {
        FormMouseWheel(*static_cast<QWheelEvent*>(e));
        return false;
    }
    if (watched == mdi_->viewport() && e->type() == QEvent::MouseButtonPress) {
        FormClick();
        return false;
    }
    // Only mouse events are QMouseEvents: the viewport also gets paint,
    // resize, hover and the like, which must not be cast.
    const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                       e->type() == QEvent::MouseButtonRelease;
    if (mouse && watched == memo_->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            memoDragging_ = true;
            memoDragStart_ = m->globalPosition().toPoint() - memo_->pos();
            return false;
        }
        if (e->type() == QEvent::MouseMove && memoDragging_) {
            memo_->move(m->globalPosition().toPoint() - memoDragStart_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) memoDragging_ = false;
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// The orderly stop

void MainWindow::closeEvent(QCloseEvent* e) {
    // No close while a build runs (it works on the project), nor while the
    // drive is being talked to on behalf of a window that waits for the
    // answer (the close would free that window under its wait); the user is
    // told why the window stays.
    QString busy;
    if (mainState().BuildBusy)
        busy = QStringLiteral(u"Идет сборка проекта: программа не закрыта. Дождитесь окончания сборки и закройте ее снова.");
    else if (mainState().DriveWaitBusy)
        busy = QStringLiteral(u"Идет обмен с приводом: программа не закрыта. Дождитесь окончания обмена и закройте ее снова.");
    if (!busy.isEmpty()) {
        e->ignore();
        appendLogLine(busy, kErrorLogColor);
        ShowLogPanel();
        panels_[3]->setText(busy);
        panels_[3]->setToolTip(busy);
        return;
    }
    // The window's close: a text still open in a cell editor is stored
    // before the changes are looked for; a refused one keeps the program.
    if (!commitOpenEdits()) {
        e->ignore();
        return;
    }
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
    QMainWindow::closeEvent(e);
}

void MainWindow::keepEditsAtStop() {
    if (!stopRequestedBySignal()) return;
    // Every question below keeps its edits in a recovery file and answers
    // "Нет" on a stop; none of them can refuse.
    commitOpenEdits();
    offerToSaveProjectChanges(openWindowNames());
    CloseAllChildren();
}

bool MainWindow::saveOrderlyStopProject() {
    if (!windowTitle().contains(QStringLiteral("(*)"))) return true;
    // On a stop signal the project's member list goes into a file of its own.
    const int answer = askToSaveEdits(
        QStringLiteral(u"Проект был изменен. Хотите сохранить изменения?"), warningTitle(), mb::YesNoCancel,
        {QStringLiteral("project"), QStringLiteral(".pjk"), QStringLiteral(u"изменения проекта"),
         [](const QString& path) { return writeTextLines(path, projectFileState().ProjectFileList, nullptr); }});
    if (answer == id::Cancel) return false;
    if (answer != id::Yes) return true;
    // A save-as dialog cancelled (or a failed write) saved nothing: the
    // project stays, as on Cancel.
    if (projectFileState().ProjectPath == newProjectName()) return SaveProjectAs();
    return SaveProject();
}

bool MainWindow::leaveProject(const std::function<void(const char*)>& step) {
    // The project's questions come while the windows that show its edits (the
    // parameter table, the setpoint file editor) are still open, so their
    // "Отмена" keeps the windows as well as the edits; a value still in a
    // cell editor is taken first. Then the child windows close: one whose own
    // close question was cancelled (the language editor's "Отмена") keeps the
    // project and the program as they were. The open-window list is taken
    // before they go.
    const QStringList open = openWindowNames();
    if (!commitOpenEdits()) return false;
    if (!offerToSaveProjectChanges(open, step)) return false;
    return CloseAllChildren();
}

bool MainWindow::offerToSaveProjectChanges(const QStringList& openWindows,
                                           const std::function<void(const char*)>& step) {
    const auto mark = [&](const char* m) {
        if (step) step(m);
    };
    // Every question offers Cancel, and a Yes whose file dialog is cancelled
    // counts as Cancel: what asked (the exit, another project, a reset) stops
    // and the project with its edits stays.
    mark("2");
    if (!saveOrderlyStopProject()) return false;

    mark("3");
    saveOpenWindowList(openWindows);
    if (!offerToSaveTableEdits(warningTitle(), step)) return false;
    // The Base ID list an editor changed and no save wrote yet.
    const ShellServices& sv = shellServices();
    return !sv.OfferToSaveBaseID || sv.OfferToSaveBaseID();
}

bool MainWindow::FormClose() {
    MainState& st = mainState();
    ShellServices& sv = shellServices();
    markers_.clear();
    QString marker;
    const auto step = [&](const char* m) {
        marker = QString::fromLatin1(m);
        markers_ << marker;
    };
    try {
        step("1");
        if (sv.StopReaderThreads) sv.StopReaderThreads();
        st.AppClosing = 1;

        step("2");
        const bool debugging = (sv.FunctionRunnerRegistered && sv.FunctionRunnerRegistered()) ||
                               (sv.DumpReaderKind && !sv.DumpReaderKind().isNull()) ||
                               (sv.SetpointReaderRegistered && sv.SetpointReaderRegistered());
        if (debugging) {
            // On a stop nobody reads it: the stop keeps every window's edits
            // in recovery files, and ends the program once it gives up.
            if (!stopRequestedBySignal())
                dialogs().messageBox(QStringLiteral(u"Прежде чем закрыть приложение, остановите отладку!"), warningTitle(),
                                 mb::IconWarning);
            // The program stays as it was, so the user can stop the debugging.
            st.AppClosing = 0;
            return false;
        }
        // A save question was cancelled (or its file dialog), or a child
        // window's close was: the program stays, and the edits with it. The
        // questions come before anything the running program needs is let go,
        // and before the windows showing the edits close.
        if (!leaveProject(step)) {
            st.AppClosing = 0;
            return false;
        }
        // The close goes ahead: only now is what a refused close still needs released.
        projectFileState().ProjectFiles.fill(QString());
        step("1a");
        if (sv.RestoreKeyboardLayouts) sv.RestoreKeyboardLayouts();
        step("1b");
        if (model().ProjectNastr.YesPoliLang && sv.ReleaseLangNamesExcluded) {
            // The program is closing: nobody would read a log line now, and
            // the close must go on whatever the release left behind.
            try {
                sv.ReleaseLangNamesExcluded();
            } catch (...) {
            }
        }
        step("6");
        // Silent for the same reason: the program is closing.
        try {
            ResetProject(false);
        } catch (...) {
        }

        step("7");
        {
            QString err;
            if (!writeWorkstationCommon(projectFileState().ProjectPath, &err)) reportIniWriteFailure(exeIniPath(), err);
        }
        projectFileState().ProjectFileList.clear();
        listWin_.clear();

        step("9");
        if (sv.PluginLoaded && sv.PluginLoaded()) {
            try {
                if (sv.PluginCleanup) sv.PluginCleanup();
            } catch (...) {
                dialogs().messageBox(QStringLiteral(u"Ошибка отгрузки библиотеки!"), mainCaption(), mb::IconError);
            }
            if (sv.UnloadPlugin) sv.UnloadPlugin();
        }

        step("10");
        if (sv.SetpointReaderRegistered && sv.SetpointReaderRegistered() && sv.StopSetpointReader) sv.StopSetpointReader();
        step("11");
        if (sv.FunctionRunnerRegistered && sv.FunctionRunnerRegistered() && sv.StopFunctionRunner) sv.StopFunctionRunner();
        step("12");
        // Every link thread is stopped and joined; the locks themselves live on
        // with the process, so nothing that still unwinds can touch a freed one.
        if (sv.StopLinkThreads) sv.StopLinkThreads();

        step("13");
        if (sv.ReleaseBuildLists) sv.ReleaseBuildLists();
        step("14");
        if (sv.ClearSPOExtras) sv.ClearSPOExtras();
        step("15");
        // The keyboard layouts are only recorded on this platform; nothing to switch back.
        step("16");
        FreeConsoleData();
        st.ExchLogFile.clear();
        st.ExchangeLogOn = 0;
        step("17");
        step("18");
    } catch (const std::exception&) {
        dialogs().messageBox(QStringLiteral("Ошибка FormClose") + marker, mainCaption(), mb::Ok);
    } catch (...) {
        dialogs().messageBox(QStringLiteral("Ошибка FormClose") + marker, mainCaption(), mb::Ok);
    }
    return true;
}

}  // namespace movra
