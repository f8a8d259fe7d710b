// The event list page of the console-data editor, offscreen: filled at show,
// an event picked with the mouse, its kind changed with the buttons, the
// rows painted in their legend colours, Cancel, and both search panels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "compiler/netlist_events.h"
#include "console/console_events.h"
#include "console/ui/console_filter_page.h"
#include "console/console_editor_state.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleEventPageUiTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        resetEventTables();
        const TParam a = tableParam("I", u"Ток статора", 53, 5, 3);
        model().TblParam = {a};
        auto& list = consoleTables().MassTrend_type;
        for (int i = 0; i < 3; ++i) {
            TTrend_type e;
            e.ID = std::uint16_t(2 - i);
            e.Name = QStringLiteral("Ev%1").arg(2 - i);
            e.Typ = std::uint16_t(i == 0 ? 1 : 0);
            e.TypIndEvent = std::uint16_t(i);
            list.push_back(e);
        }
        list[2].MassAdrPrm = {TPrm_type{5, 3, 53, QStringLiteral("I"), a.FullName, QStringLiteral("Ia")}};
        list[2].CountPrm = 1;
        list[2].Typ = 13;
        consoleTables().CountMassTrend = 3;
    }
    void TearDown() override {
        resetEventTables();
        ConsoleEditorTest::TearDown();
    }
    void clickRow(QTableView* v, int row) {
        const QRect r = v->visualRect(v->model()->index(row, 1));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(ConsoleEventPageUiTest, PickChangeAndCancel) {
    // Each event is value 0 of an event of its own group text.
    TGGEventNet groups;
    for (int k = 0; k < 3; ++k) {
        TEventNet net;
        net.EventText = QStringLiteral("G%1").arg(k);
        net.EventNum = 10 + k;
        net.MassValue = {TREvt{}};
        groups.MassGrEvent.push_back(net);
    }
    eventTables().MassGEventNet = {groups};
    for (TTrend_type& e : consoleTables().MassTrend_type) e.nGr = std::uint16_t(10 + e.ID), e.InGr = 0;
    const auto groupText = [this] { return child<QLabel>("Label12")->text(); };

    window.resize(1400, 800);
    window.show();
    auto* grid = child<QTableView>("StGr_Trend");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("Ev0"));  // sorted by ID
    EXPECT_EQ(groupText(), QStringLiteral(u"Группа событий:  G0"));
    EXPECT_EQ(window.filterPage()->findChild<QLineEdit*>(QStringLiteral("Edit13"))->text(), QStringLiteral("2"));

    // The event with ID 0 has a parameter: its row shows it below.
    clickRow(grid, 0);
    auto* prms = child<QTableView>("StGr_PrmTrend");
    EXPECT_EQ(prms->model()->index(0, 6).data().toString(), QStringLiteral("Ia"));
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("Ia"));
    EXPECT_TRUE(child<QRadioButton>("RadButSob13")->isChecked());

    // The event with ID 2 becomes kind "Пуск", decoding "Пользовательский".
    clickRow(grid, 2);
    EXPECT_EQ(child<QLineEdit>("Ed_NamTrend")->text(), QStringLiteral("Ev2"));
    EXPECT_EQ(groupText(), QStringLiteral(u"Группа событий:  G2"));
    EXPECT_TRUE(child<QRadioButton>("RadButSob1")->isChecked());
    child<QRadioButton>("RadButSob3")->click();
    child<QRadioButton>("RadioButton24")->click();
    child<QPushButton>("Button3")->click();
    EXPECT_EQ(consoleTables().MassTrend_type[2].Typ, 3);
    EXPECT_EQ(consoleTables().MassTrend_type[2].TypIndEvent, 4);
    EXPECT_EQ(grid->model()->index(2, 5).data().toString(), QStringLiteral(u"Пуск"));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // Unselected rows take the legend colour of their decoding kind.
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect r1 = grid->visualRect(grid->model()->index(1, 4));
    EXPECT_EQ(shot.pixelColor(r1.right() - 2, r1.bottom() - 2), QColor(255, 225, 255));  // "Событие"
    const QRect r2 = grid->visualRect(grid->model()->index(2, 4));
    EXPECT_EQ(shot.pixelColor(r2.right() - 2, r2.bottom() - 2), QColor(255, 255, 0));  // selected

    // "Отменить настройки" puts back the settings file's tables only: the
    // event list is a file of its own, with its own question at close, and
    // its "Нет" puts the event back.
    window.ButCanselClick();
    EXPECT_EQ(consoleTables().MassTrend_type[2].Typ, 3);
    EXPECT_EQ(grid->model()->index(2, 5).data().toString(), QStringLiteral(u"Пуск"));
    ui.dialogs.queue(id::No);
    window.reject();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{askTrendText()});
    EXPECT_EQ(consoleTables().MassTrend_type[2].Typ, 1);

    // The next showing starts on the first event, and the parameter grid
    // and the group text show that event, not the last showing's event.
    window.show();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(child<QLineEdit>("Ed_NamTrend")->text(), QStringLiteral("Ev0"));
    EXPECT_EQ(groupText(), QStringLiteral(u"Группа событий:  G0"));
    ASSERT_EQ(prms->model()->rowCount(), 1);
    EXPECT_EQ(prms->model()->index(0, 6).data().toString(), QStringLiteral("Ia"));
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("Ia"));
    window.reject();
}

