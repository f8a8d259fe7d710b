// The language editor window, offscreen: its parts, the language mask and the
// column widths, page visibility, the close question and the workbook buttons.
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/text_file.h"
#include "core/recovery_file.h"
#include "lang/lang_file.h"
#include "lang/lang_project.h"
#include "lang/ui/lang_editor_window.h"
#include "lang/ui/lang_grid.h"
#include "../lang_editor_fixture.h"

namespace movra::test {
namespace {

class LangEditorWindowTest : public LangEditorTest {
protected:
    void SetUp() override {
        LangEditorTest::SetUp();
        langWorkbookHooks() = {};
    }
    void TearDown() override {
        w.reset();
        langWorkbookHooks() = {};
        LangEditorTest::TearDown();
    }
    LangEditorWindow& open() {
        w = std::make_unique<LangEditorWindow>();
        w->resize(800, 500);
        w->show();
        return *w;
    }
    QToolButton* button(const char* name) const { return w->findChild<QToolButton*>(QString::fromLatin1(name)); }
    bool tabShown(const char16_t* caption) const {
        return w->pages()->isTabVisible(w->pages()->pageIndex(QString::fromUtf16(caption)));
    }
    // The width every grid gives each language column, by grid name.
    std::map<QString, std::vector<int>> languageWidths() const {
        std::map<QString, std::vector<int>> out;
        for (LangGrid* g : w->grids()) {
            if (g->FixedCols() >= g->ColCount() || g->objectName() == QStringLiteral("strngrdLangMenu07")) continue;
            for (int c = g->FixedCols(); c < g->ColCount(); ++c) out[g->objectName()].push_back(g->ColWidth(c));
        }
        return out;
    }
    std::unique_ptr<LangEditorWindow> w;
};

TEST_F(LangEditorWindowTest, PartsGridsAndLanguageColumns) {
    open();
    EXPECT_EQ(w->objectName(), QStringLiteral("Form22"));
    EXPECT_EQ(w->windowTitle(), S(u"Создание языкового файла"));
    EXPECT_FALSE(langEditorState().LangEditorLayoutLock);
    const struct {
        const char* name;
        const char16_t* hint;
    } buttons[] = {{"btnSaveLang", u"Сохранить языковые данные"},
                   {"btn1", u"Экспорт шаблонов языков в .xls"},
                   {"btn2", u"Импорт шаблона языка из  .xls"},
                   {"btnNastLaung", u"Выбор языка"}};
    for (const auto& b : buttons) {
        ASSERT_NE(button(b.name), nullptr) << b.name;
        EXPECT_EQ(button(b.name)->toolTip(), S(b.hint));
    }
    EXPECT_EQ(w->toolBar()->height(), 45);
    EXPECT_EQ(w->languageMask()->title(), S(u"Маска языков"));
    EXPECT_EQ(w->grids().size(), 17u);
    EXPECT_EQ(w->pages()->geometry().top(), 45);

    // Fixed columns, then one column per language headed with its name.
    const QString ru = langTables().ListLang[0].PageHead.NameLang, en = langTables().ListLang[1].PageHead.NameLang;
    LangGrid* help = w->grid(QStringLiteral("strngrdLangHelpPar"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->FixedCols(), 4);
    EXPECT_EQ(help->ColCount(), 6);
    EXPECT_EQ((std::vector<int>{help->ColWidth(0), help->ColWidth(1), help->ColWidth(2), help->ColWidth(3)}),
              (std::vector<int>{60, 40, 40, 140}));
    EXPECT_EQ(help->Heading(4), ru);
    EXPECT_EQ(help->Heading(5), en);
    EXPECT_EQ(help->RowCount(), 3);  // the heading row and two parameters
    EXPECT_EQ(w->grid(QStringLiteral("strngrdLangDopInf"))->RowCount(), 120);
    EXPECT_EQ(w->grid(QStringLiteral("strngrdLangFilterZur07"))->RowCount(), 11);
    // The list grid: its two columns at the left, no languages; the values to its right.
    LangGrid* list = w->grid(QStringLiteral("strngrdLangText"));
    LangGrid* values = w->grid(QStringLiteral("strngrdLangTextEdit"));
    EXPECT_EQ(list->ColCount(), 2);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 230, list->parentWidget()->height()));
    EXPECT_EQ(values->x(), 230);
    EXPECT_EQ(values->RowCount(), 3);  // "Стоп", "Пуск"
    EXPECT_TRUE(values->isVisibleTo(values->parentWidget()));

