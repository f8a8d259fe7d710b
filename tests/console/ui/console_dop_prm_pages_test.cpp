// The special and journal-graph sub-pages of the console-data editor,
// offscreen: filled at show, a row picked with the mouse, "Редактировать" with
// its check, "Обновить", Cancel, and the editors shown by the key mode.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

#include "console/console_dop_prm.h"
#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleDopPrmPagesTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        const TParam a = tableParam("Fout", u"Выходная частота", 201, 2, 3);
        model().TblParam = {a};
        auto& e = consoleTables().ErrGPrmSPOZur07[1];
        e.InGrp = 2;
        e.InOfGrp = 3;
        e.NameSym = a.Name;
        e.NamePrm = a.FullName;
        e.NameColumn = QStringLiteral("Fвых");
    }
};

TEST_F(ConsoleDopPrmPagesTest, FilledAtShowAndEditedThroughTheGrid) {
    window.show();
    auto* special = child<ConsoleGridView>("StrGrid_DopPrmZuro07");
    ASSERT_EQ(special->rowCount(), 45);
    EXPECT_EQ(special->horizontalHeaderItem(1)->text(), QStringLiteral(u"Назначение"));
    EXPECT_EQ(special->item(44, 0)->text(), QStringLiteral("45"));
    EXPECT_EQ(child<ConsoleGridView>("StrGrid_ErrGn")->columnCount(), 8);
    EXPECT_EQ(child<ConsoleGridView>("StrGrid_PuskGn")->rowCount(), 6);

    // A click on the second alarm-journal row loads its parameter and column.
    auto* alarm = child<ConsoleGridView>("StrGrid_ErrGn");
    alarm->setCurrentCell(1, 1);
    Q_EMIT alarm->cellClicked(1, 1);
    EXPECT_EQ(child<QSpinBox>("SpinErrGr")->value(), 2);
    EXPECT_EQ(child<QSpinBox>("SpinErrNGr")->value(), 3);
    EXPECT_EQ(child<QLabel>("LabelErrPrm")->text(), QStringLiteral(u"Выходная частота"));
    EXPECT_EQ(child<QLineEdit>("EditErrColumn")->text(), QStringLiteral("Fвых"));

    // Written into the first row, with a new column name.
    alarm->setCurrentCell(0, 1);
    child<QLineEdit>("EditErrColumn")->clear();
    Q_EMIT child<QLineEdit>("EditErrColumn")->textEdited(QString());
    child<QSpinBox>("SpinErrGr")->setValue(2);
    child<QSpinBox>("SpinErrNGr")->setValue(3);
    child<QPushButton>("Button9")->click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Введите наименование столбца!!!")});
    EXPECT_EQ(consoleTables().ErrGPrmSPOZur07[0].InGrp, -1);
    child<QLineEdit>("EditErrColumn")->setText(QStringLiteral("F"));
    Q_EMIT child<QLineEdit>("EditErrColumn")->textEdited(QStringLiteral("F"));
    child<QPushButton>("Button9")->click();
    EXPECT_EQ(consoleTables().ErrGPrmSPOZur07[0].InGrp, 2);
    EXPECT_EQ(consoleTables().ErrGPrmSPOZur07[0].NameColumn, QStringLiteral("F"));
    EXPECT_EQ(alarm->item(0, 6)->text(), QStringLiteral(u"Выходная частота"));

    // Cancel brings the row back, in the table and in the grid.
    window.ButCanselClick();
    EXPECT_EQ(consoleTables().ErrGPrmSPOZur07[0].InGrp, -1);
    EXPECT_TRUE(alarm->item(0, 4)->text().isEmpty());
    window.reject();
}

// The pickers show the current row's own parameter from the first showing:
// closing without an edit (after a look at another sub-page too), every
// question answered with its default, asks nothing about typed values and
// leaves the row as it was; a value the user typed is asked about.
TEST_F(ConsoleDopPrmPagesTest, PickersShowTheRowAndOnlyATypedValueIsAskedAbout) {
    const TParam u = tableParam("UST1", u"Уставка 1", 129, 1, 1);
    model().TblParam.push_back(u);
    model().TblParam.push_back(tableParam("UST3", u"Уставка 3", 131, 1, 3));
    auto& row = consoleTables().DopPrmSPOZur07[0];
    row.NameSym = u.Name;
    row.InGrp = 1;
    row.InOfGrp = 1;
    row.NamePrm = u.FullName;
    const auto table = consoleTables().DopPrmSPOZur07;
    for (const char* sub : {"", "TabSheet5"}) {
        SCOPED_TRACE(sub);
        ui.dialogs.clear();
        window.show();
        EXPECT_EQ(child<QSpinBox>("SpinEditGr")->value(), 1);
        EXPECT_EQ(child<QSpinBox>("SpinEditNGr")->value(), 1);
        if (*sub) {
            auto* tabs = window.PageControl2();
            tabs->setCurrentWidget(window.page(QString::fromLatin1(sub)));
        }
        window.reject();
        for (const QString& t : ui.dialogs.texts()) EXPECT_FALSE(t.contains(u"набраны")) << t.toStdString();
        EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].NameSym, QStringLiteral("UST1"));
        EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].InGrp, 1);
        EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].InOfGrp, 1);
    }
    // A number the user typed and did not write is asked about.
    ui.dialogs.clear();
    window.show();
    child<QSpinBox>("SpinEditNGr")->setValue(3);
    ui.dialogs.queue(id::No);
    window.reject();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().first().contains(u"набраны группа 1 и номер 3")) << ui.dialogs.texts().first().toStdString();
    EXPECT_EQ(consoleTables().DopPrmSPOZur07[0].InOfGrp, 1);
}

