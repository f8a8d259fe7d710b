/*
 * Adds in-place editing to the parameter-system grid. ParamGridCellEditing, a child of the window,
 * owns a CellEditorHost and answers the window's editRequested. It asks movra::StartCellEdit for a
 * plan and opens the text, list, date-time, mask or version editor that the plan names. When the
 * host ends an edit it calls commit, which passes the value to the matching commitCell function
 * for model().TblParam and shows any refusal in the status bar; closing sets the edited cell back
 * to -1 and repaints. row_, column_, keys_, startText_, formatList_ and field_ carry what the plan
 * said from the opening of an editor to its commit, and no editor opens while the table is stale.
 */
#include "params/ui/param_cell_editing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

#include "compiler/ui/project_windows.h"
#include "core/project_model.h"
#include "core/ui/main_window.h"
#include "lang/ui/code_page_guard.h"
#include "core/build_state.h"
#include "params/param_grid_commands.h"
#include "params/ui/param_grid_window.h"

namespace movra {

// A process-wide hook that is empty by default; when set, it runs the version dialog in place of
// exec so that tests can answer it.
ParamGridCellEditing::DialogRunner& ParamGridCellEditing::dialogRunner() {
    static DialogRunner runner;
    return runner;
}

ParamGridCellEditing::ParamGridCellEditing(ParamGridWindow* window)
    : QObject(window), window_(window), host_(new CellEditorHost(window, window->grid(), true)) {
    host_->commit = [this](CellEditorHost::Kind kind, QString* why) { return commit(kind, why); };
    // The validator reports a refused character in the status line; its field and base text are
    // set again for each cell that opens.
    cp1251_ = new Cp1251Validator(this, QString(), [this](const QString& why) { window_->statusBar()->showMessage(why); });
    host_->closed = [this] {
        row_ = column_ = -1;
        window_->ShowStringGrid1();
        window_->grid()->setFocus(Qt::OtherFocusReason);
    };
    // Outside an IPv4 entry the key class alone decides. Inside one, backspace passes and every
    // other key is consumed: an ASCII digit is applied through ipv4Type, which returns the new
    // text and caret, and anything else is dropped.
    host_->textKeyFilter = [this](QLineEdit* box, QChar ch) {
        const auto& tbl = model().TblParam;
        // A row outside the table lets every key through.
        if (row_ < 0 || std::size_t(row_) >= tbl.size()) return true;
        const TParam& rec = tbl[std::size_t(row_)];
        if (!isIpv4Entry(keys_, rec)) return keyAccepted(keys_, ch, rec);
        if (ch == QChar(8)) return true;
        if (ch.isDigit() && ch.unicode() < 128) {
            const Ipv4Typed t = ipv4Type(box->text(), box->cursorPosition(), box->selectionStart(),
                                         int(box->selectedText().size()), ch);
            box->setText(t.text);
            box->setCursorPosition(t.caret);
        }
        return false;  // the typed character itself is consumed
    };
    connect(window, &ParamGridWindow::editRequested, this, &ParamGridCellEditing::StartCellEdit);
    connect(window, &ParamGridWindow::gridMoved, host_, &CellEditorHost::follow);
}

void ParamGridCellEditing::PlaceCellEditor(CellEditorHost::Kind kind, bool clearList) { host_->place(kind, clearList); }

void ParamGridCellEditing::Edit1Exit() {
    // Only an open text editor is committed; list, mask and date editors are left as they are.
    if (host_->openKind() == CellEditorHost::Text) host_->finish(true);
}

bool ParamGridCellEditing::refuseStaleTable() {
    // While the table is current nothing is refused and the edit goes ahead.
    if (!ParamTableStale()) return false;
    window_->statusBar()->showMessage(staleParamTableReadOnly().trimmed());
    return true;
}

void ParamGridCellEditing::RoundCell(int row, int column) {
    if (refuseStaleTable()) return;
    if (!host_->finish(true)) return;
    row_ = row;
    column_ = column;
    // Round's text accepts any key and drops any CP1251 validator left over from the previous
    // cell.
    keys_ = KeyClass::All;
    QLineEdit* e = host_->edit();
    e->setValidator(nullptr);
    e->setMaxLength(32767);
    e->setText(RoundCellText(model().TblParam, row, column));
    // Round writes its text back even where it reads as the cell does.
    startText_.clear();
    host_->open(CellEditorHost::Text);
}

void ParamGridCellEditing::StartCellEdit(int row, int column) {
    if (refuseStaleTable()) return;
    // An editor whose text is refused stays where it is.
    if (!host_->finish(true)) return;
    auto& tbl = model().TblParam;
    // The plan is built from the live table; Toggle and None plans open nothing here and only ask
    // for a repaint.
    const CellEditPlan plan = movra::StartCellEdit(tbl, row, column);
    ParamGridView* grid = window_->grid();
    const QModelIndex cell = grid->model()->index(row, column);
    // The current cell moves only when it differs from the edited one.
    if (cell.isValid() && grid->currentIndex() != cell) grid->setCurrentIndex(cell);
    row_ = row;
    column_ = column;
    switch (plan.editor) {
    case CellEditor::Text: {
        QLineEdit* e = host_->edit();
        keys_ = plan.keys;
        // The texts the ECO file keeps in CP1251 refuse a character it cannot
        // hold as it is typed or pasted; the other columns take what their
        // key class lets through.
        const QString field = cp1251FieldName(column);
        cp1251_->setField(field);
        // An empty field name means the column is not kept in CP1251, so the box gets no
        // validator.
        e->setValidator(field.isEmpty() ? nullptr : cp1251_);
        // A limit holds the typing back; it never cuts the value shown.
        e->setMaxLength(plan.maxLength > 0 ? std::max<int>(plan.maxLength, int(plan.text.size())) : 32767);
        cp1251_->setBase(plan.text);
        e->setText(plan.text);
        // The opening text is kept so that commit can tell whether the user changed it.
        startText_ = plan.text;
        host_->open(CellEditorHost::Text);
        break;
    }
    case CellEditor::List: {
        PlaceCellEditor(CellEditorHost::List, true);
        host_->combo()->addItems(plan.items);
        host_->combo()->setCurrentIndex(plan.selected);
        // The list's format index is kept for commitCellList.
        formatList_ = plan.formatList;
        host_->open(CellEditorHost::List);
        break;
    }
    case CellEditor::DateTime:
        // The picker field is carried through to commitCellDateTime, which writes that field.
        field_ = plan.field;
        host_->datePicker()->setDate(plan.date);
        host_->timePicker()->setTime(plan.time);
        host_->open(CellEditorHost::DateTime);
        break;
    case CellEditor::Mask:
        host_->maskEdit()->setText(plan.text);
        host_->open(CellEditorHost::Mask);
        break;
    // The version word is edited in a modal dialog and written there, not through the host.
    case CellEditor::Versions: editVersions(plan.versions); break;
    case CellEditor::Toggle:
    case CellEditor::None: break;
    }
    // When no host editor is open (versions, toggle or none), no cell counts as being edited.
    if (host_->openKind() == CellEditorHost::None) row_ = column_ = -1;
    if (plan.repaint) window_->ShowStringGrid1();
}

void ParamGridCellEditing::editVersions(std::uint16_t word) {
    // The start-up window when the program made one, else one of our own.
    std::unique_ptr<SelectVerDialog> own;
    SelectVerDialog* d = nullptr;
    // TFormSelectVer is taken from the main window's start-up windows when it is a
    // SelectVerDialog; otherwise a local dialog is made and own deletes it on return.
    if (MainWindow* m = MainWindow::instance()) d = qobject_cast<SelectVerDialog*>(m->startupWindow(QStringLiteral("TFormSelectVer")));
    if (!d) {
        own = std::make_unique<SelectVerDialog>(window_);
        d = own.get();
    }
    d->setWord(word);
    // The row is read before the dialog runs, so the write goes to the record the dialog was
    // opened for.
    const int row = row_;
    const int result = dialogRunner() ? dialogRunner()(*d) : d->exec();
    // Only an accepted dialog writes its word; a cancel leaves the record as it was.
    if (result == QDialog::Accepted) commitCellVersions(model().TblParam, row, d->word());
}

bool ParamGridCellEditing::commit(CellEditorHost::Kind kind, QString* refusal) {
    auto& tbl = model().TblParam;
    QString why;
    CommitResult r = CommitResult::Unchanged;
    switch (kind) {
    case CellEditorHost::Text:
        // A text left as the cell showed it keeps the word: a view coarser
        // than the word (by a base, in per mille) need not take it back to it.
        if (startText_.isNull() || host_->edit()->text() != startText_)
            r = commitCellText(tbl, row_, column_, host_->edit()->text(), &why);
        break;
    case CellEditorHost::List: {
        QComboBox* c = host_->combo();
        QStringList items;
        // The items are copied so that listItemForText can match the typed text to an index,
        // falling back on the current index.
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        const int item = listItemForText(items, c->currentText(), c->currentIndex());
        r = commitCellList(tbl, row_, column_, item, item >= 0 ? items[item] : QString(), formatList_, &why);
        break;
    }
    case CellEditorHost::Mask: r = commitCellMask(tbl, row_, column_, host_->maskEdit()->displayText(), &why); break;
    case CellEditorHost::DateTime:
        r = commitCellDateTime(tbl, row_, field_, host_->datePicker()->date(), host_->timePicker()->time());
        break;
    case CellEditorHost::None: break;
    }
    // Unchanged and every result other than Refused count as success and clear the status line.
    if (r == CommitResult::Refused) {
        window_->statusBar()->showMessage(why);
        if (refusal) *refusal = why;
        return false;
    }
    window_->statusBar()->clearMessage();
    return true;
}

ParamGridWindow* makeEditableParamGridWindow(QWidget* parent) {
    // The editing object is a child of the window and is deleted with it.
    auto* w = new ParamGridWindow(parent);
    new ParamGridCellEditing(w);
    return w;
}

}  // namespace movra
