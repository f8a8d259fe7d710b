// The extra-flag window offscreen: the close question and its answers (also
// for a name still in the cell editor), the bit columns up to the last named
// bit, toggling by double click, Enter and the "All" boxes, the fixed names of
// bits 0 and 1, and an empty table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "params/param_grid_commands.h"
#include "params/extra_flags.h"
#include "params/ui/extra_flags_window.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra {
namespace {

TParam rec(const QString& name, std::uint32_t flg, std::uint32_t word = 0) {
    TParam p;
    p.Name = name;
    p.FullName = name + QStringLiteral(" full");
    p.FLGPRM = flg;
    p.SHORTNAME = word;
    return p;
}

class ExtraFlagsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetDopFlagNames();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        model().TblParam = {rec(QStringLiteral("UST_A"), int16Frmt | flg::UserEdit),
                            rec(QStringLiteral("TEK_B"), int16Frmt, 0x4),
                            rec(QStringLiteral("UST_C"), int32Frmt | flg::UserView),
                            rec(QStringLiteral("UST_C"), sec2Frmt)};
        model().TblParamRes = model().TblParam;
    }
    void TearDown() override {
        model().reset();
        resetDopFlagNames();
        resetProjectSession();
    }
    // Shown without blocking, as a modal show would show it.
    void open() {
        w.resize(900, 500);
        w.show();
        QApplication::processEvents();
    }
    // Closes through the dialog's own path (the close question).
    void close() {
        w.reject();
        QApplication::processEvents();
    }
    QModelIndex cell(int row, int column) const { return w.flagModel()->index(row, column); }
    void doubleClick(int row, int column) {
        w.pages()->setCurrentIndex(0);
        QApplication::processEvents();
        QTableView* g = w.flagGrid();
        g->scrollTo(cell(row, column));
        const QPoint at = g->visualRect(cell(row, column)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    std::uint32_t word(int i) const { return model().TblParam[std::size_t(i)].SHORTNAME; }

    QTemporaryDir dir;
    test::ScopedUi ui;
    ExtraFlagsWindow w;
};

// At its opening size no name is cut: the name columns are as wide as the
// names the rows first shown hold.
TEST_F(ExtraFlagsWindowTest, NamesAreWholeAtOpening) {
    model().TblParam[0].FullName = QStringLiteral(u"Коэффициент усиления регулятора скорости");
    model().TblParamRes = model().TblParam;
    open();
    QTableView* g = w.flagGrid();
    w.pages()->setCurrentIndex(0);
    QApplication::processEvents();
    const QFontMetrics fm(g->font());
    EXPECT_GE(g->columnWidth(2), fm.horizontalAdvance(model().TblParam[0].FullName));
    EXPECT_GE(g->columnWidth(1), fm.horizontalAdvance(QStringLiteral("UST_C")));
}

// Opening sets the fixed names of bits 0 and 1; that is no edit: a close
// without one asks nothing and writes nothing. An edit is asked about; "Да"
// saves it and the next close has nothing to ask.
// Names the project's file gives bits 0 and 1 are shown as it gives them, a
// name given empty included (the fixed spellings only where it gives none),
// and a close writes nothing of them: with no edit nothing at all, with an
// edit of another bit that bit's line alone.
TEST_F(ExtraFlagsWindowTest, TheFilesNamesOfBitsZeroAndOneAreShown) {
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    struct Case {
        const char* name;
        QByteArray file;
        const char* shown0;
        const char* shown1;
        bool edit;  // bit 2 "Pump" becomes "Pump2"
    };
    const Case cases[] = {
        {"both named", "[NameDopFlag]\r\ncount=2\r\nName_0=Mine0\r\nName_1=Mine1\r\n", "Mine0", "Mine1", false},
        {"both given empty", "[NameDopFlag]\r\ncount=3\r\nName_0=\r\nName_1=\r\nName_2=Pump\r\n", "", "", true},
        {"bit 1 not given", "[NameDopFlag]\r\ncount=1\r\nName_0=\r\n", "", "USB_Wr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        test::writeAll(ini, c.file);
        ReadDopFlagNames(ini);  // as the project's load reads it
        open();
        EXPECT_EQ(DopFlagNames()[0], QString::fromLatin1(c.shown0));
        EXPECT_EQ(DopFlagNames()[1], QString::fromLatin1(c.shown1));
        QByteArray expected = c.file;
        if (c.edit) {
            DopFlagNames()[2] = QStringLiteral("Pump2");
            ui.dialogs.queue(id::Yes);
            expected.replace("Name_2=Pump", "Name_2=Pump2");
        }
        close();
        EXPECT_EQ(ui.dialogs.texts().size(), c.edit ? 1 : 0);
        EXPECT_EQ(test::readAll(ini), expected);
    }
}

TEST_F(ExtraFlagsWindowTest, OpeningIsNoEditAndAnEditIsAskedAbout) {
    EXPECT_EQ(w.objectName(), QStringLiteral("Form27"));
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    test::writeAll(ini, "[Nastr]\r\nA=1\r\n");
    open();
    EXPECT_EQ(w.pages()->currentIndex(), 1);  // the names page first
    EXPECT_EQ(DopFlagNames()[0], QStringLiteral("ASU_Wr"));
    close();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(test::readAll(ini), QByteArray("[Nastr]\r\nA=1\r\n"));
    open();
    DopFlagNames()[4] = QStringLiteral("Typed");
    ui.dialogs.queue(id::Yes);
    close();
    ASSERT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"В данные внесены изменения!Сохранить?")});
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Предупреждение"));
    EXPECT_TRUE(test::readAll(ini).contains("Name_4=Typed\r\n"));
    open();
    close();
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
    // Flag bits are never part of the question.
    open();
    w.ToggleDopFlag(1, DopFlagFirstBitColumn + 5);
    close();
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(word(1), 0x24u);
}