    // No languages: only the fixed columns and one of width 0, an empty mask.
    w.reset();
    langTables().ListLang.clear(), langTables().ListLangSaved.clear();
    open();
    help = w->grid(QStringLiteral("strngrdLangHelpPar"));
    EXPECT_EQ(help->ColCount(), 5);
    EXPECT_EQ(help->ColWidth(4), 0);
    EXPECT_TRUE(w->maskBoxes().empty());
    EXPECT_FALSE(w->grid(QStringLiteral("strngrdLangTextEdit"))->isVisibleTo(w.get()));
}

// Nine languages at the window's opening size: the mask stays on the tool
// bar, not in its overflow menu, every box in sight; the heads of languages of
// one name with different variants say the variant in their tool tip.
TEST_F(LangEditorWindowTest, NineLanguagesKeepTheMaskInSight) {
    const TListLang en = langTables().ListLang[1];
    for (int k = 2; k < 9; ++k) {
        TListLang l = en;
        l.PageHead.NameLang = QStringLiteral(u"Английский (вариант %1)").arg(k);
        l.PageHead.Abbrev = QStringLiteral("E%1").arg(k);
        langTables().ListLang.push_back(l);
    }
    w = std::make_unique<LangEditorWindow>();
    w->resize(900, 560);
    w->show();
    QApplication::processEvents();
    QGroupBox* mask = w->languageMask();
    EXPECT_TRUE(mask->isVisible());
    ASSERT_EQ(w->maskBoxes().size(), 9u);
    const QWidget* bar = mask->parentWidget();
    EXPECT_LE(mask->geometry().right(), bar->width());
    for (QCheckBox* b : w->maskBoxes()) EXPECT_LE(b->geometry().right(), mask->width()) << b->text().toStdString();
    for (QCheckBox* b : w->maskBoxes()) b->click();
    LangGrid* names = w->grid(QStringLiteral("strngrdLangNamePar"));
    const int last = names->FixedCols() + 8;
    EXPECT_EQ(names->model()->headerData(last, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral(u"Английский (вариант 8)"));
}

TEST_F(LangEditorWindowTest, MaskTicksShowLanguagesOnEveryPage) {
    open();
    const auto boxes = w->maskBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("RUS(0)"));
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("ENU(1)"));
    EXPECT_EQ(boxes[1]->toolTip(), langTables().ListLang[1].PageHead.NameLang);
    EXPECT_GE(boxes[0]->width(), 60);
    EXPECT_EQ(boxes[0]->x(), 5);
    EXPECT_EQ(boxes[1]->x(), boxes[0]->width() + 15 + 5);
    EXPECT_EQ(w->languageMask()->width(), boxes[0]->width() + boxes[1]->width() + 30);
    EXPECT_EQ(langTables().LangNamesExcluded.size(), 2);

    // None ticked after a choice: every language column has the width 0.
    for (const auto& [name, widths] : languageWidths())
        EXPECT_EQ(widths, (std::vector<int>{0, 0})) << name.toStdString();
    // One ticked: it takes the whole free width less 30 on every page.
    QTest::mouseClick(boxes[1], Qt::LeftButton, {}, QPoint(5, boxes[1]->height() / 2));
    EXPECT_EQ(langTables().ListLang[1].PageHead.Shown, 1);
    for (LangGrid* g : w->grids()) {
        if (g->FixedCols() >= g->ColCount() || g->objectName() == QStringLiteral("strngrdLangMenu07")) continue;
        int fixed = 0;
        for (int c = 0; c < g->FixedCols(); ++c) fixed += g->ColWidth(c);
        SCOPED_TRACE(g->objectName().toStdString());
        EXPECT_GT(g->width(), 0);
        EXPECT_EQ(g->ColWidth(g->FixedCols()), 0);
        EXPECT_EQ(g->ColWidth(g->FixedCols() + 1), g->width() - fixed - 30);
    }
    // Both ticked: they share it, truncated.
    boxes[0]->click();
    LangGrid* names = w->grid(QStringLiteral("strngrdLangNamePar"));
    const int each = (names->width() - 140 - 30) / 2;
    EXPECT_EQ(names->ColWidth(3), each);
    EXPECT_EQ(names->ColWidth(4), each);
    // The values grid starts right of the list grid and is narrower by its width.
    LangGrid* values = w->grid(QStringLiteral("strngrdLangTextEdit"));
    EXPECT_EQ(values->width(), values->parentWidget()->width() - 230);
    // All cleared again: width 0.
    boxes[0]->click();
    boxes[1]->click();
    for (const auto& [name, widths] : languageWidths())
        EXPECT_EQ(widths, (std::vector<int>{0, 0})) << name.toStdString();
}

