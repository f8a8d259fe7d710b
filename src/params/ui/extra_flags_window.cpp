/*
 * Shows each parameter's extra flag bits, taken from its SHORTNAME, as a grid beside a page that
 * names those bits. The user can toggle bits, rename bits 2 and up, set ASUwr or USBwr on all
 * rows, and move the data through workbook hooks. ExtraFlagsModel reads TblParam live and marks,
 * bit by bit, where a row differs from the reserve table TblParamRes; refreshGrids resets it
 * whenever the tables or the names change. Names are written straight into DopFlagNames(), while
 * copy_ keeps the names as they were on opening; done() compares the two to ask about saving, and
 * puts copy_ back when the user declines.
 */
#include "params/ui/extra_flags_window.h"

#include "core/ui/damage_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/ui/failed_save.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/recovery_file.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/shell_window.h"
#include "core/value_format.h"
#include "lang/ui/code_page_guard.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "params/ui/column_fit.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "platform/dialogs.h"
#include "platform/ini_keep.h"

namespace movra {
namespace {

// The refresh timer waits this long after the current name cell moves, so both grids are redrawn
// once, one second after the last move.
constexpr int kNameRefreshMs = 1000;

// Row i of the reserve table, or null when that table is shorter; a null reserve makes diff 0, so
// no cell of that row is marked changed.
const TParam* reserveOf(std::size_t i) {
    const auto& res = model().TblParamRes;
    return i < res.size() ? &res[i] : nullptr;
}

// The flag names are saved in the project's INI file, in CP1251: a character
// it cannot hold is refused where it is typed, and the info box says why.
class FlagNameDelegate : public QStyledItemDelegate {
public:
    // tell receives the refusal text, which the window then shows in its info box.
    FlagNameDelegate(QObject* parent, std::function<void(const QString&)> tell)
        : QStyledItemDelegate(parent), tell_(std::move(tell)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line-edit editor is handed to guardCp1251, with the column's name and tell; any
        // other editor is returned as it was created.
        if (auto* box = qobject_cast<QLineEdit*>(w)) guardCp1251(box, QStringLiteral(u"назначение флага"), tell_);
        return w;
    }

private:
    std::function<void(const QString&)> tell_;
};

}  // namespace

// ---------------------------------------------------------------------------

int ExtraFlagsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// The fixed columns come first, followed by one column for each of the bits_ bits that are shown.
int ExtraFlagsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DopFlagFirstBitColumn + bits_;
}

void ExtraFlagsModel::refresh() {
    // A full reset, because the row count and the number of bit columns can both change; the names
    // decide how many bits are shown.
    beginResetModel();
    rows_ = int(model().TblParam.size());
    bits_ = dopFlagShownBits(DopFlagNames());
    endResetModel();
}

QVariant ExtraFlagsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0: return QStringLiteral(u"Адрес");
    case 1: return QStringLiteral("compInst");
    case 2: return QStringLiteral(u"Наименование");
    // Columns 3 and 4 name their current radix; a double click on the head switches it through
    // toggleHeader.
    case 3: return hexAddress ? QStringLiteral(u"Адрес<16c/c>") : QStringLiteral(u"Адрес<10c/c>");
    case 4: return hexMask ? QStringLiteral(u"Маска<16c/c> (LedName 0-3)") : QStringLiteral(u"Маска<10c/c> (LedName 0-3)");
    // A bit column's head is its bit number, counted from DopFlagFirstBitColumn.
    default: return QString::number(section - DopFlagFirstBitColumn);
    }
}

