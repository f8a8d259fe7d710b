// The language choice window, offscreen.
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "lang/keyboard_layouts.h"
#include "lang/lang_choice.h"
#include "lang/ui/lang_choice_window.h"
#include "../lang_fixture.h"

namespace movra::test {
namespace {

// Fixture: before each test it builds a project holding one chosen language, opens a fresh window
// and finds its lists and buttons by object name, so the tests can drive the window as a user
// would.
class LangChoiceWindowTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        resetKeyboardLayouts();
        // The stubbed system reports one installed layout, 0x04220422, whatever it is asked.
        // SaveKeyboardLayouts remembers it, so the OK test can later check that this value comes
        // back.
        keyboardLayouts().installedLayouts = [](int) { return std::vector<std::uint32_t>{0x04220422}; };
        SaveKeyboardLayouts();
        // A wait of 0 keeps the tests from pausing; TearDown sets the 500 back.
        langChoiceSettings().WaitMs = 0;
        model().TblParam = {makeParam(QStringLiteral("F"), S(u"Частота"), 1, 0)};
        // The project has English.
        LangCatalogue c;
        FillLangPageHeads(c);
        std::vector<TLangPageHead> chosen;
        AddChosenLang(chosen, c, 1);
        ApplyLangChoice(chosen, c);
        w = std::make_unique<LangChoiceWindow>();
        lstLang = w->findChild<QListWidget*>(QStringLiteral("lstLang"));
        lstLangProj = w->findChild<QListWidget*>(QStringLiteral("lstLangProj"));
        btnAdd = w->findChild<QToolButton*>(QStringLiteral("btnAdd"));
        btnSave = w->findChild<QToolButton*>(QStringLiteral("btnSave"));
        btnClose = w->findChild<QToolButton*>(QStringLiteral("btnClose"));
        // A child missing or renamed in the window stops the test here, rather than at a null
        // dereference later.
        ASSERT_TRUE(lstLang && lstLangProj && btnAdd && btnSave && btnClose);
    }
    void TearDown() override {
        // The window is destroyed before the layouts and the base fixture are reset, so it cannot
        // touch state that is being cleared.
        w.reset();
        resetKeyboardLayouts();
        langChoiceSettings().WaitMs = 500;
        LangTest::TearDown();
    }
    // Mouse events go to the list's viewport at the centre of the row's rectangle. With twice set,
    // the single click makes the row current before the double click.
    void clickRow(QListWidget* list, int row, bool twice = false) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList projectList() const {
        QStringList out;
        for (int i = 0; i < lstLangProj->count(); ++i) out << lstLangProj->item(i)->text();
        return out;
    }
    std::unique_ptr<LangChoiceWindow> w;
    QListWidget *lstLang = nullptr, *lstLangProj = nullptr;
    QToolButton *btnAdd = nullptr, *btnSave = nullptr, *btnClose = nullptr;
};