TEST_F(ConsoleEventPageUiTest, EmptyListHidesTheParameterEditor) {
    consoleTables().MassTrend_type.clear();
    consoleTables().CountMassTrend = 0;
    window.show();
    EXPECT_EQ(child<QTableView>("StGr_Trend")->model()->rowCount(), 1);
    EXPECT_FALSE(child<QGroupBox>("GroupBox33")->isVisibleTo(&window));
    window.reject();
}

TEST_F(ConsoleEventPageUiTest, BothSearchPanels) {
    window.show();
    // The event page: the selected parameter's full name.
    clickRow(child<QTableView>("StGr_Trend"), 0);
    child<QCheckBox>("CheckBox157")->setChecked(true);
    EXPECT_TRUE(child<QWidget>("Panel4")->isVisibleTo(&window));
    child<QPushButton>("Button21")->click();
    EXPECT_TRUE(child<QPlainTextEdit>("Memo2")->toPlainText().startsWith(QStringLiteral("     ID = 53 (5, 3) \n")));
    child<QPlainTextEdit>("Memo2")->clear();
    // The search button of "Дополнительное определение параметров" runs it too.
    child<QToolButton>("SpeedButton4")->click();
    EXPECT_FALSE(child<QPlainTextEdit>("Memo2")->toPlainText().isEmpty());

    // That page's own panel: typed words with "Manual".
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSheet_DopPrm")));
    child<QCheckBox>("CheckBoxFind")->setChecked(true);
    EXPECT_TRUE(child<QWidget>("Panel25")->isVisibleTo(&window));
    child<QLineEdit>("Info")->setText(QStringLiteral(u"статор"));
    child<QCheckBox>("Manual")->setChecked(true);
    child<QPushButton>("Button8")->click();
    EXPECT_EQ(child<QPlainTextEdit>("Memo1")->toPlainText(),
              QStringLiteral(u"ID = 53(5, 3) Ток статора {Гр.  ???? }\n        "));
    ui.dialogs.queue(id::No);
    window.reject();
}

// Without "Manual" the words come from column 1 of the selected row of the
// shown sub-page's grid; on the recorder page a second press takes the
// setpoint grid, a third the parameter grid again.
TEST_F(ConsoleEventPageUiTest, DopPrmSearchTakesTheSelectedRowOfTheShownGrid) {
    model().TblParam.push_back(tableParam("Inom", u"Ном. ток двигателя", 70, 7, 1));
    consoleTables().DopPrmSPOZur07[2].NameSearchPrm = QStringLiteral(u"двигателя");
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSheet_DopPrm")));
    auto* info = child<QLineEdit>("Info");
    auto* memo = child<QPlainTextEdit>("Memo1");
    const auto press = [&] {
        child<QPushButton>("Button8")->click();
        return memo->toPlainText().section(QLatin1Char('\n'), 0, 0);
    };
    const QString stator = QStringLiteral(u"ID = 53(5, 3) Ток статора {Гр.  ???? }");
    const QString nominal = QStringLiteral(u"ID = 70(7, 1) Ном. ток двигателя {Гр.  ???? }");

    window.PageControl2()->setCurrentWidget(window.page(QStringLiteral("TabSheet3")));
    child<QTableWidget>("StrGrid_DopPrmZuro07")->setCurrentCell(2, 4);
    EXPECT_EQ(press(), nominal);
    EXPECT_EQ(info->text(), QStringLiteral(u"двигателя"));

    window.PageControl2()->setCurrentWidget(window.page(QStringLiteral("TabSheet9")));
    child<QTableWidget>("StringGrid_Plot")->setCurrentCell(2, 1);
    child<QTableWidget>("StringGrid_Plot1")->setCurrentCell(1, 1);
    EXPECT_EQ(press(), stator);
    EXPECT_EQ(info->text(), QStringLiteral(u"Ток ПЭД фазы А"));
    EXPECT_EQ(press(), nominal);
    EXPECT_EQ(info->text(), QStringLiteral(u"Ном. ток двиг"));
    EXPECT_EQ(press(), stator);
    EXPECT_EQ(info->text(), QStringLiteral(u"Ток ПЭД фазы А"));
    window.reject();
}

}  // namespace
}  // namespace movra::test
