// The in-cell editors of the parameter-system grid driven offscreen: Enter,
// Esc and leaving per editor, the IPv4 entry typed key by key, the picker pair
// widening its column, the refused mask and the version window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include "compiler/derived_tables.h"
#include "compiler/ui/project_windows.h"
#include "core/build_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "params/param_grid_model.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_window.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra {
namespace {

TParam prm(const char* kind, int format) {
    TParam p;
    p.Name = QStringLiteral("P");
    p.FullName = QStringLiteral("old");
    p.Kind = QString::fromLatin1(kind);
    p.FLGPRM = std::uint32_t(format);
    p.IDGR = 5;
    p.IDPRM = 1;
    return p;
}

// Rows: 0 int16, 1 IPv4 + 2 its second word, 3 UTime + 4 its second word, 5 adrFrmt.
class ParamCellEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetDerivedTables();
        setWorkstation(Workstation::pinned());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("proj.pjk"));
        auto& t = model().TblParam;
        t = {prm("UST_INT", int16Frmt), prm("UST_4BYTE", IPv4Frmt), prm("UST_4BYTE", sec2Frmt),
             prm("UST_4BYTE", UTimeFrmt), prm("UST_4BYTE", sec2Frmt), prm("UST_INT", adrFrmt)};
        model().TblEdIzm = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
        model().TblParamRes = t;
        w = makeEditableParamGridWindow(nullptr);
        w->resize(1400, 500);
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        edit = w->findChild<ParamGridCellEditing*>();
    }
    void TearDown() override {
        ParamGridCellEditing::dialogRunner() = nullptr;
        delete w;
        model().reset();
        resetDerivedTables();
        resetProjectSession();
    }
    // Opens a cell by Enter in the grid.
    void enter(int row, int column) {
        w->grid()->setCurrentIndex(w->gridModel()->index(row, column));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_Return);
    }
    TParam& rec(int r) { return model().TblParam[std::size_t(r)]; }

    QTemporaryDir dir;
    test::ScopedUi ui;
    ParamGridWindow* w = nullptr;
    ParamGridCellEditing* edit = nullptr;
};

TEST_F(ParamCellEditingTest, TextEditorStoresOnEnterAndLeavingEscCancels) {
    ASSERT_NE(edit, nullptr);
    QLineEdit* e = edit->editors()->edit();
    const struct {
        const char* how;
        QString text;
    } cases[] = {{"enter", "one"}, {"esc", "two"}, {"leave", "three"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        enter(0, PgHelp);
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(e->text(), rec(0).OFSHLP);
        e->selectAll();
        QTest::keyClicks(e, c.text);
        const QString before = rec(0).OFSHLP;
        const bool esc = QByteArray(c.how) == "esc";
        if (QByteArray(c.how) == "enter") QTest::keyClick(e, Qt::Key_Return);
        else if (esc) QTest::keyClick(e, Qt::Key_Escape);
        else w->grid()->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(rec(0).OFSHLP, esc ? before : c.text);
    }
    // The power editor takes one octal digit.
    enter(0, PgPower);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("9x3"));
    EXPECT_EQ(e->text(), QStringLiteral("3"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(flgDecimals(rec(0).FLGPRM), 3);
}

// After a failed build the table is not the one the next build makes: no
// editor opens on it, the status line says why, and nothing in it changes
// (a toggle cell included); a build that succeeds opens it again.
TEST_F(ParamCellEditingTest, AFailedBuildsTableIsReadOnlyUntilABuildSucceeds) {
    ASSERT_NE(edit, nullptr);
    buildState().LastBuildFailed = true;
    const std::vector<TParam> before = model().TblParam;
    for (int column : {PgHelp, PgMin, PgFormat}) {
        SCOPED_TRACE(column);
        enter(0, column);
        EXPECT_EQ(edit->editors()->openKind(), CellEditorHost::None);
        EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral(u"Таблица только для просмотра")))
            << w->statusBar()->currentMessage().toStdString();
    }
    edit->RoundCell(0, PgMin);
    EXPECT_EQ(edit->editors()->openKind(), CellEditorHost::None);
    EXPECT_TRUE(model().TblParam == before);

    buildState().LastBuildFailed = false;
    enter(0, PgHelp);
    EXPECT_TRUE(edit->editors()->edit()->isVisible());
    QTest::keyClick(edit->editors()->edit(), Qt::Key_Escape);
}

