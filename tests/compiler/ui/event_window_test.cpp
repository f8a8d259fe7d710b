// The event window and its "Test Event" command.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>
#include <QTreeWidget>

#include "core/not_built.h"
#include "../../core/ui/main_window_fixture.h"
#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/netlist_events.h"
#include "compiler/ui/event_window.h"

namespace movra::test {
namespace {

class EventWindowTest : public MainWindowTest {
protected:
    // Each test starts with empty netlist and event tables because the fixture resets them right
    // after the base setup; TearDown resets them again before the base teardown so that no test's
    // data carries into the next.
    void SetUp() override {
        MainWindowTest::SetUp();
        resetNetlist();
        resetEventTables();
    }
    void TearDown() override {
        resetNetlist();
        resetEventTables();
        MainWindowTest::TearDown();
    }
    // Event 33 "Защита" of group JG2 with values 0 and 1; JT1 starts from both,
    // recording parameter 2/5; JT9 is started by nothing.
    void fillEvents() {
        // Group 2 and id 5 match the first two fields of every MassPrm entry below, which is why
        // the expected rows read "(02,05)" followed by this FullName.
        TParam p;
        p.IDGR = 2;
        p.IDPRM = 5;
        p.FullName = QStringLiteral(u"Ток");
        model().TblParam.push_back(p);
        TEventNet e;
        e.EventNum = 33;
        e.EventText = QStringLiteral(u"Защита");
        // Two values with indexes 0 and 1, so the trend tree lists this event as "(0, 1, )".
        for (int i = 0; i < 2; ++i) {
            TREvt v;
            v.ValueIndex = i;
            v.ValueText = i ? QStringLiteral(u"Авария") : QStringLiteral(u"Норма");
            v.TrendName = QStringLiteral("JT1");
            // Only the last field differs between the two values, and the expected left tree shows
            // a parameter child under just one of the value rows.
            v.MassPrm = {{2, 5, 0.0f, 0, static_cast<std::uint8_t>(i)}};  // the flag hides it in the left tree
            e.MassValue.push_back(v);
        }
        TEventNet silent;  // no text: shown nowhere
        silent.EventNum = 34;
        // This event has the same values but no EventText, and the expected lists show no 034 row
        // in any tree.
        silent.MassValue = e.MassValue;
        eventTables().MassGEventNet = {TGGEventNet{QStringLiteral("JG2"), 2, {e, silent}}};
        // No value names JT9 as its trend, so trees 1 and 2 show it as a bare top-level row with
        // no children.
        TOpisJT t1, t9;
        t1.Name = QStringLiteral("JT1");
        t9.Name = QStringLiteral("JT9");
        netlist().TblOpisJT = {t1, t9};
    }
    // Flattens a tree depth-first into one string per row, with one leading dot per level, so
    // "..00" marks a grandchild of a top-level row.
    static QStringList texts(QTreeWidget* t) {
        QStringList out;
        // The lambda is held in a std::function so that it can call itself.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth, QLatin1Char('.')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < t->topLevelItemCount(); ++i) walk(t->topLevelItem(i), 0);
        return out;
    }
};

TEST_F(EventWindowTest, TreesShowTheEventsTrendsAndParameters) {
    fillEvents();
    EventWindow w;
    w.refill();
    EXPECT_EQ(texts(w.tree(0)), (QStringList{QStringLiteral(u"JG2 033 Защита"), QStringLiteral(u".-->JT1  000  Норма"),
                                             QStringLiteral(u".-->JT1  001  Авария"),
                                             QStringLiteral(u"..00  0261 (02,05) Ток")}));
    EXPECT_EQ(texts(w.tree(1)), (QStringList{QStringLiteral("JT1"), QStringLiteral(u".033  Защита (0, 1, )"), QStringLiteral("JT9")}));
    EXPECT_EQ(texts(w.tree(2)), (QStringList{QStringLiteral("JT1"), QStringLiteral(u".00  0261 (02,05) Ток"), QStringLiteral("JT9")}));
    // The trees open fully expanded, so the button first offers to collapse; one click collapses
    // the first top-level row and swaps the label.
    EXPECT_EQ(w.expandButton(0)->text(), QStringLiteral(u"Свернуть"));
    w.expandButton(0)->click();
    EXPECT_EQ(w.expandButton(0)->text(), QStringLiteral(u"Развернуть"));
    EXPECT_FALSE(w.tree(0)->topLevelItem(0)->isExpanded());
}

// fillEvents is not called, so the parameter table is empty and each of the three trees reports it
// once.
TEST_F(EventWindowTest, EmptyParameterTableShowsOneBoxPerTree) {
    EventWindow w;
    w.refill();
    EXPECT_EQ(ui.dialogs.texts(), QStringList(3, QStringLiteral(u"Не создана система параметров!")));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.tree(i)->topLevelItemCount(), 0);
}

TEST_F(EventWindowTest, CommandRefusesBeforeABuildAndOpensOneWindow) {
    MainWindow& w = start();
    connectEventWindowCommand(w);
    QAction* a = w.command(cmd::TestEvent);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isEnabled());
    // QAction::trigger does nothing on a disabled action, so an empty dialog log is also accepted.
    a->trigger();  // a stray trigger before the build is refused
    EXPECT_TRUE(ui.dialogs.texts().isEmpty() || ui.dialogs.texts().last() == notBuiltText());
    // The refusal itself is the plain message of the platform, not an error box.
    ui.dialogs.clear();
    // Enabling the action lets its handler run while ProjectBuilt is unset, which must give
    // exactly one showMessage record.
    a->setEnabled(true);
    a->trigger();
    a->setEnabled(false);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].kind, QStringLiteral("showMessage"));
    EXPECT_EQ(ui.dialogs.records()[0].text, notBuiltText());

    fillEvents();
    mainState().ProjectBuilt = 1;
    a->setEnabled(true);
    // The second trigger must reuse the open window, so only one subwindow holds a FormEvent
    // widget.
    a->trigger();
    a->trigger();
    int open = 0;
    for (QMdiSubWindow* f : w.ListWin().items())
        if (f->widget() && f->widget()->objectName() == QStringLiteral("FormEvent")) ++open;
    EXPECT_EQ(open, 1);
}

}  // namespace
}  // namespace movra::test
