// The function-order dialog, offscreen: placing waiting blocks, moving
// blocks, the context menu of a block and the modal run through Dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "compiler/plugin_loader.h"
#include "compiler/ui/func_order_window.h"
#include "core/project_model.h"
#include "test_support.h"

namespace movra {
namespace {

// Pin kinds for both function descriptions: two 16-bit inputs, then a 16-bit output. Pin 3 of
// every block is therefore the one the context menu lists under OUTPUT.
const unsigned char kPins[] = {MOVRA_PIN_S16, MOVRA_PIN_S16, MOVRA_PIN_OUTPUT | MOVRA_PIN_S16};
// Two identical descriptions, so whichever entry a block's NumOpisFunc picks, it gets the same
// three pins from kPins.
OpisFuncMicroProg_type kFuncs[] = {{"ADD", "", kPins, 0, 3, 0, 0, 1, 0}, {"ADD", "", kPins, 0, 3, 0, 0, 1, 0}};

class FuncOrderWindowTest : public ::testing::Test {
protected:
    // Every global the window reads is reset before the fixture is built, so no test sees blocks,
    // nets or order left by another.
    void SetUp() override {
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        resetBuildState();
        model().reset();
        iface_.TblFunc = kFuncs;
        iface_.CountFunc = 2;
        // The plugin interface points at the fixture's own iface_, so TearDown must null it before
        // the fixture is destroyed.
        pluginState().IFaceGUI = &iface_;
        // U1..U5: function blocks on nets A -> B -> C.
        auto& comps = netlist().TblOpisComponentAll;
        // Builds five blocks, U1..U5, at component indexes 0..4, each also listed in ListFuncComp.
        // The order and waiting lists name blocks by these indexes: order {0, 1, 2} shows U1, U2,
        // U3, and 4 is U5.
        for (int i = 1; i <= 5; ++i) {
            OpisComponent_type c;
            c.compInst = QStringLiteral("U%1").arg(i);
            c.originalName = QStringLiteral("ADD");
            c.compValue = QStringLiteral("v%1").arg(i);
            c.PrmOpis = QStringLiteral(u"Блок %1").arg(i);
            c.KindComp = kind::Function;
            c.NumOpisFunc = 1;
            c.CountPin = 3;
            comps.push_back(c);
            netCompiler().ListFuncComp.push_back(i - 1);
        }
        // Only U4 (index 3) and U5 (index 4) get nets. U4 reads A and writes B, and U5 reads B and
        // C and writes D. U1..U3 have no nets, so their menu rows show an empty net name.
        comps[3].setPinNet(1, QStringLiteral("A"));
        comps[3].setPinNet(3, QStringLiteral("B"));
        comps[4].setPinNet(1, QStringLiteral("B"));
        comps[4].setPinNet(2, QStringLiteral("C"));
        comps[4].setPinNet(3, QStringLiteral("D"));
        // The net table is filled in the order A, B, C, D, so TblNetVar16[1] is B, the net the
        // context-menu test later marks ready.
        for (const char* n : {"A", "B", "C", "D"}) {
            TNetVar v;
            v.NameNet = QString::fromLatin1(n);
            netlist().TblNetVar16.push_back(v);
        }
        // At the start only A is ready. B, C and D turn ready only when a block writing them is
        // placed, or when a test sets the flag itself.
        netlist().TblNetVar16[0].ReadyNet = 1;  // A
    }
    void TearDown() override {
        pluginState().IFaceGUI = nullptr;
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        resetBuildState();
        model().reset();
    }
    // Builds the map the window is constructed from. changed starts false, so w.changed() turns
    // true only through edits made in the window.
    static QVariantMap data(const QVariantList& order, const QVariantList& waiting) {
        QVariantMap d;
        d.insert(QStringLiteral("ask"), true);
        d.insert(QStringLiteral("adr32"), false);
        d.insert(QStringLiteral("order"), order);
        d.insert(QStringLiteral("waiting"), waiting);
        d.insert(QStringLiteral("changed"), false);
        return d;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Reads one grid column as text, with an absent item read as an empty string, so a grid
    // holding one blank row compares as a single empty string.
    static QStringList column(QTableWidget* g, int col) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, col) ? g->item(r, col)->text() : QString());
        return out;
    }

