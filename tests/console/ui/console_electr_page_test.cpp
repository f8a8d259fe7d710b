// The electricity-meter sub-pages of the console-data editor, offscreen: the
// journal boxes and their flags, and the change control they drive.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

TEST(ConsoleElectrPageTest, JournalBoxesSetTheirOwnFlag) {
    QTemporaryDir dir;
    ScopedUi ui;
    resetConsoleProject(dir);
    ConsoleEditorWindow window;  // shapes the flags at creation
    auto& flags = consoleTables().GurnalElectr;
    flags[1] = true;  // as loaded from the file, under a hidden box
    window.show();
    const auto box = [&](int k) { return window.findChild<QCheckBox*>(QStringLiteral("ChBoxE%1").arg(k)); };
    EXPECT_FALSE(box(1)->isVisibleTo(window.page(QStringLiteral("TabSheetE1"))));
    EXPECT_FALSE(box(2)->isVisibleTo(window.page(QStringLiteral("TabSheetE2"))));
    EXPECT_TRUE(box(4)->isVisibleTo(window.page(QStringLiteral("TabSheetE4"))));
    EXPECT_TRUE(box(2)->isChecked());
    EXPECT_EQ(box(4)->text(), QStringLiteral(u"Просмотр в журнале эектроенергии"));
    auto* grid = window.findChild<ConsoleGridView*>(QStringLiteral("StringGrE20"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 28);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("0"));

    window.Timer1Timer();
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    box(4)->click();  // "Текущие"
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, true, false, false}));
    window.Timer1Timer();
    EXPECT_TRUE(window.cancelButton()->isEnabled());
    EXPECT_TRUE(window.applyButton()->isEnabled());
    window.ButCanselClick();
    EXPECT_FALSE(flags[3]);
    EXPECT_FALSE(box(4)->isChecked());
    EXPECT_TRUE(flags[1]);
    window.reject();
}

}  // namespace
}  // namespace movra::test
