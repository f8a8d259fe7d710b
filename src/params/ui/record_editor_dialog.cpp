/*
 * Provides the pieces shared by the record editors. These are a spin box for a group or number
 * code that allows a range plus the value 99, and a picker that pairs two such boxes with a label
 * naming the chosen parameter. There are also helpers for read-only grids addressed by 1-based
 * rows, and the RecordEditorDialog base. The base runs prepareShow once per opening and enables
 * Apply and Cancel each second from pendingChanges. Every way of closing goes through done, where
 * derived classes decide whether to ask, what to ask and whether the answer lets the window close.
 */
#include "params/ui/record_editor_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

#include "core/param_lookup.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/open_cell_edits.h"
#include "params/record_edit.h"
#include "params/ui/column_fit.h"
#include "platform/dialogs.h"

namespace movra {

namespace {
// 99 stays allowed whatever range is set.
constexpr int kNoCode = 99;  // group and number of a row that names no parameter
}  // namespace

CodeSpinBox::CodeSpinBox(QWidget* parent) : QSpinBox(parent) { setAllowed(0, kNoCode); }

void CodeSpinBox::setAllowed(int low, int high) {
    // The box always runs up to 99, while high_ marks the top of the real codes; values above
    // high_ other than 99 are refused. setCode then re-clamps the current value: 30 under
    // setAllowed(0, 12) becomes 12, while 99 stays 99.
    high_ = std::min(high, kNoCode);
    setRange(std::min(low, kNoCode), kNoCode);
    setCode(value());
}

void CodeSpinBox::setCode(int v) {
    // If high_ is below the minimum, any value other than 99 becomes the minimum.
    if (v != kNoCode) v = std::clamp(v, minimum(), std::max(minimum(), high_));
    setValue(v);
}

QValidator::State CodeSpinBox::validate(QString& text, int& pos) const {
    const QValidator::State s = QSpinBox::validate(text, pos);
    if (s != QValidator::Acceptable) return s;
    const int v = valueFromText(text);
    // A typed value in the gap above high_ stays Intermediate, so it cannot be entered.
    return v <= high_ || v == kNoCode ? s : QValidator::Intermediate;
}

void CodeSpinBox::stepBy(int steps) {
    int v = value();
    // The values between the highest allowed and 99 are stepped over.
    if (v == kNoCode && steps < 0 && high_ < kNoCode) {
        v = high_;
        ++steps;
    }
    v = std::clamp(v + steps, minimum(), kNoCode);
    // A step that ends in the gap lands on 99 when going up and on high_ otherwise. Example: one
    // step up from 12 with high_ 12 gives 99.
    if (v > high_ && v != kNoCode) v = steps > 0 ? kNoCode : high_;
    setValue(v);
}

QAbstractSpinBox::StepEnabled CodeSpinBox::stepEnabled() const {
    StepEnabled e;
    if (value() > minimum()) e |= StepDownEnabled;
    // Up stays enabled until 99, since 99 is always reachable.
    if (value() < kNoCode) e |= StepUpEnabled;
    return e;
}

GroupNumberPicker::GroupNumberPicker(QWidget* parent, const QString& groupName, const QString& numberName,
                                     const QString& labelName)
    : QObject(parent), group_(new CodeSpinBox(parent)), number_(new CodeSpinBox(parent)), label_(new QLabel(parent)) {
    group_->setObjectName(groupName);
    number_->setObjectName(numberName);
    label_->setObjectName(labelName);
    group_->setToolTip(QStringLiteral(u"Номер  группы"));
    number_->setToolTip(QStringLiteral(u"Номер в группе"));
    connect(group_, &QSpinBox::valueChanged, this, [this] { groupMoved(); });
    connect(number_, &QSpinBox::valueChanged, this, [this] {
        // quiet_ suppresses naming while groupMoved or setValues is reshaping the number box.
        if (!quiet_) showName();
    });
}

void GroupNumberPicker::setControl(bool on) {
    control_ = on;
    const GroupRange r = on ? parameterGroupRange() : GroupRange{};
    // quiet_ makes the group box's own valueChanged a no-op during the range change, so groupMoved
    // runs exactly once after it.
    quiet_ = true;
    group_->setAllowed(r.low, r.high);
    quiet_ = false;
    groupMoved();
}

void GroupNumberPicker::groupMoved() {
    if (quiet_) return;
    quiet_ = true;
    const int g = group_->value();
    // The number range follows the group: up to GetMaxNumInGr for that group under the current
    // control setting, or up to 99 when the group is 99.
    number_->setAllowed(0, g == kNoCode ? kNoCode : GetMaxNumInGr(g, control_));
    quiet_ = false;
    showName();
}

void GroupNumberPicker::setValues(int group, int number) {
    quiet_ = true;
    // The group is set and its number range applied before the number, so the number is clamped
    // against the new group's limits, not the old group's.
    group_->setCode(group);
    quiet_ = false;
    groupMoved();
    number_->setCode(number);
    showName();
}

int GroupNumberPicker::groupValue() const { return group_->value(); }
int GroupNumberPicker::numberValue() const { return number_->value(); }
std::uint16_t GroupNumberPicker::code() const { return std::uint16_t(prmCode(groupValue(), numberValue())); }
QString GroupNumberPicker::name() const { return label_->text(); }
void GroupNumberPicker::showName() { label_->setText(GetTextPrmGrNum(group_->value(), number_->value())); }

QTableWidget* makeCodeGrid(QWidget* parent, const QString& name, const QStringList& heads) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setColumnCount(int(heads.size()));
    g->setHorizontalHeaderLabels(heads);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

void setColumnUnits(QTableWidget* grid, const QList<int>& units) {
    int sum = 0;
    for (int u : units) sum += u;
    // Example: a grid 425 wide with units {1, 2, 2, 5} gives a unit of 40, so widths of 40, 80, 80
    // and 200 before widening. The unit never falls below 1.
    const int u = std::max(1, (grid->width() - 25) / std::max(1, sum));
    // A share never cuts what the column holds ("Коэффициен…"): it is
    // widened to its values, as the parameter grid's columns are.
    for (int c = 0; c < units.size() && c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, widenToValues(grid, c, units[c] * u));
}

// Grid rows count from 1, and 0 means no current row.
int currentGridRow(const QTableWidget* grid) { return grid->currentRow() + 1; }

QString gridCell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* it = grid->item(row - 1, column);
    return it ? it->text() : QString();
}

void setGridCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* it = grid->item(row - 1, column);
    // Cells are created on first write.
    if (!it) grid->setItem(row - 1, column, it = new QTableWidgetItem);
    it->setText(text);
}

int gridInt(const QTableWidget* grid, int row, int column) {
    bool ok = false;
    const int v = gridCell(grid, row, column).trimmed().toInt(&ok);
    // Blank or non-numeric cells read as 0.
    return ok ? v : 0;
}

RecordEditorDialog::RecordEditorDialog(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    buttons_ = new QWidget(this);
    apply_ = new QPushButton(QStringLiteral(u"Применить настройки"), buttons_);
    apply_->setObjectName(QStringLiteral("But_OK"));
    cancel_ = new QPushButton(QStringLiteral(u"Отменить настройки"), buttons_);
    cancel_->setObjectName(QStringLiteral("ButCansel"));
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(apply_);
    row->addWidget(cancel_);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
    connect(apply_, &QPushButton::clicked, this, [this] { applySettings(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelSettings(); });
}

void RecordEditorDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // prepareShow runs once per opening: a re-show within the same opening keeps the edits, and
    // done clears open_ so the next opening prepares again.
    if (open_) return;
    open_ = true;
    // Both buttons start disabled until a timer tick finds pending changes.
    cancel_->setEnabled(false);
    apply_->setEnabled(false);
    prepareShow();
    timer_->start();
}

void RecordEditorDialog::timerTick() {
    const bool pending = pendingChanges();
    cancel_->setEnabled(pending);
    apply_->setEnabled(pending);
    onTimer();
}

void RecordEditorDialog::done(int r) {
    // Esc, × and a close all come here. Cancel, or a Yes that saved nothing
    // (its file dialog cancelled), keeps the window and its edits. A text
    // still open in a field is stored first, and a value typed and not yet
    // entered into the record is asked about.
    if (open_ && (!commitOpenEdits(this) || !confirmPendingEdit())) return;
    // closeOnlyDrops chooses a two-button warning over the Yes/No/Cancel question, and
    // closeAnswered decides whether the answer lets the window close.
    if (open_ && askOnClose()) {
        const int answer =
            closeOnlyDrops()
                ? askToSaveEdits(closeQuestion(), QStringLiteral(u"Предупреждение"), mb::OkCancel | mb::IconWarning,
                                 closeRecovery())
                : askToSaveEdits(closeQuestion(), QStringLiteral(u"Предупреждение"),
                                 mb::YesNoCancel | mb::IconQuestion, closeRecovery());
        if (!closeAnswered(answer)) return;
    }
    timer_->stop();
    open_ = false;
    QDialog::done(r);
}

}  // namespace movra
