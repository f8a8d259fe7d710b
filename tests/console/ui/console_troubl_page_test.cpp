// The troubleshooting page of the console-data editor, offscreen: the alarm
// tree and route boxes at show, a route written through the window panel,
// editing with the colour samples, cutting, the limits and the search box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "compiler/netlist_events.h"
#include "console/ui/console_troubl_page.h"
#include "console/console_editor_state.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleTroublPageTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        setOneEventWord({QStringLiteral("A"), QStringLiteral("B")});
        auto& t = consoleTables();
        t.DlNameWind = 5;
        t.DlHelpWind = 600;
    }
    ConsoleTroublPage* page() { return window.findChild<ConsoleTroublPage*>(); }
    QTreeWidgetItem* alarmNode(int k) { return page()->tree()->topLevelItem(0)->child(k); }
    void click(const char* button) { child<QAbstractButton>(button)->click(); }
    void showPage() {
        window.show();
        window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSh_TroublSut")));
    }
    QColor boxBase(int k) { return page()->routeBoxes()[std::size_t(k)]->palette().color(QPalette::Base); }
};

// A route window typed into the open panel is not dropped by Esc or ×: the
// close asks; "Отмена" keeps the window and the text, "Да" stores the window
// into its route, and the route's file is then asked about by name.
TEST_F(ConsoleTroublPageTest, CloseAsksForTheOpenRouteWindow) {
    showPage();
    page()->tree()->setCurrentItem(alarmNode(0));
    click("ButtNowMarsh");
    ASSERT_TRUE(child<QWidget>("Pan_AddWind")->isVisibleTo(page()));
    child<QPlainTextEdit>("Memo5")->setPlainText(QStringLiteral(u"Проверьте питание"));
    child<QCheckBox>("CheckBox160")->setChecked(false);  // the last window of its route
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    window.close();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Окно маршрута не сохранено! Сохранить его?"));
    EXPECT_TRUE(window.isVisible());
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);  // the window
    ui.dialogs.queue(id::Yes);  // the routes' file
    window.close();
    EXPECT_FALSE(window.isVisible());
    ASSERT_GE(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(ui.dialogs.texts()[1], askTroublShutingText());
    const TEventU& e = consoleTables().EventU[1];
    ASSERT_EQ(e.MassWind.size(), 1u);
    EXPECT_EQ(e.MassWind[0].NameWind, QStringLiteral(u"Проверьте питание"));
}

TEST_F(ConsoleTroublPageTest, ShowFillsTheTreeTheBoxesAndTheLimits) {
    showPage();
    QTreeWidget* tree = page()->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* word = tree->topLevelItem(0);
    EXPECT_EQ(word->text(0), QStringLiteral("Word"));
    ASSERT_EQ(word->childCount(), 2);
    EXPECT_EQ(word->child(1)->text(0), QStringLiteral("B"));
    EXPECT_EQ(word->child(1)->data(0, Qt::UserRole).toInt(), 2);  // its place in EventU

    const auto& boxes = page()->routeBoxes();
    ASSERT_EQ(boxes.size(), 40u);
    EXPECT_FALSE(boxes[0]->isVisibleTo(page()));
    EXPECT_EQ(boxes[7]->toPlainText(), QStringLiteral(u"Окно № 7"));
    const QSize area = child<QScrollArea>("PanPerentWind")->viewport()->size();
    EXPECT_EQ(boxes[6]->geometry(), routeBoxRect(6, area.width(), area.height()));

    // Stored limits outside 10..500 come back into range.
    EXPECT_EQ(consoleTables().DlNameWind, 10);
    EXPECT_EQ(consoleTables().DlHelpWind, 500);
    EXPECT_EQ(consoleTables().DlNameKnWind, 20);
    child<QSpinBox>("SpEd_Lk")->setValue(44);
    EXPECT_EQ(consoleTables().DlNameKnWind, 44);

    // "Поиск" is ticked at show; afterwards it shows and hides the search panel.
    auto* find = child<QCheckBox>("CheckBoxFind");
    EXPECT_TRUE(find->isChecked());
    find->setChecked(false);
    EXPECT_TRUE(child<QWidget>("Panel25")->isHidden());
    find->setChecked(true);
    EXPECT_FALSE(child<QWidget>("Panel25")->isHidden());
}

