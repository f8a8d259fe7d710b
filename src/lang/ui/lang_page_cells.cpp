#include "lang/ui/lang_page_cells.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include "core/project_model.h"
#include "lang/code_page_check.h"
#include "lang/lang_editor.h"
#include "lang/ui/lang_editor_window.h"

namespace movra {

namespace {

int langCount() { return int(langTables().ListLang.size()); }
bool sourceColumn(const LangGrid& g) { return isSourceLangName(g.Heading(g.Col())); }
// The grid has exactly one column per language.
bool languageShape(const LangGrid& g) { return g.ColCount() - g.FixedCols() == langCount(); }
// The column's heading names the language of its row: after the languages
// were loaded anew (in another order) and before the window followed, a
// column must neither show nor take another language's texts.
bool headedByItsLanguage(const LangGrid& g, int column) {
    const int lang = column - g.FixedCols();
    return lang >= 0 && lang < langCount() && g.Heading(column) == langTables().ListLang[std::size_t(lang)].PageHead.NameLang;
}

// Enter on a grid starts the edit of its current cell where the table says so.
class EnterFilter : public QObject {
public:
    EnterFilter(LangGrid* grid, bool enterEdits) : QObject(grid), grid_(grid), enterEdits_(enterEdits) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (enterEdits_ && !grid_->editing())
            BeginLangCellEdit(grid_, grid_->Col(), grid_->Row());
        return true;
    }

private:
    LangGrid* grid_;
    bool enterEdits_;
};

// The length limit of an edit box for whatever puts text into it besides a
// typed key (pasting by keys, menu or middle button, dropping, an input
// method): the characters beyond the limit are held back and the status
// line says how many.
class LengthLimit : public QValidator {
public:
    LengthLimit(QLineEdit* box, LangGrid* grid, int (*limit)()) : QValidator(box), grid_(grid), limit_(limit) {}
    // The text the box is given, which is taken whole.
    void setBase(const QString& text) { base_ = text; }
    State validate(QString& input, int& pos) const override {
        const int limit = limit_ ? limit_() : 0;
        if (const int held = HoldBackOverLimit(base_, input, pos, limit); held > 0)
            langEditorHint(grid_, QStringLiteral(u"Текст не длиннее %1 символов: лишние знаки (%2) не приняты")
                                      .arg(limit)
                                      .arg(held));
        base_ = input;
        return Acceptable;
    }

private:
    LangGrid* grid_;
    int (*limit_)();
    mutable QString base_;
};

// A long text named in a hint: its beginning says which one it is.
// The start of a long text that the status line names.
constexpr int kElided = 24;

}  // namespace

static LangEditorWindow* editorOf(QWidget* from) {
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* editor = qobject_cast<LangEditorWindow*>(w)) return editor;
    return nullptr;
}

void langEditorHint(QWidget* from, const QString& text) {
    if (LangEditorWindow* editor = editorOf(from)) editor->showHint(text);
}

bool LangPageCells::drawn() const { return !langTablesBusy() && (page_.fixedWithoutLangs || langCount() > 0); }

QString LangPageCells::fixedHeading(const LangGrid&, int column) const {
    if (!drawn() || column < 0 || column >= page_.headings.size()) return {};
    return page_.headings[column];
}

QVariant LangPageCells::cell(const LangGrid& grid, int column, int row, int role) const {
    if (!drawn() || row < 1) return {};
    const int item = row - 1, f = grid.FixedCols();
    if (column < f) {
        const bool current = row == grid.Row();
        switch (role) {
        case Qt::DisplayRole: return page_.fixed ? page_.fixed(column, item) : QString();
        case Qt::BackgroundRole: return current ? QVariant(LangCurrentRowColour) : QVariant();
        case Qt::ForegroundRole: return current ? QVariant(QColor(Qt::black)) : QVariant();
        default: return {};
        }
    }
    const int lang = column - f;
    if (column > LangLastPaintedColumn || lang >= langCount() || !page_.slot || !headedByItsLanguage(grid, column))
        return {};
    const int list = selectedList();
    if (!page_.painted || !page_.painted(lang, item, list)) return {};
    switch (role) {
    case Qt::DisplayRole: return QString(QLatin1Char(' ') + langCellText(page_, lang, item, list));
    case Qt::EditRole: return langCellText(page_, lang, item, list);
    case Qt::BackgroundRole: return langCellMarked(page_, lang, item, list) ? QVariant(LangMarkColour) : QVariant();
    case Qt::ForegroundRole: return langCellMarked(page_, lang, item, list) ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | (page_.topAligned ? Qt::AlignTop : Qt::AlignVCenter)));
    default: return {};
    }
}

bool LangPageCells::editable(const LangGrid& grid, int column, int row) const {
    const int f = grid.FixedCols();
    if (row < 1 || column < f || !languageShape(grid) || !headedByItsLanguage(grid, column)) return false;
    return langCellEditable(page_, column - f, row - 1, selectedList());
}

