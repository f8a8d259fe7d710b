// The cells of the language editor's page grids, offscreen: what they show,
// the edit boxes with their key filters and limits, and the change marks.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "lang/ui/lang_editor_window.h"
#include "lang/ui/lang_grid.h"
#include "lang/ui/lang_page_cells.h"
#include "../lang_editor_fixture.h"

namespace movra::test {
namespace {

class LangPagesWindowTest : public LangEditorTest {
protected:
    void TearDown() override {
        w.reset();
        LangEditorTest::TearDown();
    }
    LangEditorWindow& open() {
        w = std::make_unique<LangEditorWindow>();
        w->resize(900, 500);
        w->show();
        for (QCheckBox* b : w->maskBoxes()) b->click();
        return *w;
    }
    // The grid, with its page brought to the front.
    LangGrid* grid(const char* name) const {
        LangGrid* g = w->grid(QString::fromLatin1(name));
        for (QWidget* page = g; page && page != w.get(); page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(page);
        return g;
    }
    // The open edit box (a closed one may still wait for its deletion).
    QLineEdit* box(LangGrid* g, const char* name) const {
        for (QLineEdit* e : g->findChildren<QLineEdit*>(QString::fromLatin1(name)))
            if (!e->isHidden()) return e;
        return nullptr;
    }
    QVariant shown(LangGrid* g, int column, int row, int role = Qt::DisplayRole) const {
        return g->model()->index(row - 1, column).data(role);
    }
    // Types text of any script, one key event per character.
    static void type(QWidget* edit, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    // A double-click as the system delivers it: a click, then the double-click.
    static void doubleClick(LangGrid* g, int column, int row) {
        const QPoint at = g->visualRect(g->model()->index(row - 1, column)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // Enter on the grid's cell (column, row).
    void enter(LangGrid* g, int column, int row) {
        g->setCurrentIndex(g->model()->index(row - 1, column));
        QTest::keyClick(g, Qt::Key_Return);
    }
    std::unique_ptr<LangEditorWindow> w;
};

TEST_F(LangPagesWindowTest, FixedColumnsHeadingsAndLanguageCells) {
    open();
    LangGrid* names = grid("strngrdLangNamePar");
    EXPECT_EQ(names->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CompInst"));
    EXPECT_EQ(names->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("IDPrm"));
    EXPECT_EQ(shown(names, 0, 1).toString(), QStringLiteral("F"));
    EXPECT_EQ(shown(names, 1, 1).toString(), QStringLiteral("1"));
    EXPECT_EQ(shown(names, 0, 1, Qt::BackgroundRole).value<QColor>(), LangCurrentRowColour) << "current row";
    EXPECT_FALSE(shown(names, 0, 2, Qt::BackgroundRole).isValid());
    EXPECT_EQ(shown(names, 4, 2).toString(), QLatin1Char(' ') + work().PrmUni[1].FullName) << "a blank, then the text";
    EXPECT_EQ(shown(grid("strngrdLangMessPult"), 1, 1).toString(), QStringLiteral("7"));
    EXPECT_EQ(shown(grid("strngrdLangText"), 1, 1).toString(), QStringLiteral("ModeNet"));
    // Top alignment on the fixed-texts grid, centred elsewhere.
    const auto align = [&](const char* g) {
        return Qt::Alignment(shown(grid(g), grid(g)->FixedCols(), 1, Qt::TextAlignmentRole).toInt());
    };
    EXPECT_TRUE(align("strngrdLangDopInf") & Qt::AlignTop);
    EXPECT_TRUE(align("strngrdLangEdIzm") & Qt::AlignVCenter);

    // Blank while the languages are saved: no headings, no cells.
    langTables().LangSaveBusy = 1;
    for (LangGrid* g : w->grids()) {
        if (g->ColCount() < 2) continue;
        SCOPED_TRACE(g->objectName().toStdString());
        EXPECT_FALSE(shown(g, 0, 1).isValid());
        EXPECT_FALSE(shown(g, g->ColCount() - 1, 1).isValid());
        EXPECT_TRUE(g->model()->headerData(0, Qt::Horizontal).toString().isEmpty());
    }
    langTables().LangSaveBusy = 0;
}

TEST_F(LangPagesWindowTest, LanguagesBeyondColumnNineteenAreNotPainted) {
    // 18 languages: on the parameter-name page the 18th is grid column 20.
    for (int k = 2; k < 18; ++k) {
        TListLang l = langTables().ListLang[1];
        l.PageHead.NameLang = QStringLiteral("L%1").arg(k);
        langTables().ListLang.push_back(l);
    }
    open();
    LangGrid* names = grid("strngrdLangNamePar");
    ASSERT_EQ(names->ColCount(), 21);
    EXPECT_TRUE(shown(names, 19, 2).isValid());
    EXPECT_FALSE(shown(names, 20, 2).isValid());
}

TEST_F(LangPagesWindowTest, EditBoxesFilterKeysAndWriteBack) {
    open();
    model().ProjectNastr.LengthName = 16;
    LangGrid* names = grid("strngrdLangNamePar");
    const QString ru = langTables().ListLang[0].PrmUni[1].FullName;

    // The source column: Enter opens the box, every key but Enter and Esc is
    // discarded and the status line says why; Enter leaves with the same text.
    enter(names, 3, 2);
    QLineEdit* edt = box(names, "edtName1");
    ASSERT_NE(edt, nullptr);
    EXPECT_EQ(edt->text(), ru);
    QTest::keyClicks(edt, QStringLiteral("xyz"));
    QTest::keyClick(edt, Qt::Key_Backspace);
    EXPECT_EQ(edt->text(), ru);
    EXPECT_TRUE(w->hintPanel()->text().contains(S(u"не редактируется"))) << w->hintPanel()->text().toStdString();
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_FALSE(names->editing());
    EXPECT_EQ(langTables().ListLang[0].PrmUni[1].FullName, ru);
    // Double-click on the source column does nothing.
    doubleClick(names, 3, 2);
    EXPECT_FALSE(names->editing());

    // The limit: the 16th character is taken, the 17th is not (and the
    // status line says so); Backspace and Enter still work at the limit.
    enter(names, 4, 2);
    edt = box(names, "edtName1");
    ASSERT_NE(edt, nullptr);
    edt->clear();
    QTest::keyClicks(edt, QString(17, QLatin1Char('a')));
    EXPECT_EQ(edt->text(), QString(16, QLatin1Char('a')));
    EXPECT_TRUE(w->hintPanel()->text().contains(QStringLiteral("16"))) << w->hintPanel()->text().toStdString();
    QTest::keyClick(edt, Qt::Key_Backspace);
    EXPECT_EQ(edt->text(), QString(15, QLatin1Char('a')));
    QTest::keyClicks(edt, QStringLiteral("a"));
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_FALSE(names->editing());
    EXPECT_EQ(work().PrmUni[1].FullName, QString(16, QLatin1Char('a')));
    EXPECT_EQ(shown(names, 4, 2, Qt::BackgroundRole).value<QColor>(), LangMarkColour);

    // Double-click opens the box on a language column; format 0 takes no
    // edit on either parameter page.
    doubleClick(names, 4, 2);
    EXPECT_TRUE(names->editing());
    names->commitOpenEdit();
    EXPECT_FALSE(BeginLangCellEdit(names, 4, 1));
    EXPECT_FALSE(BeginLangCellEdit(grid("strngrdLangHelpPar"), 5, 1));
}

TEST_F(LangPagesWindowTest, PastedAndComposedTextKeepsTheLimitAndSaysSo) {
    open();
    model().ProjectNastr.LengthName = 16;
    model().ProjectNastr.LengthEdIzm = 4;
    const QString ru = langTables().ListLang[0].PrmUni[1].FullName;
    LangGrid* names = grid("strngrdLangNamePar");
    const QString long48 = QString(48, QLatin1Char('x'));

    // Pasted by keys into an empty box: 16 taken, the status line says 32 were not.
    enter(names, 4, 2);
    QLineEdit* edt = box(names, "edtName1");
    ASSERT_NE(edt, nullptr);
    edt->clear();
    QApplication::clipboard()->setText(long48);
    QTest::keyClick(edt, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edt->text(), QString(16, QLatin1Char('x')));
    EXPECT_TRUE(w->hintPanel()->text().contains(QStringLiteral("16")) && w->hintPanel()->text().contains(QStringLiteral("32")))
        << w->hintPanel()->text().toStdString();
    // Into the middle of a text: the end of the pasted piece is held back,
    // the text around it stays.
    edt->setText(QStringLiteral("abcdefghij"));
    edt->setCursorPosition(5);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    edt->paste();
    EXPECT_EQ(edt->text(), QStringLiteral("abcde012345fghij"));
    EXPECT_EQ(edt->cursorPosition(), 11);
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().PrmUni[1].FullName, QStringLiteral("abcde012345fghij"));

    // An input method's text takes the same limit (units: 4).
    LangGrid* units = grid("strngrdLangEdIzm");
    enter(units, 2, 2);
    edt = box(units, "edtEdIzm");
    ASSERT_NE(edt, nullptr);
    edt->clear();
    QInputMethodEvent compose;
    compose.setCommitString(S(u"赫兹赫兹赫兹"));
    QCoreApplication::sendEvent(edt, &compose);
    EXPECT_EQ(edt->text(), S(u"赫兹赫兹"));
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().EdIzmText[1], S(u"赫兹赫兹"));

    // A stored text already longer than the limit opens whole and may be
    // shortened; it does not grow.
    work().PrmUni[1].FullName = long48;
    enter(names, 4, 2);
    edt = box(names, "edtName1");
    ASSERT_NE(edt, nullptr);
    EXPECT_EQ(edt->text(), long48);
    edt->end(false);
    edt->paste();  // "0123456789"
    EXPECT_EQ(edt->text(), long48);
    QTest::keyClick(edt, Qt::Key_Backspace);
    EXPECT_EQ(edt->text().size(), 47);
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().PrmUni[1].FullName.size(), 47);
    EXPECT_EQ(langTables().ListLang[0].PrmUni[1].FullName, ru);
}

// Esc drops what was typed and the cell keeps its text; Enter stores it and
// the mark follows the text.
TEST_F(LangPagesWindowTest, EscDropsTheTypedTextAndTheMarkFollowsTheStoredOne) {
    open();
    LangGrid* units = grid("strngrdLangEdIzm");
    const QString saved = work().EdIzmText[1];
    enter(units, 2, 2);
    QLineEdit* edt = box(units, "edtEdIzm");
    ASSERT_NE(edt, nullptr);
    EXPECT_EQ(edt->text(), saved) << "the cell's own unit";
    QTest::keyClicks(edt, QStringLiteral("x"));
    QTest::keyClick(edt, Qt::Key_Escape);
    EXPECT_FALSE(units->editing());
    EXPECT_EQ(work().EdIzmText[1], saved);
    EXPECT_FALSE(shown(units, 2, 2, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(w->isVisible()) << "Esc in the cell closes the cell, not the window";

    enter(units, 2, 2);
    edt = box(units, "edtEdIzm");
    ASSERT_NE(edt, nullptr);
    QTest::keyClicks(edt, QStringLiteral("x"));
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().EdIzmText[1], saved + QLatin1Char('x'));
    EXPECT_EQ(shown(units, 2, 2, Qt::BackgroundRole).value<QColor>(), LangMarkColour);
    // Typing the saved text back clears the mark.
    enter(units, 2, 2);
    edt = box(units, "edtEdIzm");
    ASSERT_NE(edt, nullptr);
    edt->clear();
    QTest::keyClicks(edt, saved);
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().EdIzmText[1], saved);
    EXPECT_FALSE(shown(units, 2, 2, Qt::BackgroundRole).isValid());
}

// The window's × with a text still in its edit box, no Enter: the text is
// stored first, so the close question sees the change (cancelled here).
TEST_F(LangPagesWindowTest, TheCloseQuestionSeesATextStillOpen) {
    open();
    LangGrid* units = grid("strngrdLangEdIzm");
    const QString saved = work().EdIzmText[1];
    enter(units, 2, 2);
    QLineEdit* edt = box(units, "edtEdIzm");
    ASSERT_NE(edt, nullptr);
    QTest::keyClicks(edt, QStringLiteral("x"));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(units->editing());
    EXPECT_EQ(work().EdIzmText[1], saved + QLatin1Char('x'));
    EXPECT_TRUE(ui.dialogs.texts().contains(LangEditorWindow::closeQuestionText()))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LangPagesWindowTest, TextsCp1251CannotHoldAreNamedWithoutUnicode) {
    open();
    LangGrid* units = grid("strngrdLangEdIzm");
    const QModelIndex cell = units->model()->index(1, units->FixedCols() + 1);
    model().ProjectNastr.YesUnicod = 1;
    ASSERT_TRUE(units->model()->setData(cell, S(u"Ωμ"), Qt::EditRole));
    EXPECT_TRUE(w->hintPanel()->text().isEmpty()) << w->hintPanel()->text().toStdString();
    model().ProjectNastr.YesUnicod = 0;
    ASSERT_TRUE(units->model()->setData(cell, S(u"Ωμ"), Qt::EditRole));
    EXPECT_EQ(work().EdIzmText[1], S(u"Ωμ"));  // taken all the same
    const QString hint = w->hintPanel()->text();
    EXPECT_TRUE(hint.contains(S(u"«Ωμ»")) && hint.contains(QStringLiteral("1251")) &&
                hint.contains(S(u"ФОП с Unicode")))
        << hint.toStdString();
}

// The name and help of a second register (format code 0, as "F" here) are no
// texts of their own: the cell refuses an edit and says why.
TEST_F(LangPagesWindowTest, ASecondRegisterSaysWhyItIsNotEdited) {
    open();
    for (const char* name : {"strngrdLangNamePar", "strngrdLangHelpPar"}) {
        SCOPED_TRACE(name);
        LangGrid* g = grid(name);
        w->showHint(QString());
        enter(g, g->FixedCols() + 1, 1);
        EXPECT_FALSE(g->editing());
        EXPECT_TRUE(w->hintPanel()->text().contains(S(u"Второй регистр"))) << w->hintPanel()->text().toStdString();
        // The parameter after it is edited as before.
        enter(g, g->FixedCols() + 1, 2);
        EXPECT_TRUE(g->editing());
        g->commitOpenEdit();
    }
}

// The status line names a language column's keyboard layout while the focus
// is there; a page change takes it away with the page.
TEST_F(LangPagesWindowTest, APageChangeTakesTheLayoutTextAway) {
    open();
    LangGrid* names = grid("strngrdLangNamePar");
    names->setFocus();
    names->setCurrentIndex(names->model()->index(1, names->FixedCols() + 1));
    QApplication::processEvents();
    w->followColumnKeyboard(names->Heading(names->FixedCols() + 1));
    ASSERT_TRUE(w->hintPanel()->text().contains(S(u"Раскладка"))) << w->hintPanel()->text().toStdString();
    LangGrid* units = grid("strngrdLangEdIzm");
    units->setCurrentIndex(units->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_FALSE(w->hintPanel()->text().contains(S(u"Раскладка"))) << w->hintPanel()->text().toStdString();
}

// The usual ways an edit ends, Enter and a click on another cell, move the
// focus back to the grid, whose column names its keyboard layout: the
// warning stays beside it until the next edit begins.
TEST_F(LangPagesWindowTest, TheCodePageWarningStaysUntilTheNextEdit) {
    open();
    model().ProjectNastr.YesUnicod = 0;
    LangGrid* units = grid("strngrdLangEdIzm");
    const int english = units->FixedCols() + 1;
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "click");
        enter(units, english, 2);
        QLineEdit* edt = box(units, "edtEdIzm");
        ASSERT_NE(edt, nullptr);
        edt->selectAll();
        type(edt, S(u"Ωμ"));
        if (byEnter) {
            QTest::keyClick(edt, Qt::Key_Return);
        } else {
            const QPoint at = units->visualRect(units->model()->index(0, english)).center();
            QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, at);
        }
        QApplication::processEvents();
        EXPECT_FALSE(units->editing());
        EXPECT_EQ(work().EdIzmText[1], S(u"Ωμ"));
        const QString hint = w->hintPanel()->text();
        EXPECT_TRUE(hint.contains(QStringLiteral("1251")) && hint.contains(S(u"«Ωμ»"))) << hint.toStdString();
        // The next edit begins: the warning has done its work.
        enter(units, english, 1);
        ASSERT_TRUE(units->editing());
        EXPECT_FALSE(w->hintPanel()->text().contains(QStringLiteral("1251"))) << w->hintPanel()->text().toStdString();
        QTest::keyClick(box(units, "edtEdIzm"), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(LangPagesWindowTest, RegisterMapAndTroubleshootingEditOnlyByDoubleClick) {
    open();
    for (const char* name : {"strngrdLangMapeReg", "strngrdLangTrShut"}) {
        SCOPED_TRACE(name);
        LangGrid* g = grid(name);
        enter(g, 2, 1);
        EXPECT_FALSE(g->editing());
        doubleClick(g, 2, 1);
        EXPECT_TRUE(g->editing());
        g->commitOpenEdit();
    }
    // The others start by Enter as well.
    LangGrid* dop = grid("strngrdLangDopInf");
    enter(dop, 2, 1);
    EXPECT_TRUE(dop->editing());
    dop->commitOpenEdit();
}

TEST_F(LangPagesWindowTest, ValueEditCopiesAlongTheListKey) {
    TParam keyed = listParam(QStringLiteral("K"), QStringLiteral("ModeNet"), {S(u"Стоп"), S(u"Пуск")});
    keyed.FullName = QStringLiteral("ModeNet");
    model().TblParam.push_back(keyed);
    work().ListTextUni.MListUni.push_back(work().ListTextUni.MListUni[0]);
    open();
    LangGrid* values = grid("strngrdLangTextEdit");
    enter(values, 2, 2);
    QLineEdit* edt = box(values, "edtText");
    ASSERT_NE(edt, nullptr);
    edt->clear();
    type(edt, S(u"Έναρξη"));
    QTest::keyClick(edt, Qt::Key_Return);
    EXPECT_EQ(work().ListTextUni.MListUni[0].Texts[1], S(u"Έναρξη"));
    EXPECT_EQ(work().ListTextUni.MListUni[1].Texts[1], S(u"Έναρξη"));
}

}  // namespace
}  // namespace movra::test