// Four languages saved, then Greek removed and added again in the choice:
// the save keeps that order in the project list, the columns and the mask
// name the languages as they were loaded, and a Greek text typed afterwards
// goes into the Greek file only.
TEST_F(LangEditorWindowTest, SaveKeepsTheChosenOrderAndTextsReachTheirLanguage) {
    const QString greek = S(u"Греческий (Греция)"), chinese = S(u"Китайский (упрощенное письмо, КНР)");
    projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString()};
    LangCatalogue cat;
    FillLangPageHeads(cat);
    std::vector<TLangPageHead> chosen;
    for (const TListLang& l : langTables().ListLang) chosen.push_back(l.PageHead);
    ASSERT_TRUE(AddChosenLang(chosen, cat, cat.lineOf(greek)));
    ASSERT_TRUE(AddChosenLang(chosen, cat, cat.lineOf(chinese)));
    ASSERT_TRUE(ApplyLangChoice(chosen, cat));
    ASSERT_TRUE(SaveLanguages());
    open();
    // Every language shown but Chinese.
    for (QCheckBox* b : w->maskBoxes())
        if (b->isChecked() == (b->toolTip() == chinese)) b->click();

    // As "Выбор языка" does: Greek out and in again, then the mask and the columns.
    RemoveChosenLang(chosen, 2);
    ASSERT_TRUE(AddChosenLang(chosen, cat, cat.lineOf(greek)));
    ASSERT_TRUE(ApplyLangChoice(chosen, cat));
    w->BuildLanguageMask();
    w->SetupLangGrids();
    w->FormResize();
    button("btnSaveLang")->click();

    const QStringList files = projectFileState().ProjectFileList.mid(3);
    EXPECT_EQ(files, (QStringList{QStringLiteral("LanguageRUS.lng"), QStringLiteral("LanguageENU.lng"),
                                  QStringLiteral("LanguageCHS.lng"), QStringLiteral("LanguageELL.lng")}));
    const auto& langs = langTables().ListLang;
    ASSERT_EQ(langs.size(), 4u);
    EXPECT_EQ(langs[2].PageHead.NameLang, chinese);
    EXPECT_EQ(langs[3].PageHead.NameLang, greek);
    EXPECT_TRUE(w->describesLoadedLanguages());
    EXPECT_EQ(w->maskBoxes()[3]->toolTip(), greek);
    EXPECT_FALSE(w->maskBoxes()[2]->isChecked()) << "the tick follows its language";
    EXPECT_TRUE(w->maskBoxes()[3]->isChecked());

    LangGrid* units = w->grid(QStringLiteral("strngrdLangEdIzm"));
    const int greekColumn = units->FixedCols() + 3;
    ASSERT_EQ(units->Heading(greekColumn), greek);
    ASSERT_TRUE(units->model()->setData(units->model()->index(1, greekColumn), S(u"Χερτζ"), Qt::EditRole));
    button("btnSaveLang")->click();
    TListLang ell, chs;
    ASSERT_TRUE(parseLangFile(readAll(dir.filePath(QStringLiteral("LanguageELL.lng"))), ell));
    ASSERT_TRUE(parseLangFile(readAll(dir.filePath(QStringLiteral("LanguageCHS.lng"))), chs));
    EXPECT_EQ(ell.PageHead.NameLang, greek);
    EXPECT_EQ(ell.EdIzmText[1], S(u"Χερτζ"));
    EXPECT_NE(chs.EdIzmText[1], S(u"Χερτζ"));

    // Languages loaded anew in another order under the open window: until the
    // window follows, those columns neither show nor take texts.
    std::swap(langTables().ListLang[2], langTables().ListLang[3]);
    EXPECT_FALSE(units->model()->index(1, greekColumn).data().isValid());
    EXPECT_FALSE(units->model()->setData(units->model()->index(1, greekColumn), QStringLiteral("x"), Qt::EditRole));
    w->tmrName1Timer();
    EXPECT_EQ(units->Heading(greekColumn - 1), greek);
    EXPECT_EQ(units->model()->index(1, greekColumn - 1).data().toString().trimmed(), S(u"Χερτζ"));
}