// A based limit or default opened and left as it showed keeps its word in every
// view, however coarse (1500 / 4096 per word "по Base"); a typed text goes
// back through the view it is shown with.
TEST_F(ParamCellEditingTest, BasedLimitsShownAndEnteredUnchangedKeepTheirWords) {
    ASSERT_NE(edit, nullptr);
    model().BaseNames = {{QStringLiteral("Base1"), 1500}};
    rec(0).FLGPRM = flgWithBase(std::uint32_t(int16Frmt), 1);
    rec(0).LOWLIM = 7;
    rec(0).HIGHLIM = 30001;
    rec(0).DEFAULTSET = 2049;
    QLineEdit* e = edit->editors()->edit();
    for (int view : {BaseViewByBase, BaseViewPercent, BaseViewRaw}) {
        model().BaseViewMode = view;
        for (int column : {PgMin, PgMax, PgDefault}) {
            SCOPED_TRACE(QStringLiteral("view %1 column %2").arg(view).arg(column).toStdString());
            const TParam before = rec(0);
            enter(0, column);
            ASSERT_TRUE(e->isVisible());
            EXPECT_EQ(e->text(), w->gridModel()->data(w->gridModel()->index(0, column)).toString());
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_FALSE(e->isVisible());
            EXPECT_TRUE(rec(0) == before);
        }
    }
    // Typed: 375 "по Base" is 375 x 4096 / 1500 = 1024 image units.
    model().BaseViewMode = BaseViewByBase;
    enter(0, PgDefault);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("375"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(rec(0).DEFAULTSET, 1024);
    model().BaseViewMode = BaseViewByBase;
}

TEST_F(ParamCellEditingTest, ListEditorStoresOnEnterAndLeavingNotOnEsc) {
    QComboBox* c = edit->editors()->combo();
    enter(0, PgUnit);
    ASSERT_TRUE(c->isVisible());
    EXPECT_EQ(c->count(), 2);
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(rec(0).UNITRAZM, 0);
    enter(0, PgUnit);
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(rec(0).UNITRAZM, 1);
    enter(0, PgUnit);
    QTest::keyClick(c, Qt::Key_Up);
    w->grid()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(rec(0).UNITRAZM, 0);
    // Typed characters are swallowed.
    enter(0, PgUnit);
    QTest::keyClicks(c, QStringLiteral("B"));
    EXPECT_EQ(c->currentIndex(), 0);
    QTest::keyClick(c, Qt::Key_Escape);
    // Changes show at once: the unit is marked against the reserve copy.
    rec(0).UNITRAZM = 1;
    w->gridModel()->beginPaint();
    EXPECT_EQ(w->gridModel()->cellMark(0, PgUnit), CellMark::Changed);
}

TEST_F(ParamCellEditingTest, PickerPairWidensItsColumnAndStoresOnEnterOnly) {
    w->grid()->setColumnWidth(PgMin, 70);
    enter(3, PgMin);
    QDateEdit* d = edit->editors()->datePicker();
    QTimeEdit* t = edit->editors()->timePicker();
    ASSERT_TRUE(d->isVisible() && t->isVisible());
    const int widened = w->grid()->columnWidth(PgMin);
    EXPECT_GE(widened, 160);
    d->setDate(QDate(2021, 3, 4));
    t->setTime(QTime(5, 6, 7));
    // The date in digits as the grid writes it, and wide enough to show whole.
    EXPECT_EQ(d->text(), QStringLiteral("04.03.2021"));
    EXPECT_EQ(t->text(), QStringLiteral("05:06:07"));
    EXPECT_GE(d->width(), d->sizeHint().width());
    EXPECT_GE(t->width(), t->sizeHint().width());
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(rec(3).LOWLIM, 0);
    EXPECT_EQ(w->grid()->columnWidth(PgMin), widened);  // and it stays so
    enter(3, PgMin);
    d->setDate(QDate(2021, 3, 4));
    t->setTime(QTime(5, 6, 7));
    // From one picker to the other is not leaving the pair.
    t->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(rec(3).LOWLIM, 27327);  // 1614834367 = 24640:27327
    EXPECT_EQ(rec(4).LOWLIM, 24640);
}

TEST_F(ParamCellEditingTest, MaskEditorStoresOnEnterNotOnEsc) {
    enter(5, PgMax);
    QLineEdit* m = edit->editors()->maskEdit();
    ASSERT_TRUE(m->isVisible());
    m->setCursorPosition(0);
    QTest::keyClicks(m, QStringLiteral("0712"));
    QTest::keyClick(m, Qt::Key_Escape);
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(rec(5).HIGHLIM, 0);
    enter(5, PgMax);
    m->setCursorPosition(0);
    QTest::keyClicks(m, QStringLiteral("0712"));
    QTest::keyClick(m, Qt::Key_Return);
    EXPECT_EQ(rec(5).HIGHLIM, 7 * 128 + 12);
}

TEST_F(ParamCellEditingTest, TwelveDigitsIntoTheIPv4Entry) {
    rec(1).HIGHLIM = rec(2).HIGHLIM = 0xFFFF;  // Max 255.255.255.255
    rec(1).DEFAULTSET = rec(2).DEFAULTSET = 0xFFFF;  // and the default with it, above any Min
    enter(1, PgMin);
    QLineEdit* e = edit->editors()->edit();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), QStringLiteral("000.000.000.000"));
    e->setCursorPosition(0);
    QTest::keyClicks(e, QStringLiteral("192168001010"));
    EXPECT_EQ(e->text(), QStringLiteral("192.168.001.010"));
    QTest::keyClick(e, Qt::Key_Return);
    // 192.168.1.10 = 0xC0A8'010A.
    EXPECT_EQ(rec(1).LOWLIM, 0x010A);
    EXPECT_EQ(rec(2).LOWLIM, 0xC0A8);
}