QVariant ExtraFlagsModel::data(const QModelIndex& index, int role) const {
    const auto& tbl = model().TblParam;
    const std::size_t i = std::size_t(index.row());
    // An invalid index, or a row past the table, gives no data.
    if (!index.isValid() || i >= tbl.size()) return {};
    const TParam& p = tbl[i];
    const TParam* res = reserveOf(i);
    // A parameter whose format is sec2Frmt carries no flags: its address, mask and bit cells are
    // blank or marked not applicable.
    const bool second = flgFormat(p.FLGPRM) == sec2Frmt;
    const int c = index.column();
    const int bit = c - DopFlagFirstBitColumn;
    if (role == Qt::DisplayRole) {
        switch (c) {
        case 0: return QString::number(i);
        case 1: return p.Name;
        case 2: return p.FullName;
        case 3: return dopFlagAddressText(p, hexAddress);
        case 4: return dopFlagMaskText(p, hexMask);
        // Bit column b shows bit b of SHORTNAME: with SHORTNAME 5, bits 0 and 2 show 1 and all the
        // others show 0.
        default: return second ? QString() : ((p.SHORTNAME >> bit) & 1u ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    // Besides the display text only MarkRole answers; its int is a CellMark for the delegate to
    // paint.
    if (role != ParamGridModel::MarkRole) return {};
    // diff has a 1 for each SHORTNAME bit that differs from the reserve row: 5 against 4 gives 1,
    // so bit 0 is marked Changed, and so are the mask and the name.
    const std::uint32_t diff = res ? (p.SHORTNAME ^ res->SHORTNAME) : 0;
    CellMark mark = CellMark::None;
    switch (c) {
    case 0: mark = int(i) == currentRow ? CellMark::CurrentRow : CellMark::None; break;
    case 1:
        if (diff) mark = CellMark::RowChanged;
        // In the name column the current-row mark wins over the changed-row mark.
        if (int(i) == currentRow) mark = CellMark::CurrentRow;
        break;
    case 2: break;
    case 3: mark = second ? CellMark::NotApplicable : CellMark::None; break;
    case 4: mark = second ? CellMark::NotApplicable : (diff ? CellMark::Changed : CellMark::None); break;
    default:
        mark = second ? CellMark::NotApplicable : ((diff >> bit) & 1u ? CellMark::Changed : CellMark::None);
    }
    return int(mark);
}

// ---------------------------------------------------------------------------

ExtraFlagsWindow::ExtraFlagsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(QStringLiteral(u"Формирование дополнительных флагов параметров (LedName 0-3 байт)"));
    resize(900, 560);

    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMinimumHeight(30);
    auto* bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(2, 2, 2, 2);
    export_ = new QToolButton(toolBar_);
    export_->setObjectName(QStringLiteral("SpeedButton3"));
    export_->setText(QStringLiteral(u"→ xls"));
    export_->setToolTip(QStringLiteral(u"Экспорт уставок в .xls"));
    import_ = new QToolButton(toolBar_);
    import_->setObjectName(QStringLiteral("SpeedButton5"));
    import_->setText(QStringLiteral(u"← xls"));
    import_->setToolTip(QStringLiteral(u"Импорт уставок с .xls"));
    allAsu_ = new QCheckBox(QStringLiteral("All ASUwr"), toolBar_);
    allAsu_->setObjectName(QStringLiteral("CheckBox1"));
    allUsb_ = new QCheckBox(QStringLiteral("All USBwr"), toolBar_);
    allUsb_->setObjectName(QStringLiteral("CheckBox2"));
    bar->addWidget(export_);
    bar->addWidget(import_);
    bar->addWidget(allAsu_);
    bar->addWidget(allUsb_);
    bar->addStretch(1);
    // The information box lies over the tool bar; the mouse drags it.
    info_ = new QLabel(toolBar_);
    info_->setObjectName(QStringLiteral("StaticText1"));
    QFont bold = info_->font();
    bold.setBold(true);
    info_->setFont(bold);
    info_->setFrameShape(QFrame::Box);
    info_->setCursor(Qt::SizeAllCursor);
    info_->hide();
    // The window filters the info box's mouse events so the user can drag it (see eventFilter).
    info_->installEventFilter(this);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    auto* flagPage = new QWidget;
    auto* namePage = new QWidget;
    pages_->addTab(flagPage, QStringLiteral(u"Дополнительные флаги параметров"));
    pages_->addTab(namePage, QStringLiteral(u"Назначение флагов"));

    model_ = new ExtraFlagsModel(this);
    flagGrid_ = new QTableView(flagPage);
    flagGrid_->setObjectName(QStringLiteral("StringGrid1"));
    header_ = new ParamGridHeader(flagGrid_);
    // Four text lines of height leave room for heads that wrap over several lines.
    header_->setMinimumHeight(4 * fontMetrics().height());
    flagGrid_->setHorizontalHeader(header_);
    flagGrid_->setModel(model_);
    flagGrid_->setItemDelegate(new ParamGridDelegate(flagGrid_));
    flagGrid_->verticalHeader()->hide();
    flagGrid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // No cell editing here: a bit changes only on a double click or on Enter, through
    // ToggleDopFlag.
    flagGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flagGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    flagGrid_->setWordWrap(false);
    // Filtered so that Enter toggles the current bit (see eventFilter).
    flagGrid_->installEventFilter(this);
    auto* fl = new QVBoxLayout(flagPage);
    fl->setContentsMargins(2, 2, 2, 2);
    fl->addWidget(flagGrid_);

    // One row for each of the DopFlagCount bits: column 0 holds the bit number, column 1 its name.
    nameGrid_ = new QTableWidget(DopFlagCount, 2, namePage);
    nameGrid_->setObjectName(QStringLiteral("StringGrid2"));
    nameGrid_->setHorizontalHeaderLabels({QStringLiteral(u"№ бита"), QStringLiteral(u"Назначение флага")});
    nameGrid_->verticalHeader()->hide();
    // Any trigger opens a name editor; fillNames makes the names of bits 0 and 1 read-only.
    nameGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A refused character's reason appears in the info box at the right end of the tool bar, 4
    // pixels from its edge.
    nameGrid_->setItemDelegateForColumn(1, new FlagNameDelegate(nameGrid_, [this](const QString& why) {
        info_->setText(why);
        info_->adjustSize();
        info_->move(std::max(0, toolBar_->width() - info_->width() - 4), 2);
        info_->show();
        info_->raise();
    }));
    auto* nl = new QVBoxLayout(namePage);
    nl->setContentsMargins(2, 2, 2, 2);
    // The damage label sits above the names and says why the file's names were not loaded.
    namesDamage_ = makeDamageLabel(namePage, QStringLiteral("LabelNamesNotLoaded"));
    nl->addWidget(namesDamage_);
    nl->addWidget(nameGrid_);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 0, 2, 2);
    lay->setSpacing(2);
    lay->addWidget(toolBar_);
    lay->addWidget(pages_, 1);

    // Single shot: each move to another name cell restarts it, so the refresh waits until the
    // moving stops.
    nameTimer_ = new QTimer(this);
    nameTimer_->setSingleShot(true);
    nameTimer_->setInterval(kNameRefreshMs);
    connect(nameTimer_, &QTimer::timeout, this, &ExtraFlagsWindow::refreshGrids);

    // The workbook is written from, or read into, the names as they are: a
    // name still open in its cell editor is stored first.
    connect(export_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) exportWorkbook();
    });
    connect(import_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) importWorkbook();
    });
    // clicked rather than toggled, so only a click by the user sets every row; a refresh never
    // sets the box's state.
    connect(allAsu_, &QCheckBox::clicked, this, [this](bool on) {
        setAllAsuWr(model().TblParam, on);
        refreshGrids();
    });
    connect(allUsb_, &QCheckBox::clicked, this, [this](bool on) {
        setAllUsbWr(model().TblParam, on);
        refreshGrids();
    });
    connect(pages_, &QTabWidget::currentChanged, this, &ExtraFlagsWindow::pageChanged);
    connect(header_, &QHeaderView::sectionDoubleClicked, this, &ExtraFlagsWindow::toggleHeader);
    // A single click only shows the cell's info; a double click toggles the bit first and then
    // shows the info with doubleClick set.
    connect(flagGrid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { showInfo(i.row(), i.column(), false); });
    connect(flagGrid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        ToggleDopFlag(i.row(), i.column());
        showInfo(i.row(), i.column(), true);
    });
    // Every item change comes here, including those from fillNames' own setItem and setText calls,
    // which filling_ makes nameEdited ignore.
    connect(nameGrid_, &QTableWidget::cellChanged, this, &ExtraFlagsWindow::nameEdited);
    connect(nameGrid_, &QTableWidget::currentCellChanged, this, [this] { nameTimer_->start(); });

    // A first copy; opening() replaces it with the names as read from the file.
    copy_ = DopFlagNames();
    // The window first opens on the names page.
    pages_->setCurrentIndex(1);
    pageChanged();
}