// A column name keeps its 20 characters: a longer text typed or pasted is cut
// there, and the field says so instead of taking 24 or 31.
TEST_F(ConsoleDopPrmPagesTest, AColumnNameKeepsItsTwentyCharacters) {
    window.show();
    auto* edit = child<QLineEdit>("EditPuskColumn");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(edit->text(), QStringLiteral("12345678901234567890"));
    window.reject();
}

TEST_F(ConsoleDopPrmPagesTest, EditorsByKeyModeAndUpdate) {
    model().ProjectNastr.YesBaseID = 1;
    window.show();
    EXPECT_FALSE(child<QSpinBox>("SpinErrGr")->isVisibleTo(child<QWidget>("TabSheet4")));
    EXPECT_TRUE(child<QSpinBox>("SpEditID")->isVisibleTo(child<QWidget>("TabSheet4")));
    // "Обновить": the row with ID 0 and a valid pair takes the pair's ID.
    child<QPushButton>("Button34")->click();
    EXPECT_EQ(consoleTables().ErrGPrmSPOZur07[1].ID, 201u);
    EXPECT_EQ(child<ConsoleGridView>("StrGrid_ErrGn")->item(1, 3)->text(), QStringLiteral("201"));
    window.reject();

    model().ProjectNastr.YesBaseID = 0;
    window.show();
    EXPECT_TRUE(child<QSpinBox>("SpinErrGr")->isVisibleTo(child<QWidget>("TabSheet4")));
    EXPECT_FALSE(child<QSpinBox>("SpEditID")->isVisibleTo(child<QWidget>("TabSheet4")));
    window.reject();
}

// The workbook buttons reach the office routines through the hooks; the
// import's two messages, and the pages refilled from the tables whatever the
// import did.
TEST_F(ConsoleDopPrmPagesTest, WorkbookButtonsReportTheImportAndRefillThePages) {
    struct Case {
        const char* name;
        int outcome;  // 0 read, 1 not readable, 2 format error
        QString message;
    };
    const QString file = dir.path() + QStringLiteral("/DopPrmZuro07.xls");
    const Case cases[] = {
        {"read", 0, QString()},
        {"missing", 1, QStringLiteral(u"Программа Excel не установлена или файл ") + file + QStringLiteral(u" не существует!!")},
        // The reader's reason (sheet, row, cell) follows on its own line.
        {"format", 2, QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!\nbad cell")},
    };
    window.show();
    int exports = 0;
    dopPrmWorkbookHooks().exportWorkbook = [&] { ++exports; };
    child<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(exports, 1);
    EXPECT_TRUE(ui.dialogs.records().empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        QString asked;
        dopPrmWorkbookHooks().importWorkbook = [&](const QString& f) {
            asked = f;
            // What an import stores before it stops.
            consoleTables().DopPrmSPOZur07[0].NamePrm = QString::fromLatin1(c.name);
            consoleTables().SlowSostSU = {TStructSlowSost{7, 1, 2, QStringLiteral("I"), 1, {5}, {QStringLiteral("a")},
                                                          {QStringLiteral("b")}}};
            if (c.outcome == 2) throw std::runtime_error("bad cell");
            return c.outcome == 0;
        };
        child<QToolButton>("SpeedButton2")->click();
        EXPECT_EQ(asked, file);
        const auto records = ui.dialogs.records();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(records.empty());
        } else {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].kind, QStringLiteral("messageBox"));
            EXPECT_EQ(records[0].text, c.message);
            EXPECT_EQ(records[0].caption, window.windowTitle());
            EXPECT_EQ(records[0].flags, 16);
        }
        EXPECT_EQ(child<ConsoleGridView>("StrGrid_DopPrmZuro07")->item(0, 6)->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(child<ConsoleGridView>("StrGrid_Sost")->item(0, 1)->text(), QStringLiteral("7"));
        // The words are rebuilt from the table and keep the states read.
        ASSERT_EQ(consoleTables().SlowSostSU.size(), 1u);
        EXPECT_EQ(consoleTables().SlowSostSU[0].ID, 7);
        EXPECT_EQ(consoleTables().SlowSostSU[0].CombByte, std::vector<std::uint16_t>{5});
        EXPECT_FALSE(window.state().filling.any());
        EXPECT_FALSE(window.state().ElectrChecksUpdating);
    }
    dopPrmWorkbookHooks() = {};
    window.reject();
}

}  // namespace
}  // namespace movra::test