// A text the cell cannot take: nothing is stored, the status line says why
// in Russian, and the editor stays open on the text as typed, over its own
// cell, however the user tried to leave it.
TEST_F(ParamCellEditingTest, RefusedTextKeepsItsEditorOpenAndSaysWhy) {
    rec(0).SHORTNAME = 0xABCD;
    enter(0, PgMask);
    QLineEdit* e = edit->editors()->edit();
    EXPECT_EQ(e->text(), QStringLiteral("0000ABCD"));
    e->clear();
    QTest::keyClicks(e, QStringLiteral("zz"));  // not hexadecimal: not typed
    EXPECT_TRUE(e->text().isEmpty());
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral(u"не является шестнадцатеричным числом")));
    EXPECT_EQ(rec(0).SHORTNAME, 0xABCDu);
    EXPECT_TRUE(e->isVisible());
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(rec(0).SHORTNAME, 0xABCDu);

    rec(0).HIGHLIM = 20;
    rec(0).DEFAULTSET = 10;
    enter(0, PgMin);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("0-5"));
    // A click on another cell: the focus goes to the grid and the current
    // cell moves; the editor comes back over its own cell.
    w->grid()->setFocus(Qt::MouseFocusReason);
    w->grid()->setCurrentIndex(w->gridModel()->index(1, PgFullName));
    QApplication::processEvents();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), QStringLiteral("0-5"));
    EXPECT_EQ(w->grid()->currentIndex().column(), int(PgMin));
    EXPECT_TRUE(e->hasFocus());
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("0-5")));
    // Opening another cell is refused as well while the text stands.
    enter(0, PgHelp);
    EXPECT_EQ(edit->editColumn(), int(PgMin));
    // Min above Max is refused too; a good value closes and clears the line.
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("21"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral(u"больше Max")));
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("7"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(rec(0).LOWLIM, 7);
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
}

