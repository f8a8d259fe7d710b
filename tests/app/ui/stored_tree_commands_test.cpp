// Stored setpoint trees and the menu tree through the main window's hidden
// commands: "Просмотреть дерево уставок" opens the project's .tre member as it
// is stored, "Синхронизировать дерево уставок" replaces its group nodes by
// the parameter table's groups, a damaged file is refused, and "Меню" shows
// the menu table and asks about pending tree changes at close.
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "app/main_commands_ui.h"
#include "console/pult_tree_file.h"
#include "console/ui/menu_tree_window.h"
#include "console/ui/setpoint_tree_commands_ui.h"
#include "console/ui/setpoint_tree_window.h"
#include "eco/eco_file.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// Flattens a tree depth-first into "text|stateIndex" lines, indenting two spaces per level. For
// example, stored gives "M05 Привод|-1", "  01 Двигатель|-1", "    0101 Ток|1". Equal dumps mean
// equal texts, state indexes and shape; other node fields are not compared.
QStringList dump(const std::vector<PultTreeNode>& nodes, int depth = 0) {
    QStringList out;
    for (const PultTreeNode& n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("%1|%2").arg(n.text).arg(n.stateIndex);
        out << dump(n.children, depth + 1);
    }
    return out;
}

// Builds one parameter row; the group and number are narrowed to uint8_t.
TParam prm(int gr, int num, const char16_t* name) {
    TParam p;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = 3;
    p.FullName = QString::fromUtf16(name);
    return p;
}