// A language file the load refused has no column; the status line names it.
TEST_F(LangEditorWindowTest, ARefusedLanguageFileIsNamedAsNotLoaded) {
    langTables().LangFilesUnloaded = {QStringLiteral("LanguageBBB.lng")};
    open();
    const QString hint = w->hintPanel()->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("LanguageBBB.lng"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(S(u"Не загружены"))) << hint.toStdString();
}

// A language the build refused for its header (a code page the console does
// not know) is open here with its texts; the status line says why it does not
// go into the console image.
TEST_F(LangEditorWindowTest, AHeaderTheBuildRefusesIsNamed) {
    projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString(),
                                          QStringLiteral("LanguageRUS.lng"), QStringLiteral("LanguageENU.lng")};
    work().PageHead.CodePageAnsi = QStringLiteral("7000");
    open();
    const QString hint = w->hintPanel()->text();
    EXPECT_TRUE(hint.contains(S(u"Не пойдут в образ пульта: Языковой файл ") + dir.filePath(QStringLiteral("LanguageENU.lng")) +
                              S(u": кодовая страница (CodPageAnsi) \"7000\" не известна")))
        << hint.toStdString();
    EXPECT_FALSE(hint.contains(QStringLiteral("LanguageRUS.lng"))) << hint.toStdString();
}

TEST_F(LangEditorWindowTest, LongHintsWrapAtTheOpeningSize) {
    w = std::make_unique<LangEditorWindow>();  // its own opening size
    w->show();
    QLabel* hint = w->hintPanel();
    const QRect pagesBefore = w->pages()->geometry();
    const QString text = S(u"«Выходная частота прив…» (Английский (США)): знаки «Ωμ» не помещаются в кодовую "
                           u"страницу 1251 образа пульта и станут «?». Включите «ФОП с Unicode» в настройках проекта.");
    ASSERT_GT(hint->fontMetrics().horizontalAdvance(text), hint->width()) << "the hint is longer than one line";
    w->showHint(text);
    QApplication::processEvents();
    // Every line of it shows: the status line grew, the pages gave it room.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    const QWidget* bar = hint->parentWidget();
    EXPECT_EQ(bar->geometry().bottom(), w->height() - 1);
    EXPECT_EQ(w->pages()->geometry().bottom() + 1, bar->geometry().top());
    EXPECT_LT(w->pages()->height(), pagesBefore.height());
    // A short hint gives the room back.
    w->showHint(S(u"Раскладка клавиатуры: us"));
    QApplication::processEvents();
    EXPECT_EQ(w->pages()->geometry(), pagesBefore);
}

TEST_F(LangEditorWindowTest, PagesFollowTheProjectTables) {
    open();
    for (const char16_t* shown : {u"Параметры", u"Группы", u"Журналы", u"Единицы измерения", u"Сообщения",
                                  u"Дополнительная информация", u"Столбцы таблицы параметров", u"Карта регистров",
                                  u"TroublShuting "})
        EXPECT_TRUE(tabShown(shown)) << QString::fromUtf16(shown).toStdString();
    for (const char16_t* hidden : {u"Расшифровка файла *.mem", u"Меню Зуро", u"Фильтры событий", u"Состояние СУ"})
        EXPECT_FALSE(tabShown(hidden)) << QString::fromUtf16(hidden).toStdString();

    // The rules are applied again at each layout.
    model().ProjectNastr.IndexProj = 6;
    consoleTables().NameWindLng.clear();
    w->resize(820, 500);
    EXPECT_TRUE(tabShown(u"Фильтры событий"));
    EXPECT_FALSE(tabShown(u"TroublShuting "));
}