void ExtraFlagsWindow::opening() {
    // The names are the project's file's before anything can be edited or
    // asked about: a file this session has not read yet is read now.
    if (const QString ini = projectIniPath(); !ini.isEmpty() && keptIniPath(dopFlagNamesKind()) != ini)
        ReadDopFlagNames(ini);
    DopFlagNameList& names = DopFlagNames();
    // Bits 0 and 1 show the file's names, or their fixed names where it gave
    // none; the window setting them is no edit of the user's, so they are
    // part of what a close compares with.
    const auto fromFile = dopFlagFixedNamesAsRead();
    names[0] = fromFile[0].value_or(dopFlagAsuName());
    names[1] = fromFile[1].value_or(dopFlagUsbName());
    copy_ = names;
    // Names the file holds but the read refused are not shown as blanks the
    // user could take for the file's: the grid is greyed, with the reason.
    const QString damage = dopFlagNamesDamage();
    showDamage(namesDamage_, damage,
               QStringLiteral(u"Названия флагов из файла настроек проекта не загружены; при сохранении секция "
                              u"[NameDopFlag] останется в файле как есть. Исправьте файл или удалите секцию:"));
    // A damaged name section disables the grid, so no name can be edited while the file's names
    // are missing.
    nameGrid_->setEnabled(damage.isEmpty());
    refreshGrids();
    // No name cut at opening ("Коэффициен…"): the value columns are fitted
    // to what the rows first shown hold, as the parameter grid's are.
    fittedName_ = fittedColumnWidth(flagGrid_, 1, true);
    // Measured after refreshGrids, so the model already holds the current rows; LayoutDopFlagForm
    // uses these widths as minimums for columns 1 and 2.
    fittedFullName_ = fittedColumnWidth(flagGrid_, 2, true);
    LayoutDopFlagForm();
}

