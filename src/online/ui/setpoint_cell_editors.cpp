#include "online/ui/setpoint_cell_editors.h"

#include <QApplication>
#include <QComboBox>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "core/project_model.h"
#include "core/ui/open_cell_edits.h"
#include "core/value_format.h"
#include "platform/dialogs.h"

namespace movra {

namespace {
// The range of a date value: unsigned 32-bit seconds since 1970.
const QDateTime kFirstSecond = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
const QDateTime kLastSecond = QDateTime::fromSecsSinceEpoch(0xFFFFFFFFll, Qt::UTC);
}  // namespace

UstCellEditors::UstCellEditors(QTableWidget* grid) : QObject(grid), grid_(grid) {
    // A command that reads or writes the grid's values (a drive read or
    // write, a save, the window's close, the exit) ends an open edit first,
    // as leaving the cell would.
    registerCellEditors(
        this, grid,
        [this](QString* why) {
            if (!isOpen()) return true;
            if (const QString refusal = refusalOnLeave ? refusalOnLeave() : QString(); !refusal.isEmpty()) {
                if (why) *why = refusal;
                return false;
            }
            finish(End::Leave);
            return true;
        },
        [this] { return openText(); });
    QWidget* vp = grid->viewport();
    edit_ = new QLineEdit(vp);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setMaxLength(10);
    mask_ = new QLineEdit(vp);
    mask_->setObjectName(QStringLiteral("MaskEdit1"));
    mask_->setInputMask(QStringLiteral("00:00;_"));
    combo_ = new QComboBox(vp);
    combo_->setObjectName(QStringLiteral("ComboBox1"));
    date_ = new QDateEdit(vp);
    date_->setObjectName(QStringLiteral("DateTimePicker1"));
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date_->setCalendarPopup(true);
    // The days the format's 32-bit seconds reach; the last one only up to
    // its time (finish refuses a time past it).
    date_->setDateRange(kFirstSecond.date(), kLastSecond.date());
    time_ = new QTimeEdit(vp);
    time_->setObjectName(QStringLiteral("DateTimePicker2"));
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QWidget* e : std::initializer_list<QWidget*>{edit_, mask_, combo_, date_, time_}) {
        e->hide();
        e->installEventFilter(this);
    }
    // An open editor moves with its cell when the grid scrolls.
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { followCell(); });
}

void UstCellEditors::followCell() {
    if (!active_ || !grid_->item(row_, column_)) return;
    const QRect cell = grid_->visualItemRect(grid_->item(row_, column_));
    QRect r = active_->geometry();
    r.moveTopLeft(cell.topLeft() + QPoint(active_ == combo_ ? 1 : 2, active_ == combo_ ? 1 : 0));
    active_->setGeometry(r);
    if (active_ == date_) time_->move(cell.x() + date_->width() + 2, cell.y());
}

bool UstCellEditors::open(int row, int column, int record, std::uint16_t lo, std::uint16_t hi, const QString& text) {
    if (active_) return false;
    const UstEditor kind = ustEditorFor(record);
    if (kind == UstEditor::None || !grid_->item(row, column)) return false;
    const TParam& p = model().TblParam[std::size_t(record)];
    QRect cell = grid_->visualItemRect(grid_->item(row, column));
    switch (kind) {
    case UstEditor::List:
        combo_->clear();
        for (const QString& t : p.Texts) combo_->addItem(t);
        combo_->setCurrentIndex(lo < p.Texts.size() ? int(lo) : -1);
        combo_->setGeometry(cell.adjusted(1, 1, 2, -1));
        active_ = combo_;
        break;
    case UstEditor::DateTime: {
        if (cell.width() < 160) {
            grid_->setColumnWidth(column, 160);
            cell = grid_->visualItemRect(grid_->item(row, column));
        }
        // The date, wide enough for its whole year, and the time beside it.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(hi) * 65536 + lo, Qt::UTC);
        date_->setDate(at.date());
        time_->setTime(at.time());
        const int dateWidth = std::max(80, date_->sizeHint().width());
        if (cell.width() < dateWidth + 82) {
            grid_->setColumnWidth(column, dateWidth + 82);
            cell = grid_->visualItemRect(grid_->item(row, column));
        }
        date_->setGeometry(cell.x() + 2, cell.y(), dateWidth, cell.height());
        time_->setGeometry(cell.x() + dateWidth + 2, cell.y(), std::max(80, cell.width() - dateWidth - 2), cell.height());
        time_->show();
        time_->raise();
        active_ = date_;
        break;
    }
    case UstEditor::Mask:
        mask_->setText(text);
        mask_->setGeometry(cell.adjusted(2, 0, 0, 0));
        active_ = mask_;
        break;
    default:
        // An IPv4 text keeps its four groups of three digits; every other
        // editor opens with the whole value, however long its text.
        edit_->setMaxLength(std::max(ustEditMaxLength(flgFormat(p.FLGPRM)), int(text.size())));
        edit_->setText(flgFormat(p.FLGPRM) == IPv4Frmt ? ustIPv4StartText(text) : text);
        edit_->setGeometry(cell.adjusted(2, 0, 0, 0));
        active_ = edit_;
        break;
    }
    kind_ = kind;
    record_ = record;
    row_ = row;
    column_ = column;
    startText_ = this->text();
    startItem_ = listItem();
    startSeconds_ = unixSeconds();
    active_->show();
    active_->raise();
    active_->setFocus();
    return true;
}

void UstCellEditors::fitRowHeight() {
    grid_->verticalHeader()->setDefaultSectionSize(combo_->sizeHint().height() - 2);
}

