// The pages "АСУ" and "ТМС" of the console-data editor, offscreen: filled at
// show, a setting label clicked, pairs added with the buttons and taken back
// by Cancel, the protocol page change and the editors by the key mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"
#include "../console_fixture.h"

namespace movra::test {
namespace {

// The fixture fills one parameter table and both protocol tables so that each page shows exactly
// one row. The ID/group/number triples in the tables are the ones given to tableParam, so every
// label and grid cell can resolve a name.
class ConsolePolzProtPageTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        // tableParam takes the name, the full name, then ID, group and number. For example, Adr is
        // 301/3/1, which PrmAdr names below and Label11 shows as "301(3/1) Адрес АСУ".
        model().TblParam = {tableParam("Iact", u"Активный ток", 102, 1, 1), tableParam("Fout", u"Выходная частота", 201, 2, 3),
                            tableParam("Adr", u"Адрес АСУ", 301, 3, 1)};
        auto& t = consoleTables();
        // The count of 1 agrees with the single row of MassPrmIsxPolzProtASU, and the grid is
        // asserted to show that one row.
        t.NastrPolzProtASU.countPrmIsxProt = 1;
        t.NastrPolzProtASU.PrmAdr = {301, 3, 1};
        t.NastrPolzProtASU.PrmStopByte = {201, 2, 3};
        t.MassPrmIsxPolzProtASU = {{102, 1, 1}};
        t.NastrPolzProtTMC.PrmSpeed = {301, 3, 1};
        // This is one TMC row with a count of 1. It pairs the source 102/1/1 (Iact) with 201/2/3
        // (Fout), which StringGridTMC shows as "102(1/1)" in column 2.
        t.MassPolzProtTMC = {1, {{102, 1, 1, 201, 2, 3}}};
    }
    // Only a release at (2,2) is sent, with no press. The Label11 check below relies on the label
    // reacting to this release alone.
    static void click(QWidget* w) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
};

TEST_F(ConsolePolzProtPageTest, FilledAtShowAndPairsTakenBackByCancel) {
    window.show();
    auto* asu = child<ConsoleGridView>("StringGrid5");
    ASSERT_EQ(asu->rowCount(), 1);
    EXPECT_EQ(asu->horizontalHeaderItem(2)->text(), QStringLiteral("ID(Gr/InGr)"));
    EXPECT_EQ(asu->item(0, 1)->text(), QStringLiteral(u"Активный ток"));
    EXPECT_EQ(child<QLabel>("Label11")->text(), QStringLiteral(u"    301(3/1) Адрес АСУ"));
    EXPECT_EQ(child<QLabel>("Label37")->text(), QStringLiteral(u"    201(2/3)  Выходная частота"));
    EXPECT_EQ(child<QLabel>("Label36")->text(), QStringLiteral(u"C\u0442оп биты"));
    // The current rows are shown once the editor is up; the exchange spins hold the stop bits.
    EXPECT_EQ(child<QSpinBox>("SpinEditPI_Gr")->value(), 1);
    EXPECT_EQ(child<QLabel>("LabPI_Name")->text(), QStringLiteral(u"Активный ток"));
    EXPECT_EQ(child<QSpinBox>("SpinEditPO_Gr")->value(), 2);
    // The TMC value spins hold the second triple of the TMC row, group 2 of 201/2/3.
    EXPECT_EQ(child<QSpinBox>("SpinEditPV_GrT")->value(), 2);
    EXPECT_EQ(child<QLabel>("LabPV_NameT")->text(), QStringLiteral(u"Выходная частота"));
    EXPECT_EQ(child<QLabel>("Label41")->text(), QStringLiteral(u"    301(3/1) Адрес АСУ"));
    EXPECT_EQ(child<QPushButton>("Button54")->toolTip(), QStringLiteral(u"Выбор спараметра скорости"));
    EXPECT_EQ(child<QPushButton>("Button72")->toolTip(), QStringLiteral(u"Выбор параметра стоп-бит"));

    // A setting label loads its setting into the exchange spins.
    click(child<QLabel>("Label11"));
    // The group and number 3/1 come from PrmAdr (301/3/1), and LabPO_Name follows them to "Адрес
    // АСУ".
    EXPECT_EQ(child<QSpinBox>("SpinEditPO_Gr")->value(), 3);
    EXPECT_EQ(child<QSpinBox>("SpinEditPO_InGr")->value(), 1);
    EXPECT_EQ(child<QLabel>("LabPO_Name")->text(), QStringLiteral(u"Адрес АСУ"));

    // Two pairs added through the page, then Cancel.
    model().TblParam.push_back(tableParam("Spd", u"Скорость АСУ", 302, 1, 2));
    auto* tmc = child<ConsoleGridView>("StringGridTMC");
    // Each call sets the four TMC spins, source group/number and then value group/number, and
    // presses Button70 to append the pair.
    const auto addPair = [&](int sg, int sn, int vg, int vn) {
        child<QSpinBox>("SpinEditPI_GrT")->setValue(sg);
        child<QSpinBox>("SpinEditPI_InGrT")->setValue(sn);
        child<QSpinBox>("SpinEditPV_GrT")->setValue(vg);
        child<QSpinBox>("SpinEditPV_InGrT")->setValue(vn);
        child<QPushButton>("Button70")->click();
    };
    addPair(2, 3, 1, 1);
    addPair(3, 1, 1, 2);
    // The single fixture row plus the two added pairs gives 3 rows.
    ASSERT_EQ(tmc->rowCount(), 3);
    EXPECT_EQ(tmc->item(2, 2)->text(), QStringLiteral("0(3/1)"));
    // After an add, the current row moves to the pair just appended.
    EXPECT_EQ(tmc->currentRow(), 2);
    // Cancel puts the tables back, so Rows is back to 1. The grid is refilled and the spins are
    // reloaded from row 0, which is why SpinEditPI_GrT is 1 again.
    window.ButCanselClick();
    EXPECT_EQ(consoleTables().MassPolzProtTMC.Rows.size(), 1u);
    ASSERT_EQ(tmc->rowCount(), 1);
    EXPECT_EQ(tmc->item(0, 2)->text(), QStringLiteral("102(1/1)"));
    EXPECT_EQ(child<QSpinBox>("SpinEditPI_GrT")->value(), 1);
    window.reject();
}