// "Да" whose write fails (no <project>.ini to keep the names, or the guard's
// "Отмена") names the file and the reason; "Отмена" then keeps the window
// with the name typed, "OK" lets it go.
TEST_F(ExtraFlagsWindowTest, FailedSaveAtCloseKeepsTheWindowAndTheName) {
    open();
    DopFlagNames()[5] = QStringLiteral("Typed");
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Cancel);
    close();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(dir.filePath(QStringLiteral("Drive.ini")))) << ui.dialogs.texts()[1].toStdString();
    EXPECT_EQ(DopFlagNames()[5], QStringLiteral("Typed"));
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Ok);
    close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_NE(DopFlagNames()[5], QStringLiteral("Typed"));
}

TEST_F(ExtraFlagsWindowTest, YesSavesTheNamesIntoAnExistingProjectIni) {
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    test::writeAll(ini, "[Nastr]\r\nA=1\r\n");
    open();
    QTableWidget* names = w.nameGrid();
    names->item(7, 1)->setText(QStringLiteral(u"Сеть"));
    EXPECT_EQ(DopFlagNames()[7], QStringLiteral(u"Сеть"));
    ui.dialogs.queue(id::Yes);
    close();
    IniFile back(ini);
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_7"), {}), QStringLiteral(u"Сеть"));
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_1"), {}), QStringLiteral("USB_Wr"));
}

// A name still in the cell editor when the window is closed counts as an
// edit: it is asked about, and No does not let it slip in afterwards.
TEST_F(ExtraFlagsWindowTest, ANameStillBeingTypedAtCloseIsAskedAbout) {
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    test::writeAll(ini, "[Nastr]\r\nA=1\r\n");
    QTableWidget* names = w.nameGrid();
    const auto typeInto = [&](int row, const QString& text) {
        names->setCurrentCell(row, 1);  // a change of cell opens its editor
        QLineEdit* editor = nullptr;  // closed editors linger until deleted later
        for (QLineEdit* e : names->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    };
    open();
    typeInto(7, QStringLiteral("Mains"));
    ui.dialogs.queue(id::Yes);
    close();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_7"), {}),
              QStringLiteral("Mains"));
    EXPECT_EQ(DopFlagNames()[7], QStringLiteral("Mains"));

    open();
    typeInto(8, QStringLiteral("Brake"));
    ui.dialogs.queue(id::No);
    close();
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(DopFlagNames()[8], QString());
    // Nothing was left behind for a later opening to take into its copy.
    open();
    close();
    EXPECT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(DopFlagNames()[8], QString());
}