void ExtraFlagsWindow::showEvent(QShowEvent* e) {
    // Only a show the program asks for re-reads the names and fits the columns; a spontaneous show
    // from the window system leaves names and widths as they are.
    if (!e->spontaneous()) opening();
    QDialog::showEvent(e);
    // Laid out again after the base show, once the grid has its final width.
    LayoutDopFlagForm();
}

void ExtraFlagsWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    LayoutDopFlagForm();
}

void ExtraFlagsWindow::LayoutDopFlagForm() {
    std::vector<int> w = dopFlagColumnWidths(flagGrid_->width(), dopFlagShownBits(DopFlagNames()));
    // The computed widths of the name and the full name are raised to the fitted ones so that
    // opening cuts neither; every other column keeps the width dopFlagColumnWidths gives.
    if (w.size() > 2) {
        w[1] = std::max(w[1], fittedName_);
        w[2] = std::max(w[2], fittedFullName_);
    }
    // Limited by both the width list and the model's column count, should the two differ.
    for (std::size_t c = 0; c < w.size() && int(c) < model_->columnCount(); ++c) flagGrid_->setColumnWidth(int(c), w[c]);
    const std::vector<int> n = dopFlagNameColumnWidths(nameGrid_->width());
    nameGrid_->setColumnWidth(0, n[0]);
    nameGrid_->setColumnWidth(1, n[1]);
}

