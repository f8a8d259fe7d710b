// The function execution order: collection, gaps, duplicates, the saved order
// and the dialog answered through the scripted Dialogs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/sort_orders.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "test_support.h"

namespace movra {
namespace {

using test::NetlistWriter;

// A small function table: pin flags are all this order needs of the plug-in.
const unsigned char kPinsConst[] = {MOVRA_PIN_OUTPUT | MOVRA_PIN_S16 | MOVRA_PIN_READY};
// Each array gives the flags of a function's pins in pin order; an output pin marked READY has its
// net ready without any earlier block.
const unsigned char kPinsAdd[] = {MOVRA_PIN_S16, MOVRA_PIN_S16, MOVRA_PIN_OUTPUT | MOVRA_PIN_S16};
const unsigned char kPinsDelay[] = {MOVRA_PIN_S16, MOVRA_PIN_OUTPUT | MOVRA_PIN_S16 | MOVRA_PIN_READY};
const unsigned char kPinsText[] = {MOVRA_PIN_PASSIVE | MOVRA_PIN_TXT};
// Plug-in table in the C layout: a function's index here is what a component stores as
// NumOpisFunc.
OpisFuncMicroProg_type kFuncs[] = {
    {"CONST", "", kPinsConst, 0, 1, 0, 0, 0, 0},
    {"ADD", "", kPinsAdd, 0, 3, 0, 0, 1, 0},
    {"DELAY", "", kPinsDelay, 0, 2, 0, 0, 1, 0},
    {"NOTE", "", kPinsText, 0, 1, 0, 0, 1, 0},
};
// Indexes into kFuncs, as picked by Block::func.
constexpr int kConst = 0, kAdd = 1, kDelay = 2;

// One function component to write into the netlist: instance name, NUM attribute lines, function
// index and the pins given as pin number and net name.
struct Block {
    QString inst;
    QStringList nums;  // one "NUM" line each
    int func = kAdd;
    std::vector<std::pair<int, QString>> pins;
};

class FuncOrderTest : public ::testing::Test {
protected:
    // Every global state the order code reads is reset. The plug-in's 16- and 32-bit interface
    // pointers both point at the member iface_, which lives as long as the fixture.
    void SetUp() override {
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        resetBuildState();
        model().reset();
        iface_ = TRIFaceGUI{};
        iface_.TblFunc = kFuncs;
        iface_.CountFunc = 4;
        pluginState().IFaceGUI = &iface_;
        pluginState().IFaceGUIAdr32 = &iface_;
    }
    // The pointers are cleared before iface_ is destroyed, so no global holds a dangling
    // interface.
    void TearDown() override {
        pluginState().IFaceGUI = nullptr;
        pluginState().IFaceGUIAdr32 = nullptr;
        resetNetlist();
        resetNetCompiler();
        resetFuncOrder();
        resetBuildState();
        model().reset();
    }

