#include "params/ui/cell_editor_host.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

#include "core/ui/open_cell_edits.h"
#include "platform/workstation.h"

namespace movra {
namespace {

constexpr int kPickerWidth = 80;

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Ctrl+C and Ctrl+V pass every filter.
bool isCopyPaste(const QKeyEvent* k) {
    return (k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_C || k->key() == Qt::Key_V);
}

bool within(const QWidget* w, const QWidget* box) { return w && box && (w == box || box->isAncestorOf(w)); }

}  // namespace

CellEditorHost::CellEditorHost(QWidget* window, QTableView* grid, bool withPickersAndMask)
    : QObject(window), window_(window), grid_(grid) {
    combo_ = new QComboBox(window);
    combo_->setObjectName(QStringLiteral("ComboBox1"));
    combo_->setMaxVisibleItems(16);
    edit_ = new QLineEdit(window);
    edit_->setObjectName(QStringLiteral("Edit1"));
    // The text editors are as high as a grid row, which is the list's height less 2.
    const int h = std::max(combo_->sizeHint().height() - 2, edit_->fontMetrics().height() + 4);
    edit_->setFixedHeight(h);
    QList<QWidget*> editors{edit_, combo_};
    if (withPickersAndMask) {
        date_ = new QDateEdit(window);
        date_->setObjectName(QStringLiteral("DateTimePicker1"));
        date_->setCalendarPopup(true);
        // Day, month and year in digits with the user's separators, as the
        // grid shows a date (not the locale's month names).
        const QString dsep(workstation().dateSeparator), tsep(workstation().timeSeparator);
        date_->setDisplayFormat(QStringLiteral("dd") + dsep + QStringLiteral("MM") + dsep + QStringLiteral("yyyy"));
        time_ = new QTimeEdit(window);
        time_->setObjectName(QStringLiteral("DateTimePicker2"));
        time_->setDisplayFormat(QStringLiteral("HH") + tsep + QStringLiteral("mm") + tsep + QStringLiteral("ss"));
        mask_ = new QLineEdit(window);
        mask_->setObjectName(QStringLiteral("MaskEdit1"));
        mask_->setInputMask(QStringLiteral("00:00;_"));
        mask_->setMaxLength(5);
        mask_->setFixedHeight(h);
        editors << date_ << time_ << mask_;
    }
    for (QWidget* w : editors) {
        w->hide();
        w->installEventFilter(this);
    }
    // Commands and the window's close store the open editor first.
    window_->installEventFilter(this);
    registerCellEditors(
        this, window_,
        [this](QString* why) {
            if (finish(true)) return true;
            if (why) *why = refusal_;
            return false;
        },
        [this] { return openText(); });
    // The pickers' keys and focus go to their inner text boxes.
    for (QWidget* p : {static_cast<QWidget*>(date_), static_cast<QWidget*>(time_)})
        if (p)
            for (QLineEdit* inner : p->findChildren<QLineEdit*>()) inner->installEventFilter(this);
}

void CellEditorHost::place(Kind kind, bool clearList) {
    const QModelIndex cur = grid_->currentIndex();
    QRect cell = grid_->visualRect(cur);
    cell = QRect(grid_->viewport()->mapTo(window_, cell.topLeft()), cell.size());
    switch (kind) {
    case Text:
        edit_->setGeometry(cell.left() + 2, cell.top() + 2, cell.width(), edit_->height());
        break;
    case Mask:
        if (mask_) mask_->setGeometry(cell.left() + 2, cell.top() + 2, cell.width(), mask_->height());
        break;
    case List:
        if (clearList) combo_->clear();
        combo_->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() + 2, combo_->sizeHint().height());
        break;
    case DateTime: {
        if (!date_) break;
        const int h = date_->sizeHint().height();
        // 80 pixels each, or what the font needs to show the whole date and time.
        const int dateWidth = std::max(kPickerWidth, date_->sizeHint().width());
        const int pairWidth = dateWidth + std::max(kPickerWidth, time_->sizeHint().width());
        int timeWidth = cell.width() - dateWidth - 2;
        if (cell.width() <= pairWidth) {
            // A narrow column is widened for the pair, and stays so.
            if (cur.isValid()) grid_->setColumnWidth(cur.column(), pairWidth);
            timeWidth = pairWidth - dateWidth;
        }
        date_->setGeometry(cell.left() + 2, cell.top() + 2, dateWidth, h);
        time_->setGeometry(cell.left() + dateWidth + 2, cell.top() + 2, timeWidth, h);
        break;
    }
    case None: break;
    }
}

void CellEditorHost::open(Kind kind) {
    place(kind);
    QWidget* focus = nullptr;
    switch (kind) {
    case Text: focus = edit_; break;
    case List: focus = combo_; break;
    case Mask: focus = mask_; break;
    case DateTime:
        if (time_) {
            time_->show();
            time_->raise();
        }
        focus = date_;
        break;
    case None: break;
    }
    if (!focus) return;
    open_ = kind;
    cell_ = grid_->currentIndex();
    focus->show();
    focus->raise();
    focus->setFocus(Qt::OtherFocusReason);
}

