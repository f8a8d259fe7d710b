// The journal parameter window reached through the hidden "Дополнительные
// параметры" command of the program wired as main.cpp wires it: one
// instance, the empty table of a project without languages, its editors, its
// column widths with and without <project>.ini; and the two idle windows
// made at start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "app/app_wiring.h"
#include "core/commands.h"
#include "core/value_format.h"
#include "link/ui/link_commands_ui.h"
#include "online/setpoint_list_file.h"
#include "params/jrn_prm_table.h"
#include "params/ui/cell_editor_host.h"
#include "params/ui/jrn_prm_commands_ui.h"
#include "params/ui/jrn_prm_window.h"
#include "platform/workstation.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

class JrnPrmWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        model().reset();
        MainWindowTest::TearDown();
    }
    MainWindow& startWired() {
        registerParamEditorStartupWindows();
        installLinkServices();
        MainWindow& w = start();
        installApplication(w);
        // The main window starts on its own project: ours is set afterwards.
        setWorkstation(Workstation::pinned());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("proj.pjk"));
        if (filled) fillTables();
        return w;
    }
    JrnPrmWindow* open(MainWindow& w) {
        w.command(cmd::JrnParams)->trigger();
        QApplication::processEvents();
        if (w.ListWin().size() != 1) return nullptr;
        auto* j = qobject_cast<JrnPrmWindow*>(w.ListWin().items()[0]->widget());
        if (j) {
            QApplication::setActiveWindow(&w);
            j->activateWindow();
            QApplication::processEvents();
        }
        return j;
    }
    void fill() { filled = true; }
    bool filled = false;
    void fillTables() {
        TJrnPrmN p;
        p.Name = QStringLiteral("J1");
        p.FullName = QStringLiteral("first");
        p.IDJRN = 5;
        p.IDPRM = 1;
        p.K = 1.0f;
        model().TblJrnPrmN = {p};
        model().TblJrnPrmNRes = model().TblJrnPrmN;
        model().TblEdIzm = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
    }
    void enter(JrnPrmWindow* j, int row, int column) {
        j->grid()->setCurrentIndex(j->gridModel()->index(row, column));
        j->grid()->setFocus();
        QTest::keyClick(j->grid(), Qt::Key_Return);
    }
    QTemporaryDir dir;
};

TEST_F(JrnPrmWindowTest, ProjectWithoutLanguagesShowsOneEmptyRowAndOpensNothing) {
    MainWindow& w = startWired();
    JrnPrmWindow* j = open(w);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->objectName(), QStringLiteral("FormJrnPrm"));
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Дополнительные параметры"));
    EXPECT_EQ(j->gridModel()->rowCount(), 1);
    EXPECT_EQ(j->gridModel()->columnCount(), 8);
    enter(j, 0, JpName);
    j->StringGrid1BeginWrite(JpNumber, 0);
    EXPECT_EQ(j->editors()->openKind(), CellEditorHost::None);
    // A second use brings the same window up.
    w.command(cmd::JrnParams)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.ListWin().size(), 1);
}

TEST_F(JrnPrmWindowTest, EditorsStoreByTheirKeys) {
    fill();
    MainWindow& w = startWired();
    JrnPrmWindow* j = open(w);
    ASSERT_NE(j, nullptr);
    QLineEdit* e = j->editors()->edit();
    QComboBox* c = j->editors()->combo();
    TJrnPrmN& p = model().TblJrnPrmN[0];

    // Esc in the edit box cancels; Enter stores.
    enter(j, 0, JpName);
    ASSERT_TRUE(e->isVisible());
    const QString name = p.FullName;
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("second"));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(p.FullName, name);
    enter(j, 0, JpName);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("second"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(p.FullName, QStringLiteral("second"));
    // Changed, and the current-row mark over it once the selection timer ran.
    const auto mark0 = [j] {
        return j->gridModel()->data(j->gridModel()->index(0, JpInstance), JrnPrmModel::MarkRole).toInt();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return mark0() == int(CellMark::CurrentRow); }, 2000));
    EXPECT_EQ(jrnPrmCellMark(model().TblJrnPrmN, model().TblJrnPrmNRes, 0, JpInstance, false), CellMark::RowChanged);

    // The coefficient typed with a point: the separator is the comma here.
    enter(j, 0, JpCoef);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("1.5x"));
    EXPECT_EQ(e->text(), QStringLiteral("1,5"));
    // Leaving the box stores.
    j->grid()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(p.K, 1.5f);

    // Esc in the list leaves the unit; Enter stores.
    enter(j, 0, JpUnit);
    ASSERT_TRUE(c->isVisible());
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_EQ(p.UNITRAZM, 0);
    enter(j, 0, JpUnit);
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(p.UNITRAZM, 1);

    // An unknown journal record is not taken: the status line says so and
    // the editor stays open on the number until Esc.
    enter(j, 0, JpRecord);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("7"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(p.IDJRN, 5);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), QStringLiteral("7"));
    EXPECT_TRUE(j->statusBar()->currentMessage().contains(QStringLiteral(u"Журнальной записи с номером 7 нет")));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(p.IDJRN, 5);

    // The number list opens on the parameter's own number.
    enter(j, 0, JpNumber);
    ASSERT_TRUE(c->isVisible());
    EXPECT_EQ(c->currentText(), QString::number(p.IDPRM));
}

