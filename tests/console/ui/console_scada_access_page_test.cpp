// The SCADA access pages in the console-data editor, offscreen: the access
// lists filled at show, Delete over selected rows, Sort, X, the picker
// buttons, Cancel, the file written after the close question; the sub-page's
// buttons on the list of parameters open to SCADA.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "console/console_scada_access.h"
#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

using Codes = std::vector<std::uint16_t>;

// The fixture gives two SCADA-visible parameters and default access lists whose codes include one
// known code, one unknown code and a repeat of 277.
class ConsoleScadaAccessPageTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        // The hooks are reset at both SetUp and TearDown, so a picker hook set by one test never
        // reaches another.
        consoleAccessHooks() = {};
        model().TblParam = {param("Fout", u"Выходная частота", 2, 21, 201), param("Iout", u"Выходной ток", 8, 10, 202)};
        // The fields are CountTek 3 with codes {1034, 12771, 277}, then CountUst 1 with {277}. The
        // grids below show that 12771 resolves to no parameter and 277 resolves to Fout.
        consoleTables().DefaultASU = TDefaultASU{3, {1034, 12771, 277}, 1, {277}};
    }
    void TearDown() override { consoleAccessHooks() = {}; }
    // The arguments are ordered group, number, ID, unlike tableParam's ID, group, number. FLGPRM
    // is also set to 1.
    static TParam param(const char* name, const char16_t* full, int group, int number, std::int32_t id) {
        TParam p = tableParam(name, full, id, group, number);
        p.FLGPRM = 1;
        return p;
    }
    // The current cell is placed in column 1 and every row from firstRow to lastRow is selected as
    // a whole row. Then a Delete key press goes to the view itself.
    static void pressDelete(ConsoleGridView* view, int firstRow, int lastRow) {
        view->clearSelection();
        view->setCurrentCell(firstRow, 1);
        for (int r = firstRow; r <= lastRow; ++r)
            view->selectionModel()->select(view->selectionModel()->model()->index(r, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    }
};

TEST_F(ConsoleScadaAccessPageTest, ListsPageEditsAndTheFileAfterTheCloseQuestion) {
    window.show();
    auto* tek = child<ConsoleGridView>("TntStrGrTek");
    auto* ust = child<ConsoleGridView>("TntStrGrUst");
    ASSERT_EQ(tek->rowCount(), 3);
    EXPECT_EQ(tek->horizontalHeaderItem(2)->text(), QStringLiteral(u"Адрес 16c/с(10c/c)"));
    // A code is shown as "$", four hex digits, and the decimal in parentheses. For example, 1034
    // becomes "$040A(1034)".
    EXPECT_EQ(tek->item(0, 2)->text(), QStringLiteral("$040A(1034)"));
    EXPECT_EQ(tek->item(1, 5)->text(), QString::fromUtf16(kAccessNoParam));
    EXPECT_EQ(tek->item(2, 1)->text(), QStringLiteral("Fout"));
    // Column 3 of the setting list holds the group of the parameter behind 277, Fout's 2.
    EXPECT_EQ(ust->item(0, 3)->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QToolButton>("SpeedButton20")->toolTip(), QStringLiteral(u"Сортировка  данных"));
    EXPECT_TRUE(child<QToolButton>("SpeedButton18") && child<QToolButton>("SpeedButton15"));

    // Delete over the rows of the unknown code and the one after it.
    pressDelete(tek, 1, 2);
    // Rows 1 and 2 (12771 and 277) go, leaving {1034} with CountTek 1.
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, Codes{1034});
    EXPECT_EQ(consoleTables().DefaultASU.CountTek, 1);
    EXPECT_EQ(tek->rowCount(), 1);

    // The picker buttons open their list's picker; it refills the grid.
    std::vector<AccessList> opened;
    // The hook stands in for the picker. It records the list, appends 277, keeps the count equal
    // to the code list's size, and calls refresh so the grid refills.
    consoleAccessHooks().openPicker = [&](AccessList list, std::function<void()> refresh) {
        opened.push_back(list);
        accessCodes(list).push_back(277);
        accessCount(list) = std::uint16_t(accessCodes(list).size());
        refresh();
    };
    child<QToolButton>("SpeedButton16")->click();
    child<QToolButton>("SpeedButton17")->click();
    // SpeedButton16 opens the Tek list and SpeedButton17 opens the Ust list.
    EXPECT_EQ(opened, (std::vector<AccessList>{AccessList::Tek, AccessList::Ust}));
    EXPECT_EQ(tek->rowCount(), 2);
    // Column 0 numbers rows from 0, so the second row reads "1".
    EXPECT_EQ(tek->item(1, 0)->text(), QStringLiteral("1"));

    child<QToolButton>("SpeedButton20")->click();
    // Sort orders the codes ascending: {1034, 277} becomes {277, 1034}.
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, (Codes{277, 1034}));
    EXPECT_EQ(tek->item(0, 2)->text(), QStringLiteral("$0115(277)"));
    child<QToolButton>("SpeedButton19")->click();
    EXPECT_TRUE(consoleTables().DefaultASU.AdrPrmTek.empty() && consoleTables().DefaultASU.AdrPrmUst.empty());
    // X empties both lists, and the grid keeps one blank row.
    EXPECT_EQ(tek->rowCount(), 1);
    EXPECT_TRUE(tek->item(0, 2)->text().isEmpty());

    // "Отменить настройки" puts back the settings file's tables only: the
    // access lists are a file of their own and keep the edit.
    window.ButCanselClick();
    EXPECT_TRUE(consoleTables().DefaultASU.AdrPrmTek.empty() && consoleTables().DefaultASU.AdrPrmUst.empty());
    EXPECT_EQ(tek->rowCount(), 1);

    // A change, then the close question answered Yes: the file as an
    // independent INI reader takes it.
    child<QToolButton>("SpeedButton16")->click();
    child<QToolButton>("SpeedButton17")->click();
    child<QToolButton>("SpeedButton16")->click();
    // Yes is queued for the close question that reject asks before the file is written.
    ui.dialogs.queue(id::Yes);
    window.reject();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{askDefaultASUText()});
    const QString file = dir.path() + QStringLiteral("/PumpDostup_ASU.ini");
    QProcess py;
    // Python's configparser reads the file as cp1251. strict=True refuses duplicate sections or
    // keys, optionxform=str keeps the key case, and interpolation is off. It prints the DefaultASU
    // section as key=value pairs.
    py.start(python3Path(),
             {QStringLiteral("-c"),
              QStringLiteral("import configparser,sys\n"
                             "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
                             "c.optionxform=str\n"
                             "c.read(sys.argv[1],encoding='cp1251')\n"
                             "print(' '.join(k+'='+v for k,v in c['DefaultASU'].items()))\n"),
              file});
    // The check waits up to 20 seconds, and a non-zero exit prints the reader's stderr.
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("CountTek=2 AdrPrmTek0=277 AdrPrmTek1=277 CountUst=1 AdrPrmUst0=277"));
}

