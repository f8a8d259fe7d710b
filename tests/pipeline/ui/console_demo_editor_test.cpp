// The console demo's data editor, opened offscreen after "Собрать все" as the
// "SPO" button opens it: the events, the alarm word and the route the demo
// ships with are on its pages.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTreeWidget>

#include "../console_demo_project.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_troubl_page.h"
#include "core/console_tables.h"

namespace movra::test {
namespace {

using ConsoleDemoEditorTest = ConsoleDemoTest;

TEST_F(ConsoleDemoEditorTest, EditorShowsTheDemosEventsAlarmWordAndRoute) {
    ASSERT_TRUE(buildDemo());
    ASSERT_TRUE(enabled[cmd::Spo]);
    // What "SPO" does before it shows the editor.
    ReadIniSPO();
    ConsoleEditorWindow window;
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSh_TroublSut")));

    EXPECT_EQ(consoleTables().MassTrend_type.size(), 3u);
    auto* page = window.findChild<ConsoleTroublPage*>();
    ASSERT_NE(page, nullptr);
    QTreeWidget* tree = page->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* word = tree->topLevelItem(0);
    ASSERT_EQ(word->childCount(), 3);
    // The alarm with a route is marked as such.
    EXPECT_EQ(word->child(0)->text(0), QStringLiteral(u"-->Перегрев  "));
    EXPECT_EQ(word->child(1)->text(0), QStringLiteral(u"Обрыв фазы"));
    EXPECT_EQ(word->child(2)->text(0), QStringLiteral(u"Перегрузка"));
    window.reject();
}

}  // namespace
}  // namespace movra::test