bool LangPageCells::write(LangGrid& grid, int column, int row, const QString& text) {
    const int f = grid.FixedCols();
    if (row < 1 || column < f || !headedByItsLanguage(grid, column)) return false;
    if (!writeLangCell(page_, column - f, row - 1, selectedList(), text)) return false;
    // Without Unicode the console image holds CP1251 only: say so while the
    // translator can still choose other characters.
    if (!model().ProjectNastr.YesUnicod) {
        const QString warning = codePageMessage(text, grid.Heading(column),
                                                QStringLiteral(u" образа пульта и станут «?». Включите «ФОП с Unicode» "
                                                               u"в настройках проекта."),
                                                kElided);
        if (LangEditorWindow* editor = editorOf(&grid); editor && !warning.isEmpty()) editor->showWarning(warning);
    }
    return true;
}

LangCellDelegate::LangCellDelegate(LangGrid* grid, const LangPage& page)
    : QStyledItemDelegate(grid), grid_(grid), page_(page) {}

QWidget* LangCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    // The warning about the last edit has been seen: the next one begins.
    if (LangEditorWindow* editor = editorOf(grid_)) editor->clearWarning();
    auto* box = new QLineEdit(parent);
    box->setObjectName(page_.editBox);
    box->setFrame(false);
    if (page_.limit) box->setValidator(new LengthLimit(box, grid_, page_.limit));
    return box;
}

void LangCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box) return;
    const QString text = index.data(Qt::EditRole).toString();
    // The stored text is shown whole, also one longer than the limit.
    for (QObject* child : box->children())
        if (auto* limit = dynamic_cast<LengthLimit*>(child)) limit->setBase(text);
    box->setText(text);
}

void LangCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (langTablesBusy()) return;
    QStyledItemDelegate::paint(painter, option, index);
}

void LangCellDelegate::exitStep(QWidget* editor) {
    LangEditorState& s = langEditorState();
    if (s.EditCommitGuard) return;
    Q_EMIT commitData(editor);
    s.EditCommitGuard = true;
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    s.EditCommitGuard = false;
    grid_->refresh();
}

void LangCellDelegate::cancelStep(QWidget* editor) {
    LangEditorState& s = langEditorState();
    if (s.EditCommitGuard) return;
    s.EditCommitGuard = true;
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    s.EditCommitGuard = false;
    grid_->refresh();
}

bool LangCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Enter and Esc always end the edit, also in the source column and
        // at the length limit: Enter stores the text, Esc drops what was
        // typed and the cell keeps its text.
        if (key == Qt::Key_Escape) {
            cancelStep(editor);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            exitStep(editor);
            return true;
        }
        if (sourceColumn(*grid_)) {
            langEditorHint(grid_, QStringLiteral(u"Русский столбец не редактируется: исходные тексты меняются в проекте. "
                                                 u"Enter или Esc закрывают поле."));
            return true;
        }
        // Only a key that would add a character is held back at the limit:
        // deleting, moving and leaving still work.
        const int limit = page_.limit ? page_.limit() : 0;
        const bool adds = !keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint();
        if (adds && limit > 0 && editor->text().size() - editor->selectedText().size() >= limit) {
            langEditorHint(grid_, QStringLiteral(u"Текст не длиннее %1 символов: лишний символ не принят").arg(limit));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (!langEditorState().EditCommitGuard && editor->isVisible()) exitStep(editor);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool BeginLangCellEdit(LangGrid* grid, int column, int row) {
    if (!grid || !grid->cells()) return false;
    if (!grid->cells()->editable(*grid, column, row)) {
        // Say why, as the source column does.
        const LangPage* page = langPage(grid->objectName());
        if (page && row >= 1 && langCellIsSecondRegister(*page, column - grid->FixedCols(), row - 1))
            langEditorHint(grid, QStringLiteral(u"Второй регистр 32-битного параметра не переводится: его "
                                                u"наименование и помощь задает первый регистр."));
        return false;
    }
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    grid->refresh();
    return grid->editing();
}

void installLangPages(LangEditorWindow& w) {
    LangGrid* list = w.grid(QStringLiteral("strngrdLangText"));
    for (LangGrid* g : w.grids()) {
        const LangPage* page = langPage(g->objectName());
        if (!page) continue;
        const bool values = g->objectName() == QLatin1String("strngrdLangTextEdit");
        g->setCells(std::make_unique<LangPageCells>(*page, values ? list : nullptr));
        if (!page->slot) continue;
        g->setItemDelegate(new LangCellDelegate(g, *page));
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->installEventFilter(new EnterFilter(g, page->enterEdits));
        QObject::connect(g, &QAbstractItemView::doubleClicked, g, [g](const QModelIndex& index) {
            if (isSourceLangName(g->Heading(g->Col()))) return;
            BeginLangCellEdit(g, index.column(), index.row() + 1);
        });
    }
}

}  // namespace movra