    // Reads a netlist of these blocks (after `lead` non-function components)
    // and fills what the compiler would: function indexes, pin counts and lists.
    void load(const std::vector<Block>& blocks, int lead = 0) {
        // The netlist is written to a file in the temporary directory and read back, so the reader
        // checks each written block.
        NetlistWriter w;
        w.header();
        for (int i = 0; i < lead; ++i) w.component(QStringLiteral("TEXT%1").arg(i + 1), QStringLiteral("TEXT"));
        for (const Block& b : blocks) {
            auto& c = w.component(b.inst, QString::fromLatin1(kFuncs[b.func].NameFunc));
            for (const QString& n : b.nums) c.attr(QStringLiteral("NUM"), n);
            for (const auto& [pin, net] : b.pins) c.pin(pin, net);
        }
        // Nets are made from the pins used, plus one SPARE net that no pin joins.
        w.netsFromPins();
        w.net(QStringLiteral("SPARE"));
        const QString path = dir.filePath(QStringLiteral("drive.net"));
        w.save(path);
        // ASSERT_TRUE inside this void helper returns only from load; the calling test carries on.
        ASSERT_TRUE(ReadNetList(path));
        auto& comps = netlist().TblOpisComponentAll;
        NetCompilerState& nc = netCompiler();
        nc.ListFuncComp.clear();
        nc.ListConstComp.clear();
        // This relies on the reader keeping components in written order, because component i is
        // matched with block i - lead.
        for (std::size_t i = 0; i < comps.size(); ++i) {
            OpisComponent_type& c = comps[i];
            if (i < static_cast<std::size_t>(lead)) continue;
            const Block& b = blocks[i - static_cast<std::size_t>(lead)];
            c.NumOpisFunc = b.func;
            c.CountPin = kFuncs[b.func].CountPinFunc;
            // The const and function lists are built from the kind the reader gave each component,
            // not from the block's function index.
            if (c.KindComp == kind::Const) nc.ListConstComp.push_back(static_cast<int>(i));
            if (c.KindComp == kind::Function) nc.ListFuncComp.push_back(static_cast<int>(i));
        }
    }
    // A null num gives a block with no NUM line; any other text, even an unreadable one, is
    // written as it is.
    static Block blk(const QString& inst, const QString& num, std::vector<std::pair<int, QString>> pins = {}) {
        return Block{inst, num.isNull() ? QStringList{} : QStringList{num}, kAdd, std::move(pins)};
    }
    // Linear search by instance name; returns -1 if no component has that name.
    int idx(const QString& inst) const {
        const auto& t = netlist().TblOpisComponentAll;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].compInst == inst) return static_cast<int>(i);
        return -1;
    }
    QStringList names(const std::vector<int>& list) const {
        QStringList out;
        for (int i : list) out << netlist().TblOpisComponentAll.at(static_cast<std::size_t>(i)).compInst;
        return out;
    }
    // The current execution order as instance names.
    QStringList order() const { return names(funcOrder().ListFuncNum); }
    int modalCount() const {
        int n = 0;
        // Only records of kind "modal" count, so other dialog kinds do not raise the count.
        for (const DialogRecord& r : ui.dialogs.records()) n += r.kind == QStringLiteral("modal") ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
    TRIFaceGUI iface_{};
};

// Numbers 2, 0, 1 with no gap and no duplicate: the blocks run in number order, and no dialog,
// gap, change mark or log line appears.
TEST_F(FuncOrderTest, NumberedBlocksNeedNoDialog) {
    load({blk(QStringLiteral("U3"), QStringLiteral("2")), blk(QStringLiteral("U1"), QStringLiteral("0")),
          blk(QStringLiteral("U2"), QStringLiteral("1"))});

    ASSERT_TRUE(CheckFuncOrder(false));
    EXPECT_EQ(order(), (QStringList{QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
    EXPECT_EQ(modalCount(), 0);
    EXPECT_EQ(buildState().FuncNumGaps, 0);
    EXPECT_EQ(buildState().FuncNumGapsText, QString());
    EXPECT_EQ(buildState().FuncOrderChanged, 0);
    EXPECT_EQ(funcOrder().FuncOrderRecheck, 0);
    EXPECT_TRUE(ui.sink.logLines().isEmpty());
}

TEST_F(FuncOrderTest, GapTexts) {
    struct Case {
        QStringList nums;
        QString gaps;
        bool changed;
    };
    // Each run of missing numbers names the block that follows it. A long run is given as a range,
    // such as 1-249, and a short one as a list. A netlist with no numbered block reports number 0
    // as missing.
    const Case cases[] = {
        // Each run of missing numbers names the block numbered next.
        {{QStringLiteral("0"), QStringLiteral("2")}, S(u"1 (перед блоком U2 с номером 2)"), false},
        {{QStringLiteral("1"), QStringLiteral("2")}, S(u"0 (перед блоком U1 с номером 1)"), false},
        {{}, QStringLiteral("0"), false},
        {{QStringLiteral("0"), QStringLiteral("5")}, S(u"1, 2, 3, 4 (перед блоком U2 с номером 5)"), true},
        {{QStringLiteral("0"), QStringLiteral("250")}, S(u"1-249 (перед блоком U2 с номером 250)"), true},
        {{QStringLiteral("3"), QStringLiteral("-1"), QStringLiteral("-7")}, S(u"0, 1, 2 (перед блоком U1 с номером 3)"), true},
        {{QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2")},
         S(u"1 (перед блоком U3 с номером 2), 3 (перед блоком U1 с номером 4)"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nums.join(QLatin1Char(' ')).toStdString());
        // Order and build state are reset for each case, so gap texts and change marks from the
        // last case do not add up.
        resetFuncOrder();
        resetBuildState();
        std::vector<Block> blocks;
        for (int i = 0; i < c.nums.size(); ++i) blocks.push_back(blk(QStringLiteral("U%1").arg(i + 1), c.nums[i]));
        // The empty case still needs one function block, here with no NUM line at all.
        if (blocks.empty()) blocks.push_back(Block{QStringLiteral("U1"), {}, kAdd, {}});
        load(blocks);
        ASSERT_TRUE(CollectFuncOrder());
        EXPECT_EQ(buildState().FuncNumGapsText, c.gaps);
        // Every case has a gap, so the gap mark is 1 whether or not the order counts as changed.
        EXPECT_EQ(buildState().FuncNumGaps, 1);
        EXPECT_EQ(buildState().FuncOrderChanged != 0, c.changed);
    }
}

// A call number that is written but no whole number is damage, not a block
// without a number: the build stops naming it, before any dialog.
TEST_F(FuncOrderTest, DamagedCallNumbersStopTheCollection) {
    // Each bad value is text, a fraction, a number too large for int, or digits with trailing
    // letters; none counts as a missing number.
    for (const QString& bad : {QStringLiteral("x"), QStringLiteral("1.5"), QStringLiteral("99999999999"),
                               QStringLiteral("2147483648"), QStringLiteral("1x")}) {
        SCOPED_TRACE(bad.toStdString());
        resetFuncOrder();
        // The log is cleared for each case, so exactly one line is expected per bad value.
        ui.sink.clear();
        load({blk(QStringLiteral("U1"), QStringLiteral("0")), blk(QStringLiteral("U2"), bad)});
        EXPECT_FALSE(CheckFuncOrder(false));
        ASSERT_EQ(ui.sink.logLines().size(), 1);
        EXPECT_TRUE(ui.sink.logLines()[0].contains(QStringLiteral(u"компонент U2, атрибут NUM = \"%1\"").arg(bad)))
            << ui.sink.logLines()[0].toStdString();
        EXPECT_EQ(modalCount(), 0);
    }
}

// Blocks U1, U2 and U3 share 4, and U5 and U7 share 0. U9 also has 4 but uses function index 0,
// and U8 has -1; neither appears in a report.
TEST_F(FuncOrderTest, DuplicateNumbersAreReportedOncePerNumber) {
    Block late = blk(QStringLiteral("U9"), QStringLiteral("4"));
    late.func = kConst;  // function index 0: not counted as a duplicate
    load({blk(QStringLiteral("U1"), QStringLiteral("4")), blk(QStringLiteral("U5"), QStringLiteral("0")),
          blk(QStringLiteral("U2"), QStringLiteral("4")), blk(QStringLiteral("U3"), QStringLiteral("4")), late,
          blk(QStringLiteral("U7"), QStringLiteral("0")), blk(QStringLiteral("U8"), QStringLiteral("-1"))});

    // Duplicates fail the check before any dialog, leave both lists empty and set the recheck
    // mark.
    EXPECT_FALSE(CheckFuncOrder(false));
    // One line is logged per shared number, in the order of the first block of each.
    EXPECT_EQ(ui.sink.logLines(), (QStringList{QStringLiteral(u"Файл drive.net: Функции U1, U2, U3  имеют одинаковый номер 4!"),
                                               QStringLiteral(u"Файл drive.net: Функции U5, U7  имеют одинаковый номер 0!")}));
    EXPECT_TRUE(ui.sink.logPanelShown());
    EXPECT_TRUE(funcOrder().ListFuncNum.empty());
    EXPECT_TRUE(funcOrder().ListFuncNoNum.empty());
    EXPECT_EQ(funcOrder().FuncOrderRecheck, 1);
    EXPECT_EQ(modalCount(), 0);
}

// Numbers 5 and 3 alternate between the blocks, and U6 alone has 7.
TEST_F(FuncOrderTest, InterleavedDuplicatesKeepTheOrderOfTheirFirstBlocks) {
    load({blk(QStringLiteral("U1"), QStringLiteral("5")), blk(QStringLiteral("U2"), QStringLiteral("3")),
          blk(QStringLiteral("U3"), QStringLiteral("5")), blk(QStringLiteral("U4"), QStringLiteral("3")),
          blk(QStringLiteral("U5"), QStringLiteral("5")), blk(QStringLiteral("U6"), QStringLiteral("7"))});
    // One block asked on its own: itself and the later blocks of its number.
    std::vector<int> found;
    // Asked for U3, the lookup returns false and lists U3 and the later U5, but not the earlier
    // U1.
    EXPECT_FALSE(FindSameFuncNum(idx(QStringLiteral("U3")), found));
    EXPECT_EQ(names(found), (QStringList{QStringLiteral("U3"), QStringLiteral("U5")}));
    // The marks the lookup may have left are cleared, so the collection starts from unmarked
    // components.
    for (auto& c : netlist().TblOpisComponentAll) c.OrderMark = 0;

    // The collection still reports number 5 with all three blocks, before number 3, because U1
    // comes first.
    EXPECT_FALSE(CollectFuncOrder());
    EXPECT_EQ(ui.sink.logLines(), (QStringList{QStringLiteral(u"Файл drive.net: Функции U1, U3, U5  имеют одинаковый номер 5!"),
                                               QStringLiteral(u"Файл drive.net: Функции U2, U4  имеют одинаковый номер 3!")}));
}

TEST_F(FuncOrderTest, TwoNumLinesCollectionTakesTheFirstLookUpTheLast) {
    // A netlist with two values of NUM is refused by its reader; two lines
    // can still meet in a component's list (a test of the readers alone).
    Block a{QStringLiteral("UA"), {QStringLiteral("1")}, kAdd, {}};
    load({a, blk(QStringLiteral("UB"), QStringLiteral("0"))});
    const int ua = idx(QStringLiteral("UA"));
    // The attribute lines are replaced after reading, so the reader's own check on NUM values is
    // bypassed.
    netlist().TblOpisComponentAll[std::size_t(ua)].ListAttr =
        QStringList{QStringLiteral("\"NUM\" \"1\")"), QStringLiteral("\"NUM\" \"5\")")};
    // The first reader takes the first NUM line and the other reader takes the last.
    EXPECT_EQ(GetFuncNumFirst(ua), 1);
    EXPECT_EQ(GetFuncNum(ua), 5);

    ASSERT_TRUE(CollectFuncOrder());
    // The collection orders by the first value: UB (0) before UA (1).
    EXPECT_EQ(order(), (QStringList{QStringLiteral("UB"), QStringLiteral("UA")}));
    EXPECT_EQ(buildState().FuncNumGapsText, QString());
    EXPECT_EQ(buildState().FuncOrderChanged, 1);  // 5 is beyond the two ordered blocks
}

TEST_F(FuncOrderTest, CallNumberReaders) {
    struct Case {
        QStringList attrs;
        int first, last;
    };
    const Case cases[] = {
        {{QStringLiteral("\"NUM\" \"7\")")}, 7, 7},
        {{QStringLiteral("\"NUM\" \"\")")}, -1, -1},
        {{QStringLiteral("\"NUM\" \"x\")"), QStringLiteral("\"NUM\" \"3\")")}, -1, 3},
        {{QStringLiteral("\"NUM\"  \"3\")")}, 3, -1},  // two blanks: only the first reader finds it
        {{QStringLiteral("\"NUM\" \"3")}, -1, -1},
        {{QStringLiteral("\"NUMX\" \"3\")")}, -1, -1},
        {{}, -1, -1},
    };
    // One empty component is enough for these cases; each case replaces its attribute lines.
    netlist().TblOpisComponentAll.resize(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs.join(QLatin1Char('|')).toStdString());
        netlist().TblOpisComponentAll[0].ListAttr = c.attrs;
        EXPECT_EQ(GetFuncNumFirst(0), c.first);
        EXPECT_EQ(GetFuncNum(0), c.last);
    }
}

TEST_F(FuncOrderTest, UnnumberedBlockWaitsForTheDialog) {
    // U1's output and U2's input share net A, and U2 has the unnumbered -1, so it waits for the
    // dialog.
    load({blk(QStringLiteral("U1"), QStringLiteral("0"), {{3, QStringLiteral("A")}}),
          blk(QStringLiteral("U2"), QStringLiteral("-1"), {{1, QStringLiteral("A")}, {3, QStringLiteral("B")}}),
          blk(QStringLiteral("U3"), QStringLiteral("1"))});
    // The user places U2 first and confirms.
    QVariantMap answer;
    // The answer gives the order as component indexes, an empty waiting list and a change flag;
    // the scripted dialogs return it to the next modal call.
    answer.insert(QStringLiteral("order"), QVariantList{idx(QStringLiteral("U2")), idx(QStringLiteral("U1")), idx(QStringLiteral("U3"))});
    answer.insert(QStringLiteral("waiting"), QVariantList{});
    answer.insert(QStringLiteral("changed"), true);
    ui.dialogs.queue(QVariant(answer));

    ASSERT_TRUE(CheckFuncOrder(false));
    ASSERT_EQ(modalCount(), 1);
    const DialogRecord rec = ui.dialogs.records().back();
    EXPECT_EQ(rec.text, QStringLiteral("FuncOrder"));
    EXPECT_EQ(order(), (QStringList{QStringLiteral("U2"), QStringLiteral("U1"), QStringLiteral("U3")}));
    // The confirmed order is also kept as instance names in FuncOrderList.
    EXPECT_EQ(*funcOrder().FuncOrderList, order());
    EXPECT_TRUE(funcOrder().ListFuncNoNum.empty());
    EXPECT_EQ(buildState().FuncOrderChanged, 1);
    // The change is logged once, and nothing waits after the answer.
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Порядок функций изменен!")});
    // U1's output was ready before the dialog; U2's output once it was placed.
    EXPECT_EQ(IsNetVarReady(QStringLiteral("A")), 1);
    EXPECT_EQ(IsNetVarReady(QStringLiteral("B")), 1);
}

TEST_F(FuncOrderTest, DialogDataAndDefaultAnswerPlacesWaitingBlocksLast) {
    // U2 (-2) and U3 (no NUM) both wait. No answer is queued, so the dialog's default answer is
    // used.
    load({blk(QStringLiteral("U1"), QStringLiteral("1")), blk(QStringLiteral("U2"), QStringLiteral("-2")),
          blk(QStringLiteral("U3"), QString()), blk(QStringLiteral("U4"), QStringLiteral("0"))});
    ASSERT_TRUE(CheckFuncOrder(false));
    // The default answer keeps the numbered blocks in number order and puts the waiting blocks
    // after them, in their netlist order.
    EXPECT_EQ(order(), (QStringList{QStringLiteral("U4"), QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
    EXPECT_EQ(buildState().FuncOrderChanged, 1);

    // What the dialog is given.
    resetFuncOrder();
    ASSERT_TRUE(CollectFuncOrder());
    // The dialog is given the numbered order and the waiting blocks as component index lists, with
    // the ask flag from the first argument.
    const QVariantMap d = funcOrderDialogData(true, false);
    EXPECT_EQ(d.value(QStringLiteral("ask")).toBool(), true);
    EXPECT_EQ(d.value(QStringLiteral("order")).toList(), (QVariantList{idx(QStringLiteral("U4")), idx(QStringLiteral("U1"))}));
    EXPECT_EQ(d.value(QStringLiteral("waiting")).toList(), (QVariantList{idx(QStringLiteral("U2")), idx(QStringLiteral("U3"))}));
}

TEST_F(FuncOrderTest, CancelFailsAndForgetsTheChange) {
    load({blk(QStringLiteral("U1"), QStringLiteral("0")), blk(QStringLiteral("U2"), QString())});
    // A false answer stands for the dialog being cancelled.
    ui.dialogs.queue(false);
    EXPECT_FALSE(CheckFuncOrder(false));
    EXPECT_EQ(buildState().FuncOrderChanged, 0);
    EXPECT_EQ(funcOrder().FuncOrderRecheck, 1);
    // After cancel only the numbered block U1 is in the order; the change mark is cleared and a
    // recheck is asked for.
    EXPECT_EQ(order(), QStringList{QStringLiteral("U1")});
}

TEST_F(FuncOrderTest, AnswerWithForeignOrRepeatedBlocksKeepsEveryBlockOnce) {
    load({blk(QStringLiteral("U1"), QStringLiteral("0")), blk(QStringLiteral("U2"), QString()),
          blk(QStringLiteral("U3"), QStringLiteral("1"))});
    QVariantMap answer;
    // The answer has the out-of-range indexes 999 and -4 and names U3 twice.
    answer.insert(QStringLiteral("order"), QVariantList{idx(QStringLiteral("U3")), 999, idx(QStringLiteral("U3")), -4});
    ui.dialogs.queue(QVariant(answer));
    ASSERT_TRUE(CheckFuncOrder(true));
    // Bad indexes are dropped, U3 is placed once, and the unnamed blocks U1 and U2 follow in their
    // collected order.
    EXPECT_EQ(order(), (QStringList{QStringLiteral("U3"), QStringLiteral("U1"), QStringLiteral("U2")}));
}

TEST_F(FuncOrderTest, SavedOrderThatDiffersRenumbersOnTheNextBuild) {
    const std::vector<Block> blocks{blk(QStringLiteral("U1"), QStringLiteral("0")), blk(QStringLiteral("U2"), QStringLiteral("1")),
                                    blk(QStringLiteral("U3"), QStringLiteral("2"))};
    load(blocks);
    // A check with no missing numbers opens no dialog, so no order is saved yet.
    ASSERT_TRUE(CheckFuncOrder(false));
    EXPECT_EQ(funcOrder().FuncOrderList->size(), 0);  // no dialog: nothing confirmed

    // The menu command: the user moves U3 up and confirms.
    QVariantMap answer;
    answer.insert(QStringLiteral("order"), QVariantList{idx(QStringLiteral("U1")), idx(QStringLiteral("U3")), idx(QStringLiteral("U2"))});
    answer.insert(QStringLiteral("changed"), true);
    ui.dialogs.queue(QVariant(answer));
    // The change mark is cleared before each step, so every check below is judged on its own
    // effect.
    buildState().FuncOrderChanged = 0;
    // With true the dialog opens even though every block is numbered, and the answer moves U3 up.
    ASSERT_TRUE(CheckFuncOrder(true));
    EXPECT_EQ(*funcOrder().FuncOrderList, (QStringList{QStringLiteral("U1"), QStringLiteral("U3"), QStringLiteral("U2")}));

    // The next build with the unchanged netlist: the order counts as changed and
    // comes from the netlist's numbers again, without a dialog.
    buildState().FuncOrderChanged = 0;
    // The same netlist is read again: its numbers no longer match the saved names, so the order
    // comes from the numbers, marked as changed, with no second dialog.
    load(blocks);
    ASSERT_TRUE(CheckFuncOrder(false));
    EXPECT_EQ(buildState().FuncOrderChanged, 1);
    EXPECT_EQ(order(), (QStringList{QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
    EXPECT_EQ(modalCount(), 1);
}

TEST_F(FuncOrderTest, MatchingSavedOrderIsKeptForTheNewComponentIndexes) {
    // The second block has a lower-case name, to show the saved order is matched without regard to
    // case.
    const std::vector<Block> blocks{blk(QStringLiteral("U1"), QStringLiteral("0")), blk(QStringLiteral("u2"), QStringLiteral("1"))};
    load(blocks);
    // No answer is queued, so the default answer confirms the collected order.
    ASSERT_TRUE(CheckFuncOrder(true));  // confirmed unchanged
    EXPECT_EQ(*funcOrder().FuncOrderList, (QStringList{QStringLiteral("U1"), QStringLiteral("u2")}));
    funcOrder().FuncOrderList = QStringList{QStringLiteral("u1"), QStringLiteral("U2")};  // letter case does not count

    // Two components more in front: the same blocks have other indexes now.
    buildState().FuncOrderChanged = 1;
    // Two TEXT components are put in front, which moves the blocks to indexes 2 and 3.
    load(blocks, 2);
    ASSERT_TRUE(CheckFuncOrder(false));
    // The saved names match, so the order is taken over for the new indexes and the change mark
    // set before is cleared.
    EXPECT_EQ(buildState().FuncOrderChanged, 0);
    EXPECT_EQ(funcOrder().ListFuncNum, (std::vector<int>{2, 3}));
    EXPECT_EQ(modalCount(), 1);
}

TEST_F(FuncOrderTest, ReadyMarksInTheTableOfTheAddressWidth) {
    // The same case runs with 16-bit and 32-bit addresses; the address width comes from the
    // project setting.
    for (int adr32 : {0, 1}) {
        SCOPED_TRACE(adr32);
        resetFuncOrder();
        model().ProjectNastr.CodAdrShbln = static_cast<std::uint8_t>(adr32);
        // The constant's output pin is READY and feeds U1, while the delay's READY output DL feeds
        // U1 too.
        Block k{QStringLiteral("CONST1"), {}, kConst, {{1, QStringLiteral("K")}}};
        Block d{QStringLiteral("D1"), {}, kDelay, {{1, QStringLiteral("IN")}, {2, QStringLiteral("DL")}}};
        load({k, blk(QStringLiteral("U1"), QStringLiteral("0"), {{1, QStringLiteral("K")}, {2, QStringLiteral("DL")}, {3, QStringLiteral("S")}}),
              d, blk(QStringLiteral("U2"), QString(), {{1, QStringLiteral("S")}, {3, QStringLiteral("T")}})});
        if (adr32) {
            // With 32-bit addresses the nets must have been read into the 32-bit table, where the
            // ready marks are kept.
            ASSERT_FALSE(netlist().TblNetVar32.empty());
        }
        ASSERT_TRUE(CheckFuncOrder(true));  // default answer: U2 and D1 placed at the end
        EXPECT_EQ(IsNetVarReady(QStringLiteral("K")), 1);   // constant's ready pin
        EXPECT_EQ(IsNetVarReady(QStringLiteral("DL")), 1);  // delay's ready output
        EXPECT_EQ(IsNetVarReady(QStringLiteral("S")), 1);   // output of a numbered block
        // IN is the delay's input, and no block drives it, so it is never marked ready.
        EXPECT_EQ(IsNetVarReady(QStringLiteral("IN")), 0);
        EXPECT_EQ(IsNetVarReady(QStringLiteral("T")), 1);   // placed by the answer

        // Pin details of U2, read from the table of the current width: three ADD pins in pin
        // order.
        const std::vector<FuncPin> pins = funcPins(idx(QStringLiteral("U2")), adr32 != 0);
        ASSERT_EQ(pins.size(), 3u);
        EXPECT_FALSE(pins[0].output);
        // Pin 1 is an input on net S, ready because numbered U1 drives it.
        EXPECT_TRUE(pins[0].ready);
        // Pin 2 has no net, so its net name is empty.
        EXPECT_EQ(pins[1].net, QString());
        EXPECT_TRUE(pins[2].output);
        EXPECT_EQ(pins[2].net, QStringLiteral("T"));
    }
}

TEST_F(FuncOrderTest, SortOrdersOfTheWaitingList) {
    // Every block lacks a number, so all five wait; the lists are sorted by the given compare.
    load({blk(QStringLiteral("U10"), QString()), blk(QStringLiteral("U2"), QString()), blk(QStringLiteral("A7"), QString()),
          blk(QStringLiteral("U"), QString()), blk(QStringLiteral("U02"), QString())});
    std::vector<int> list{0, 1, 2, 3, 4};
    sortFuncList(list, CompareCompInst);
    // Names sort by letters and then by number, so U2 and U02 read as equal and keep their list
    // order.
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("A7"), QStringLiteral("U"), QStringLiteral("U2"), QStringLiteral("U02"),
                                        QStringLiteral("U10")}));
    netlist().TblOpisComponentAll[0].originalName = QStringLiteral("ZZ");
    netlist().TblOpisComponentAll[2].originalName = QStringLiteral("AB");
    list = {0, 1, 2, 3, 4};
    // By prototype, AB sorts first and ZZ last; the other blocks share the ADD prototype and stay
    // in between.
    sortFuncList(list, CompareOriginalName);
    EXPECT_EQ(names(list).first(), QStringLiteral("A7"));
    EXPECT_EQ(names(list).last(), QStringLiteral("U10"));
}

}  // namespace
}  // namespace movra
