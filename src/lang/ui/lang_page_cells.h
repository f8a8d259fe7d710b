#pragma once
// The cells of every page grid of the language editor, driven by one table
// (lang/lang_pages.h): one cell model and one delegate class serve all grids.
// The delegate's editor is the grid's edit box: it lies over its cell, takes
// no key in the source-language column nor beyond its length limit, and
// writes its text into ListLang when it is left (Esc and Enter included).
#include <QStyledItemDelegate>

#include "lang/lang_pages.h"
#include "lang/ui/lang_grid.h"

namespace movra {

class LangEditorWindow;

inline const QColor LangCurrentRowColour{170, 170, 89};
inline const QColor LangMarkColour{197, 237, 210};

class LangPageCells : public LangGridCells {
public:
    // list: the grid whose current row selects the text list (values grid only).
    LangPageCells(const LangPage& page, const LangGrid* list) : page_(page), list_(list) {}
    QString fixedHeading(const LangGrid& grid, int column) const override;
    QVariant cell(const LangGrid& grid, int column, int row, int role) const override;
    bool editable(const LangGrid& grid, int column, int row) const override;
    bool write(LangGrid& grid, int column, int row, const QString& text) override;
    const LangPage& page() const { return page_; }
    int selectedList() const { return list_ ? list_->Row() - 1 : -1; }

private:
    bool drawn() const;
    const LangPage& page_;
    const LangGrid* list_;
};

class LangCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LangCellDelegate(LangGrid* grid, const LangPage& page);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    void exitStep(QWidget* editor);
    // Esc: the editor closes and the cell keeps the text it had.
    void cancelStep(QWidget* editor);
    LangGrid* grid_;
    const LangPage& page_;
};

// Starts the edit of cell (column, row) of a page grid; false when the cell
// takes no edit.
bool BeginLangCellEdit(LangGrid* grid, int column, int row);
// Installs the cells, the delegate and the double-click and Enter handling
// on every page grid of the window.
void installLangPages(LangEditorWindow& w);

// Shows text in the status line of the language editor that holds from.
void langEditorHint(QWidget* from, const QString& text);

}  // namespace movra