void UstCellEditors::editOnDoubleClick(int column, std::function<void(int row)> start) {
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [column, start = std::move(start)](int row, int c) {
        if (c == column) start(row);
    });
}

QString UstCellEditors::openText() const {
    if (!active_) return QString();
    const auto& tbl = model().TblParam;
    const QString name = record_ >= 0 && std::size_t(record_) < tbl.size() ? tbl[std::size_t(record_)].Name : QString();
    const QTableWidgetItem* header = grid_->horizontalHeaderItem(column_);
    QString typed;
    switch (kind_) {
    case UstEditor::List: typed = combo_->currentText(); break;
    case UstEditor::DateTime:
        typed = date_->text() + QLatin1Char(' ') + time_->text();
        break;
    default: typed = text(); break;
    }
    return QStringLiteral(u"уставка %1, столбец %2: «%3»")
        .arg(name.trimmed(), header ? header->text().trimmed() : QString(), typed);
}

QString UstCellEditors::text() const {
    if (kind_ == UstEditor::Mask) return mask_->text();
    return edit_->text();
}

bool UstCellEditors::unchanged() const {
    switch (kind_) {
    case UstEditor::List: return listItem() == startItem_;
    case UstEditor::DateTime: return unixSeconds() == startSeconds_;
    default: return text() == startText_;
    }
}

int UstCellEditors::listItem() const {
    const int i = combo_->currentIndex();
    return i >= 0 ? i : combo_->findText(combo_->currentText());
}

qint64 UstCellEditors::pickedSeconds() const {
    const QTime t = time_->time();
    return QDateTime(date_->date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC).toSecsSinceEpoch();
}

std::uint32_t UstCellEditors::unixSeconds() const { return std::uint32_t(std::clamp<qint64>(pickedSeconds(), 0, 0xFFFFFFFFll)); }

bool UstCellEditors::dateInRange() const {
    const qint64 s = pickedSeconds();
    return s >= 0 && s <= 0xFFFFFFFFll;
}

bool UstCellEditors::isEditor(const QWidget* w) const {
    if (!w || !active_) return false;
    if (w == active_ || active_->isAncestorOf(w)) return true;
    return active_ == date_ && (w == time_ || time_->isAncestorOf(w));
}

void UstCellEditors::finish(End how) {
    if (!active_) return;
    QWidget* e = active_;
    const UstEditor kind = kind_;
    if (kind == UstEditor::DateTime && how != End::Escape) {
        // What is typed but not yet taken (the focus leaving by Tab, say) is
        // the value, not the one the pickers opened with.
        date_->interpretText();
        time_->interpretText();
    }
    if (kind == UstEditor::DateTime && how != End::Escape && !dateInRange()) {
        // A date past the format's seconds would be sent wrapped round: the
        // edit is dropped, and said so.
        how = End::Escape;
        dialogs().messageBox(QStringLiteral(u"Дата %1 вне диапазона значения (%2 — %3 UTC): значение не изменено.")
                                 .arg(QDateTime(date_->date(), time_->time(), Qt::UTC).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                      kFirstSecond.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                      kLastSecond.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
                             QStringLiteral(u"Ошибка"), mb::IconError);
    }
    active_ = nullptr;  // hiding moves the focus: the edit ends once
    e->hide();
    time_->hide();
    if (onEnd) onEnd(kind, how);
}

bool UstCellEditors::textKey(QKeyEvent* k) {
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) return false;
    const int key = k->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
        key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab)
        return false;
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    const ProjectModel& m = model();
    const int format = flgFormat(m.TblParam[std::size_t(record_)].FLGPRM);
    // The decimals of the view the cell shows, not the register's: "0.5" in
    // "Проценты" is half a per cent whatever the register's power.
    const int decimals = shownDecimals ? shownDecimals(record_) : 0;
    if (format == IPv4Frmt) {
        if (t.at(0).isDigit()) {
            // The digits up to the caret, the typed one, then the rest shifted
            // in; a selection (Ctrl+A among others) is replaced by the digit.
            const bool selected = edit_->hasSelectedText();
            const int pos = selected ? edit_->selectionStart() : edit_->cursorPosition();
            QString before = edit_->text().left(pos);
            before.remove(QLatin1Char('.'));
            QString after = selected ? QString() : edit_->text().mid(pos);
            after.remove(QLatin1Char('.'));
            edit_->setText(ustIPv4EditText(before + t.at(0) + after.mid(1)));
            int caret = pos + 1;
            if (caret < edit_->text().size() && edit_->text().at(caret) == QLatin1Char('.')) ++caret;
            edit_->setCursorPosition(caret);
        }
        return true;
    }
    return !ustEditKeyAllowed(format, decimals, t.at(0));
}

bool UstCellEditors::eventFilter(QObject* watched, QEvent* e) {
    if (!active_ || !(watched == active_ || (active_ == date_ && watched == time_))) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            finish(End::Enter);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            finish(End::Escape);
            return true;
        }
        if (active_ == edit_) return textKey(k);
        if (active_ == combo_)
            return !(k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->matches(QKeySequence::Copy) ||
                     k->matches(QKeySequence::Paste));
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        QWidget* f = QApplication::focusWidget();
        // The list's popup, and the other of the two date pickers, are still the editor.
        if (isEditor(f)) return false;
        if (active_ == date_ && date_->calendarWidget() && date_->calendarWidget()->isVisible()) return false;
        if (active_ == combo_ && combo_->view() && combo_->view()->isVisible()) return false;
        finish(End::Leave);
    }
    return false;
}

}  // namespace movra
