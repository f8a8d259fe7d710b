// The parameter pickers offscreen: registration, present marks and colours,
// click and Shift selections, the menu-tree selection and "Добавить" in both
// modes.
#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/ui/shell_window.h"
#include "core/value_format.h"
#include "params/ui/pickers_window.h"
#include "params/ui/regmap_commands_ui.h"
#include "../regmap_fixture.h"

namespace movra::test {
namespace {

class PickersWindowTest : public RegMapTest {
protected:
    void SetUp() override {
        RegMapTest::SetUp();
        auto& m = model();
        for (int n = 1; n <= 6; ++n)
            m.TblParam.push_back(makeParam(QStringLiteral("Ust%1").arg(n), QStringLiteral("UST_INT"), 2, n, int16Frmt));
        m.TblParam.push_back(makeParam(QStringLiteral("TekI"), QStringLiteral("TEK_INT"), 3, 7, int16Frmt));
        m.TblGroup = {TGroup{.Name = QStringLiteral(u"Привод"), .Gr = 10, .IsMenu = 1},
                      TGroup{.Name = QStringLiteral(u"Сеть"), .Gr = 2, .IsMenu = 0, .Parent = 0}};
        regMap().MassStrTab = {{0, QStringLiteral("Other"), {}},
                               {0, QStringLiteral(u"Привод. Сеть"), {TSpisParam{.Gr = 2, .NGr = 2, .YesUst = 1}}}};
        regMap().CountStrTab = 2;
        BuildMassGrMenu(regMap().MassGrMenu);
    }
    static int sel(int row) { return regMap().SpisParamUst[std::size_t(row)].YesSel; }
};

TEST_F(PickersWindowTest, RegisteredAsStartUpWindowsWithTheirNames) {
    registerRegMapWindows();
    for (auto [cls, name, caption] : {std::tuple{"TFormVixKartReg", "FormVixKartReg", u"Текущие параметры"},
                                      std::tuple{"TFormVxKartReg", "FormVxKartReg", u"Уставки"}}) {
        const WindowFactory f = startupWindowFactory(QString::fromLatin1(cls));
        ASSERT_TRUE(f) << cls;
        std::unique_ptr<QWidget> w(f(nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(caption));
    }
}

TEST_F(PickersWindowTest, OpensOnATableWithPresentMarksAndSelectsByClickShiftAndTree) {
    ParamPickerWindow w(PickerKind::Ust);
    int selectedTab = -2, shownTab = -2;
    w.selectTabKart = [&](int t) { selectedTab = t; };
    w.showTabKart = [&](int t) { shownTab = t; };
    w.IndexTab = 1;
    w.show();
    w.resize(w.width() + 40, w.height());
    QApplication::processEvents();
    EXPECT_TRUE(w.tablePanel()->isVisible());
    EXPECT_EQ(selectedTab, 1);
    EXPECT_EQ(w.tables()->count(), 2);
    EXPECT_EQ(w.tables()->currentText(), QStringLiteral(u"Привод. Сеть"));
    EXPECT_TRUE(w.treeButton()->isVisible());
    ASSERT_EQ(w.grid()->model()->rowCount(), 6);
    EXPECT_EQ(w.cellText(2, 2), QStringLiteral("$0102 (258)"));
    EXPECT_EQ(w.cellText(2, 8), QStringLiteral(u"Нет"));
    EXPECT_EQ(w.rowColor(2), QColor(Qt::yellow));  // Ust2 is in the table
    EXPECT_EQ(w.rowColor(1), QColor(0xA6, 0xCA, 0xF0));  // the cursor row

    // A click toggles; a present row stays unselected.
    w.clickRow(1);
    w.clickRow(2);
    EXPECT_EQ(sel(0), 1);
    EXPECT_EQ(sel(1), 0);
    EXPECT_EQ(w.rowColor(1), QColor(0xB7, 0xFF, 0xCE));
    EXPECT_EQ(w.cellText(1, 8), QStringLiteral(u"Да"));
    w.clickRow(1);

    // Shift held while the wheel moves the cursor over rows 3, 4, 5 toggles 3 and 4.
    w.moveCursor(3);
    QTest::keyPress(w.grid(), Qt::Key_Shift);
    EXPECT_TRUE(w.ShiftDown);
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.grid()->viewport(), &wheel);
    }
    QTest::keyRelease(w.grid(), Qt::Key_Shift);
    EXPECT_FALSE(w.ShiftDown);
    EXPECT_EQ((std::vector<int>{sel(0), sel(1), sel(2), sel(3), sel(4), sel(5)}), (std::vector<int>{0, 0, 1, 1, 0, 0}));