void ExtraFlagsWindow::fillNames() {
    // filling_ makes nameEdited ignore the cellChanged signals that setItem and setText raise in
    // this loop.
    filling_ = true;
    const DopFlagNameList& names = DopFlagNames();
    for (int b = 0; b < DopFlagCount; ++b) {
        // Items are made only on the first fill; later fills just update the text.
        if (!nameGrid_->item(b, 0)) {
            auto* num = new QTableWidgetItem(QString::number(b));
            // The bit number is enabled, but it can be neither selected nor edited.
            num->setFlags(Qt::ItemIsEnabled);
            num->setBackground(palette().button());
            nameGrid_->setItem(b, 0, num);
            auto* name = new QTableWidgetItem;
            // The names of bits 0 and 1 are fixed.
            name->setFlags(b < 2 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            nameGrid_->setItem(b, 1, name);
        }
        // Items are kept, so a name being typed is not thrown away by a refresh.
        QTableWidgetItem* name = nameGrid_->item(b, 1);
        // Text is set only when it differs, so an unchanged name raises no cellChanged and does
        // not disturb a name being typed.
        if (name->text() != names[std::size_t(b)]) name->setText(names[std::size_t(b)]);
    }
    filling_ = false;
}

void ExtraFlagsWindow::nameEdited(int row, int column) {
    // Only column 1 of bits 2 and up is written back, straight into DopFlagNames(), so done() sees
    // it as a change against copy_.
    if (filling_ || column != 1 || row < 2 || row >= DopFlagCount) return;
    DopFlagNames()[std::size_t(row)] = nameGrid_->item(row, column)->text();
}

void ExtraFlagsWindow::refreshGrids() {
    // The current cell is kept here because the model reset clears it; it is put back if it still
    // lies inside the new rows and columns.
    const QModelIndex cur = flagGrid_->currentIndex();
    // currentRow is set before the reset, so the marks drawn after it show that row as current.
    model_->currentRow = cur.isValid() ? cur.row() : -1;
    model_->refresh();
    if (cur.isValid() && cur.row() < model_->rowCount() && cur.column() < model_->columnCount())
        flagGrid_->setCurrentIndex(model_->index(cur.row(), cur.column()));
    fillNames();
    LayoutDopFlagForm();
    flagGrid_->viewport()->update();
}

void ExtraFlagsWindow::pageChanged() {
    // The ASUwr and USBwr boxes belong to the flags page; leaving that page hides them and the
    // info box.
    const bool flags = pages_->currentIndex() == 0;
    allAsu_->setVisible(flags);
    allUsb_->setVisible(flags);
    if (!flags) info_->hide();
    LayoutDopFlagForm();
}

void ExtraFlagsWindow::toggleHeader(int column) {
    // Only columns 3 and 4 switch radix; a double click on any other head does nothing.
    if (column == 3) model_->hexAddress = !model_->hexAddress;
    else if (column == 4) model_->hexMask = !model_->hexMask;
    else return;
    // headerDataChanged repaints the head with its new label, and the viewport update redraws the
    // cells in the new radix.
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, column, column);
    flagGrid_->viewport()->update();
}

void ExtraFlagsWindow::ToggleDopFlag(int row, int column) {
    auto& tbl = model().TblParam;
    // A row outside the table is ignored.
    if (row < 0 || std::size_t(row) >= tbl.size()) return;
    const int bit = column - DopFlagFirstBitColumn;
    // A column before the bit columns gives a negative bit and toggles nothing, yet its row still
    // becomes the current row.
    if (bit >= 0) movra::ToggleDopFlag(tbl[std::size_t(row)], bit);
    model_->currentRow = row;
    flagGrid_->viewport()->update();
}

void ExtraFlagsWindow::showInfo(int row, int column, bool doubleClick) {
    model_->currentRow = row;
    info_->setText(dopFlagInfoText(model().TblParam, DopFlagNames(), row, column, doubleClick));
    info_->adjustSize();
    // The box is placed at the tool bar's right end only when it first appears; a box the user has
    // dragged stays where it is and only takes the new text and size.
    if (!info_->isVisible()) {
        info_->move(std::max(0, toolBar_->width() - info_->width() - 4), 2);
        info_->show();
    }
    info_->raise();
    flagGrid_->viewport()->update();
}

void ExtraFlagsWindow::exportWorkbook() {
    // An empty parameter table refuses the export; with no export hook set, the click does
    // nothing.
    if (refuseEmptyParamTableExport()) return;
    if (paramOfficeHooks().exportDopFlagWorkbook) paramOfficeHooks().exportDopFlagWorkbook();
}

