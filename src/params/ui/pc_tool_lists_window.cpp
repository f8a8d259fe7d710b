/*
 * Edits two lists of 16-bit parameter codes held by a PcToolListsEditor, one list in each half of
 * a single tab. Each half has a grid, a group/number picker and Add, Edit and Delete buttons. Each
 * button passes its half's PcList to a handler. The handler changes the editor's list, then
 * rebuilds that half's grid with fillGrid, which also moves the picker to the current row. The
 * shared filling_ flag keeps row changes caused by refills, or by a handler's own row moves, from
 * being copied into the picker.
 */
#include "params/ui/pc_tool_lists_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/damage_label.h"

namespace movra {

namespace {
// Column shares for №, group, number and name: of 10 units the name gets 5. They are handed to
// setColumnUnits on every fill and resize.
const QList<int> kUnits = {1, 2, 2, 5};
}

PcToolListsWindow::PcToolListsWindow(QWidget* parent) : RecordEditorDialog(parent) {
    setObjectName(QStringLiteral("FormDLL"));
    setWindowTitle(QStringLiteral(u"Создание  списка адресов параметров для редактирования и мониторинга в Velmar"));
    resize(900, 520);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* h = new QHBoxLayout(page);
    // The list must be set before buildHalf, whose slots capture it by value; set afterwards, both
    // halves would act on the Edit list.
    halves_[0].list = PcList::Edit;
    halves_[1].list = PcList::Monitor;
    h->addWidget(buildHalf(halves_[0], page, QStringLiteral(u"Редактирование"), "StGr_MonT", "SpEd_nGrMonT",
                           "SpEd_nOfGrMonT", "La_MonT", "Button2", "Button3", "Button4"));
    h->addWidget(buildHalf(halves_[1], page, QStringLiteral(u"Мониторинг"), "StGr_MonG", "SpEd_nGrMonG",
                           "SpEd_nOfGrMonG", "La_MonG", "Button5", "Button6", "Button7"));
    pages->addTab(page, QStringLiteral(u"Параметры мониторинга по умолчанию"));
    control_ = new QCheckBox(QStringLiteral(u"Контроль nGr- <--> nOfGr "), this);
    control_->setObjectName(QStringLiteral("CheckBox1"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(control_);
    bottom->addWidget(buttonBar(), 1);
    // Lists read only in part are named here and shown empty and locked:
    // the rows that were read are not the list the file holds.
    damage_ = makeDamageLabel(this, QStringLiteral("PrmVelmarDamage"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(damage_);
    v->addWidget(pages, 1);
    v->addLayout(bottom);
    // Only a user click re-applies the ranges; prepareShow applies them itself.
    connect(control_, &QCheckBox::clicked, this, [this] { setRanges(); });
}

QWidget* PcToolListsWindow::buildHalf(Half& h, QWidget* parent, const QString& caption, const char* grid,
                                      const char* group, const char* number, const char* label, const char* add,
                                      const char* edit, const char* remove) {
    auto* box = new QGroupBox(caption, parent);
    h.grid = makeCodeGrid(box, QLatin1String(grid),
                          {QStringLiteral(u"№"), QStringLiteral(u"Группа"), QStringLiteral(u"№ в группе"),
                           QStringLiteral(u"Наименование параметра")});
    h.picker = new GroupNumberPicker(box, QLatin1String(group), QLatin1String(number), QLatin1String(label));
    h.add = new QPushButton(QStringLiteral(u"Добавить"), box);
    h.add->setObjectName(QLatin1String(add));
    h.edit = new QPushButton(QStringLiteral(u"Редактировать"), box);
    h.edit->setObjectName(QLatin1String(edit));
    h.remove = new QPushButton(QStringLiteral(u"Удалить"), box);
    h.remove->setObjectName(QLatin1String(remove));
    auto* spins = new QHBoxLayout;
    spins->addWidget(h.picker->group());
    spins->addWidget(h.picker->number());
    spins->addWidget(h.picker->label(), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(h.add);
    buttons->addWidget(h.edit);
    buttons->addWidget(h.remove);
    buttons->addStretch();
    auto* v = new QVBoxLayout(box);
    v->addWidget(h.grid, 1);
    v->addLayout(spins);
    v->addLayout(buttons);
    const PcList which = h.list;
    // Selecting a row copies its group and number into the picker, except while filling_ is set,
    // so refills and programmatic row moves leave the picker alone.
    connect(h.grid, &QTableWidget::currentCellChanged, this, [this, which] {
        if (!filling_) rowSelected(which);
    });
    connect(h.add, &QPushButton::clicked, this, [this, which] { addClick(which); });
    connect(h.edit, &QPushButton::clicked, this, [this, which] { editClick(which); });
    connect(h.remove, &QPushButton::clicked, this, [this, which] { deleteClick(which); });
    return box;
}

QString PcToolListsWindow::closeQuestion() const { return QStringLiteral(u"В данные внесены изменения!Сохранить?"); }

// The close question gets a name stem, a suffix, a caption and a writer that runs
// WritePrmVelmarIni on the path it is given.
RecoveryPlan PcToolListsWindow::closeRecovery() {
    return {QStringLiteral("pclists"), QStringLiteral(".ini"), QStringLiteral(u"списки параметров"),
            [](const QString& path) { return WritePrmVelmarIni(path); }};
}

void PcToolListsWindow::prepareShow() {
    // filling_ stays set through the whole fill; fillGrid restores it to this value, not to false.
    filling_ = true;
    editor_.begin();
    for (Half& h : halves_) h.grid->setRowCount(0);
    // When the editor refused the lists, each grid shows only a blank row and the controls that
    // could change them are disabled. The extra caption appears only when ProjectIniEncoding is
    // also empty.
    const bool refused = editor_.refused();
    showDamage(damage_, editor_.damageText(),
               refused && projectSettings().ProjectIniEncoding.isEmpty()
                   ? QStringLiteral(u"Списки не загружены и не изменяются (в файле они останутся как есть):")
                   : QString());
    for (Half& h : halves_)
        for (QWidget* w : {static_cast<QWidget*>(h.add), static_cast<QWidget*>(h.edit),
                           static_cast<QWidget*>(h.remove), static_cast<QWidget*>(h.picker->group()),
                           static_cast<QWidget*>(h.picker->number())})
            w->setEnabled(!refused);
    fillGrid(PcList::Edit);
    fillGrid(PcList::Monitor);
    // setRanges refills both grids again after the pickers have their ranges, so the values taken
    // from the current rows are clamped against the right limits.
    setRanges();
    filling_ = false;
}

void PcToolListsWindow::resizeEvent(QResizeEvent* e) {
    RecordEditorDialog::resizeEvent(e);
    for (Half& h : halves_) setColumnUnits(h.grid, kUnits);
}

void PcToolListsWindow::fillGrid(PcList which, bool spinsFromRow) {
    Half& h = half(which);
    // Grid rows here are 1-based, and the row kept is the one current before the refill.
    const int keep = currentGridRow(h.grid);
    const bool was = filling_;
    filling_ = true;
    static const std::vector<std::uint16_t> kNone;
    const auto& list = editor_.refused() ? kNone : editor_.list(which);
    const int rows = std::max<int>(1, int(list.size()));  // an empty list shows one blank row
    // Clearing to zero rows first drops every old item, so no text from a longer list stays
    // behind.
    h.grid->setRowCount(0);
    h.grid->setRowCount(rows);
    setColumnUnits(h.grid, kUnits);
    for (int i = 0; i < int(list.size()); ++i) {
        const int g = prmCodeGroup(list[std::size_t(i)]), n = prmCodeNumber(list[std::size_t(i)]);
        // Row i+1 shows element i, and column 0 shows the 0-based index, so the first code reads
        // 0.
        setGridCell(h.grid, i + 1, 0, QString::number(i));
        setGridCell(h.grid, i + 1, 1, QString::number(g));
        setGridCell(h.grid, i + 1, 2, QString::number(n));
        setGridCell(h.grid, i + 1, 3, GetTextPrmGrNum(g, n));
    }
    // The old row is kept only if it still exists and is not row 1; otherwise row 1 is used.
    // Example: row 3 current and only two rows now, so keep 3 > 2 and row 1 becomes current.
    const int row = keep > 1 && keep <= rows ? keep : 1;
    h.grid->setCurrentCell(row - 1, 0);
    if (spinsFromRow) {
        // Row 1 is not read: the picker takes its lowest allowed group and number 0, whether or
        // not the list has codes.
        if (row <= 1) h.picker->setValues(h.picker->group()->minimum(), 0);
        else h.picker->setValues(gridInt(h.grid, row, 1), gridInt(h.grid, row, 2));
    }
    filling_ = was;
}

void PcToolListsWindow::setRanges() {
    // When checked, each picker limits groups to parameterGroupRange and numbers to the group's
    // maximum. The refills then put both pickers back on their current rows within the new limits.
    for (Half& h : halves_) h.picker->setControl(control_->isChecked());
    fillGrid(PcList::Edit);
    fillGrid(PcList::Monitor);
}

void PcToolListsWindow::rowSelected(PcList which) {
    Half& h = half(which);
    const int r = currentGridRow(h.grid);
    // r is 0 when the grid has no current row; the picker is then left as it is.
    if (r >= 1) h.picker->setValues(gridInt(h.grid, r, 1), gridInt(h.grid, r, 2));
}

void PcToolListsWindow::selectRow(PcList which, int row) {
    Half& h = half(which);
    if (row >= 1 && row <= h.grid->rowCount()) h.grid->setCurrentCell(row - 1, 0);
}

void PcToolListsWindow::addClick(PcList which) {
    // After adding, the count is the new last grid row, since grid row n shows element n-1.
    editor_.add(which, half(which).picker->code());
    const int last = editor_.count(which);
    // Passing false keeps the picker on the code just added, and filling_ around selectRow stops
    // rowSelected from overwriting it. Example: with two codes, Add makes row 3 current.
    fillGrid(which, false);
    filling_ = true;
    selectRow(which, last);
    filling_ = false;
}

void PcToolListsWindow::editClick(PcList which) {
    const int r = currentGridRow(half(which).grid);
    // Row r shows element r-1, which is replaced by the picker's code; the refill then takes the
    // picker back from the current row.
    editor_.edit(which, r - 1, half(which).picker->code());
    fillGrid(which);
}

void PcToolListsWindow::deleteClick(PcList which) {
    Half& h = half(which);
    const int r = currentGridRow(h.grid);
    if (!editor_.remove(which, r - 1)) return;
    filling_ = true;
    // Moving up a row first, quietly, makes fillGrid keep a row that still exists after the list
    // shrinks. Without this, deleting the last row would send the cursor to row 1.
    if (r > 1) h.grid->setCurrentCell(r - 2, 0);
    filling_ = false;
    fillGrid(which);
    // The row now at the deleted position becomes current and, with filling_ clear, fills the
    // picker. Example: deleting row 2 of 3 keeps row 1 through the refill, then selects row 2, the
    // old row 3; deleting row 3 keeps row 2 and min(3, 2) reselects it.
    selectRow(which, std::min(r, h.grid->rowCount()));
}

void PcToolListsWindow::applySettings() {
    editor_.apply();
    half(PcList::Edit).grid->setFocus();
}

void PcToolListsWindow::cancelSettings() {
    // After the editor drops its changes, setRanges refills both grids and pickers from the
    // restored lists.
    editor_.cancel();
    setRanges();
}

}  // namespace movra
