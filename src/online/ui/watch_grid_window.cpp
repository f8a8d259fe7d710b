#include "online/ui/watch_grid_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/open_cell_edits.h"
#include "online/ui/runner_placement.h"
#include "online/ui/watch_cell_editors.h"

namespace movra {

namespace {

// What the user chose in the combo box. Its inline completion proposes the
// rest of the first item that begins with the typed text, selected behind
// the cursor; a typed text that is an item itself is that item, not the
// longer one proposed (N_PI, not N_PI_LIM listed before it).
QString typedChoice(const QComboBox* box) {
    const QLineEdit* e = box->lineEdit();
    const QString text = e->text();
    if (e->hasSelectedText() && e->selectionStart() + e->selectedText().size() == text.size()) {
        const QString typed = text.left(e->selectionStart());
        if (box->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return typed;
    }
    return text;
}

}  // namespace

WatchGridWindow::WatchGridWindow(QWidget* parent, const QString& name, const QString& title,
                                 const QString& decCaption)
    : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    dec_ = new QCheckBox(decCaption, this);
    dec_->setChecked(true);
    connect(dec_, &QCheckBox::toggled, this, [this] {
        cancelEdit();
        repaintValues();
    });

    grid_ = new QTableWidget(this);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 0 && row == grid_->rowCount() - 1) openChooser();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col) { cellSelected(row, col); });
    auto closeEditor = [this] { cancelEdit(); };
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, closeEditor);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, closeEditor);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, closeEditor);
    // An open combo box moves along with its cell.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (chooser_->isVisible()) placeOverCell(grid_, chooser_, grid_->rowCount() - 1, 0, 22);
    });

    chooser_ = new QComboBox(grid_->viewport());
    chooser_->setEditable(true);
    // Names are told apart by case, as the accepted text is compared.
    chooser_->completer()->setCaseSensitivity(Qt::CaseSensitive);
    chooser_->hide();
    chooser_->installEventFilter(this);
    chooser_->lineEdit()->installEventFilter(this);
    // A read, the window's close or the exit accepts a box still open, as
    // leaving it would.
    registerCellEditors(this, this, [this](QString*) {
        if (editRow_ >= 0 && editor_->isVisible()) acceptEdit();
        if (chooser_->isVisible()) acceptChooser(typedChoice(chooser_));
        return true;
    });
    editor_ = new QLineEdit(grid_->viewport());
    editor_->hide();
    editor_->installEventFilter(this);
    grid_->verticalHeader()->setDefaultSectionSize(chooser_->sizeHint().height() - 2);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->addWidget(grid_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusText"));
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    layout_->addWidget(status_);
    status_->hide();  // the grid keeps its room until there is something to say
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

bool WatchGridWindow::hex() const { return !dec_->isChecked(); }

void WatchGridWindow::resetItems(int rows) {
    grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            auto* it = new QTableWidgetItem;
            it->setForeground(Qt::black);
            grid_->setItem(r, c, it);
        }
    if (rows > 0) {
        grid_->item(rows - 1, 0)->setText(QStringLiteral("+"));
        grid_->item(rows - 1, 0)->setToolTip(QStringLiteral(u"Добавить (двойной щелчок)"));
    }
}

void WatchGridWindow::showChooser(const QStringList& items) {
    chooser_->clear();
    chooser_->addItems(items);
    chooser_->setCurrentIndex(-1);
    chooser_->setEditText(QString());
    placeOverCell(grid_, chooser_, grid_->rowCount() - 1, 0, 22);
    chooser_->show();
    chooser_->setFocus();
}

void WatchGridWindow::hideChooser() {
    exiting_ = true;
    chooser_->hide();
    exiting_ = false;
}

void WatchGridWindow::acceptChooser(const QString& text) {
    if (exiting_) return;
    hideChooser();
    if (chooser_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) added(text);
    grid_->setFocus();
}

void WatchGridWindow::showEditor(int row, int col, const QString& text, int maxLength) {
    editRow_ = row;
    editCol_ = col;
    editor_->setMaxLength(maxLength > 0 ? maxLength : 32767);
    editor_->setText(text);
    editStart_ = editor_->text();
    placeOverCell(grid_, editor_, row, col, 2);
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
}

void WatchGridWindow::acceptEdit() {
    if (exiting_ || editRow_ < 0) return;
    exiting_ = true;
    // A value that does not fit is not written and the cell goes back to the
    // memory's value: the panel says so rather than revert without a word.
    // An editor left as it opened writes nothing (and keeps what the panel says).
    QString why;
    const QString typed = editor_->text();
    if (typed == editStart_) {
    } else if (written(editRow_, editCol_, typed, why)) {
        status_->clear();
    } else {
        status_->setText(QStringLiteral(u"Значение \"%1\" не записано: %2").arg(typed, why));
    }
    status_->setVisible(!status_->text().isEmpty());
    editRow_ = editCol_ = -1;
    editor_->hide();
    exiting_ = false;
    repaintValues();
    grid_->setFocus();
}

void WatchGridWindow::cancelEdit() {
    exiting_ = true;
    editRow_ = editCol_ = -1;
    editor_->hide();
    exiting_ = false;
}

bool WatchGridWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_) {
        const CellEditorActions a{[this] { acceptEdit(); },
                                  [this] {
                                      cancelEdit();
                                      grid_->setFocus();
                                  },
                                  [this](QChar c) { return editCharAllowed(c); }};
        if (cellEditEvent(editor_, e, a)) return true;
    } else if (watched == chooser_ || watched == chooser_->lineEdit()) {
        const CellEditorActions a{[this] { acceptChooser(typedChoice(chooser_)); },
                                  [this] {
                                      hideChooser();
                                      grid_->setFocus();
                                  },
                                  {}};
        if (cellChooserEvent(chooser_, e, a)) return true;
    } else if (watched == grid_ && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        removeRow(grid_->currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void WatchGridWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cancelEdit();
    if (chooser_->isVisible()) hideChooser();
}

}  // namespace movra