TEST_F(ConsolePolzProtPageTest, ProtocolPageChangeShowsTheCurrentRow) {
    window.show();
    auto* tabs = child<QTabWidget>("PageContProt");
    // Both spins are zeroed first, so the checks after each tab change show which page reloaded
    // its current row.
    child<QSpinBox>("SpinEditPI_GrT")->setValue(0);
    child<QSpinBox>("SpinEditPI_Gr")->setValue(0);
    tabs->setCurrentWidget(child<QWidget>("TabSh_ProtTMC"));
    EXPECT_EQ(child<QSpinBox>("SpinEditPI_GrT")->value(), 1);
    // Only the TMC page was entered, so the ASU spin keeps the 0 until its own tab is shown.
    EXPECT_EQ(child<QSpinBox>("SpinEditPI_Gr")->value(), 0);
    tabs->setCurrentWidget(child<QWidget>("TabSh_ProtASU"));
    EXPECT_EQ(child<QSpinBox>("SpinEditPI_Gr")->value(), 1);
    window.reject();
}

TEST_F(ConsolePolzProtPageTest, EditorsByKeyMode) {
    // With YesBaseID set, the pages show the ID editors and hide the group/number editors.
    model().ProjectNastr.YesBaseID = 1;
    window.show();
    QWidget* asu = child<QWidget>("TabSh_ProtASU");
    QWidget* tmc = child<QWidget>("TabSh_ProtTMC");
    EXPECT_TRUE(child<QSpinBox>("SpinEditPI_ID")->isVisibleTo(asu));
    EXPECT_FALSE(child<QSpinBox>("SpinEditPO_Gr")->isVisibleTo(asu));
    EXPECT_TRUE(child<QSpinBox>("SpinEditPV_IDT")->isVisibleTo(tmc));
    EXPECT_FALSE(child<QSpinBox>("SpinEditPV_InGrT")->isVisibleTo(tmc));
    // 201 is the ID of the TMC row's value triple, 201/2/3.
    EXPECT_EQ(child<QSpinBox>("SpinEditPV_IDT")->value(), 201);
    window.reject();

    // The same window is shown again with the key mode off, and the editors switch back. The mode
    // is applied on each show.
    model().ProjectNastr.YesBaseID = 0;
    window.show();
    EXPECT_FALSE(child<QSpinBox>("SpinEditPI_ID")->isVisibleTo(asu));
    EXPECT_TRUE(child<QSpinBox>("SpinEditPO_InGr")->isVisibleTo(asu));
    EXPECT_TRUE(child<QSpinBox>("SpinEditPI_GrT")->isVisibleTo(tmc));
    window.reject();
}

}  // namespace
}  // namespace movra::test