class StoredTreeCommandsTest : public MainWindowTest {
protected:
    // Tree windows are registered before start() and commands are connected after it. The project
    // is then pointed into the temporary dir with Pult.tre in its member list, so the tree
    // commands read dir/Pult.tre, as the window titles below show.
    MainWindow& startWired() {
        registerConsoleTreeStartupWindows();
        MainWindow& w = start();
        connectConsoleTreeCommands(w);
        connectMainWindowCommands(w);
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
        projectFileState().ProjectFileList = {QStringLiteral("demo.net"), QString(), QString(),
                                              QStringLiteral("Pult.tre")};
        return w;
    }
    // ASSERT in a void helper returns from the helper only; the calling test goes on.
    void writeTree(const QByteArray& bytes) {
        QFile f(dir.filePath(QStringLiteral("Pult.tre")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns null when fewer than i+1 children are open or child i is not a PultTreeWindow.
    PultTreeWindow* treeWindow(MainWindow& w, int i = 0) {
        return w.ListWin().size() > i ? qobject_cast<PultTreeWindow*>(w.ListWin().items()[i]->widget()) : nullptr;
    }
    // PultTreeChanged and the model are global, so they are reset for the next test.
    void TearDown() override {
        PultTreeChanged() = false;
        model().reset();
        MainWindowTest::TearDown();
    }
    QTemporaryDir dir;
    // A megagroup with a nested group, a list node and a plain group.
    const std::vector<PultTreeNode> stored{
        {QStringLiteral(u"M05 Привод"), -1, 0, 7,
         {{QStringLiteral(u"01 Двигатель"), -1, 1, 15, {{QStringLiteral(u"0101 Ток"), 1, -1, 0, {}}}}}},
        {QStringLiteral(u"Список"), -2, 4, 0, {{QStringLiteral(u"Пункт"), 3, -1, 0, {}}}},
        {QStringLiteral(u"02 Пуск"), -1, 2, 8, {}},
    };
};

// Round trip: the stream WritePultTreeStream writes, read back by the view command, must dump
// equal to stored. The top node's stored 7 comes back as its selection.
TEST_F(StoredTreeCommandsTest, ViewOpensTheStoredTreeAsItIs) {
    MainWindow& w = startWired();
    writeTree(WritePultTreeStream(stored));
    N6Click(w);
    ASSERT_EQ(w.ListWin().size(), 1);
    PultTreeWindow* t = treeWindow(w);
    ASSERT_TRUE(t);
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Дерево уставок для пульта - Pult.tre"));
    EXPECT_EQ(dump(t->nodes()), dump(stored));
    EXPECT_EQ(PultTreeWindow::selected(t->tree()->topLevelItem(0)), 7);
    EXPECT_EQ(t->tree()->currentItem(), t->tree()->topLevelItem(0));
    // No parameter system: the close asks and refuses nothing.
    ASSERT_TRUE(w.CloseAllChildren());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// One parameter in the model gives a parameter system. Both view (N6Click) and synchronise
// (N31Click) must refuse each case with one message and open no window.
TEST_F(StoredTreeCommandsTest, DamagedOrMissingFilesAreRefused) {
    MainWindow& w = startWired();
    model().TblParam = {prm(1, 1, u"Ток")};
    const QByteArray good = WritePultTreeStream(stored);
    const struct {
        const char* what;
        std::optional<QByteArray> file;
        const char16_t* reason;
    } cases[] = {
        {"missing", std::nullopt, u"файл не открывается"},
        {"truncated", good.left(good.size() - 20), u"файл оборван"},
        {"not a stream", QByteArray("garbage"), u"это не сохранённое дерево"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so "missing" finds no file and each other case holds only its
        // own bytes.
        QFile::remove(dir.filePath(QStringLiteral("Pult.tre")));
        if (c.file) writeTree(*c.file);
        const QString text = QStringLiteral(u"Дерево уставок Pult.tre не прочитано: ") + QString::fromUtf16(c.reason);
        for (void (*command)(MainWindow&) : {&N6Click, &N31Click}) {
            // Cleared per command, so exactly one message is expected from each.
            ui.dialogs.clear();
            command(w);
            // A damaged stream also names the byte where it stopped making sense.
            ASSERT_EQ(ui.dialogs.texts().size(), 1);
            EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(text)) << ui.dialogs.texts()[0].toStdString();
            EXPECT_EQ(w.ListWin().size(), 0);
        }
    }
}

// In expected, the groups come sorted by number and each parameter is named from its two-digit
// group and number. Its state index is its row in TblParam: Разгон 0, Ток 1, Скорость 3. The
// NoGroup row gets no node, the stored groups M05 and 02 Пуск are dropped, and the list node with
// its child stays after the groups.
TEST_F(StoredTreeCommandsTest, SynchroniseReplacesTheGroupNodes) {
    MainWindow& w = startWired();
    writeTree(WritePultTreeStream(stored));
    model().TblParam = {prm(2, 5, u"Разгон"), prm(1, 3, u"Ток"), prm(NoGroup, NoNumber, u"Нет"), prm(1, 1, u"Скорость")};
    const QStringList expected{
        QStringLiteral(u"Группа 01|-1"),   QStringLiteral(u"  0101 Скорость|3"), QStringLiteral(u"  0103 Ток|1"),
        QStringLiteral(u"Группа 02|-1"),   QStringLiteral(u"  0205 Разгон|0"),   QStringLiteral(u"Список|-2"),
        QStringLiteral(u"  Пункт|3"),
    };
    // Without an open tree the member is opened.
    N31Click(w);
    ASSERT_EQ(w.ListWin().size(), 1);
    PultTreeWindow* t = treeWindow(w);
    ASSERT_TRUE(t);
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Дерево уставок для пульта - Pult.tre"));
    EXPECT_EQ(dump(t->nodes()), expected);
    EXPECT_EQ(t->tree()->currentItem(), t->tree()->topLevelItem(0));
    // A group node's image is -1, the same as its state index in expected.
    EXPECT_EQ(PultTreeWindow::image(t->tree()->topLevelItem(0)), -1);

    // With a tree open, that one is synchronised again: no second window.
    model().TblParam.push_back(prm(3, 1, u"Торможение"));
    // Список is selected before the resync. Afterwards the new group 03 sits before it, there are
    // four top nodes, and the selection is back on the first one.
    t->tree()->setCurrentItem(t->tree()->topLevelItem(3));
    N31Click(w);
    ASSERT_EQ(w.ListWin().size(), 1);
    EXPECT_EQ(t->nodes().size(), 4u);
    EXPECT_EQ(t->nodes()[2].text, QStringLiteral(u"Группа 03"));
    EXPECT_EQ(t->nodes()[3].text, QStringLiteral(u"Список"));
    EXPECT_EQ(t->tree()->currentItem(), t->tree()->topLevelItem(0));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The two LEVEL values put Двигатель under Настройка; both menu nodes show state -1.
TEST_F(StoredTreeCommandsTest, MenuWindowShowsTheMenuAndAsksAboutPendingTreeChanges) {
    MainWindow& w = startWired();
    auto& m = model();
    m.TblParam = {prm(1, 1, u"Ток")};
    m.TblGroup.resize(1);
    m.TblGroup[0].Gr = 1;
    for (auto [name, level] : {std::pair{u"Настройка", 0x01}, std::pair{u"Двигатель", 0x11}}) {
        TMenuU item;
        item.Name = QString::fromUtf16(name);
        item.LEVEL = std::uint16_t(level);
        item.Flags = 0x0F;
        m.TblMenuU.push_back(item);
    }
    N60Click(w);
    ASSERT_EQ(w.ListWin().size(), 1);
    auto* menu = qobject_cast<MenuTreeWindow*>(w.ListWin().items()[0]->widget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("Form26"));
    // The title carries the project's base name, demo, taken from demo.pjk.
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Меню - demo"));
    EXPECT_EQ(dump(menu->nodes()), (QStringList{QStringLiteral(u"Настройка|-1"), QStringLiteral(u"  Двигатель|-1")}));
    EXPECT_EQ(menu->tree()->currentItem(), menu->tree()->topLevelItem(0));

    // A tree window closed with No leaves the question to the menu window.
    N27Click(w);
    // The second child is the tree window N27Click opened. With PultTreeChanged set, "No" at its
    // close leaves the flag set, so the menu window's close asks the same question again.
    ASSERT_EQ(w.ListWin().size(), 2);
    PultTreeChanged() = true;
    ui.dialogs.queue(id::No);
    w.ListWin().items()[1]->close();
    const QString question = QStringLiteral(u"Дерево уставок было изменено. Хотите сохранить изменения в ECO-файле?");
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    ui.dialogs.queue(id::No);
    w.ListWin().items()[0]->close();
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{question, question}));
    EXPECT_TRUE(PultTreeChanged());

    // A second menu window is a new one; closed without pending changes it asks nothing.
    PultTreeChanged() = false;
    // Both earlier windows are closed, so two N60Click calls give two separate menu windows, and
    // closing them with no pending change asks nothing.
    ui.dialogs.clear();
    N60Click(w);
    N60Click(w);
    EXPECT_EQ(w.ListWin().size(), 2);
    ASSERT_TRUE(w.CloseAllChildren());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

}  // namespace
}  // namespace movra::test