TEST_F(ConsoleScadaAccessPageTest, SubPageAddsDeletesAndFollowsTheSelectedRow) {
    model().ProjectNastr.YesBaseID = 1;
    // One entry is listed already, Fout with ID 201, group 2 and number 21.
    consoleTables().MassLimitPrmASU_z = {TPrmDop_type{201, 2, 21, QStringLiteral("Fout"),
                                                      QStringLiteral(u"Выходная частота"), {}}};
    window.show();
    auto* grid = child<ConsoleGridView>("StringGr20");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("Sym Prm"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral(u"Выходная частота"));
    window.PageControl2Change();  // the sub-page change runs the row click
    EXPECT_EQ(child<QSpinBox>("SpinEdit13")->value(), 201);

    // Typing ID 202 looks up Iout. Lab21 takes its name and Label34 takes "(group, number)", here
    // "(8, 10)".
    child<QSpinBox>("SpinEdit13")->setValue(202);
    EXPECT_EQ(child<QLabel>("Lab21")->text(), QStringLiteral(u"Выходной ток"));
    EXPECT_EQ(child<QLabel>("Label34")->text(), QStringLiteral("(8, 10)"));
    child<QPushButton>("Butt21")->click();
    ASSERT_EQ(consoleTables().MassLimitPrmASU_z.size(), 2u);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("Iout"));
    EXPECT_EQ(grid->currentRow(), 1);

    // 202 is already in the list, so the message is shown and nothing is appended.
    child<QPushButton>("Butt21")->click();  // already listed
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QString::fromUtf16(kAccessAlreadyChosen)});
    EXPECT_EQ(consoleTables().MassLimitPrmASU_z.size(), 2u);

    grid->setCurrentCell(0, 1);
    // setCurrentCell emits no cellClicked, so the signal is sent by hand to run the page's row
    // click before Butt23 deletes that row.
    Q_EMIT grid->cellClicked(0, 1);
    child<QPushButton>("Butt23")->click();
    ASSERT_EQ(consoleTables().MassLimitPrmASU_z.size(), 1u);
    EXPECT_EQ(consoleTables().MassLimitPrmASU_z[0].ID, 202u);
    // Only ID 202 remains, and column 0 is renumbered from 0.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("0"));
    window.reject();
}

}  // namespace
}  // namespace movra::test
