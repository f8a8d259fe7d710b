// The open-window list: the "Окно" menu, closing all children, [OpenWindows]
// saved and restored, and the tree of the setpoint window.
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTextEdit>

#include "core/open_windows.h"
#include "core/setpoint_tree.h"
#include "main_window_fixture.h"
#include "platform/ini_file.h"

namespace movra::test {
namespace {

class WindowListTest : public MainWindowTest {
protected:
    QMdiSubWindow* openPlain(const QString& caption, const QString& name = QStringLiteral("FormX")) {
        auto* w = new RecordingChild(name, &childLog);
        w->setWindowTitle(caption);
        return window->addChild(w);
    }
    QList<QAction*> entries() const { return window->windowMenu()->actions().mid(CountFixWinMenu); }
};

TEST_F(WindowListTest, EntriesFollowTheListAndAreNeverDuplicated) {
    start();
    openPlain(QStringLiteral("A"));
    QMdiSubWindow* b = openPlain(QStringLiteral("B"));
    openPlain(QStringLiteral("C"));
    EXPECT_EQ(windowEntries(), (QStringList{"1 A", "2 B", "3 C"}));
    b->close();
    QApplication::processEvents();
    EXPECT_EQ(windowEntries(), (QStringList{"1 A", "2 C"}));
    EXPECT_EQ(window->ListWin().size(), 2);
    window->BuildSubMenuWin();
    EXPECT_EQ(windowEntries(), (QStringList{"1 A", "2 C"}));
    // The last opened window is active and ticked.
    EXPECT_FALSE(entries()[0]->isChecked());
    EXPECT_TRUE(entries()[1]->isChecked());
}

TEST_F(WindowListTest, ActivatingAWindowWithATwoDigitEntryTicksIt) {
    start();
    std::vector<QMdiSubWindow*> frames;
    for (int i = 1; i <= 11; ++i) frames.push_back(openPlain(QStringLiteral(u"Окно %1").arg(i)));
    window->CheckSubMenuWin(frames[10]);
    const auto e = entries();
    ASSERT_EQ(e.size(), 11);
    EXPECT_EQ(e[10]->text(), QStringLiteral(u"11 Окно 11"));
    for (int i = 0; i < 11; ++i) EXPECT_EQ(e[i]->isChecked(), i == 10) << i;
    window->CheckSubMenuWin(frames[0]);
    EXPECT_TRUE(entries()[0]->isChecked());
    EXPECT_FALSE(entries()[10]->isChecked());
}

TEST_F(WindowListTest, ChoosingAnEntryShowsEveryWindowOfThatCaption) {
    start();
    QMdiSubWindow* a1 = openPlain(QStringLiteral("Same"));
    QMdiSubWindow* a2 = openPlain(QStringLiteral("Same"));
    QMdiSubWindow* other = openPlain(QStringLiteral("Other"));
    a1->showMinimized();
    a2->showMinimized();
    other->showMinimized();
    window->MySubMenuWin(entries()[0]);
    EXPECT_FALSE(a1->isMinimized());
    EXPECT_FALSE(a2->isMinimized());
    EXPECT_TRUE(other->isMinimized());
    EXPECT_TRUE(entries()[0]->isChecked());
}

TEST_F(WindowListTest, EntryTextRules) {
    EXPECT_EQ(windowEntryText(0, QStringLiteral("Watch")), QStringLiteral("1 Watch"));
    EXPECT_EQ(entryCaptionForCheck(QStringLiteral("&12 Watch")), QStringLiteral("Watch"));
    EXPECT_EQ(entryCaptionForChoice(QStringLiteral("&3 Watch")), QStringLiteral("Watch"));
    EXPECT_EQ(entryCaptionForChoice(QStringLiteral("12 Watch")), QStringLiteral("Watch"));
}

TEST_F(WindowListTest, WindowCommands) {
    start();
    QMdiSubWindow* a = openPlain(QStringLiteral("A"));
    QMdiSubWindow* b = openPlain(QStringLiteral("B"));
    const auto fixed = window->windowMenu()->actions();
    fixed[3]->trigger();  // "Свернуть все"
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    fixed[0]->trigger();  // "Каскадом" restores them
    EXPECT_FALSE(a->isMinimized());
    fixed[5]->trigger();  // "Закрыть все"
    QApplication::processEvents();
    EXPECT_TRUE(window->ListWin().empty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(WindowListTest, CloseAllChildrenKeepsTheWindowsOfRunningThreads) {
    registerChild(QStringLiteral("TForm9"));
    registerChild(QStringLiteral("TForm10"));
    registerChild(QStringLiteral("TForm16"));
    QChar dumpKind = QLatin1Char('!');
    bool runner = true;
    shellServices().FunctionRunnerRegistered = [&] { return runner; };
    shellServices().DumpReaderKind = [&] { return dumpKind; };
    start();
    window->openChild(QStringLiteral("TForm9"));
    window->openChild(QStringLiteral("TForm10"));
    window->openChild(QStringLiteral("TForm16"));
    openPlain(QStringLiteral("Plain"));
    EXPECT_FALSE(window->CloseAllChildren());
    // The functions and dump windows stay; the watch window (no watch reader) closes.
    EXPECT_EQ(windowEntries(), (QStringList{"1 Form9", "2 Form16"}));
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Прежде чем закрыть форму, остановите отладку!"));
    runner = false;
    dumpKind = QChar();
    EXPECT_TRUE(window->CloseAllChildren());
    EXPECT_TRUE(window->ListWin().empty());
}

TEST_F(WindowListTest, OpenChildReusesTheOpenInstance) {
    registerChild(QStringLiteral("TForm8"));
    start();
    QMdiSubWindow* first = window->openChild(QStringLiteral("TForm8"));
    EXPECT_EQ(childLog, QStringList{QStringLiteral("Form8:created")});
    EXPECT_EQ(window->openChild(QStringLiteral("TForm8")), first);
    EXPECT_EQ(window->ListWin().size(), 1);
    EXPECT_EQ(window->childWindow(QStringLiteral("Form8")), first->widget());
}

// A window class or command key that is not in its table fails loudly: nothing
// opens or connects, and the log pane says which key it was.
TEST_F(WindowListTest, UnknownKeysAreReported) {
    start();
    EXPECT_EQ(window->openChild(QStringLiteral("TFormUnknown")), nullptr);
    EXPECT_EQ(window->openChildOrPlaceholder(QStringLiteral("TForm1")), nullptr);  // the main window is no child
    EXPECT_EQ(window->startupWindow(QStringLiteral("TForm8")), nullptr);          // a child, not a start-up window
    EXPECT_FALSE(registerChildWindow(QStringLiteral("TForm19"), [](QWidget*) { return new QWidget; }));
    EXPECT_FALSE(window->setCommand(QStringLiteral("N31Clik"), [] {}));
    EXPECT_EQ(window->command(QStringLiteral("N31Clik")), nullptr);
    EXPECT_TRUE(window->ListWin().empty());
    expectedUnknownKeys = 6;
    const QString log = window->logEdit()->toPlainText();
    for (const char* key : {"TFormUnknown", "TForm1", "TForm8", "TForm19", "N31Clik"})
        EXPECT_TRUE(log.contains(QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'))) << key;
}

// The list goes to the project's window-state file, never into its
// settings file (which the build reads): an old list there is read until the
// state file holds one, and its bytes stay.
TEST_F(WindowListTest, OpenWindowsRoundTrip) {
    for (const char* cls : {"TForm8", "TForm9", "TFormSocket", "TForm28"}) registerChild(QString::fromLatin1(cls));
    QTemporaryDir dir;
    const QString pjk = dir.filePath(QStringLiteral("drive.pjk"));
    const QString settings = dir.filePath(QStringLiteral("drive.ini"));
    const QString state = dir.filePath(QStringLiteral("drive.pjk.windowstate"));
    writeAll(pjk, "drive.net\r\n");
    start();
    projectFileState().ProjectPath = pjk;
    projectFileState().ProjectFileList = QStringList{QStringLiteral("drive.net")};

    window->openChild(QStringLiteral("TFormSocket"));
    window->openChild(QStringLiteral("TForm9"));
    window->openChild(QStringLiteral("TForm8"));
    // Not built: nothing is saved.
    window->SaveOpenWindows();
    EXPECT_FALSE(QFileInfo::exists(state));

    window->setDebugEnabled(true);
    const QByteArray old = "[Nastr]\r\nLengthName=20\r\n[OpenWindows]\r\nTForm28=1\r\n";
    writeAll(settings, old);
    window->SaveOpenWindows();
    EXPECT_EQ(readAll(settings), old);
    // A key of the user's and its comment stay; the window keys are the list's.
    writeAll(state, "[OpenWindows]\r\n; my windows\r\nMyKey=5\r\nTForm6=1\r\nTForm8=1\r\n");
    window->SaveOpenWindows();
    EXPECT_EQ(readAll(state),
              QByteArray("[OpenWindows]\r\n; my windows\r\nMyKey=5\r\nTForm8=1\r\nTFormSocket=1\r\nTForm9=1\r\n"));
    QFile::remove(state);
    window->SaveOpenWindows();
    IniFile ini(state);
    EXPECT_EQ(ini.readSection(QStringLiteral("OpenWindows")),
              (QStringList{"TFormSocket", "TForm9", "TForm8"}));
    EXPECT_EQ(ini.readString(QStringLiteral("OpenWindows"), QStringLiteral("TForm8"), QString()), QStringLiteral("1"));
    EXPECT_EQ(readAll(settings), old);

    ASSERT_TRUE(window->CloseAllChildren());
    childLog.clear();
    window->RestoreOpenWindows();
    // Restored in the fixed order, each registered and its entry ticked last.
    EXPECT_EQ(windowEntries(), (QStringList{"1 Form8", "2 Form9", "3 FormSocket"}));
    EXPECT_EQ(childLog, (QStringList{"Form8:created", "Form9:created", "FormSocket:created"}));

    // No window open: the state file says so, and the old list is not read again.
    ASSERT_TRUE(window->CloseAllChildren());
    window->SaveOpenWindows();
    childLog.clear();
    window->RestoreOpenWindows();
    EXPECT_TRUE(windowEntries().isEmpty());
    EXPECT_EQ(readAll(settings), old);
    // Without a state file the old list is taken.
    QFile::remove(state);
    window->RestoreOpenWindows();
    EXPECT_EQ(windowEntries(), QStringList{QStringLiteral("1 Form28")});
}

TEST_F(WindowListTest, RestoreSkipsTheSetpointWindowOnDuplicateNumbers) {
    registerChild(QStringLiteral("TForm9"));
    registerChild(QStringLiteral("TForm17"));
    QTemporaryDir dir;
    const QString pjk = dir.filePath(QStringLiteral("d.pjk"));
    writeAll(pjk, "d.net\r\n");
    writeAll(dir.filePath(QStringLiteral("d.pjk.windowstate")), "[OpenWindows]\r\nTForm17=1\r\nTForm9=0\r\n");
    TParam a;
    a.IDGR = 2;
    a.IDPRM = 5;
    a.FLGPRM = 3;
    start();
    model().TblParam = {a, a, a};
    projectFileState().ProjectPath = pjk;
    window->RestoreOpenWindows();
    EXPECT_EQ(windowEntries(), QStringList{QStringLiteral("1 Form9")});
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{QStringLiteral(u"Дублирование номеров в группе для параметра 1"),
                                               QStringLiteral(u"Дублирование номеров в группе для параметра 2")}));

    // Without duplicates the window opens with the tree.
    window->CloseAllChildren();
    model().TblParam[1].IDPRM = 6;
    model().TblParam[2].IDGR = 1;
    childLog.clear();
    window->RestoreOpenWindows();
    EXPECT_EQ(windowEntries(), (QStringList{"1 Form9", "2 Form17"}));
    EXPECT_TRUE(childLog.contains(QStringLiteral("tree:2")));
}

TEST(SetpointTree, GroupsNumbersAndNames) {
    ScopedUi ui;
    auto param = [](int gr, int num, std::uint32_t flg, const char16_t* name) {
        TParam p;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        p.FLGPRM = flg;
        p.FullName = QString::fromUtf16(name);
        return p;
    };
    const std::vector<TParam> params{
        param(3, 2, 3, u"Скорость"),  param(99, 99, 3, u"Без группы"), param(3, 1, 3, u"Ток"),
        param(0, 0, 0, u""),           param(99, 4, 3, u"Группа 99"),  param(1, 7, 14, u"Формат 14"),
        param(1, 8, 5, u"Напряжение"),
    };
    TGroup menu;
    menu.Gr = 3;
    menu.IsMenu = 1;
    menu.Name = QStringLiteral(u"Меню");
    TGroup plain;
    plain.Gr = 3;
    plain.Name = QStringLiteral(u"Привод");
    const SetpointTree t = buildSetpointTree(params, {menu, plain});
    EXPECT_FALSE(t.conflict);
    ASSERT_EQ(t.roots.size(), 3u);
    EXPECT_EQ(t.roots[0].text, QStringLiteral(u"01 Группа"));
    EXPECT_EQ(t.roots[0].imageIndex, 1);
    EXPECT_EQ(t.roots[1].text, QStringLiteral(u"03 Привод"));
    EXPECT_EQ(t.roots[2].text, QStringLiteral(u"99 Группа"));
    ASSERT_EQ(t.roots[1].children.size(), 2u);
    EXPECT_EQ(t.roots[1].children[0].text, QStringLiteral(u"0301 Ток"));
    EXPECT_EQ(t.roots[1].children[0].stateIndex, 2);
    EXPECT_EQ(t.roots[1].children[1].text, QStringLiteral(u"0302 Скорость"));
    EXPECT_EQ(t.roots[0].children.size(), 1u);  // format 14 is left out
    EXPECT_EQ(t.roots[2].children[0].text, QStringLiteral(u"9904 Группа 99"));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

TEST_F(WindowListTest, AChildKeepsTheSizeItAskedFor) {
    start();
    auto* sized = new QWidget;
    sized->setObjectName(QStringLiteral("Sized"));
    sized->resize(600, 360);
    QMdiSubWindow* f = window->addChild(sized);
    EXPECT_EQ(f->widget()->size(), QSize(600, 360));
    // One that asked for less than its controls need gets what they need.
    auto* squeezed = new QWidget;
    squeezed->setObjectName(QStringLiteral("Squeezed"));
    auto* row = new QHBoxLayout(squeezed);
    auto* wide = new QWidget;
    wide->setMinimumSize(400, 300);
    row->addWidget(wide);
    squeezed->resize(100, 100);
    const QSize need = squeezed->minimumSizeHint();
    const QSize got = window->addChild(squeezed)->widget()->size();
    EXPECT_GE(got.width(), need.width());
    EXPECT_GE(got.height(), need.height());
    auto* free = new QWidget;  // one that asked nothing keeps the frame's own choice
    free->setObjectName(QStringLiteral("Free"));
    EXPECT_NE(window->addChild(free), nullptr);
}

// In a small main window a new child lies wholly inside the visible area,
// made smaller where it asked for more than there is.
TEST_F(WindowListTest, NewChildrenLieWhollyInsideTheArea) {
    start();
    window->resize(700, 500);
    QApplication::processEvents();
    const QRect area = window->mdiArea()->viewport()->rect();
    ASSERT_FALSE(area.isEmpty());
    for (const QSize asked : {QSize(1200, 900), QSize(area.width() - 40, 100), QSize(200, 150)}) {
        for (int i = 0; i < 3; ++i) {  // the area cascades them further down and right
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("W%1x%2_%3").arg(asked.width()).arg(asked.height()).arg(i));
            w->resize(asked);
            const QRect g = window->addChild(w)->geometry();
            EXPECT_TRUE(area.contains(g)) << asked.width() << "x" << asked.height() << " " << i;
        }
    }
}

}  // namespace
}  // namespace movra::test