TEST_F(LangChoiceWindowTest, LooksAsDesignedAndLaysItselfOut) {
    EXPECT_EQ(w->objectName(), QStringLiteral("Form23"));
    EXPECT_EQ(w->windowTitle(), S(u"Выбор языка"));
    EXPECT_EQ(btnAdd->text(), QStringLiteral("+"));
    EXPECT_EQ(btnAdd->toolTip(), S(u"Добавить в проект язык"));
    EXPECT_EQ(btnSave->toolTip(), S(u"Подтвердить выбор языка"));
    EXPECT_EQ(btnClose->text(), S(u"Х"));
    EXPECT_EQ(btnClose->toolTip(), S(u"Закрыть "));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(lstLang->count(), LangTableSize);
    EXPECT_EQ(lstLang->currentRow(), 0);
    EXPECT_TRUE(lstLang->item(0)->isSelected());
    EXPECT_EQ(projectList(), QStringList{S(u"Английский (США)")});
    // Two lists of equal width around the button panel, buttons evenly spaced.
    const int width = w->width(), height = w->height();
    // The two lists share the width left after a 73-pixel button panel. Three buttons split the
    // height with four equal gaps; for example, height 300 with buttons 30 high gives a gap of 52
    // and buttons at 52, 134 and 216.
    const int listW = (width - 73) / 2, gap = (height - 3 * btnAdd->height()) / 4;
    EXPECT_EQ(lstLang->geometry(), QRect(0, 5, listW, height - 5));
    EXPECT_EQ(lstLangProj->geometry(), QRect(listW + 73, 5, listW, height - 5));
    EXPECT_EQ(btnAdd->pos(), QPoint(16, gap));
    EXPECT_EQ(btnSave->pos(), QPoint(16, 2 * gap + btnAdd->height()));
    EXPECT_EQ(btnClose->pos(), QPoint(16, 3 * gap + 2 * btnAdd->height()));
    // The longest language name is read whole in either list.
    const int longest = lstLang->fontMetrics().horizontalAdvance(S(u"Китайский (традиционное письмо, Тайвань)"));
    EXPECT_LE(longest, lstLang->viewport()->width() - 4);
    EXPECT_LE(longest, lstLangProj->viewport()->width() - 4);
}

// Once the only project language is removed, catalogue row 0 gives Russian and row 51 gives German
// in this catalogue.
TEST_F(LangChoiceWindowTest, PlusMinusDoubleClicksAndOk) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // A click on the project list turns the button into "-".
    clickRow(lstLangProj, 0);
    EXPECT_EQ(btnAdd->text(), QStringLiteral("-"));
    EXPECT_EQ(btnAdd->toolTip(), S(u"Удалить язык"));
    QTest::mouseClick(btnAdd, Qt::LeftButton);
    EXPECT_TRUE(projectList().isEmpty());
    QTest::mouseClick(btnAdd, Qt::LeftButton);  // no current line: nothing
    // A double click on the catalogue adds; twice the same adds once.
    clickRow(lstLang, 0, true);
    EXPECT_EQ(btnAdd->text(), QStringLiteral("+"));
    EXPECT_EQ(btnAdd->toolTip(), S(u"Добавить язык"));
    // This adds the same row again after the double click already added it; the list still holds
    // it once.
    QTest::mouseClick(btnAdd, Qt::LeftButton);
    clickRow(lstLang, 51);
    QTest::mouseClick(btnAdd, Qt::LeftButton);
    EXPECT_EQ(projectList(), (QStringList{S(u"Русский (Россия)"), S(u"Немецкий (Германия)")}));
    // Nothing reaches the tables before "OK".
    ASSERT_EQ(langTables().ListLang.size(), 1u);
    // Zeroing the active layout lets the check after OK show that the remembered layout 0x04220422
    // is put back.
    keyboardLayouts().ActiveLayout = 0;
    QTest::mouseClick(btnSave, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Once the choice is applied, the window's pending list is empty again.
    EXPECT_TRUE(w->chosenLangs().empty());
    const auto& langs = langTables().ListLang;
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0].PageHead.NameLang, S(u"Русский (Россия)"));
    EXPECT_EQ(langs[0].PrmUni[0].FullName, S(u"Частота"));
    EXPECT_EQ(langs[1].PageHead.Abbrev, QStringLiteral("DEU"));
    EXPECT_EQ(langTables().ListLangSaved.size(), 2u);
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04220422u);  // the first remembered layout
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(LangChoiceWindowTest, CloseButtonDiscardsTheChoice) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickRow(lstLang, 0, true);
    EXPECT_EQ(projectList().size(), 2);
    QTest::mouseClick(btnClose, Qt::LeftButton);
    // Close rejects the dialog, and the tables keep the one language from SetUp.
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(w->chosenLangs().empty());
    ASSERT_EQ(langTables().ListLang.size(), 1u);
    // Shown again, it starts from the project's languages.
    w->show();
    EXPECT_EQ(projectList(), QStringList{S(u"Английский (США)")});
}

}  // namespace
}  // namespace movra::test
