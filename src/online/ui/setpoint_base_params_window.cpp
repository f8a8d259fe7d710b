#include "online/ui/setpoint_base_params_window.h"

#include <QPointer>

#include <utility>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/project_model.h"
#include "link/setpoint_writer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_grid_ui.h"

namespace movra {

namespace {
constexpr int kBaseParamsColumns = 10;
}  // namespace

SetpointBaseParamsWindow::SetpointBaseParamsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetParams"));
    setWindowTitle(QStringLiteral(u"Задание параметров влияющих на базы"));
    grid_ = makeSetpointGrid(this, setpointFileGridHeaders());
    grid_->setColumnWidth(2, 110);
    grid_->setColumnWidth(9, 85);
    grid_->installEventFilter(this);
    editors_ = new UstCellEditors(grid_);
    editors_->fitRowHeight();
    editors_->onEnd = [this](UstEditor kind, UstCellEditors::End how) { endEdit(int(kind), int(how)); };
    editors_->editOnDoubleClick(3, [this](int row) { startEdit(row); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusText"));
    status_->setWordWrap(true);
    lay->addWidget(status_);
    status_->hide();  // shown with a refusal only
    ShowStringGrid1();
    int w = 0;
    for (int c = 0; c < kBaseParamsColumns; ++c) w += grid_->columnWidth(c);
    resize(w + 75, 360);
}

void SetpointBaseParamsWindow::ShowStringGrid1() {
    const auto& tbl = model().TblParam;
    std::vector<int> rows;
    for (int i = 0; i < int(tbl.size()); ++i)
        if (IsBasePrm(i)) rows.push_back(i);
    grid_->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < kBaseParamsColumns; ++c) {
            QString text;
            if (std::size_t(r) < rows.size()) {
                const int p = rows[std::size_t(r)];
                text = ustFileCellText(p, c);
                if (c == 0 || c == 3) text = QLatin1Char(' ') + (c == 0 ? QString::number(p) : text);
            }
            auto* it = new QTableWidgetItem(text);
            if (std::size_t(r) < rows.size()) {
                const QColor bg = c == 3 ? QColor() : ustFileCellBackground(rows[std::size_t(r)], c, r == grid_->currentRow());
                if (bg.isValid()) it->setBackground(bg);
                // A value the drive has not given is greyed and says why, as in the file editor.
                if (c == 3 || c == 5 || c == 6 || c == 9) markUnreadBaseCell(it, rows[std::size_t(r)], c, palette());
            }
            grid_->setItem(r, c, it);
        }
}

int SetpointBaseParamsWindow::recordOfRow(int row) const {
    const QTableWidgetItem* it = grid_->item(row, 0);
    bool ok = false;
    const int p = it ? it->text().trimmed().toInt(&ok) : -1;
    return ok && p >= 0 && std::size_t(p) < model().TblParam.size() ? p : -1;
}

bool SetpointBaseParamsWindow::startEdit(int row) {
    if (FirmwareOff()) return false;
    const int p = recordOfRow(row);
    if (p < 0) return false;
    const TParam& r = model().TblParam[std::size_t(p)];
    return editors_->open(row, 3, p, r.ValFile, nextRecordWord(p, &TParam::ValFile), ustFileCellText(p, 3));
}

void SetpointBaseParamsWindow::endEdit(int kindValue, int howValue) {
    const auto kind = UstEditor(kindValue);
    const auto how = UstCellEditors::End(howValue);
    const int p = editors_->record();
    // An editor left as it opened changes nothing (its text is the value as shown).
    if (editors_->unchanged()) {
        ShowStringGrid1();
        grid_->setFocus();
        return;
    }
    // A value reaches the drive only by Enter: Esc, or the focus leaving the
    // editor, drops what was typed.
    if (how != UstCellEditors::End::Enter) {
        ShowStringGrid1();
        grid_->setFocus();
        return;
    }
    // The text goes back through the view it is shown in, as in the file
    // editor; the file value follows once the drive confirmed it.
    bool marked = false;
    switch (kind) {
    case UstEditor::Text: {
        const UstFileEditResult r = fileTextEdit(p, editors_->text(), UstFileEditTarget::Drive);
        marked = r.changed;
        writtenNote_ = r.written;
        if (!r.refusal.isEmpty()) {
            status_->setText(r.refusal);
            status_->show();
        } else if (r.rangeError) {
            status_->setText(QStringLiteral(u"Ошибка диапазона: значение не помещается в 16 бит образа уставок."));
            status_->show();
        }
        break;
    }
    case UstEditor::Mask: marked = fileMaskEdit(p, editors_->text(), UstFileEditTarget::Drive); break;
    case UstEditor::List: marked = fileListEdit(p, editors_->listItem(), UstFileEditTarget::Drive); break;
    case UstEditor::DateTime:
        fileDateEdit(p, editors_->unixSeconds(), UstFileEditTarget::Drive);
        marked = true;
        break;
    default: break;
    }
    ShowStringGrid1();
    grid_->setFocus();
    if (marked) {
        markUstFileValueOwn(p, false);
        StartWriteUst();
    }
}

void SetpointBaseParamsWindow::StartWriteUst() {
    status_->clear();
    status_->hide();
    // The write waits for the drive with the events handled: whatever closed
    // this window meanwhile, nothing of it is touched after.
    const QPointer<SetpointBaseParamsWindow> self(this);
    const QString note = std::exchange(writtenNote_, QString());
    const bool written = StartWriteUstToControl(1);
    if (!self) return;
    if (written) {
        // A value the drive's base holds otherwise than typed is told here,
        // where it was typed.
        if (!note.isEmpty()) {
            status_->setText(QStringLiteral(u"Значение записано в привод; ") + note);
            status_->show();
        }
        ustStartMicroProgAndRead(false);
        if (self) ShowStringGrid1();
        return;
    }
    // A refused or unanswered value goes back to what the drive holds: say why
    // here, where it was typed (the writer's own status goes to the window
    // behind this dialog).
    status_->setText(setpointWriteRunning() ? setpointWriteQueuedText()
                                            : QStringLiteral(u"Значение не записано в привод: ") +
                                                  setpointWriter().LastResultText);
    status_->show();
    ShowStringGrid1();
}

bool SetpointBaseParamsWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (grid_->currentColumn() == 3) startEdit(grid_->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace movra
