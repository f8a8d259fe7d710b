#pragma once
// TForm22 "Создание языкового файла": the language editor, an MDI child of the
// main window, at most one. It shows ListLang in the page grids (one column
// per language after the fixed item columns), lets the user pick the
// languages shown (the mask), save the languages, choose them anew, and
// export and import the language workbooks. The cells of the grids are the
// pages' business (LangGridCells); this window sets the grids up and lays
// them out.
#include <QTabWidget>
#include <QWidget>

#include <map>
#include <vector>

#include "core/ui/shell_window.h"
#include "lang/lang_editor.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace movra {

class LangGrid;
class MainWindow;

// A page control whose pages all take the content area at once, so that a
// page not shown yet can be laid out from its real size.
class LangPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit LangPageControl(const QString& name, QWidget* parent = nullptr);
    QRect contentsArea() const;
    void layoutPages();
    // The page of that caption, or -1.
    int pageIndex(const QString& caption) const;
};

class LangEditorWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit LangEditorWindow(QWidget* parent = nullptr);  // FormCreate
    ~LangEditorWindow() override;

    // --- handlers ---
    void FormShow();
    void FormResize();
    bool FormCloseQuery();
    // The close question, naming the language files whose texts changed.
    static QString closeQuestionText();
    // The edits declined at the close, thrown away.
    static void discardLanguageEdits();
    void FormClose();
    void btnSaveLangClick();
    void btnNastLaungClick();
    void btn1Click();
    void btn2Click();
    void chkMLangRClick(QObject* sender);
    void tmrName1Timer();

    // --- operations ---
    void CommitPendingEdit();
    void SetupLangGrids();
    void AddLanguageColumns(LangGrid* grid);
    void BuildLanguageMask();
    void ClearLanguageMask();
    void LayoutLangPages();
    void FitLanguageColumns(int offset, LangGrid* grid, QWidget* page, int fixedCols);
    void UpdateLangPageVisibility();
    // Whether the mask and the language columns name the languages of
    // ListLang, in its order.
    bool describesLoadedLanguages() const;
    // Rebuilds the mask and the columns when they no longer do.
    void followLoadedLanguages();
    // The values grid follows the text list in the current row of the list grid.
    void strngrdLangTextDblClick();
    // The console-data editor opens only after the language editor closed:
    // first page, then close (the close question may keep it open). True
    // when the window closed.
    bool closeForConsoleData();

    // --- parts the pages and the tests use ---
    LangGrid* grid(const QString& name) const;
    const std::vector<LangGrid*>& grids() const { return grids_; }
    LangPageControl* pages() const { return pgcLang_; }
    QGroupBox* languageMask() const { return grpMultiiLang_; }
    std::vector<QCheckBox*> maskBoxes() const;
    QLabel* panel1() const { return panel1_; }
    QLabel* statusPanel() const { return statPanel_; }
    // The status line's hint: why a key did nothing, which keyboard layout a
    // column expects.
    QLabel* hintPanel() const { return statHint_; }
    void showHint(const QString& text);
    // A warning about the edit that just ended (characters the code page
    // cannot hold): it stays, the layout hint beside it, until the next edit
    // begins.
    void showWarning(const QString& text);
    void clearWarning();
    // Switches the session's keyboard to the layout of the language `name`
    // when the session has it, else says in the hint which one the column
    // expects. The layout before the first switch comes back when the
    // editor loses the focus.
    void followColumnKeyboard(const QString& name);
    void restoreSessionKeyboard();
    // The focus moved to `now`: into a page grid or a cell's edit box, the
    // keyboard follows the current column; out of the editor, it is restored.
    void followFocus(QWidget* now);
    QToolBar* toolBar() const { return tlbLang_; }
    QTimer* nameTimer() const { return tmrName1_; }
    QString openDialogFolder() const { return dlgOpen1Dir_; }
    // How often the deferred repaint ran (the tests follow it).
    int repaintCount() const { return repaints_; }

    void afterCreate() override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct GridSpec {
        LangGrid* grid;
        QWidget* page;
        std::vector<int> fixedWidths;
    };
    LangGrid* addGrid(const char* name, QWidget* page, std::vector<int> fixedWidths);
    QWidget* addPage(QTabWidget* pages, const QString& caption);
    // The common start of the tool-bar buttons: open cell edits stored;
    // false when one was refused (the tool then stops).
    bool beginToolAction();
    void showWorkbookFailure();

    QToolBar* tlbLang_ = nullptr;
    QToolButton* btnSaveLang_ = nullptr;
    QToolButton* btn1_ = nullptr;
    QToolButton* btn2_ = nullptr;
    QToolButton* btnNastLaung_ = nullptr;
    QGroupBox* grpMultiiLang_ = nullptr;
    QLabel* panel1_ = nullptr;
    QStatusBar* statLang_ = nullptr;
    QLabel* statPanel_ = nullptr;
    QLabel* statHint_ = nullptr;
    int keyboardGroupBefore_ = -1;  // the session's group before the editor switched it
    bool layoutHintShown_ = false;  // the hint names the column's keyboard layout
    QString warning_;               // shown until the next edit begins
    int statLineHeight_ = 0;         // the status line's height with a one-line hint
    // The status line's height at window width w: taller by the lines a long hint wraps into.
    int statusHeight(int w) const;
    void showLayoutHint(const QString& text);
    LangPageControl* pgcLang_ = nullptr;
    LangPageControl* pgcParam_ = nullptr;
    LangPageControl* pgcGrp_ = nullptr;
    LangPageControl* pgcJrn_ = nullptr;
    QTextEdit* redtMem_ = nullptr;
    QLabel* lbRab_ = nullptr;
    QCheckBox* chkMLangR_ = nullptr;
    QTimer* tmrName1_ = nullptr;
    QString dlgOpen1Dir_;
    std::vector<LangGrid*> grids_;
    std::vector<GridSpec> specs_;
    LangGrid* text_ = nullptr;      // strngrdLangText
    LangGrid* textEdit_ = nullptr;  // strngrdLangTextEdit
    LangGrid* menu_ = nullptr;      // strngrdLangMenu07
    bool shown_ = false;
    bool closeAgreed_ = false;
    int repaints_ = 0;
};

// Registers TForm22 as the child window of "Создание языкового файла".
void connectLangEditorCommands(MainWindow& w);
// The opener hook of the console-data editor: `editor` is the open "Form22".
bool closeLangEditorForConsoleData(QWidget* editor);

}  // namespace movra