// A text still open in a cell editor, no Enter: the window's × stores it,
// and "Выход" sees it as a change to offer for saving; a refused text keeps
// the window open and the program running, with the refusal shown.
TEST_F(JrnPrmWindowTest, AnOpenEditIsStoredByTheCloseAndTheExit) {
    fill();
    MainWindow& w = startWired();
    JrnPrmWindow* j = open(w);
    ASSERT_NE(j, nullptr);
    TJrnPrmN& p = model().TblJrnPrmN[0];
    enter(j, 0, JpCoef);
    j->editors()->edit()->setText(QStringLiteral("abc"));
    const QString refusal = QStringLiteral(u"«abc» не является числом: коэффициент не сохранён.");
    w.ListWin().items()[0]->close();
    QApplication::processEvents();
    EXPECT_TRUE(ui.dialogs.texts().contains(refusal)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(w.ListWin().size(), 1);
    ui.dialogs.clear();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(ui.dialogs.texts().contains(refusal));
    EXPECT_TRUE(w.closeMarkers().isEmpty());

    j->editors()->edit()->setText(QStringLiteral("2"));
    w.ListWin().items()[0]->close();
    QApplication::processEvents();
    EXPECT_EQ(w.ListWin().size(), 0);
    EXPECT_EQ(p.K, 2.0f);

    j = open(w);
    ASSERT_NE(j, nullptr);
    model().TblJrnPrmNRes = model().TblJrnPrmN;
    enter(j, 0, JpName);
    QLineEdit* e = j->editors()->edit();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("second"));
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    w.command(cmd::Exit)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ui.dialogs.texts().contains(
        QStringLiteral(u"Дополнительные параметры были изменены. Хотите сохранить изменения?")))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(JrnPrmWindowTest, WidthsWithoutProjectIni) {
    fill();
    MainWindow& w = startWired();
    JrnPrmWindow* j = open(w);
    ASSERT_NE(j, nullptr);
    // Each column shows its head and its values whole.
    const QFontMetrics fm = j->grid()->fontMetrics();
    for (int col = 0; col < JrnPrmColumns; ++col) {
        EXPECT_GE(j->grid()->columnWidth(col), j->headTextWidth(col)) << col;
        const QString value = j->gridModel()->data(j->gridModel()->index(0, col), Qt::DisplayRole).toString();
        EXPECT_GE(j->grid()->columnWidth(col), fm.horizontalAdvance(value) + 8) << col;
    }
    ASSERT_TRUE(w.CloseAllChildren());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("proj.ini"))));
}

TEST_F(JrnPrmWindowTest, WidthsWithProjectIni) {
    fill();
    const QString ini = dir.filePath(QStringLiteral("proj.ini"));
    const QByteArray settings = "[FormJrnPrmColWidths]\r\n0=60\r\nx=oops\r\n2=90\r\n3=5\r\n";
    writeAll(ini, settings);
    writeAll(dir.filePath(QStringLiteral("proj.pjk")), "proj.net\r\n");
    MainWindow& w = startWired();
    JrnPrmWindow* j = open(w);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->grid()->columnWidth(0), 60);
    // A stored width that cuts the values is widened to show them.
    const QString power = j->gridModel()->data(j->gridModel()->index(0, JpPower), Qt::DisplayRole).toString();
    EXPECT_GE(j->grid()->columnWidth(JpPower), j->grid()->fontMetrics().horizontalAdvance(power) + 8);
    // The line that is no number: the default 64, or what head and values need.
    const int w1 = j->grid()->columnWidth(1);
    EXPECT_GE(w1, 64);
    EXPECT_EQ(j->grid()->columnWidth(2), 90);
    j->grid()->setColumnWidth(5, 111);
    ASSERT_TRUE(w.CloseAllChildren());
    // Into the window-state file; the settings file keeps its bytes.
    EXPECT_EQ(readAll(ini), settings);
    const std::vector<int> stored = readColumnWidths(dir.filePath(QStringLiteral("proj.pjk.windowstate")), QStringLiteral("FormJrnPrmColWidths"), 8);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[0], 60);
    EXPECT_EQ(stored[1], w1);
    EXPECT_EQ(stored[5], 111);
}

TEST_F(JrnPrmWindowTest, IdleStartupWindows) {
    MainWindow& w = startWired();
    auto* sort = qobject_cast<SortGroupsDialog*>(w.startupWindow(QStringLiteral("TFormSortGrp")));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->windowTitle(), QStringLiteral(u"Сортировка групп"));
    EXPECT_EQ(sort->grid()->rowCount(), 0);
    auto* rec = qobject_cast<EditJrnRecWindow*>(w.startupWindow(QStringLiteral("TForm_EditJrnRec")));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->windowTitle(), QStringLiteral(u"Редактирование журнальной записи"));
    // "Пересортировать группы меню" shows the empty dialog modally.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            shown = m == sort;
            m->close();
        }
    });
    w.command(cmd::SortMenuGroups)->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace movra::test