// A stop signal nobody answers: the window closes without a question, the
// language files stay as they are, and what the pages show goes into a text
// file beside the project.
TEST_F(LangEditorWindowTest, OnAStopSignalTheTextsGoIntoARecoveryFile) {
    open();
    work().SlowSostName[0] = QStringLiteral("Ready");
    setStopRequestedBySignal(true);
    const bool closed = w->close();
    setStopRequestedBySignal(false);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("LanguageENU.lng"))));
    const QStringList kept = QDir(QFileInfo(projectFileState().ProjectPath).absolutePath())
                                 .entryList({QStringLiteral("*_recovery_languages_*.txt")});
    ASSERT_EQ(kept.size(), 1);
    QStringList lines;
    ASSERT_TRUE(readTextLines(QFileInfo(projectFileState().ProjectPath).absolutePath() + QLatin1Char('/') + kept[0], lines,
                              nullptr, TextEncoding::Utf8));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Ready")));
}

// A language removed before the stop has no page to show: the recovery says
// the set changed and which language went, beside the pages' texts.
TEST_F(LangEditorWindowTest, OnAStopSignalARemovedLanguageIsInTheRecoveryFile) {
    open();
    langTables().LangSetSaved.clear();
    for (const TListLang& r : langTables().ListLang) langTables().LangSetSaved << r.PageHead.NameLang;
    langTables().LangSetSaved << QStringLiteral("BEL");
    setStopRequestedBySignal(true);
    EXPECT_TRUE(w->close());
    setStopRequestedBySignal(false);
    const QString folder = QFileInfo(projectFileState().ProjectPath).absolutePath();
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*_recovery_languages_*.txt")});
    ASSERT_EQ(kept.size(), 1);
    QStringList lines;
    ASSERT_TRUE(readTextLines(folder + QLatin1Char('/') + kept[0], lines, nullptr, TextEncoding::Utf8));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral(u"Изменен состав языков проекта; убраны: BEL."));
}

TEST_F(LangEditorWindowTest, CloseQuestionOnlyForAChangedLanguageAndOnlyOnce) {
    // The question names the file the edit goes to.
    const QString question =
        S(u" При закрытии окна информация будет утрачена! Данные сохранить?\nИзменены файлы: LanguageENU.lng");
    // Unchanged: closes without a question.
    open();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // Cancel keeps it open; No closes without saving and throws the edit
    // away (the editor opened again shows the text as it was, and nothing
    // is left for a later save to write), and a second close (the frame's)
    // asks nothing more.
    open();
    work().SlowSostName[0] = QStringLiteral("Ready");
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(w->close());
    w->show();
    EXPECT_TRUE(w->close());
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    EXPECT_EQ(ui.dialogs.records()[0].text, question);
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::YesNoCancel | mb::IconQuestion);
    EXPECT_FALSE(LangRowChanged(1));
    EXPECT_NE(work().SlowSostName[0], QStringLiteral("Ready"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("LanguageENU.lng"))));

    // The ticks of the mask are no edit: "Нет" keeps them, and the editor
    // opened again shows the columns it showed.
    ui.dialogs.clear();
    open();
    w->maskBoxes()[1]->click();
    work().SlowSostName[0] = QStringLiteral("Ready");
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    open();
    EXPECT_TRUE(w->maskBoxes()[1]->isChecked());
    EXPECT_FALSE(w->maskBoxes()[0]->isChecked());
    EXPECT_TRUE(w->close());

    // Yes saves the languages, then closes.
    ui.dialogs.clear();
    open();
    work().SlowSostName[0] = QStringLiteral("Ready");
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("LanguageENU.lng"))));
    EXPECT_TRUE(LangPageHeads().empty());
}

// A language removed in "Выбор языка" is an edit like a changed text: the
// close asks about it, naming it, and "Да" takes it out of the project list.
TEST_F(LangEditorWindowTest, ARemovedLanguageIsAskedAboutAtTheClose) {
    projectFileState().ProjectFileList = {QStringLiteral("drive.net"), QStringLiteral("drive.so"), QString(),
                                          QStringLiteral("LanguageRUS.lng"), QStringLiteral("LanguageENU.lng")};
    LangCatalogue cat;
    FillLangPageHeads(cat);
    std::vector<TLangPageHead> chosen;
    for (const TListLang& l : langTables().ListLang) chosen.push_back(l.PageHead);
    RemoveChosenLang(chosen, 1);
    ASSERT_TRUE(ApplyLangChoice(chosen, cat));
    open();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w->close());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(S(u"убраны: Английский (США)"))) << ui.dialogs.texts()[0].toStdString();
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(projectFileState().ProjectFileList.mid(3), QStringList{QStringLiteral("LanguageRUS.lng")});
    // Saved: nothing more to ask.
    ui.dialogs.clear();
    open();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'|').toStdString();
}

