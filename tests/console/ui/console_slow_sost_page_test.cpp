// The status-word sub-page of the console-data editor, offscreen: filled at
// show, the editors by key mode, the mask typed and pasted in place, and
// Cancel followed by entering the page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "console/console_dop_prm.h"
#include "console/ui/console_grid_view.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleSlowSostPageTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        const TParam a = tableParam("Stat1", u"Слово состояния 1", 101, 1, 21);
        model().TblParam = {a};
        TStructSlowSost w;
        w.IDGr = 1;
        w.IDPrm = 21;
        w.compInst = a.Name;
        w.CountRash = 1;
        w.CombByte = {0x0100};
        w.CombNamSost0 = {QStringLiteral(u"Нет готовности СУ")};
        w.CombNamSost1 = {QStringLiteral(u"Готовность СУ")};
        consoleTables().SlowSostSU = {w};
    }
    void enterPage() {
        window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSheet_DopPrm")));
        window.PageControl2()->setCurrentWidget(window.page(QStringLiteral("TabSheet3")));
        window.PageControl2()->setCurrentWidget(window.page(QStringLiteral("TabSheet13")));
        window.PageControl2Change();
    }
    // Opens the editor of the first mask cell with its text selected, as a
    // double-click would; null when the view opened none.
    QLineEdit* openMaskEditor(ConsoleGridView* masks) {
        masks->setFocus();
        masks->setCurrentCell(0, 1);
        masks->editItem(masks->item(0, 1));
        auto* editor = masks->findChild<QLineEdit*>();
        if (editor) editor->selectAll();
        return editor;
    }
};

// The workbook buttons write and read the tables as they are: a mask still
// in its cell editor (no Enter) is stored before the export runs.
TEST_F(ConsoleSlowSostPageTest, AMaskStillBeingTypedIsStoredBeforeTheWorkbookExport) {
    window.show();
    enterPage();
    auto* masks = child<ConsoleGridView>("StrGrid_RashSost");
    auto* editor = openMaskEditor(masks);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("0A0B"));
    std::uint16_t exported = 0;
    dopPrmWorkbookHooks().exportWorkbook = [&] { exported = consoleTables().SlowSostSU[0].CombByte[0]; };
    child<QToolButton>("SpeedButton1")->click();
    dopPrmWorkbookHooks() = {};
    EXPECT_EQ(exported, 0x0A0B);
    EXPECT_EQ(masks->item(0, 1)->text(), QStringLiteral("0A0B"));
    window.reject();
}

TEST_F(ConsoleSlowSostPageTest, FilledAtShowAndMaskTypedInPlace) {
    window.show();
    auto* words = child<ConsoleGridView>("StrGrid_Sost");
    auto* masks = child<ConsoleGridView>("StrGrid_RashSost");
    ASSERT_EQ(words->rowCount(), 1);
    EXPECT_EQ(words->horizontalHeaderItem(4)->text(), QStringLiteral(u"Симв.обозначение"));
    EXPECT_EQ(words->item(0, 5)->text(), QStringLiteral(u"Слово состояния 1"));
    EXPECT_EQ(masks->horizontalHeaderItem(2)->text(), QStringLiteral(u"Наименование состояния \"0\""));
    EXPECT_EQ(masks->item(0, 1)->text(), QStringLiteral("0100"));
    EXPECT_EQ(child<QGroupBox>("GroBoxSost2")->title(), QStringLiteral(u"Настройки масок Слово состояния 1"));
    EXPECT_EQ(child<QPushButton>("ButtonSUbd")->toolTip(), QStringLiteral(u"Обновление по ID"));
    EXPECT_TRUE(child<QSpinBox>("SpinEditSGr")->isVisibleTo(child<QWidget>("TabSheet13")));
    EXPECT_FALSE(child<QSpinBox>("SpinEditSID")->isVisibleTo(child<QWidget>("TabSheet13")));

    // Typed into the mask cell: G and the blank are refused, 1FFFF capped.
    enterPage();
    auto* editor = openMaskEditor(masks);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("1G FFFF"));
    EXPECT_EQ(editor->text(), QStringLiteral("1FFFF"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the editor queued
    EXPECT_EQ(masks->item(0, 1)->text(), QStringLiteral("FFFF"));
    EXPECT_EQ(consoleTables().SlowSostSU[0].CombByte[0], 0xFFFF);
    EXPECT_EQ(consoleTables().SlowSostSU[0].CombNamSost1[0], QStringLiteral(u"Готовность СУ"));

    // A pasted text with a non-hex character is refused whole: the mask and
    // the state texts stay.
    editor = openMaskEditor(masks);
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("12G4"));
    editor->paste();
    EXPECT_EQ(editor->text(), QStringLiteral("FFFF"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(masks->item(0, 1)->text(), QStringLiteral("FFFF"));
    const TStructSlowSost& w = consoleTables().SlowSostSU[0];
    EXPECT_EQ(w.CombByte[0], 0xFFFF);
    EXPECT_EQ(w.CombNamSost0[0], QStringLiteral(u"Нет готовности СУ"));
    EXPECT_EQ(w.CombNamSost1[0], QStringLiteral(u"Готовность СУ"));
    window.reject();

    model().ProjectNastr.YesBaseID = 1;
    window.show();
    EXPECT_FALSE(child<QSpinBox>("SpinEditSGr")->isVisibleTo(child<QWidget>("TabSheet13")));
    EXPECT_TRUE(child<QSpinBox>("SpinEditSID")->isVisibleTo(child<QWidget>("TabSheet13")));
    EXPECT_TRUE(child<QLabel>("LabelID")->isVisibleTo(child<QWidget>("TabSheet13")));
    window.reject();
}

// Entering the page rebuilds the list from its table, so Cancel must leave the
// table showing the restored list.
TEST_F(ConsoleSlowSostPageTest, CancelThenEnteringThePageKeepsTheRestoredList) {
    consoleTables().SlowSostSU.clear();
    window.show();
    window.But_OKClick();
    child<QPushButton>("ButtonSDef")->click();
    ASSERT_EQ(consoleTables().SlowSostSU.size(), 2u);
    window.ButCanselClick();
    EXPECT_TRUE(consoleTables().SlowSostSU.empty());
    EXPECT_EQ(child<ConsoleGridView>("StrGrid_Sost")->rowCount(), 1);
    enterPage();
    // The empty list's one row is no word, and the cancelled two stay gone.
    EXPECT_TRUE(consoleTables().SlowSostSU.empty());
    window.reject();
}

// A check or a page visit changes no data: with no status words, neither
// "Проверка достоверности" nor entering the page makes one, and Apply stays
// off.
TEST_F(ConsoleSlowSostPageTest, CheckAndPageVisitMakeNoWord) {
    consoleTables().SlowSostSU.clear();
    window.show();
    window.Timer1Timer();
    ASSERT_FALSE(child<QPushButton>("But_OK")->isEnabled());
    child<QPushButton>("Button24")->click();
    enterPage();
    child<QPushButton>("ButtonSUbd")->click();
    enterPage();
    window.Timer1Timer();
    EXPECT_TRUE(consoleTables().SlowSostSU.empty());
    EXPECT_TRUE(consoleTables().NameSlowSostSU.empty());
    EXPECT_FALSE(child<QPushButton>("But_OK")->isEnabled());
    window.reject();
}

}  // namespace
}  // namespace movra::test