// Enter on a value the cell cannot take says why on the status line, and
// the reason stays there once the editor is back over its cell: a value past
// its format, a default outside [Min, Max].
TEST_F(ParamCellEditingTest, EnterOnARefusedValueShowsTheReason) {
    rec(0).LOWLIM = 0;
    rec(0).HIGHLIM = 1500;
    rec(0).DEFAULTSET = 100;
    QLineEdit* e = edit->editors()->edit();
    const struct {
        int column;
        const char* typed;
        const char16_t* reason;
    } cases[] = {
        {PgMax, "1000900", u"вне диапазона формата"},
        {PgDefault, "5000", u"DefVal «5000» больше Max «1500»"},
        {PgDefault, "-5", u"DefVal «-5» меньше Min «0»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        enter(0, c.column);
        ASSERT_TRUE(e->isVisible());
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(w->statusBar()->currentMessage().contains(QString::fromUtf16(c.reason)))
            << w->statusBar()->currentMessage().toStdString();
        QTest::keyClick(e, Qt::Key_Escape);
    }
    EXPECT_EQ(rec(0).HIGHLIM, 1500);
    EXPECT_EQ(rec(0).DEFAULTSET, 100);
    EXPECT_EQ(rec(0).LOWLIM, 0);
    // A default inside the limits is taken.
    enter(0, PgDefault);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("1500"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(rec(0).DEFAULTSET, 1500);
}

// The number list of "В группе" opens on the parameter's own number: leaving
// it without a choice keeps the number.
TEST_F(ParamCellEditingTest, LeavingTheNumberListKeepsTheNumber) {
    QComboBox* c = edit->editors()->combo();
    rec(0).IDPRM = 7;
    enter(0, PgNumber);
    ASSERT_TRUE(c->isVisible());
    EXPECT_EQ(c->currentText(), QStringLiteral("7"));
    w->grid()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(rec(0).IDPRM, 7);
}

TEST_F(ParamCellEditingTest, VersionColumnUsesTheVersionWindow) {
    derivedTables().CountVer = 3;
    derivedTables().ListVer = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    w->ShowStringGrid1();
    rec(0).VER = 1;
    int shown = 0;
    ParamGridCellEditing::dialogRunner() = [&](QDialog& d) {
        auto& s = static_cast<SelectVerDialog&>(d);
        ++shown;
        EXPECT_TRUE(s.box(0)->isChecked());
        s.box(0)->setChecked(false);
        s.box(2)->setChecked(true);
        return shown == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    enter(0, PgVersion);
    EXPECT_EQ(rec(0).VER, 1);  // Cancel
    enter(0, PgVersion);
    EXPECT_EQ(rec(0).VER, 4);
    EXPECT_EQ(shown, 2);
}

TEST_F(ParamCellEditingTest, ToggleAndEditorFollowsItsCellOnScroll) {
    const std::uint32_t before = rec(0).FLGPRM;
    enter(0, PgMasterView);
    EXPECT_EQ(rec(0).FLGPRM ^ before, flg::MasterView);
    enter(0, PgHelp);
    QLineEdit* e = edit->editors()->edit();
    const QPoint at = e->pos();
    w->grid()->horizontalScrollBar()->setValue(w->grid()->horizontalScrollBar()->value() + 40);
    EXPECT_TRUE(e->isVisible());
    if (w->grid()->horizontalScrollBar()->maximum() > 0) EXPECT_NE(e->pos(), at);
    QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace
}  // namespace movra