QString CellEditorHost::openText() const {
    QString typed;
    switch (open_) {
    case Text: typed = edit_->text(); break;
    case List: typed = combo_->currentText(); break;
    case Mask: typed = mask_ ? mask_->text() : QString(); break;
    case DateTime: typed = date_ && time_ ? date_->text() + QLatin1Char(' ') + time_->text() : QString(); break;
    case None: return QString();
    }
    // The cell by its row's and column's headings, as the grid shows them.
    const QAbstractItemModel* m = grid_->model();
    const QModelIndex at = cell_.isValid() ? QModelIndex(cell_) : grid_->currentIndex();
    QString where;
    if (m && at.isValid()) {
        // The row's leading cells (an address and a name) tell it apart.
        QStringList lead;
        for (int c = 0; c < std::min(2, m->columnCount()); ++c)
            if (const QString t = m->index(at.row(), c).data().toString().trimmed(); !t.isEmpty()) lead << t;
        const QString column = m->headerData(at.column(), Qt::Horizontal).toString();
        where = QStringLiteral(u"строка %1%2, столбец %3")
                    .arg(at.row() + 1)
                    .arg(lead.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(lead.join(QStringLiteral(", "))),
                         column.isEmpty() ? QString::number(at.column() + 1) : column);
    }
    return where.isEmpty() ? QStringLiteral(u"«%1»").arg(typed) : QStringLiteral(u"%1: «%2»").arg(where, typed);
}

void CellEditorHost::follow() {
    if (open_ != None && !busy_) place(open_);
}

bool CellEditorHost::finish(bool store) {
    if (open_ == None) return true;
    if (busy_) return false;
    busy_ = true;
    const Kind kind = open_;
    // A message the commit shows takes the focus: the busy flag keeps that
    // focus-out from storing again.
    refusal_.clear();
    if (store && commit && !commit(kind, &refusal_)) {
        busy_ = false;
        // Once the click or key that left the editor has been handled, the
        // editor is back over its own cell with the focus.
        QTimer::singleShot(0, this, &CellEditorHost::backToRefused);
        return false;
    }
    for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(combo_), static_cast<QWidget*>(date_),
                       static_cast<QWidget*>(time_), static_cast<QWidget*>(mask_)})
        if (w) w->hide();
    open_ = None;
    busy_ = false;
    cell_ = QPersistentModelIndex();
    if (closed) closed();
    return true;
}

void CellEditorHost::backToRefused() {
    if (open_ == None) return;
    if (cell_.isValid() && grid_->currentIndex() != QModelIndex(cell_)) grid_->setCurrentIndex(cell_);
    place(open_);
    QWidget* w = open_ == Text ? static_cast<QWidget*>(edit_)
                 : open_ == List ? static_cast<QWidget*>(combo_)
                 : open_ == Mask ? static_cast<QWidget*>(mask_)
                                 : static_cast<QWidget*>(date_);
    // The focus is taken back only from within this window: another window
    // the user went to keeps it, and the editor waits there with its text.
    const QWidget* f = QApplication::focusWidget();
    if (w && w->isVisible() && (!f || f == window_ || window_->isAncestorOf(f))) w->setFocus(Qt::OtherFocusReason);
}

bool CellEditorHost::textKey(QLineEdit* box, QKeyEvent* k) {
    if (isEnter(k) || k->key() == Qt::Key_Escape) {
        finish(isEnter(k));
        return true;
    }
    if (box != edit_ || isCopyPaste(k) || !textKeyFilter) return false;
    QChar ch;
    if (k->key() == Qt::Key_Backspace) ch = QChar(8);
    else if (k->key() == Qt::Key_Delete) return false;
    else if (!k->text().isEmpty()) ch = k->text().front();
    else return false;  // caret movement and the like
    return !textKeyFilter(box, ch);
}

bool CellEditorHost::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_) {
        // A window closed with an edit still open stores it first; a refused
        // text keeps the window open with the reason shown.
        if (e->type() == QEvent::Close && open_ != None && !commitOpenEdits(window_)) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
    auto* w = qobject_cast<QWidget*>(watched);
    const bool picker = date_ && (within(w, date_) || within(w, time_));
    if (e->type() == QEvent::KeyPress && open_ != None) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == edit_ || watched == mask_) return textKey(static_cast<QLineEdit*>(watched), k);
        if (watched == combo_) {
            if (isEnter(k)) finish(true);
            else if (k->key() == Qt::Key_Escape) finish(false);
            else if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || isCopyPaste(k)) return false;
            return true;
        }
        if (picker) {
            if (isEnter(k)) finish(true);
            else if (k->key() == Qt::Key_Escape) finish(false);
            else return false;
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && open_ != None && !busy_ && w && w->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // A drop-down of the editor itself, or another application taking
        // over, is not leaving the editor.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        if (picker) {
            const QWidget* to = QApplication::focusWidget();
            if (within(to, date_) || within(to, time_)) return false;
        }
        finish(true);
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace movra
