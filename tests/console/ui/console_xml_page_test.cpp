// The XML, auto-adaptation and dynamogram sub-pages of the console-data
// editor, offscreen: an entry added through the page's controls, and the two
// switches with what they show, outside Apply and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "console/console_xml.h"
#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleXmlPageTest : public ConsoleEditorTest {
protected:
    // The auto-adaptation and dynamogram records are cleared here as well, because their switches
    // stay outside Apply and Cancel and would otherwise carry over from an earlier test.
    void SetUp() override {
        resetConsoleProject();
        autoadapt() = {};
        dinamogr() = {};
        // tableParam takes symbol, name, ID, group and number, so the spins set to group 2, number
        // 3 below find this parameter.
        model().TblParam = {tableParam("Fout", u"Выходная частота", 201, 2, 3)};
        // One trend type with ID 42 and a single parameter slot; the auto-adaptation combo lists
        // its ID.
        TTrend_type e;
        e.ID = 42;
        e.Typ = 10;
        e.MassAdrPrm.resize(1);
        consoleTables().MassTrend_type = {e};
    }
};

TEST_F(ConsoleXmlPageTest, AddThroughTheControls) {
    window.show();
    auto* grid = child<ConsoleGridView>("StringGrXML");
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral(u"Наим. Prm для XML"));
    child<QSpinBox>("SpinEdXML1")->setValue(2);
    child<QSpinBox>("SpinEdXML2")->setValue(3);
    EXPECT_EQ(child<QLabel>("LabXML1")->text(), QStringLiteral(u"Выходная частота"));
    // With no XML symbol typed, the add is refused with a message.
    child<QPushButton>("ButtXML1")->click();
    EXPECT_EQ(ui.dialogs.texts(),
              QStringList{QStringLiteral(u"Введите символьное обозначение параметра для файла XML!")});
    child<QLineEdit>("EdXML1")->setText(QStringLiteral("Freq"));
    // setText does not emit textEdited, so the test emits it to reach the page's handler as typing
    // would.
    Q_EMIT child<QLineEdit>("EdXML1")->textEdited(QStringLiteral("Freq"));
    child<QPushButton>("ButtXML1")->click();
    ASSERT_EQ(consoleTables().MassPrmXML_Mass.size(), 1u);
    // The first entry gets index 0, and column 4 shows the chosen parameter's symbol.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("Fout"));
    // Timer1Timer compares against the baseline and enables Cancel; the add counts as a change.
    window.Timer1Timer();
    EXPECT_TRUE(window.cancelButton()->isEnabled());
    // Cancel drops the added entry and empties the grid row.
    window.ButCanselClick();
    EXPECT_TRUE(consoleTables().MassPrmXML_Mass.empty());
    EXPECT_TRUE(grid->item(0, 1)->text().isEmpty());
    window.reject();
}

TEST_F(ConsoleXmlPageTest, SwitchesShowTheirGroupsOutsideTheChangeControl) {
    window.show();
    QWidget* autoPage = window.page(QStringLiteral("TabSheet_AutoA"));
    QWidget* dinPage = window.page(QStringLiteral("TabSheet15"));
    auto* events = child<ConsoleGridView>("StGridA1")->parentWidget();
    // The dynamogram settings are the first group box beside the switch.
    auto* settings = child<QCheckBox>("ChBoxDin")->parentWidget()->findChildren<QGroupBox*>().value(0);
    ASSERT_NE(settings, nullptr);
    // Both groups start hidden, because SetUp cleared both switches.
    EXPECT_FALSE(events->isVisibleTo(autoPage));
    EXPECT_FALSE(settings->isVisibleTo(dinPage));
    EXPECT_EQ(child<QComboBox>("CombBoxAut1")->count(), 1);
    EXPECT_EQ(child<QComboBox>("CombBoxAut1")->itemText(0), QStringLiteral("42"));
    EXPECT_EQ(child<ConsoleGridView>("StGridA2")->horizontalHeaderItem(4)->text(), QStringLiteral("Sym Prm"));

    // Each click writes straight into the shared record and shows its group.
    child<QCheckBox>("ChBoxAutA")->click();
    child<QCheckBox>("ChBoxDin")->click();
    EXPECT_TRUE(autoadapt().AutoAdaptMode);
    EXPECT_TRUE(dinamogr().DinamogrOn);
    EXPECT_TRUE(events->isVisibleTo(autoPage));
    EXPECT_TRUE(settings->isVisibleTo(dinPage));
    // The switches are not part of the baseline: Cancel stays disabled, and pressing it does not
    // turn the mode back off.
    window.Timer1Timer();
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    window.ButCanselClick();
    EXPECT_TRUE(autoadapt().AutoAdaptMode);
    window.reject();

    // Reopened, the window still shows the mode on, and switching it off hides the events again.
    window.show();  // kept for the rest of the run
    EXPECT_TRUE(child<QCheckBox>("ChBoxAutA")->isChecked());
    EXPECT_TRUE(events->isVisibleTo(autoPage));
    child<QCheckBox>("ChBoxAutA")->click();
    EXPECT_FALSE(events->isVisibleTo(autoPage));
    window.reject();
}

}  // namespace
}  // namespace movra::test
