// The console menu tree from the menu table: top items by their first
// position, the items of their submenus as direct children, and the refusal
// without a parameter system.
#include <gtest/gtest.h>

#include "console/menu_tree.h"
#include "core/project_model.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Flattens the tree pre-order into one "text|state|image|selected" line per node, each level
// indented by two more blanks, so a whole tree compares in one EXPECT_EQ.
QStringList dumpMenu(const std::vector<PultTreeNode>& nodes, int depth = 0) {
    QStringList out;
    for (const PultTreeNode& n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) +
                   QStringLiteral("%1|%2|%3|%4").arg(n.text).arg(n.stateIndex).arg(n.imageIndex).arg(n.selectedIndex);
        out << dumpMenu(n.children, depth + 1);
    }
    return out;
}

class MenuTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        // One parameter row is enough for BuildMenuTree to build; with TblParam empty it refuses
        // instead.
        model().TblParam.resize(1);
    }
    void TearDown() override { model().reset(); }
    ScopedUi ui;
};

// Each hex digit of LEVEL, lowest first, is one position: 0x21 means first position 1 and second
// position 2, so A2 goes under the top item at 1. A row whose lowest digit is 0 is dropped, state
// stays -1, Flags becomes the selected index, and the image is the highest non-zero digit (D at
// 0x1231 gets 1, B at 0x31 gets 3). B, C and D share second position 3 and come out B, C, D, not
// in table order.
TEST_F(MenuTreeTest, TwoLevelsFromTheLevelPositions) {
    struct Item {
        const char* name;
        int level;
        int flags;
    };
    const struct {
        const char* what;
        std::vector<Item> items;
        QStringList tree;
    } cases[] = {
        {"submenus under their top items, in table order",
         {{"A", 0x01, 7}, {"B", 0x02, 8}, {"A1", 0x11, 1}, {"A2", 0x21, 2}, {"B1", 0x12, 3}},
         {"A|-1|1|7", "  A1|-1|1|1", "  A2|-1|2|2", "B|-1|2|8", "  B1|-1|1|3"}},
        {"no first-level position: not shown", {{"A", 0x01, 0}, {"X", 0x10, 0}}, {"A|-1|1|0"}},
        {"equal levels both appear", {{"A", 0x03, 0}, {"P", 0x13, 1}, {"Q", 0x13, 2}, {"A'", 0x03, 5}},
         {"A|-1|3|0", "  P|-1|1|1", "  Q|-1|1|2", "A'|-1|3|5", "  P|-1|1|1", "  Q|-1|1|2"}},
        {"deeper items flat under the top item, second position first",
         {{"A", 0x01, 0}, {"D", 0x1231, 0}, {"C", 0x231, 0}, {"B", 0x31, 0}, {"E", 0x41, 0}},
         {"A|-1|1|0", "  B|-1|3|0", "  C|-1|2|0", "  D|-1|1|0", "  E|-1|4|0"}},
        {"empty table", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model().TblMenuU.clear();
        for (const Item& i : c.items) {
            TMenuU m;
            m.Name = QString::fromLatin1(i.name);
            m.LEVEL = std::uint16_t(i.level);
            m.Flags = std::uint8_t(i.flags);
            model().TblMenuU.push_back(m);
        }
        // The stale "old" node must vanish, because the build replaces the roots rather than
        // appending; the empty table leaves none.
        std::vector<PultTreeNode> roots{{QStringLiteral("old"), -1, -1, 0, {}}};
        ASSERT_TRUE(BuildMenuTree(roots));
        QStringList expected;
        for (const QString& s : c.tree) expected << s;
        EXPECT_EQ(dumpMenu(roots), expected);
    }
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(MenuTreeTest, NoParameterSystemIsRefused) {
    model().TblParam.clear();
    model().TblMenuU.resize(1);
    model().TblMenuU[0].LEVEL = 1;
    std::vector<PultTreeNode> roots{{QStringLiteral("old"), -1, -1, 0, {}}};
    // A menu row exists, but the empty parameter table still refuses, with one message and the old
    // roots untouched.
    EXPECT_FALSE(BuildMenuTree(roots));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Не создана система параметров!")});
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].text, QStringLiteral("old"));
}

}  // namespace
}  // namespace movra::test
