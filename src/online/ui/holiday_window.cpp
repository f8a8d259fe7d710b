#include "online/ui/holiday_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/open_cell_edits.h"
#include "core/recovery_file.h"
#include "online/holiday_file.h"
#include "platform/dialogs.h"

namespace movra {

namespace {
// The item data of a name cell that holds the section the row was loaded from.
constexpr int kOriginRole = Qt::UserRole + 1;
}  // namespace

HolidayWindow::HolidayWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormStateHoliday"));
    setWindowTitle(QStringLiteral(u"Государственные праздники"));
    setAttribute(Qt::WA_DeleteOnClose);
    grid_ = new QTableWidget(1, 2, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 262);
    grid_->setColumnWidth(1, 144);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    cbDay_ = new QComboBox(grid_->viewport());
    cbDay_->setObjectName(QStringLiteral("cbDay"));
    cbMonth_ = new QComboBox(grid_->viewport());
    cbMonth_->setObjectName(QStringLiteral("cbMonth"));
    cbDay_->hide();
    cbMonth_->hide();

    auto* add = new QPushButton(QStringLiteral(u"Добавить"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* del = new QPushButton(QStringLiteral(u"Удалить"), this);
    del->setObjectName(QStringLiteral("btnDelete"));
    auto* saveButton = new QPushButton(QStringLiteral(u"Сохранить"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grid_, 1);
    l->addLayout(buttons);
    resize(440, 320);

    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (commitOpenEdits(this)) save();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { placeEditors(); });
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        changed_ = unsaved_ = true;
        // A name is what the file will hold: blanks at its ends go where it
        // is typed, so the rows compared and saved are the names as written.
        if (item && item->column() == 0 && item->text() != item->text().trimmed()) {
            const QScopedValueRollback<bool> filling(filling_, true);
            item->setText(item->text().trimmed());
        }
    });
    connect(cbDay_, &QComboBox::currentTextChanged, this, [this] { comboChanged(); });
    connect(cbMonth_, &QComboBox::currentTextChanged, this, [this] { comboChanged(); });
    load();
}

void HolidayWindow::afterCreate() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] {
            // Each return reloads the file (another window may have changed
            // it), but never over the user's unsaved edits.
            if (!unsaved_) load();
        });
}