TEST_F(ExtraFlagsWindowTest, BitColumnsEndAtTheLastNamedBitAndNamesZeroAndOneAreFixed) {
    open();
    EXPECT_EQ(w.flagModel()->columnCount(), 7);
    QTableWidget* names = w.nameGrid();
    EXPECT_FALSE(names->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(names->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(names->item(20, 1)->flags() & Qt::ItemIsEditable);
    names->item(20, 1)->setText(QStringLiteral("Far"));
    w.refreshGrids();
    EXPECT_EQ(w.flagModel()->columnCount(), DopFlagFirstBitColumn + 21);
    EXPECT_EQ(w.flagModel()->headerData(DopFlagFirstBitColumn + 20, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("20"));
    // The header's double click switches the address and mask columns to hexadecimal.
    EXPECT_EQ(w.flagModel()->data(cell(1, 4), Qt::DisplayRole).toString(), QStringLiteral("4"));
    w.toggleHeader(4);
    EXPECT_EQ(w.flagModel()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral(u"Маска<16c/c> (LedName 0-3)"));
    EXPECT_EQ(w.flagModel()->data(cell(1, 4), Qt::DisplayRole).toString(), QStringLiteral("00000004"));
    ui.dialogs.queue(id::No);
    close();
    EXPECT_EQ(DopFlagNames()[20], QString());
}

TEST_F(ExtraFlagsWindowTest, BitZeroRuleByDoubleClickEnterAndAllAsu) {
    open();
    doubleClick(0, DopFlagFirstBitColumn);  // user right: set
    doubleClick(1, DopFlagFirstBitColumn);  // none: refused
    doubleClick(3, DopFlagFirstBitColumn + 1);  // second word: nothing
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(1), 4u);
    EXPECT_EQ(word(3), 0u);
    EXPECT_TRUE(w.infoBox()->isVisible());
    EXPECT_EQ(w.infoBox()->text(), QStringLiteral(u"3  (UST_C) UST_C full  ---   1бит   USB_Wr"));
    // The changed bit is marked against the reserve copy.
    EXPECT_NE(w.flagModel()->data(cell(0, DopFlagFirstBitColumn), Qt::UserRole + 1).toInt(), 0);
    EXPECT_EQ(w.flagModel()->data(cell(1, DopFlagFirstBitColumn), Qt::UserRole + 1).toInt(), 0);
    // Enter on the current cell clears it again.
    w.flagGrid()->setCurrentIndex(cell(0, DopFlagFirstBitColumn));
    QTest::keyClick(w.flagGrid(), Qt::Key_Return);
    EXPECT_EQ(word(0), 0u);

    ASSERT_TRUE(w.allAsuBox()->isVisible());
    w.allAsuBox()->click();
    EXPECT_EQ(word(0) & 1u, 1u);
    EXPECT_EQ(word(1) & 1u, 0u);
    EXPECT_EQ(word(2) & 1u, 1u);
    w.allUsbBox()->click();
    EXPECT_EQ(word(0) & 2u, 2u);
    EXPECT_EQ(word(1) & 2u, 0u);
    EXPECT_EQ(word(3) & 2u, 2u);
    w.allAsuBox()->click();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(word(i) & 1u, 0u) << i;
    // The names page hides the boxes and the information box.
    w.pages()->setCurrentIndex(1);
    EXPECT_FALSE(w.allAsuBox()->isVisible());
    EXPECT_FALSE(w.infoBox()->isVisible());
    ui.dialogs.queue(id::No);
    close();
}

TEST_F(ExtraFlagsWindowTest, EmptyParameterTable) {
    model().TblParam.clear();
    model().TblParamRes.clear();
    open();
    EXPECT_EQ(w.flagModel()->rowCount(), 0);
    w.ToggleDopFlag(0, DopFlagFirstBitColumn);
    w.allUsbBox()->setChecked(true);
    w.pages()->setCurrentIndex(0);
    w.allAsuBox()->click();
    EXPECT_EQ(w.flagModel()->rowCount(), 0);
    // "→ xls" refuses as the parameter window does: a book of flag names
    // with no parameter would replace the one an earlier build left.
    int writes = 0;
    const auto keep = paramOfficeHooks().exportDopFlagWorkbook;
    paramOfficeHooks().exportDopFlagWorkbook = [&] { ++writes; };
    ui.dialogs.clear();
    w.exportButton()->click();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{emptyParamTableRefusal()});
    EXPECT_TRUE(ui.dialogs.texts().value(0).startsWith(
        QStringLiteral(u"Таблица параметров пуста: экспортировать нечего, файл не записан.")));
    paramOfficeHooks().exportDopFlagWorkbook = keep;
    ui.dialogs.queue(id::No);
    close();
}

}  // namespace
}  // namespace movra