void ExtraFlagsWindow::importWorkbook() {
    using R = ParamOfficeHooks::DopFlagImport;
    QString file, reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto& hook = paramOfficeHooks().importDopFlagWorkbook;
    // With no import hook set, the result counts as NotFound, and the user gets the Excel message.
    const R r = hook ? hook(&file, &reason) : R::NotFound;
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    if (r == R::NotFound)
        dialogs().messageBox(QStringLiteral(u"Программа Excel не установлена или файл ") + file +
                                 QStringLiteral(u" не существует!!"),
                             mainCaption(), mb::Ok | mb::IconError);
    else if (r == R::NotRead)
        // The cells the book is refused for, as the other books' boxes name them.
        dialogs().messageBox(QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!") +
                                 (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                             mainCaption(), mb::Ok | mb::IconError);
    // Both grids are refreshed whatever the outcome of the import.
    refreshGrids();
}

void ExtraFlagsWindow::done(int result) {
    // A name still in the cell editor is an edit too: it is stored now,
    // before the comparison, not later as the window hides and after the
    // question.
    if (!commitOpenEdits(this)) return;
    // Whether a refresh was pending is kept, so that staying open can restart the timer.
    const bool timing = nameTimer_->isActive();
    nameTimer_->stop();
    // Only the names are compared; bits changed in TblParam are not asked about here.
    if (DopFlagNames() != copy_) {
        // The last argument hands askToSaveEdits a file stem, an extension, a description and a
        // writer that saves the current names to a path it is given.
        const int answer = askToSaveEdits(
            QStringLiteral(u"В данные внесены изменения!Сохранить?"), QStringLiteral(u"Предупреждение"),
            mb::YesNoCancel | mb::IconQuestion,
            {QStringLiteral("flagnames"), QStringLiteral(".ini"), QStringLiteral(u"названия дополнительных флагов"),
             [](const QString& path) { return SaveDopFlagNames(projectIniPath(), DopFlagNames(), nullptr, path); }});
        // "Отмена" keeps the window with its names, and so does a failed
        // write unless the user lets the names go.
        const auto stay = [&] {
            if (timing) nameTimer_->start();
        };
        // Cancel returns without closing and restores the pending refresh.
        if (answer == id::Cancel) return stay();
        QString why;
        // Any answer other than Yes or Cancel drops the edits by putting copy_ back.
        if (answer != id::Yes) {
            DopFlagNames() = copy_;
        } else if (!SaveDopFlagNames(projectIniPath(), DopFlagNames(), &why)) {
            // A failed write asks whether to close anyway; if the user declines, the window stays
            // open with its names.
            if (!closeWithoutSaving(
                    QStringLiteral(u"Названия дополнительных флагов"), projectIniPath(), why,
                    {QStringLiteral("flagnames"), QStringLiteral(".ini"), recoveryKindText(QStringLiteral("flagnames")),
                     [](const QString& path) { return SaveDopFlagNames(projectIniPath(), DopFlagNames(), nullptr, path); }}))
                return stay();
            // Closing anyway after a failed write drops the names back to copy_, just as No does.
            DopFlagNames() = copy_;
        }
    }
    // The next opening takes a fresh copy.
    copy_ = DopFlagNames();
    QDialog::done(result);
}

bool ExtraFlagsWindow::eventFilter(QObject* watched, QEvent* e) {
    // Enter on the flag grid toggles the current cell's bit and is consumed, so the view never
    // handles it.
    if (watched == flagGrid_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QModelIndex i = flagGrid_->currentIndex();
            if (i.isValid()) ToggleDopFlag(i.row(), i.column());
            return true;
        }
    }
    if (watched == info_) {
        if (e->type() == QEvent::MouseButtonPress) {
            // The press point inside the box is kept as the grab offset for the drag.
            dragFrom_ = static_cast<QMouseEvent*>(e)->position().toPoint();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
            // The box's new top-left corner is the cursor in tool-bar coordinates minus that
            // offset.
            const QPoint at = info_->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint()) - dragFrom_;
            // Clamped so the box stays wholly inside the tool bar; when the box is wider or taller
            // than the bar, that coordinate stays 0.
            info_->move(std::clamp(at.x(), 0, std::max(0, toolBar_->width() - info_->width())),
                        std::clamp(at.y(), 0, std::max(0, toolBar_->height() - info_->height())));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void registerExtraFlagsWindow() {
    // The factory registered under TForm27 makes a new window with the given parent each time it
    // is called.
    registerStartupWindow(QStringLiteral("TForm27"), [](QWidget* parent) { return new ExtraFlagsWindow(parent); });
}

}  // namespace movra