void HolidayWindow::closeEvent(QCloseEvent* e) {
    // Typed holidays go only when the user says so; a failed save keeps the
    // window with them (the message named the rows or the file and why).
    if (!commitOpenEdits(this)) {
        e->ignore();
        return;
    }
    if (unsaved_) {
        // On a stop signal the rows shown go into a file of their own.
        const int answer = askToSaveEdits(
            QStringLiteral(u"Праздники изменены. Сохранить изменения в файле %1?").arg(stateHolidayPath()),
            QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
            {QStringLiteral("holidays"), QStringLiteral(".ini"), QStringLiteral(u"праздники"),
             [this](const QString& path) {
                 // A row that cannot be written (no date, a name twice) costs
                 // only itself: the others are kept as holidays, it as text.
                 QStringList leftOut;
                 const std::vector<HolidayRow> rows = holidayRowsThatCanBeWritten(shownRows(), &leftOut);
                 for (QString& line : leftOut)
                     line = windowTitle() + QStringLiteral(": ") + line;
                 keepRefusedTextsAtStop(leftOut);
                 QString why;
                 if (saveStateHolidays(path, {}, rows, &why)) return true;
                 recoveryWriteRefused(why);
                 return false;
             }});
        if (answer == id::Cancel || (answer == id::Yes && !save())) {
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}

void HolidayWindow::load() {
    filling_ = true;
    grid_->setHorizontalHeaderLabels({QStringLiteral(u"Название праздника"), QStringLiteral(u"Дата")});
    grid_->setRowCount(1);
    grid_->clearContents();
    cbDay_->clear();
    cbMonth_->clear();
    const HolidayList list = loadStateHolidays(stateHolidayPath());
    sections_ = list.sections;
    read_ = list.read;
    refusal_ = list.refused ? list.error : QString();
    grid_->setRowCount(std::max<int>(1, static_cast<int>(list.rows.size())));
    for (int i = 0; i < static_cast<int>(list.rows.size()); ++i) {
        auto* name = new QTableWidgetItem(list.rows[static_cast<std::size_t>(i)].name);
        // The section the row came from: a rename writes into it.
        name->setData(kOriginRole, list.rows[static_cast<std::size_t>(i)].origin);
        grid_->setItem(i, 0, name);
        auto* date = new QTableWidgetItem(list.rows[static_cast<std::size_t>(i)].date);
        date->setFlags(date->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(i, 1, date);
    }
    for (int d = 1; d <= 31; ++d) cbDay_->addItem(QString::number(d));
    for (int m = 1; m <= 12; ++m) cbMonth_->addItem(genitiveMonth(m));
    cbDay_->setCurrentIndex(-1);
    cbMonth_->setCurrentIndex(-1);
    filling_ = false;
    grid_->setCurrentCell(0, 1);
    placeEditors();
    changed_ = unsaved_ = false;
    // The window reloads the file on every return to it (its first activation
    // included): a fault of the file is told once, not again while it stays.
    if (list.error.isEmpty() || list.error == toldError_) {
        toldError_ = list.error;
        return;
    }
    toldError_ = list.error;
    dialogs().messageBox(list.error, QStringLiteral(u"Ошибка"), mb::IconError);
}

void HolidayWindow::placeEditors() {
    const int row = grid_->currentRow();
    if (row < 0 || grid_->currentColumn() != 1) {
        cbDay_->hide();
        cbMonth_->hide();
        return;
    }
    const QRect r = grid_->visualRect(grid_->model()->index(row, 1));
    cbDay_->setGeometry(r.x() + 2, r.y() + 2, 48, r.height() - 2);
    cbMonth_->setGeometry(cbDay_->geometry().right() + 1, r.y() + 2, std::max(90, r.width() - 52), r.height() - 2);
    const QTableWidgetItem* item = grid_->item(row, 1);
    const QString date = item ? item->text() : QString();
    filling_ = true;
    const int blank = date.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        cbDay_->setCurrentText(date.left(blank));
        cbMonth_->setCurrentIndex(cbMonth_->findText(date.mid(blank + 1)));
    } else {
        cbDay_->setCurrentIndex(-1);
        cbMonth_->setCurrentIndex(-1);
    }
    filling_ = false;
    cbDay_->show();
    cbMonth_->show();
}

void HolidayWindow::pickDate(const QString& day, const QString& month) {
    // The user picks one box after the other; each change runs the check.
    cbMonth_->setCurrentIndex(cbMonth_->findText(month));
    cbDay_->setCurrentIndex(cbDay_->findText(day));
}

void HolidayWindow::comboChanged() {
    if (filling_) return;
    changed_ = unsaved_ = true;
    if (cbDay_->currentText().isEmpty() || cbMonth_->currentText().isEmpty()) return;
    const int month = monthFromGenitive(cbMonth_->currentText());
    bool ok = false;
    const int day = cbDay_->currentText().toInt(&ok);
    if (!ok) {
        dialogs().messageBox(QStringLiteral(u"Неверный день: ") + cbDay_->currentText(), QStringLiteral(u"Ошибка"),
                             mb::IconError);
        return;
    }
    const int last = holidayMonthLength(month);
    if (last > 0 && day > last) {
        dialogs().messageBox(QStringLiteral(u"В этом месяце нет ") + QString::number(day) + QStringLiteral(u"-го числа!"),
                             QStringLiteral(u"Внимание!"), mb::Ok);
        filling_ = true;
        cbDay_->setCurrentText(QString::number(last));
        filling_ = false;
    }
    const int row = grid_->currentRow();
    if (row < 0) return;
    auto* item = new QTableWidgetItem(cbDay_->currentText() + QLatin1Char(' ') + cbMonth_->currentText());
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    filling_ = true;
    grid_->setItem(row, 1, item);
    filling_ = false;
}

void HolidayWindow::addRow() {
    grid_->setRowCount(grid_->rowCount() + 1);
    grid_->setCurrentCell(grid_->rowCount() - 1, 0);
    changed_ = unsaved_ = true;
}

void HolidayWindow::deleteRow() {
    const int row = grid_->currentRow();
    if (row < 0) return;
    if (grid_->rowCount() > 1)
        grid_->removeRow(row);
    else
        grid_->clearContents();
    grid_->setCurrentCell(0, 1);
    placeEditors();
    changed_ = unsaved_ = true;
}

std::vector<HolidayRow> HolidayWindow::shownRows() const {
    std::vector<HolidayRow> rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* name = grid_->item(r, 0);
        const QTableWidgetItem* date = grid_->item(r, 1);
        rows.push_back({name ? name->text() : QString(), date ? date->text() : QString(),
                        name ? name->data(kOriginRole).toString() : QString()});
    }
    return rows;
}

bool HolidayWindow::save() {
    if (!changed_) return false;
    // A file that was not loaded is not written over. It is looked at again
    // at each save: what kept it from loading (a link, another encoding) may
    // be gone; then the typed rows are written beside what it holds, and
    // only the sections they name are replaced.
    if (!refusal_.isEmpty()) {
        const HolidayList now = loadStateHolidays(stateHolidayPath());
        if (now.refused) {
            dialogs().messageBox(QStringLiteral(u"Праздники не сохранены: ") + now.error, QStringLiteral(u"Ошибка"),
                                 mb::IconError);
            return false;
        }
        refusal_.clear();
        sections_.clear();
        read_ = now.read;
    }
    const std::vector<HolidayRow> rows = shownRows();
    QString error;
    if (!saveStateHolidays(read_, sections_, rows, &error)) {
        dialogs().messageBox(error, QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    unsaved_ = false;
    // The sections now in the file are what the next save writes into: each
    // row is its own section's now.
    sections_.clear();
    const QScopedValueRollback<bool> filling(filling_, true);  // no edit of the user's
    for (int i = 0; i < grid_->rowCount(); ++i) {
        QTableWidgetItem* name = grid_->item(i, 0);
        const QTableWidgetItem* date = grid_->item(i, 1);
        if (!name || name->text().isEmpty() || !date || date->text().isEmpty()) continue;
        name->setData(kOriginRole, name->text());
        sections_ << name->text();
    }
    return true;
}

}  // namespace movra
