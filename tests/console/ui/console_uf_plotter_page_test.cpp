// The U/f and recorder sub-pages of the console-data editor, offscreen:
// purposes at show, "Редактировать" on a recorder half, Cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleUFPlotterPageTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        model().TblParam = {tableParam("Inom", u"Номинальный ток", 301, 3, 1)};
    }
};

TEST_F(ConsoleUFPlotterPageTest, PurposesEditAndCancel) {
    consoleTables().PrmUF_SPOZur07[0].NameSearchPrm = QStringLiteral("imported");
    model().ProjectNastr.YesBaseID = 1;
    window.show();
    auto* uf = child<ConsoleGridView>("StringGrid_PrmUF");
    ASSERT_EQ(uf->rowCount(), 8);
    EXPECT_EQ(uf->item(0, 1)->text(), QStringLiteral("imported"));  // what the file holds is kept
    EXPECT_EQ(uf->item(1, 1)->text(), QStringLiteral(u"Частота точки 2"));
    auto* plot = child<ConsoleGridView>("StringGrid_Plot");
    auto* plot1 = child<ConsoleGridView>("StringGrid_Plot1");
    ASSERT_EQ(plot1->rowCount(), 5);
    EXPECT_EQ(plot->item(4, 2)->text(), QStringLiteral(u"Ток ПЭД фазы С"));
    EXPECT_EQ(plot1->item(4, 1)->text(), QStringLiteral(u"Ном. ток двиг"));
    window.Timer1Timer();
    EXPECT_FALSE(window.cancelButton()->isEnabled());  // the purposes are part of the baseline

    // The ID spin at 0 is refused; a chosen ID writes the setpoint half.
    plot1->setCurrentCell(2, 1);
    child<QSpinBox>("SpinEdit14")->setValue(0);
    child<QPushButton>("Button52")->click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Выберите ID!")});
    child<QSpinBox>("SpinEdit14")->setValue(301);
    EXPECT_EQ(child<QLabel>("Name_PlUst")->text(), QStringLiteral(u"Номинальный ток"));
    EXPECT_EQ(child<QLabel>("Label35")->text(), QStringLiteral("(3, 1)"));
    child<QPushButton>("Button52")->click();
    EXPECT_EQ(consoleTables().MassPlotter[2].IDust, 301u);
    EXPECT_EQ(plot1->item(2, 6)->text(), QStringLiteral("Inom"));
    window.Timer1Timer();
    EXPECT_TRUE(window.cancelButton()->isEnabled());

    window.ButCanselClick();
    EXPECT_EQ(consoleTables().MassPlotter[2].IDust, 0u);
    EXPECT_EQ(plot1->item(2, 3)->text(), QStringLiteral("0"));
    EXPECT_EQ(plot1->item(2, 2)->text(), QStringLiteral(u"Ном. ток двиг"));
    window.reject();
}

}  // namespace
}  // namespace movra::test