    test::ScopedUi ui;
    TRIFaceGUI iface_{};
};

TEST_F(FuncOrderWindowTest, PlacingTheWaitingBlocksEnablesOk) {
    FuncOrderWindow w(data({0, 1, 2}, {3, 4}));
    auto* grid1 = child<QTableWidget>(&w, "StringGrid1");
    auto* grid2 = child<QTableWidget>(&w, "StringGrid2");
    auto* ok = child<QPushButton>(&w, "BitBtn1");
    auto* choose = child<QPushButton>(&w, "Button1");
    auto* chooseAll = child<QPushButton>(&w, "Button5");
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"Сортировка функций"));
    // Column 0 shows the position in the order, column 1 the instance name and column 4 the
    // block's PrmOpis text.
    EXPECT_EQ(column(grid1, 0), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(grid1, 1), (QStringList{QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
    EXPECT_EQ(grid1->item(0, 4)->text(), QStringLiteral(u"Блок 1"));
    EXPECT_EQ(child<QLabel>(&w, "Label3")->text(), QStringLiteral(u"Итого: 3"));
    EXPECT_EQ(child<QLabel>(&w, "Label4")->text(), QStringLiteral(u"Итого: 2"));
    // OK stays disabled while any block is still waiting to be placed.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(choose->isEnabled());

    // Waiting is {3, 4}, so row 1 of the lower grid is U5.
    grid2->setCurrentCell(1, 0);  // U5
    choose->click();
    EXPECT_EQ(column(grid1, 1).last(), QStringLiteral("U5"));
    // The placed block is appended below the ordered rows and becomes the current row (row 3).
    // Being last, it can move up but not down.
    EXPECT_EQ(grid1->currentRow(), 3);
    EXPECT_TRUE(child<QToolButton>(&w, "SpeedButton1")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&w, "SpeedButton2")->isEnabled());
    EXPECT_EQ(column(grid2, 1), QStringList{QStringLiteral("U4")});
    EXPECT_FALSE(ok->isEnabled());
    // U5's output is marked ready once it is placed.
    EXPECT_EQ(IsNetVarReady(QStringLiteral("D")), 1);

    // Placing all the rest appends the one block left, U4 (index 3), after U5, giving 0, 1, 2, 4,
    // 3. The emptied lower grid keeps one blank row.
    chooseAll->click();
    EXPECT_EQ(w.order(), (std::vector<int>{0, 1, 2, 4, 3}));
    EXPECT_EQ(column(grid2, 1), QStringList{QString()});  // one empty row
    EXPECT_EQ(child<QLabel>(&w, "Label4")->text(), QStringLiteral(u"Итого: 0"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(choose->isEnabled());
    EXPECT_FALSE(chooseAll->isEnabled());
    EXPECT_TRUE(w.changed());
}

TEST_F(FuncOrderWindowTest, UpDownTakeAndPutMoveBlocks) {
    // All four blocks are ordered and none wait, so OK is enabled at once and nothing counts as
    // changed yet.
    FuncOrderWindow w(data({0, 1, 2, 3}, {}));
    auto* grid1 = child<QTableWidget>(&w, "StringGrid1");
    auto* up = child<QToolButton>(&w, "SpeedButton1");
    auto* down = child<QToolButton>(&w, "SpeedButton2");
    EXPECT_TRUE(child<QPushButton>(&w, "BitBtn1")->isEnabled());
    EXPECT_FALSE(w.changed());

    // Up swaps the current row with the row above and moves the cursor with it: from row 2, order
    // 0, 1, 2, 3 becomes 0, 2, 1, 3 and row 1 is current.
    grid1->setCurrentCell(2, 0);
    up->click();  // U3 above U2
    EXPECT_EQ(w.order(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(grid1->currentRow(), 1);
    up->click();
    EXPECT_EQ(w.order(), (std::vector<int>{2, 0, 1, 3}));
    // At row 0, Up is disabled and a click leaves the order alone, just as Down does at the last
    // row.
    EXPECT_FALSE(up->isEnabled());  // the first row goes no higher
    up->click();
    EXPECT_EQ(w.order(), (std::vector<int>{2, 0, 1, 3}));

    grid1->setCurrentCell(3, 0);
    EXPECT_FALSE(down->isEnabled());
    down->click();
    EXPECT_EQ(w.order(), (std::vector<int>{2, 0, 1, 3}));

    // Take the last block and put it at row 1.
    child<QPushButton>(&w, "Button2")->click();
    // Button2 took the block at the current row, row 3 (block 3). Button4 puts it at the new
    // current row, row 1, so 2, 0, 1, 3 becomes 2, 3, 0, 1 and the rows in between shift down.
    grid1->setCurrentCell(1, 0);
    child<QPushButton>(&w, "Button4")->click();
    EXPECT_EQ(w.order(), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(column(grid1, 1), (QStringList{QStringLiteral("U3"), QStringLiteral("U4"), QStringLiteral("U1"), QStringLiteral("U2")}));
    // Putting on the taken row itself does nothing.
    child<QPushButton>(&w, "Button2")->click();
    // The current row is still 1, so this take and put lands the block on its own row and the
    // order stays the same.
    child<QPushButton>(&w, "Button4")->click();
    EXPECT_EQ(w.order(), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_TRUE(w.changed());
    // result() returns the final order under the key "order" as a variant list.
    EXPECT_EQ(w.result().value(QStringLiteral("order")).toList(), (QVariantList{2, 3, 0, 1}));
}

TEST_F(FuncOrderWindowTest, ContextMenuListsPinsWithReadyTicks) {
    // U4 is ordered and U5 is waiting, so row 0 of each grid holds one known block.
    FuncOrderWindow w(data({3}, {4}));
    using Items = std::vector<FuncOrderWindow::MenuItem>;
    // Turns each menu item into its caption, plus " [x]" when checked, so a whole menu compares as
    // one string list.
    auto summary = [](const Items& items) {
        QStringList out;
        for (const auto& i : items) out << i.caption + (i.checked ? QStringLiteral(" [x]") : QString());
        return out;
    };
    // U5 waits: the nets on its inputs, B and C, are not ready yet.
    EXPECT_EQ(summary(w.contextItems(false, 0)),
              (QStringList{QStringLiteral("    U5"), QStringLiteral("-"), QStringLiteral("   INPUT"), QStringLiteral("1 - B"),
                           QStringLiteral("2 - C"), QStringLiteral("-"), QStringLiteral("   OUTPUT"), QStringLiteral("3 - D")}));
    // Marks B ready. The tick on U5's input pin 1 follows the net table as it is when the menu is
    // built.
    netlist().TblNetVar16[1].ReadyNet = 1;  // B
    EXPECT_EQ(summary(w.contextItems(false, 0)).at(3), QStringLiteral("1 - B [x]"));
    // In the ordered grid every pin is ticked.
    const QStringList upper = summary(w.contextItems(true, 0));
    // Item 4 is U4's pin 2, which has no net: its caption has an empty net name, yet it is still
    // ticked.
    EXPECT_EQ(upper.at(0), QStringLiteral("    U4"));
    EXPECT_EQ(upper.at(4), QStringLiteral("2 -  [x]"));
    EXPECT_EQ(upper.last(), QStringLiteral("3 - B [x]"));
    // Row 1 of the ordered grid holds no block, so it yields no menu items.
    EXPECT_TRUE(w.contextItems(true, 1).empty());
}

TEST_F(FuncOrderWindowTest, DoubleClickOnTheLowerTitleSortsTheWaitingBlocks) {
    // Renaming U1 to U10 with the name AAA makes the sort keys differ. By column 1, U10 goes after
    // U2 and U3, giving {1, 2, 0}. By column 2, AAA goes first, giving {0, 1, 2}. By column 4, the
    // Блок texts are already in order, so nothing moves.
    netlist().TblOpisComponentAll[0].compInst = QStringLiteral("U10");
    netlist().TblOpisComponentAll[0].originalName = QStringLiteral("AAA");
    FuncOrderWindow w(data({}, {0, 1, 2}));
    w.sortWaitingByColumn(1);
    EXPECT_EQ(w.waiting(), (std::vector<int>{1, 2, 0}));
    w.sortWaitingByColumn(2);
    EXPECT_EQ(w.waiting(), (std::vector<int>{0, 1, 2}));
    w.sortWaitingByColumn(4);
    EXPECT_EQ(w.waiting(), (std::vector<int>{0, 1, 2}));
}

// Dialogs that show the real window for "FuncOrder", as the program does.
class WindowDialogs : public ScriptedDialogs {
public:
    // Only "FuncOrder" gets the real dialog; every other dialog name still gets the scripted
    // answers.
    bool modal(const QString& name, QVariant& d) override {
        if (name != QStringLiteral("FuncOrder")) return ScriptedDialogs::modal(name, d);
        return runFuncOrderDialog(d);
    }
};

// Acts on the modal window once it is up.
void whenShown(std::function<void(FuncOrderWindow*)> act) {
    // The action has to run inside CheckFuncOrder's modal loop, so a timer polls every 10 ms until
    // the dialog is the active modal widget. The timer lives on the heap and is deleted later
    // because it stops itself from its own timeout.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = qobject_cast<FuncOrderWindow*>(QApplication::activeModalWidget());
        // Before the dialog is up, each tick returns without doing anything.
        if (!w) return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

TEST_F(FuncOrderWindowTest, CheckFuncOrderRunsTheWindowAndTakesItsOrder) {
    WindowDialogs dlg;
    setDialogs(&dlg);
    // The NUM attributes give U1 the number 1 and U2 the number 0, so the dialog opens with the
    // order U2, U1, and U3..U5 waiting.
    netlist().TblOpisComponentAll[0].ListAttr = {QStringLiteral("\"NUM\" \"1\")")};
    netlist().TblOpisComponentAll[1].ListAttr = {QStringLiteral("\"NUM\" \"0\")")};
    // U3..U5 have no call number and wait.
    whenShown([](FuncOrderWindow* w) {
        // Placing all waiting blocks gives 1, 0, 2, 3, 4. Moving row 4 up then swaps the last two,
        // giving 1, 0, 2, 4, 3, and BitBtn1 accepts.
        w->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        w->findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->setCurrentCell(4, 0);
        w->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    // Blocks until the queued action closes the dialog; the fixture's scripted dialogs are put
    // back right after.
    const bool ok = CheckFuncOrder(false);
    setDialogs(&ui.dialogs);
    ASSERT_TRUE(ok);
    EXPECT_EQ(funcOrder().ListFuncNum, (std::vector<int>{1, 0, 2, 4, 3}));
    // FuncOrderList holds the instance names in the same order as ListFuncNum: index 1 is U2,
    // index 0 is U1, and so on.
    EXPECT_EQ(*funcOrder().FuncOrderList,
              (QStringList{QStringLiteral("U2"), QStringLiteral("U1"), QStringLiteral("U3"), QStringLiteral("U5"), QStringLiteral("U4")}));
    EXPECT_EQ(buildState().FuncOrderChanged, 1);

    // Cancel: the order stays and the check fails.
    whenShown([](FuncOrderWindow* w) { w->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); });
    setDialogs(&dlg);
    // BitBtn2 is queued by the timer set up above, so this run is cancelled. The check returns
    // false, FuncOrderChanged is cleared, and the order from the accepted run stays.
    const bool again = CheckFuncOrder(true);
    setDialogs(&ui.dialogs);
    EXPECT_FALSE(again);
    EXPECT_EQ(buildState().FuncOrderChanged, 0);
    EXPECT_EQ(funcOrder().ListFuncNum, (std::vector<int>{1, 0, 2, 4, 3}));
}

}  // namespace
}  // namespace movra