// "Да" whose write fails keeps the window and the text: the failure is named,
// the next close asks again, and only "Нет" lets the text go.
TEST_F(LangEditorWindowTest, AFailedSaveAtCloseKeepsTheWindowAndTheText) {
    open();
    work().SlowSostName[0] = QStringLiteral("Ready");
    // A folder where the language file goes: the write fails.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("LanguageENU.lng"))));
    ui.dialogs.queue(id::Yes);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(LangRowChanged(1));
    ASSERT_GE(ui.dialogs.texts().size(), 2) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QStringLiteral("LanguageENU.lng")))
        << ui.dialogs.texts()[1].toStdString();
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
}

TEST_F(LangEditorWindowTest, ExportGoesOnAfterAFailedLanguage) {
    langTables().ListLang.push_back(langTables().ListLang[1]);
    langTables().ListLang[2].PageHead.Abbrev = QStringLiteral("DEU");
    open();
    QStringList written;
    langWorkbookHooks().exportLanguage = [&](int i, const QString& file) {
        written << QStringLiteral("%1:%2").arg(i).arg(file);
        return i != 1;
    };
    button("btn1")->click();
    EXPECT_EQ(written, (QStringList{QStringLiteral("0:") + dir.filePath(QStringLiteral("driveLanguageRUS.xls")),
                                    QStringLiteral("1:") + dir.filePath(QStringLiteral("driveLanguageENU.xls")),
                                    QStringLiteral("2:") + dir.filePath(QStringLiteral("driveLanguageDEU.xls"))}));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, S(u"Программа Excel не установлена!"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::IconMask, mb::IconError);
    EXPECT_EQ(w->openDialogFolder(), dir.path());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LangEditorWindowTest, ImportShowsItsProgressAndEnablesTheRepaint) {
    open();
    const QString file = dir.filePath(QStringLiteral("driveLanguageENU.xls"));
    QStringList shown;
    langWorkbookHooks().importLanguage = [&](const QString& f, LangImportProgress& p) {
        EXPECT_EQ(f, file);
        p.show(S(u"Наименование параметров  3"));
        shown << w->statusPanel()->text() << w->panel1()->text();
        return false;
    };
    ui.dialogs.queue(file);
    const int before = w->repaintCount();
    button("btn2")->click();
    EXPECT_EQ(shown, (QStringList{S(u"Наименование параметров  3"), S(u"Наименование параметров  3")}));
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    EXPECT_EQ(ui.dialogs.records()[0].kind, QStringLiteral("openFileName"));
    EXPECT_EQ(w->openDialogFolder(), dir.path());
    EXPECT_EQ(ui.dialogs.records()[1].text, S(u"Программа Excel не установлена!"));
    EXPECT_TRUE(w->nameTimer()->isActive());
    QTRY_COMPARE(w->repaintCount(), before + 1);
    EXPECT_FALSE(w->nameTimer()->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A cancelled file choice imports nothing.
    ui.dialogs.clear();
    shown.clear();
    button("btn2")->click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
}

TEST_F(LangEditorWindowTest, WorkbookButtonsWithoutTheWorkbooksSaySoInTheLog) {
    open();
    button("btn1")->click();
    button("btn2")->click();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    const QStringList log = ui.sink.logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(S(u"Экспорт шаблонов языков в .xls недоступен")));
    EXPECT_TRUE(log[1].startsWith(S(u"Импорт шаблона языка из .xls недоступен")));
    // With no languages both buttons do nothing at all.
    ui.sink.clear();
    langTables().ListLang.clear(), langTables().ListLangSaved.clear();
    button("btn1")->click();
    button("btn2")->click();
    EXPECT_TRUE(ui.sink.logLines().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

}  // namespace
}  // namespace movra::test
