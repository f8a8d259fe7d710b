/*
 * Drives the special-parameter attribute dialog. The first page is a grid of parameter codes; the
 * second holds the Modbus command-5 start word, five log words and the byte-swap choice. Every
 * value lives in editor_: each widget edit calls one of its setters, and the view is rebuilt from
 * it by fillGrid, refreshSecondPage and refreshLog. The filling_ flag stops currentCellChanged
 * from reaching rowSelected while the grid is rebuilt, and setQuietly and setPair set checks
 * without firing the handlers that would write back into editor_. Words the read could not take
 * are shown as "?" and their widgets are disabled.
 */
#include "params/ui/special_params_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/close_checks.h"
#include "core/param_lookup.h"
#include "core/project_settings.h"
#include "core/ui/damage_label.h"
#include "core/recovery_file.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {
// Gives four upper-case hex digits after a lower-case "0x" prefix. For example, 10 gives "0x000A"
// and 0xa3f gives "0x0A3F".
QString hex4(std::uint16_t v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// Restores the previous blocking state rather than forcing it off, so it is harmless inside an
// already blocked stretch.
void setQuietly(QCheckBox* b, bool on) {
    const bool was = b->blockSignals(true);
    b->setChecked(on);
    b->blockSignals(was);
}

// Both buttons of a pair unchecked when there is no value to show.
void setPair(QRadioButton* a, bool onA, QRadioButton* b, bool onB) {
    // A checked auto-exclusive radio button will not uncheck, so exclusivity is lifted while both
    // states are set and restored afterwards. This is what allows "neither checked".
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(onA);
    b->setChecked(onB);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

// Shown in place of any value the read could not take.
const QString kUnknown = QStringLiteral("?");
}  // namespace

SpecialParamsWindow::SpecialParamsWindow(QWidget* parent) : RecordEditorDialog(parent) {
    setObjectName(QStringLiteral("FormAtrib"));
    setWindowTitle(QStringLiteral(u"Создание  и просмотр атрибутов"));
    resize(760, 560);

    pages_ = new QTabWidget(this);
    auto* first = new QWidget(pages_);
    // The five columns are: row number, group, number in group, the parameter's name from the
    // parameter system, and the row's protocol role.
    grid_ = makeCodeGrid(first, QStringLiteral("StrGr_Spez"),
                         {QStringLiteral(u"№"), QStringLiteral(u"Группа"), QStringLiteral(u"№ в группе"),
                          QStringLiteral(u"Наименование параметра по сист.параметров"),
                          QStringLiteral(u"Назначение параметра по протоколу")});
    picker_ = new GroupNumberPicker(first, QStringLiteral("SE_GWork"), QStringLiteral("SE_nOfGWork"),
                                    QStringLiteral("lblWork"));
    add_ = new QPushButton(QStringLiteral(u"Добавить"), first);
    add_->setObjectName(QStringLiteral("btnAddWork"));
    edit_ = new QPushButton(QStringLiteral(u"Изменить"), first);
    edit_->setObjectName(QStringLiteral("btnEditWork"));
    delete_ = new QPushButton(QStringLiteral(u"Удалить"), first);
    delete_->setObjectName(QStringLiteral("btnDeleteWork"));
    control_ = new QCheckBox(QStringLiteral(u"Контроль нумерации параметров "), first);
    control_->setObjectName(QStringLiteral("ChBox_contr"));
    // Starts checked. Toggling it changes the picker's ranges and redraws both pages.
    control_->setChecked(true);

    auto* tools = new QHBoxLayout;
    tools->addWidget(picker_->group());
    tools->addWidget(picker_->number());
    tools->addWidget(picker_->label(), 1);
    tools->addWidget(add_);
    tools->addWidget(edit_);
    tools->addWidget(delete_);
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(grid_, 1);
    firstLayout->addLayout(tools);
    firstLayout->addWidget(control_);
    pages_->addTab(first, QStringLiteral(u"Специальные параметры"));
    secondPage_ = buildSecondPage();
    pages_->addTab(secondPage_, QStringLiteral(u"Команда 5 и логи"));

    // The [SpezPrm] words the read could not take: named here, their rows and
    // boxes locked rather than showing 0 as if it were the file's.
    damage_ = makeDamageLabel(this, QStringLiteral("SpezPrmDamage"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(damage_);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttonBar());

    // Rebuilding the grid moves the current cell many times; filling_ keeps those moves from
    // reloading the picker.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling_) rowSelected();
    });
    connect(add_, &QPushButton::clicked, this, [this] { addClick(); });
    connect(edit_, &QPushButton::clicked, this, [this] { editClick(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(control_, &QCheckBox::toggled, this, [this] {
        setRanges();
        refreshSecondPage();
        fillGrid();
    });
}

QWidget* SpecialParamsWindow::buildSecondPage() {
    auto* page = new QWidget(pages_);
    auto* v = new QVBoxLayout(page);

    auto* start = new QGroupBox(QStringLiteral(u"Настройка команды 5 Modbus"), page);
    auto* sg = new QGridLayout(start);
    // The caption spans the 16 bit columns, and the hex value sits in column 16 after them.
    sg->addWidget(new QLabel(QStringLiteral(u"Адрес пуска"), start), 0, 0, 1, 16);
    for (int b = 0; b < 16; ++b) {
        auto* c = new QCheckBox(QString::number(b), start);
        c->setObjectName(QStringLiteral("ChB_Pusk%1").arg(b));
        startBits_[std::size_t(b)] = c;
        sg->addWidget(c, 1, b);
        connect(c, &QCheckBox::toggled, this, [this, b](bool on) {
            // Each box sets or clears one bit of the start word, and the label shows the new word
            // at once.
            editor_.setStartBit(b, on);
            kodPusk_->setText(hex4(editor_.rv().KodPuskStop));
        });
    }
    kodPusk_ = new QLabel(start);
    kodPusk_->setObjectName(QStringLiteral("KodPusk"));
    sg->addWidget(kodPusk_, 1, 16);
    v->addWidget(start);

    auto* logsBox = new QGroupBox(QStringLiteral(u"Маски и признаки наличия логов"), page);
    auto* lg = new QGridLayout(logsBox);
    lg->addWidget(new QLabel(QStringLiteral(u"Адрес квитирования лога"), logsBox), 0, 1, 1, 16);
    lg->addWidget(new QLabel(QStringLiteral(u"Тип"), logsBox), 0, 17, 1, 2);
    for (int n = 1; n <= 5; ++n) {
        // Logs are numbered from 1 to 5 and stored at n - 1.
        LogRow& row = logs_[std::size_t(n - 1)];
        row.present = new QCheckBox(QStringLiteral(u"Лог %1").arg(n), logsBox);
        row.present->setObjectName(QStringLiteral("ChB_Log%1").arg(n));
        lg->addWidget(row.present, n, 0);
        for (int b = 0; b < 16; ++b) {
            auto* c = new QCheckBox(QString::number(b), logsBox);
            c->setObjectName(QStringLiteral("ChB_Log%1_%2").arg(n).arg(b));
            // Bit 15 carries the log's type: refreshLog shows the log as informational when it is
            // set.
            if (b == 15) c->setStyleSheet(QStringLiteral("color: blue"));
            row.bits[std::size_t(b)] = c;
            lg->addWidget(c, n, 1 + b);
            connect(c, &QCheckBox::toggled, this, [this, n, b](bool on) {
                editor_.setLogBit(n, b, on);
                refreshLog(n);
            });
        }
        auto* types = new QButtonGroup(logsBox);
        row.emergency = new QRadioButton(QStringLiteral(u"Аварийный"), logsBox);
        row.informational = new QRadioButton(QStringLiteral(u"Информационный"), logsBox);
        types->addButton(row.emergency);
        types->addButton(row.informational);
        lg->addWidget(row.emergency, n, 17);
        lg->addWidget(row.informational, n, 18);
        row.label = new QLabel(logsBox);
        row.label->setObjectName(QStringLiteral("La_Log%1").arg(n));
        lg->addWidget(row.label, n, 19);
        connect(row.emergency, &QRadioButton::clicked, this, [this, n] {
            // The radio buttons write only the type; refreshLog then redraws the bits and the
            // label from the new word.
            editor_.setLogInformational(n, false);
            refreshLog(n);
        });
        connect(row.informational, &QRadioButton::clicked, this, [this, n] {
            editor_.setLogInformational(n, true);
            refreshLog(n);
        });
        connect(row.present, &QCheckBox::toggled, this, [this, n](bool on) {
            editor_.setLogPresent(n, on);
            refreshLog(n);
        });
    }
    v->addWidget(logsBox);

    auto* swapBox = new QGroupBox(QStringLiteral(u"Переворачивание байт"), page);
    auto* sw = new QHBoxLayout(swapBox);
    swapYes_ = new QRadioButton(QStringLiteral("Yes Swap"), swapBox);
    swapNo_ = new QRadioButton(QStringLiteral("No Swap"), swapBox);
    sw->addWidget(swapYes_);
    sw->addWidget(swapNo_);
    sw->addStretch();
    // Only a click writes the swap choice, so setting it in code through setPair changes nothing
    // in editor_.
    connect(swapYes_, &QRadioButton::clicked, this, [this] { editor_.setSwap(true); });
    connect(swapNo_, &QRadioButton::clicked, this, [this] { editor_.setSwap(false); });
    v->addWidget(swapBox);
    v->addStretch();
    return page;
}

QString SpecialParamsWindow::closeQuestion() const { return editor_.closeQuestionText(); }

// The plan's own file keeps the special-parameter words. Its writer also saves the ECO file
// through paramRecovery's plan into a recovery file of its own.
RecoveryPlan SpecialParamsWindow::closeRecovery() {
    // The question is about the ECO file: it goes into one of its own, and
    // the words into a copy of the settings file.
    return {QStringLiteral("special"), QStringLiteral(".ini"), QStringLiteral(u"специальные параметры"),
            [](const QString& path) {
                const RecoveryPlan eco = paramRecovery();
                // The ECO copy is made before the settings copy and is not skipped when that
                // fails. The result is true only when both succeed.
                const bool ecoKept = keepInRecoveryFile(eco.fileTag, eco.extension, eco.what, eco.write);
                return WriteSpezPrmIni(path) && ecoKept;
            }};
}

// editor_.begin() runs first so every later step reads the fresh state. The grid is emptied under
// filling_ so no stale row is selected on the way.
void SpecialParamsWindow::prepareShow() {
    pages_->setCurrentIndex(0);
    editor_.begin();
    filling_ = true;
    grid_->setRowCount(0);
    filling_ = false;
    showNotice();
    fillGrid();
    setRanges();
    refreshSecondPage();
    const bool second = !editor_.u07();
    // The second page is shown only when editor_.u07() is false. refreshSecondPage skips its work
    // in the same case.
    pages_->setTabVisible(1, second);
    rowSelected();
}

void SpecialParamsWindow::resizeEvent(QResizeEvent* e) {
    RecordEditorDialog::resizeEvent(e);
    // The weights 1, 2, 2, 5 and 5 share the grid's width in fifteenths; they are set again on
    // each resize and each refill.
    setColumnUnits(grid_, {1, 2, 2, 5, 5});
}

void SpecialParamsWindow::fillGrid() {
    // Editor rows are numbered from 1, while the grid's own rows start at 0, hence the
    // setCurrentCell(row - 1, 0) below.
    const int keep = currentGridRow(grid_);
    filling_ = true;
    const int rows = editor_.rowCount();
    grid_->setRowCount(rows);
    setColumnUnits(grid_, {1, 2, 2, 5, 5});
    for (int r = 1; r <= rows; ++r) {
        const std::uint16_t code = editor_.rowCode(r);
        const int g = prmCodeGroup(code), n = prmCodeNumber(code);
        const bool locked = editor_.rowLocked(r);
        setGridCell(grid_, r, 0, QString::number(r));
        setGridCell(grid_, r, 1, locked ? kUnknown : QString::number(g));
        setGridCell(grid_, r, 2, locked ? kUnknown : QString::number(n));
        // A locked row shows "?" for its group and number and leaves the name blank, rather than
        // decoding a code the read did not take.
        setGridCell(grid_, r, 3, locked ? QString() : GetTextPrmGrNum(g, n));
        setGridCell(grid_, r, 4, spezRowCaption(editor_.indexProj(), r));
    }
    // The row that was current is kept while it still exists, otherwise row 1 is selected. For
    // example, with row 7 current and 5 rows after the refill, row 1 is selected.
    const int row = keep >= 1 && keep <= rows ? keep : 1;
    grid_->setCurrentCell(row - 1, 0);
    filling_ = false;
    // Called once, after filling_ is cleared, so the picker loads from the finished grid.
    rowSelected();
}

void SpecialParamsWindow::setRanges() {
    picker_->setControl(control_->isChecked());
    // Noting the picker's code here means that a range change alone does not count as a pending
    // edit in confirmPendingEdit.
    pickerShown_ = picker_->code();
}

void SpecialParamsWindow::refreshSecondPage() {
    if (editor_.u07()) return;
    const TSpezPrmRV57& r = editor_.rv();
    const bool startLocked = editor_.wordDamaged(QStringLiteral("KodPuskStop"));
    for (int b = 0; b < 16; ++b) {
        // A damaged start word shows every bit unchecked and disabled, not as zeros read from the
        // file.
        setQuietly(startBits_[std::size_t(b)], !startLocked && ((r.KodPuskStop >> b) & 1u));
        startBits_[std::size_t(b)]->setEnabled(!startLocked);
    }
    kodPusk_->setText(startLocked ? kUnknown : hex4(r.KodPuskStop));
    for (int n = 1; n <= 5; ++n) {
        QCheckBox* present = logs_[std::size_t(n - 1)].present;
        // Bit n - 1 of MaskLogN marks log n as present. For example, MaskLogN = 0x0005 marks logs
        // 1 and 3.
        setQuietly(present, !editor_.logMaskLocked() && ((r.MaskLogN >> (n - 1)) & 1u));
        present->setEnabled(!editor_.logMaskLocked() && !editor_.logLocked(n));
        refreshLog(n);
    }
    const bool swapLocked = editor_.wordDamaged(QStringLiteral("SwapDan"));
    // SwapDan equal to 1 selects Yes Swap and any other value selects No Swap. A damaged word
    // leaves both unchecked and both disabled.
    setPair(swapYes_, !swapLocked && r.SwapDan == 1, swapNo_, !swapLocked && r.SwapDan != 1);
    swapYes_->setEnabled(!swapLocked);
    swapNo_->setEnabled(!swapLocked);
}

void SpecialParamsWindow::refreshLog(int n) {
    LogRow& row = logs_[std::size_t(n - 1)];
    // A damaged word shows no bits and no type, and takes no edit.
    const bool locked = editor_.logLocked(n);
    const bool on = row.present->isChecked() && !locked;
    // The bits, type and label are taken from the log's code, or from 0 when the word is locked.
    // For example, code 0x8003 checks bits 0, 1 and 15, selects informational and shows "0x8003".
    const std::uint16_t code = locked ? 0 : editor_.logCode(n);
    for (int b = 0; b < 16; ++b) {
        setQuietly(row.bits[std::size_t(b)], (code >> b) & 1u);
        row.bits[std::size_t(b)]->setEnabled(on);
    }
    row.emergency->setEnabled(on);
    row.informational->setEnabled(on);
    // The label stays enabled for a locked log so its "?" is readable; the bits and type stay
    // disabled.
    row.label->setEnabled(on || locked);
    // A log that is not there shows no type.
    setPair(row.emergency, on && !(code & 0x8000u), row.informational, on && (code & 0x8000u));
    row.label->setText(locked ? kUnknown : hex4(code));
}

void SpecialParamsWindow::rowSelected() {
    const int r = currentGridRow(grid_);
    edit_->setEnabled(!editor_.rowLocked(r));
    // The picker is loaded from the grid's group and number cells only for a real row that is not
    // locked. pickerShown_ then records what the picker holds, so that a later difference means
    // the user typed something.
    if (r >= 1 && !editor_.rowLocked(r)) picker_->setValues(gridInt(grid_, r, 1), gridInt(grid_, r, 2));
    pickerShown_ = picker_->code();
}

bool SpecialParamsWindow::confirmPendingEdit() {
    const int r = currentGridRow(grid_);
    // There is nothing to confirm when no row is current, the row is locked, or the picker still
    // shows what was loaded.
    if (r < 1 || editor_.rowLocked(r) || picker_->code() == pickerShown_) return true;
    const int g = picker_->groupValue(), n = picker_->numberValue();
    // The recovery plan lets the typed group and number be kept in a text file as a single line.
    const int answer = askToSaveEdits(
        QStringLiteral(u"Группа %1 и номер %2 набраны, но не внесены в строку %3 (кнопка «Изменить»). Внести их?")
            .arg(g)
            .arg(n)
            .arg(r),
        QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
        {QStringLiteral("special_typed"), QStringLiteral(".txt"), QStringLiteral(u"набранные группа и номер"),
         [g, n, r](const QString& path) {
             return writeTextLines(path, {QStringLiteral(u"Строка %1: группа %2, номер %3").arg(r).arg(g).arg(n)},
                                   nullptr);
         }});
    // Cancel stops whatever asked. Yes writes the typed values into the row through editClick, and
    // No puts the picker back to the row's values.
    if (answer == id::Cancel) return false;
    if (answer == id::Yes) editClick();
    else rowSelected();
    return true;
}

void SpecialParamsWindow::selectRow(int row) {
    if (row >= 1 && row <= grid_->rowCount()) grid_->setCurrentCell(row - 1, 0);
}

void SpecialParamsWindow::addClick() {
    editor_.addWork(picker_->code());
    // The count after adding is taken as the new row's number and selected once the grid is
    // rebuilt.
    const int last = editor_.rowCount();
    fillGrid();
    selectRow(last);
}

void SpecialParamsWindow::editClick() {
    const int r = currentGridRow(grid_);
    // Writes the picker's code into the current row, then refills the grid and keeps that row
    // selected.
    editor_.setRowCode(r, picker_->code());
    fillGrid();
    selectRow(r);
}

void SpecialParamsWindow::deleteClick() {
    const int r = currentGridRow(grid_);
    // Any result other than Deleted leaves the grid untouched.
    if (editor_.deleteRow(r) != SpecialParamsEditor::DeleteResult::Deleted) return;
    filling_ = true;
    // The current cell is moved quietly to the row above, so fillGrid has a valid row to keep.
    grid_->setCurrentCell(r - 2, 0);
    filling_ = false;
    fillGrid();
    // Selects the row that took the deleted one's place, or the new last row. For example,
    // deleting row 3 of 5 selects row 3, and deleting row 5 of 5 selects row 4.
    selectRow(std::min(r, grid_->rowCount()));
}

void SpecialParamsWindow::onTimer() {
    const int r = currentGridRow(grid_);
    // Delete is offered only on rows that editor_.isWorkRow accepts, and Edit only on rows that
    // are not locked.
    delete_->setEnabled(editor_.isWorkRow(r));
    edit_->setEnabled(!editor_.rowLocked(r));
}

void SpecialParamsWindow::showNotice() {
    // What the read could not take, then the rows whose file value differs.
    QString text = editor_.damageText();
    // The explanatory prefix is added only when ProjectIniEncoding is empty. The editor's damage
    // text comes first, then its file differences, joined by a newline when both are present.
    if (!text.isEmpty() && projectSettings().ProjectIniEncoding.isEmpty())
        text = QStringLiteral(u"Значения файла настроек, которые не загружены (при сохранении они "
                              u"останутся в файле как есть):\n") +
               text;
    const QString differences = editor_.fileDifferenceText();
    if (!differences.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + differences;
    showDamage(damage_, text);
}

void SpecialParamsWindow::applySettings() {
    // After the editor applies its values, the notice is rebuilt and timerTick runs.
    editor_.apply();
    showNotice();
    timerTick();
}

bool SpecialParamsWindow::closeAnswered(int answer) {
    if (!editor_.closeAnswered(answer)) return false;
    // A No put back what the files hold; the window shows it until it goes.
    setRanges();
    refreshSecondPage();
    fillGrid();
    return true;
}

void SpecialParamsWindow::cancelSettings() {
    const int r = currentGridRow(grid_);
    // The row is read before cancel() so the same row can be selected again on the first page once
    // the grid is rebuilt.
    editor_.cancel();
    setRanges();
    refreshSecondPage();
    fillGrid();
    if (pages_->currentIndex() == 0) selectRow(r);
}

}  // namespace movra