    w.timerTick();
    EXPECT_TRUE(w.addButton()->isEnabled());
    w.clearSelection();
    w.timerTick();
    EXPECT_FALSE(w.addButton()->isEnabled());

    // The table is named after the menu entry of group 2: its parameters not yet in it.
    w.selectByTree();
    EXPECT_EQ((std::vector<int>{sel(0), sel(1), sel(2), sel(3), sel(4), sel(5)}), (std::vector<int>{1, 0, 1, 1, 1, 1}));
    w.clickRow(6);
    w.addClick();
    EXPECT_EQ(shownTab, 1);
    const auto& e = regMap().MassStrTab[1].SpisParam;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1].NamePrm, QStringLiteral("Ust1"));
    EXPECT_EQ(e[4].NamePrm, QStringLiteral("Ust5"));
    EXPECT_EQ(w.rowColor(1), QColor(Qt::yellow));
    EXPECT_FALSE(AnySelected(PickerKind::Ust));

    // Another table from the combo: the marks follow it.
    w.tables()->setCurrentIndex(0);
    w.tableSelected();
    EXPECT_EQ(selectedTab, 0);
    EXPECT_NE(w.rowColor(2), QColor(Qt::yellow));
}

TEST_F(PickersWindowTest, AccessListModeAddsCodesAndRefreshesTheEditor) {
    auto& asu = consoleTables().DefaultASU;
    asu.AdrPrmTek = {391};
    asu.CountTek = 1;
    model().TblParam.push_back(makeParam(QStringLiteral("TekU"), QStringLiteral("TEK_INT"), 3, 8, int16Frmt));
    ParamPickerWindow w(PickerKind::Tek);
    int refreshed = 0;
    w.refreshAccessList = [&] { ++refreshed; };
    w.ModeASU = 1;
    w.show();
    // Hidden as the user sees it: after the tool bar has laid itself out.
    w.resize(w.width() + 40, w.height());
    QApplication::processEvents();
    EXPECT_FALSE(w.treeButton()->isVisible());
    EXPECT_FALSE(w.tablePanel()->isVisible());
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.rowColor(1), QColor(Qt::yellow));
    w.selectAll();
    w.addClick();
    EXPECT_EQ(asu.AdrPrmTek, (std::vector<std::uint16_t>{391, 392}));
    EXPECT_EQ(asu.CountTek, 2);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(w.rowColor(2), QColor(Qt::yellow));
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 0u);
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// The console editor's access-list button opens the start-up picker in its
// SCADA mode with the parameter table's texts; a listed parameter is not
// added again, and the editor's grid is refilled once.
TEST_F(PickersWindowTest, AccessListHookOpensTheStartUpPickerInScadaMode) {
    auto& asu = consoleTables().DefaultASU;
    asu.AdrPrmUst = {258};
    asu.CountUst = 1;
    ParamPickerWindow startup(PickerKind::Ust);
    startup.LangIndex = 0;
    int refreshed = 0;
    bool shown = false;
    QTimer::singleShot(0, &startup, [&] {
        shown = startup.isVisible();
        EXPECT_EQ(startup.ModeASU, 1);
        EXPECT_EQ(startup.LangIndex, -1);
        startup.selectAll();
        startup.addClick();
        startup.accept();
    });
    openAccessPicker(AccessList::Ust, [&] { ++refreshed; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(asu.AdrPrmUst, (std::vector<std::uint16_t>{258, 257, 259, 260, 261, 262}));
    EXPECT_EQ(asu.CountUst, 6);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(startup.refreshAccessList);
}

}  // namespace
}  // namespace movra::test