// Without parameters the tree is not filled; a tree filled at an earlier
// showing is cleared all the same.
TEST_F(ConsoleTroublPageTest, EmptyParameterTableLeavesTheTreeEmpty) {
    showPage();
    ASSERT_EQ(page()->tree()->topLevelItemCount(), 1);
    window.done(0);
    ui.dialogs.clear();
    model().TblParam.clear();
    showPage();
    const auto records = ui.dialogs.records();
    const auto it = std::find_if(records.begin(), records.end(), [](const DialogRecord& r) {
        return r.text == QStringLiteral(u"Не создана система параметров!");
    });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->kind, QStringLiteral("messageBox"));
    EXPECT_EQ(it->caption, QStringLiteral(u"Ошибка"));
    EXPECT_TRUE(it->flags & mb::IconError);
    EXPECT_EQ(page()->tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(page()->routeBoxes()[0]->isVisibleTo(page()));
}

// Stored system colours are shown in the palette's colours; others are
// 0x00BBGGRR values, and a chosen colour is stored back as one.
TEST(ConsoleTroublColours, SystemColoursThroughThePaletteOthersAsRgb) {
    QPalette pal;
    pal.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    pal.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(7, 8, 9));
    pal.setColor(QPalette::Active, QPalette::Button, QColor(10, 11, 12));
    const struct {
        std::int32_t stored;
        QColor shown;
    } cases[] = {
        {clWindow, QColor(1, 2, 3)},
        {clWindowText, QColor(4, 5, 6)},
        {clInfoBk, QColor(7, 8, 9)},
        {std::int32_t(0xFF00000Fu), QColor(10, 11, 12)},  // button face
        {0x0000FF, QColor(255, 0, 0)},
        {clSkyBlue, QColor(0xA6, 0xCA, 0xF0)},
        {clAqua, QColor(0, 255, 255)},
        {0, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(consoleQColor(c.stored, pal), c.shown);
        if (c.stored >= 0) EXPECT_EQ(consoleColorValue(c.shown), c.stored);
    }
    EXPECT_EQ(consoleColorValue(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(consoleColorValue(QColor::fromHsv(0, 255, 255)), 0x0000FF);  // any colour model
}

TEST_F(ConsoleTroublPageTest, RouteWrittenEditedAndCutThroughThePanel) {
    showPage();
    ConsoleTroublPage* p = page();
    QTreeWidget* tree = p->tree();

    // A word has no route of its own.
    tree->setCurrentItem(tree->topLevelItem(0));
    click("ButtNowMarsh");
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Выберите (аварию)  2-й уровень дерева!")});
    EXPECT_FALSE(p->windowPanel()->isVisible());

    tree->setCurrentItem(alarmNode(0));
    EXPECT_TRUE(child<QPushButton>("ButtNowMarsh")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("ButtTrEdit")->isEnabled());
    click("ButtNowMarsh");
    ASSERT_TRUE(p->windowPanel()->isVisible());
    EXPECT_EQ(child<QLabel>("Label54")->text(), QStringLiteral("A"));
    EXPECT_EQ(child<QLabel>("StaticText4")->text(), QStringLiteral(u"№ окна 0"));

    child<QPlainTextEdit>("Memo5")->setPlainText(QStringLiteral(u"Пуск"));
    auto* help = child<QPlainTextEdit>("Memo6");
    help->setPlainText(QStringLiteral("A\nB"));
    QTest::keyClick(help, Qt::Key_C);
    EXPECT_EQ(child<QLabel>("Label70")->text(), QStringLiteral("3"));  // before the key took effect
    auto* yes = child<QSpinBox>("SpinEdit_TpYes");
    auto* no = child<QSpinBox>("SpinEdit_TpNot");
    yes->setValue(0);
    click("Button84");
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Выберите номер окна перехода!"));
    EXPECT_TRUE(p->windowPanel()->isVisible());
    yes->setValue(1);
    no->setValue(2);
    click("Button84");
    EXPECT_FALSE(p->windowPanel()->isVisible());
    // The alarm has a route now: it is edited, never created again.
    EXPECT_FALSE(child<QPushButton>("ButtNowMarsh")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("ButtTrEdit")->isEnabled());
    p->ButtNowMarshClick();
    EXPECT_FALSE(p->windowPanel()->isVisible());

    const TEventU& e = consoleTables().EventU[1];
    ASSERT_EQ(e.MassWind.size(), 3u);
    EXPECT_EQ(e.MassWind[0].NameHelp, help->toPlainText().remove(QLatin1Char('\n')));
    EXPECT_EQ(consoleTables().NameWindLng.size(), 15u);  // the route array follows
    const auto& boxes = p->routeBoxes();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(boxes[std::size_t(k)]->isVisibleTo(p), k < 3) << k;
    EXPECT_TRUE(boxes[0]->toPlainText().contains(QStringLiteral(u"-->(Yes GoTo 1)")));
    EXPECT_EQ(alarmNode(0)->text(0), QStringLiteral("-->A"));
    // The appended windows are clWindow: the palette's base colour.
    EXPECT_EQ(boxBase(2), QApplication::palette().color(QPalette::Active, QPalette::Base));

    // Box 1 chosen and edited: highlighted, the panel loaded, a new fill colour.
    QTest::mouseClick(boxes[1]->viewport(), Qt::LeftButton);
    EXPECT_EQ(p->CurWindNum, 1);
    EXPECT_FALSE(child<QPushButton>("ButtNowMarsh")->isEnabled());
    click("ButtTrEdit");
    EXPECT_TRUE(p->windowPanel()->isVisible());
    EXPECT_EQ(boxBase(1), QColor(0, 255, 255));
    EXPECT_EQ(child<QLabel>("StaticText3")->text(), QStringLiteral("-->0"));
    EXPECT_EQ(child<QLabel>("StaticText4")->text(), QStringLiteral(u"№ окна 1"));
    EXPECT_EQ(p->fillSample(), clWindow);
    p->pickColor = [](const QColor&) { return std::optional<QColor>(QColor(255, 0, 0)); };
    click("SpeedButton11");
    EXPECT_EQ(p->fillSample(), 0x0000FF);
    child<QCheckBox>("CheckBox160")->setChecked(false);
    EXPECT_FALSE(yes->isEnabled());
    click("Button84");
    EXPECT_TRUE(e.MassWind[1].WindEnd);
    EXPECT_EQ(e.MassWind[1].ColorBrush, 0x0000FF);
    EXPECT_EQ(boxBase(1), QColor(255, 0, 0));
    EXPECT_EQ(boxes[1]->toPlainText().count(QStringLiteral("-->")), 0);

    // Fewer boxes: the targets follow the count.
    child<QSpinBox>("SpEdMacCountWind")->setValue(5);
    EXPECT_EQ(p->routeBoxes().size(), 5u);
    yes->setEnabled(true);
    yes->setValue(9);
    EXPECT_EQ(yes->value(), 5);

    // Cut from window 1 after the question; "X" closes an open panel.
    QTest::mouseClick(p->routeBoxes()[1]->viewport(), Qt::LeftButton);
    ui.dialogs.queue(id::Yes);
    click("ButtTrDel");
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Начиная с № 1 все окна будут удалены! Окна, ведущие к ним, станут последними. Продолжить?"));
    EXPECT_EQ(e.MassWind.size(), 1u);
    EXPECT_FALSE(p->routeBoxes()[1]->isVisibleTo(p));
    click("ButtTrEdit");  // no window bears the number any more
    EXPECT_FALSE(p->windowPanel()->isVisible());
    EXPECT_FALSE(child<QPushButton>("ButtNowMarsh")->isEnabled());  // the alarm keeps window 0
    p->tree()->setCurrentItem(alarmNode(1));
    click("ButtNowMarsh");
    ASSERT_TRUE(p->windowPanel()->isVisible());
    QTest::mouseClick(child<QLabel>("Panel34"), Qt::LeftButton);
    EXPECT_FALSE(p->windowPanel()->isVisible());
    EXPECT_EQ(p->CurWindNum, -1);

    // Cut from window 0: the route and its flag go, "Создать маршрут" is
    // offered again, and the node keeps its "-->" until the tree is refilled.
    p->tree()->setCurrentItem(alarmNode(0));
    QTest::mouseClick(p->routeBoxes()[0]->viewport(), Qt::LeftButton);
    ui.dialogs.queue(id::Yes);
    click("ButtTrDel");
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Начиная с № 0 все окна будут удалены! Продолжить?"));
    EXPECT_TRUE(e.MassWind.empty());
    EXPECT_FALSE(e.YesMarsh);
    EXPECT_FALSE(p->routeBoxes()[0]->isVisibleTo(p));
    EXPECT_TRUE(child<QPushButton>("ButtNowMarsh")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("ButtTrEdit")->isEnabled());
    EXPECT_EQ(alarmNode(0)->text(0), QStringLiteral("-->A"));
    p->tree()->setCurrentItem(alarmNode(1));
    EXPECT_EQ(alarmNode(0)->text(0), QStringLiteral("-->A"));
    p->FillAlarmTree();
    EXPECT_EQ(alarmNode(0)->text(0), QStringLiteral("A"));
}

// Enter released in the tree and a right-button press select the alarm as a
// click does, also when the current node did not change; the window panel
// is dragged by its background.
// The panel belongs to the alarm it was opened for: choosing another alarm
// closes it, so its "Сохранить" cannot write into (or cut) that alarm's route.
TEST_F(ConsoleTroublPageTest, ChoosingAnotherAlarmClosesTheWindowPanel) {
    showPage();
    ConsoleTroublPage* p = page();
    QTreeWidget* tree = p->tree();
    tree->setCurrentItem(alarmNode(0));
    click("ButtNowMarsh");
    ASSERT_TRUE(p->windowPanel()->isVisible());
    p->TreeView1Click();  // the same alarm again: the panel stays
    EXPECT_TRUE(p->windowPanel()->isVisible());
    const std::vector<TEventU> before = consoleTables().EventU;
    tree->setCurrentItem(alarmNode(1));
    EXPECT_FALSE(p->windowPanel()->isVisible());
    EXPECT_EQ(consoleTables().EventU, before);
    EXPECT_TRUE(child<QPushButton>("ButtNowMarsh")->isEnabled());
}

TEST_F(ConsoleTroublPageTest, EnterAndRightButtonSelectAndThePanelDrags) {
    showPage();
    ConsoleTroublPage* p = page();
    QTreeWidget* tree = p->tree();
    tree->expandAll();
    // Alarm A gets a one-window route.
    tree->setCurrentItem(alarmNode(0));
    click("ButtNowMarsh");
    child<QCheckBox>("CheckBox160")->setChecked(false);
    click("Button84");
    ASSERT_TRUE(consoleTables().EventU[1].YesMarsh);
    auto shows = [&](bool route, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(child<QPushButton>("ButtNowMarsh")->isEnabled(), !route);
        EXPECT_EQ(child<QPushButton>("ButtTrEdit")->isEnabled(), route);
        EXPECT_EQ(child<QPushButton>("ButtTrDel")->isEnabled(), route);
        EXPECT_EQ(p->routeBoxes()[0]->isVisibleTo(p), route);
    };
    tree->setCurrentItem(alarmNode(1));
    shows(false, "change");

    // The current node moved without a change signal: only Enter brings A up.
    {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(alarmNode(0));
    }
    shows(false, "quiet move");
    QTest::keyRelease(tree, Qt::Key_Return);
    shows(true, "Enter");

    // The right button on B, quietly current already, and then on A.
    {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(alarmNode(1));
    }
    auto rightPress = [&](int k) {
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(alarmNode(k)).center());
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(alarmNode(k)).center());
    };
    rightPress(1);
    shows(false, "right button, same node");
    rightPress(0);
    EXPECT_EQ(tree->currentItem(), alarmNode(0));
    shows(true, "right button, other node");

    // The panel follows a press, a move and a release on its background.
    tree->setCurrentItem(alarmNode(1));
    click("ButtNowMarsh");
    QFrame* panel = p->windowPanel();
    ASSERT_TRUE(panel->isVisible());
    QPoint grip(-1, -1);
    for (int y = 1; y < panel->height() && grip.y() < 0; y += 2)
        for (int x = 1; x < panel->width(); x += 2)
            if (!panel->childAt(x, y)) {
                grip = QPoint(x, y);
                break;
            }
    ASSERT_GE(grip.y(), 0);
    const QPoint start = panel->pos();
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    QTest::mouseMove(panel, grip + QPoint(30, 20));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grip + QPoint(30, 20));
    EXPECT_EQ(panel->pos(), start + QPoint(30, 20));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ConsoleTroublPageTest, CancelAndCloseUndoAndCloseThePanel) {
    showPage();
    ConsoleTroublPage* p = page();
    p->tree()->setCurrentItem(alarmNode(1));
    click("ButtNowMarsh");
    child<QCheckBox>("CheckBox160")->setChecked(false);
    click("Button84");
    ASSERT_TRUE(consoleTables().EventU[2].YesMarsh);
    EXPECT_TRUE(p->routeBoxes()[0]->isVisibleTo(p));

    // "Отменить настройки" puts back the settings file's tables only: the
    // routes are a file of their own and keep the edit, with its question.
    window.ButCanselClick();
    EXPECT_TRUE(consoleTables().EventU[2].YesMarsh);
    EXPECT_FALSE(p->tree()->topLevelItem(0)->isExpanded());

    // Closing with the panel open closes it; the routes are not saved unasked:
    // "Нет" to the panel's question, then "Нет" to the routes' own question
    // puts the route back.
    p->tree()->setCurrentItem(alarmNode(1));
    click("ButtNowMarsh");
    window.PageControl1()->setCurrentIndex(0);  // the panel is open on a page not shown
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::No);
    window.done(0);
    EXPECT_FALSE(p->windowPanel()->isVisibleTo(p));
    EXPECT_TRUE(ui.dialogs.texts().contains(askTroublShutingText())) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(consoleTables().EventU[2].YesMarsh);
}

}  // namespace
}  // namespace movra::test
