/*
 * Implements the parameter-reference logic the console pages share: spins that clamp and notify,
 * look-ups over one frozen index of TblParam, and ConsoleRefPage. ConsoleRefPage loads a grid
 * row's reference into the spins, writes the picked parameter back into the row, and re-resolves
 * every row against the parameter table. A page's controls are pointers that may be null, so every
 * step tests the ones it uses. Spin changes reach the page through onChange lambdas that capture
 * this, so the page must keep its address while its spins can fire. Writes go through the page's
 * writeRow and refill callbacks, and Update holds the grid lock while it walks the rows.
 */
#include "console/console_refs.h"

#include "console/console_dop_prm.h"
#include "console/param_refs.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kAskColumnName = u"Введите наименование столбца!!!";
const char16_t* const kAskChooseId = u"Выберите ID!";

void ConsoleSpin::setValue(int v) {
    // Equal bounds count as no range, so nothing is clamped. Otherwise the bounds are ordered
    // first: with min 10 and max 0, a value of 15 becomes 10.
    if (min_ != max_) v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // An unchanged value runs no handler. InGrSpinChanged sets its own spin to the clamped value,
    // so without this return it would call itself again.
    if (v == value_) return;
    value_ = v;
    if (onChange) onChange();
}

// ---------------------------------------------------------------------------

ConsoleParamLookup::ConsoleParamLookup() : index_(model().TblParam) {}

// Both look-ups turn the index position of the snapshot into a pointer into the live TblParam, so
// a lookup should not be kept across a change to that table.
const TParam* ConsoleParamLookup::byPair(int group, int number) const {
    const int i = index_.indexGrNum(group, number);
    return i < 0 ? nullptr : &model().TblParam[std::size_t(i)];
}

const TParam* ConsoleParamLookup::byId(std::uint32_t id) const {
    const int i = index_.indexID(std::int32_t(id));
    return i < 0 ? nullptr : &model().TblParam[std::size_t(i)];
}

int ConsoleParamLookup::index(int group, int number) const { return index_.indexGrNum(group, number); }
QString ConsoleParamLookup::name(int group, int number) const {
    const TParam* p = byPair(group, number);
    return p ? p->Name : QString();
}
QString ConsoleParamLookup::text(int group, int number) const {
    const TParam* p = byPair(group, number);
    return p ? p->FullName : QString();
}
std::uint32_t ConsoleParamLookup::id(int group, int number) const {
    const TParam* p = byPair(group, number);
    return p ? std::uint32_t(p->ID) : 0;
}
QString ConsoleParamLookup::nameById(std::uint32_t id) const {
    const TParam* p = byId(id);
    return p ? p->Name : QString();
}
QString ConsoleParamLookup::textById(std::uint32_t id) const {
    const TParam* p = byId(id);
    return p ? p->FullName : QString();
}
bool consoleParamExists(const QString& role, std::uint32_t id, int group, int number, bool baseId,
                        const ConsoleParamLookup& look) {
    // In Base-ID mode, ID 0 counts as missing and the ID must resolve to a group. Otherwise a
    // negative group or number fails before any lookup. For example, role "Источник" with pair 3/7
    // absent shows "Источник 3/7 не найден в проекте!".
    if (baseId ? id != 0 && look.groupById(id) != -1 : group >= 0 && number >= 0 && look.index(group, number) >= 0)
        return true;
    const QString ref = baseId ? QStringLiteral("ID ") + QString::number(id)
                               : QString::number(group) + QLatin1Char('/') + QString::number(number);
    dialogs().showMessage(role + QLatin1Char(' ') + ref + QStringLiteral(u" не найден в проекте!"));
    return false;
}

std::int32_t ConsoleParamLookup::groupById(std::uint32_t id) const {
    const TParam* p = byId(id);
    // -1 is the missing mark that consoleParamExists tests.
    return p ? p->IDGR : -1;
}
std::int32_t ConsoleParamLookup::numberById(std::uint32_t id) const {
    const TParam* p = byId(id);
    return p ? p->IDPRM : -1;
}

// ---------------------------------------------------------------------------

RefColumns refColumns(RefTableKind kind, int a) {
    // Columns come in RefColumns order: id, group, number, sym, name, columnName. PairList with
    // offset 1 gives no ID, group 3, number 4, sym 5, name 2.
    switch (kind) {
    case RefTableKind::Special: return {3, 4, 5, 2, 6, -1};
    case RefTableKind::AlarmJournal:
    case RefTableKind::StartJournal: return {3, 4, 5, 2, 6, 7};
    case RefTableKind::UF:
    case RefTableKind::PlotPrm:
    case RefTableKind::PlotUst: return {3, 4, 5, 6, 2, -1};
    case RefTableKind::LimitASU: return {2, 3, 4, 5, 1, -1};
    case RefTableKind::PairList: return {-1, a + 2, a + 3, a + 4, a + 1, -1};
    case RefTableKind::SlowSost: return {1, 2, 3, 4, 5, -1};
    }
    // A value outside the listed kinds leaves every column at -1.
    return {};
}

ConsoleRefPage::ConsoleRefPage(RefTableKind kind, ConsoleRefControls controls, ConsoleFillingFlags& locks,
                               std::function<bool()> bounded, int pairOffset)
    : kind_(kind), c_(controls), locks_(locks), bounded_(std::move(bounded)), cols_(refColumns(kind, pairOffset)) {
    // Each spin the page has gets its handler here, and any onChange it held before is replaced.
    if (c_.group) c_.group->onChange = [this] { GrSpinChanged(); };
    if (c_.number) c_.number->onChange = [this] { InGrSpinChanged(); };
    if (c_.id) c_.id->onChange = [this] { IdSpinChanged(); };
}

// Read on every call, so the mode follows the current project settings.
bool ConsoleRefPage::baseId() const { return model().ProjectNastr.YesBaseID != 0; }

void ConsoleRefPage::showPairLabels(const ConsoleParamLookup& look) {
    // A spin the page lacks counts as 0.
    const int g = c_.group ? c_.group->value() : 0;
    const int n = c_.number ? c_.number->value() : 0;
    setText(c_.fullName, look.text(g, n));
    setText(c_.symbol, look.name(g, n));
}

void ConsoleRefPage::proposeColumnName() {
    // Only journal pages propose a name, and a name that is not found leaves the edit as typed.
    if (!journal() || !c_.columnEdit || !c_.symbol) return;
    const QString name = FindColumnNameBySym(*c_.symbol);
    if (!name.isEmpty()) *c_.columnEdit = name;
}

void ConsoleRefPage::GrSpinChanged() {
    if (locks_.spins || !c_.group || !c_.number) return;
    // An empty bounded callback counts as unchecked. The number's maximum follows the group: if
    // GetMaxNumInGr gives 12 while the number shows 15, the number drops to 12.
    const int maxNum = GetMaxNumInGr(c_.group->value(), bounded_ && bounded_());
    c_.number->setMaxValue(maxNum);
    // Lowering the number runs its own handler, which shows the labels too.
    if (c_.number->value() > maxNum) c_.number->setValue(maxNum);
    showPairLabels(ConsoleParamLookup());
    proposeColumnName();
}

void ConsoleRefPage::InGrSpinChanged() {
    if (locks_.spins || !c_.number) return;
    // setMaxValue does not move the value, so the number is clamped here to the spin's current
    // range.
    c_.number->setValue(ClampSpinEdit(c_.number->value(), c_.number->minValue(), c_.number->maxValue()));
    showPairLabels(ConsoleParamLookup());
    proposeColumnName();
}

void ConsoleRefPage::IdSpinChanged() {
    // Unlike the pair handlers, this one is not held back by locks_.spins.
    if (!c_.id) return;
    const int v = c_.id->value();
    if (v <= 0) {
        setText(c_.fullName, QString());
        setText(c_.grNum, QString());
    } else {
        const ConsoleParamLookup look;
        const auto id = std::uint32_t(v);
        setText(c_.fullName, look.textById(id));
        // For example, an ID of group 3 and number 7 shows "(3, 7)", and an ID the project lacks
        // shows "(-1, -1)".
        setText(c_.grNum, QStringLiteral("(") + QString::number(look.groupById(id)) + QStringLiteral(", ") +
                              QString::number(look.numberById(id)) + QStringLiteral(")"));
    }
    // The special page's symbol label belongs to the pair and is emptied.
    if (kind_ == RefTableKind::Special) setText(c_.symbol, QString());
}

namespace {

// What a row click and a row selection share: the current row into the spins.
struct RowRef {
    std::uint32_t id;
    int group;
    int number;
};

RowRef rowRef(const ConsoleGridModel& g, int r, const RefColumns& cols) {
    // The last argument, 0, is what each cell gives when it does not read as a number.
    return {g.ownCellId(r, cols.id, 0), g.ownCellInt(r, cols.group, 0), g.ownCellInt(r, cols.number, 0)};
}

// With Base IDs the spins show a row's ID, or its pair's when it has none.
std::uint32_t spinId(const RowRef& ref) {
    // A row stored with ID 0 shows the ID of its pair, or 0 when the project lacks that pair.
    return ref.id != 0 ? ref.id : ConsoleParamLookup().id(ref.group, ref.number);
}

}  // namespace

QString ConsoleRefPage::pendingPick() const {
    // The spins are compared with what RowSelect would load from the current row; pair lists never
    // report a pending pick.
    if (!c_.grid || !c_.grid->hasCurrentRow() || kind_ == RefTableKind::PairList) return {};
    const ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    const RowRef ref = rowRef(g, r, cols_);
    // In Base-ID mode only the ID counts; otherwise group and number count, and a missing spin
    // reads 0 in the text.
    if (baseId()) {
        if (c_.id && c_.id->value() != int(spinId(ref))) return QStringLiteral("ID ") + QString::number(c_.id->value());
    } else if ((c_.group && c_.group->value() != ref.group) || (c_.number && c_.number->value() != ref.number)) {
        return QStringLiteral(u"группа %1 и номер %2").arg(c_.group ? c_.group->value() : 0).arg(c_.number ? c_.number->value() : 0);
    }
    return {};
}

void ConsoleRefPage::RowSelect() {
    // Update sets locks_.grids while it moves through the rows, so its row changes load nothing
    // into the spins.
    if (locks_.grids || !c_.grid || !c_.grid->hasCurrentRow()) return;
    ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    const RowRef ref = rowRef(g, r, cols_);
    if (baseId()) {
        if (c_.id) c_.id->setValue(int(spinId(ref)));
    } else {
        if (c_.group) c_.group->setValue(ref.group);
        if (c_.number) c_.number->setValue(ref.number);
    }
    // Written after the spins, whose handlers may have set this label from the lookup, so the
    // symbol stored in the row is what shows.
    setText(c_.symbol, g.cell(r, cols_.sym));
    if (journal()) setText(c_.columnEdit, g.cell(r, cols_.columnName));
}

void ConsoleRefPage::RowClick() {
    if (!c_.grid || !c_.grid->hasCurrentRow()) return;
    ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    const RowRef ref = rowRef(g, r, cols_);
    if (baseId()) {
        if (c_.id) c_.id->setValue(int(spinId(ref)));
        // The labels show the ID's parameter; the hidden pair spins would
        // show some other parameter.
    } else {
        if (c_.group) c_.group->setValue(ref.group);
        if (c_.number) c_.number->setValue(ref.number);
        // These handlers are called directly because setValue runs none when the spins already
        // held the row's values, and the maximum and labels must still be refreshed.
        if (plotter()) GrSpinChanged();
        else InGrSpinChanged();
    }
    if (journal()) setText(c_.columnEdit, g.cell(r, cols_.columnName));
}

void ConsoleRefPage::writeIdCells(int r, std::uint32_t id, const ConsoleParamLookup& look) {
    ConsoleGridModel& g = *c_.grid;
    g.setCell(r, cols_.id, QString::number(id));
    // An ID the project lacks gets -1 in both cells through refCellText, along with empty texts.
    g.setCell(r, cols_.group, refCellText(look.groupById(id)));
    g.setCell(r, cols_.number, refCellText(look.numberById(id)));
    g.setCell(r, cols_.sym, look.nameById(id));
    g.setCell(r, cols_.name, look.textById(id));
}

bool ConsoleRefPage::Edit() {
    if (!c_.grid || !c_.grid->hasCurrentRow()) return false;
    // Pair lists write through SetPrmRow. Journal pages need a column name, and plotter pages in
    // Base-ID mode need a non-zero ID.
    if (kind_ == RefTableKind::PairList) return SetPrmRow();
    if (journal() && (!c_.columnEdit || c_.columnEdit->isEmpty())) {
        dialogs().showMessage(QString::fromUtf16(kAskColumnName));
        return false;
    }
    const bool ids = baseId();
    if (plotter() && ids && (!c_.id || c_.id->value() == 0)) {
        dialogs().showMessage(QString::fromUtf16(kAskChooseId));
        return false;
    }
    ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    if (ids) {
        writeIdCells(r, std::uint32_t(c_.id ? c_.id->value() : 0), ConsoleParamLookup());
    } else {
        g.setCell(r, cols_.sym, c_.symbol ? *c_.symbol : QString());
        // Without Base IDs a row stores ID 0, so spinId later falls back to its pair.
        g.setCell(r, cols_.id, QStringLiteral("0"));
        g.setCell(r, cols_.group, QString::number(c_.group ? c_.group->value() : 0));
        g.setCell(r, cols_.number, QString::number(c_.number ? c_.number->value() : 0));
        g.setCell(r, cols_.name, c_.fullName ? *c_.fullName : QString());
    }
    // The check above already returned for a journal page without a column edit, so this
    // dereference has an edit to use.
    if (journal()) g.setCell(r, cols_.columnName, *c_.columnEdit);
    // The row is written back before refill rebuilds the grid, so the refill shows the new
    // reference.
    if (writeRow) writeRow(r);
    if (refill) refill();
    return true;
}

ParamRefSite ConsoleRefPage::rowSite(int r) const {
    const ConsoleGridModel& g = *c_.grid;
    ParamRefSite site;
    site.section = QStringLiteral(u"строка %1").arg(r);
    // Key names come from the header row 0; the values come from row r.
    site.nameKey = g.cell(0, cols_.sym);
    site.idKey = cols_.id >= 0 ? g.cell(0, cols_.id) : QString();
    site.groupKey = g.cell(0, cols_.group);
    site.numberKey = g.cell(0, cols_.number);
    site.name = g.cell(r, cols_.sym);
    site.id = cols_.id >= 0 ? g.ownCellId(r, cols_.id, 0) : 0;
    std::int32_t v = -1;
    // A cell that refCellValue does not accept reads -2.
    site.group = g.refCellValue(r, cols_.group, v) ? v : -2;
    v = -1;
    site.number = g.refCellValue(r, cols_.number, v) ? v : -2;
    // Only the SCADA-limit table treats a zero pair as unset.
    site.zeroPairUnset = kind_ == RefTableKind::LimitASU;
    return site;
}

QStringList ConsoleRefPage::Update() {
    if (!c_.grid || kind_ == RefTableKind::PairList) return {};
    ConsoleGridModel& g = *c_.grid;
    // The table's row count wins over the grid's. Row 0 holds the headers, and the walk stops at
    // the grid's last row.
    const int rows = tableRows ? tableRows() : g.dataRows();
    const int before = g.row();
    const bool ids = baseId();
    // One index for the whole walk: the parameter table does not change meanwhile.
    const ConsoleParamLookup look;
    const ParamRefTable refs(model().TblParam);
    QStringList stale;
    // RowSelect and RowSelectToSpins return at once while this flag is set.
    locks_.grids = true;
    for (int r = 1; r <= rows && r < g.rowCount(); ++r) {
        g.setRow(r);
        // A row renews from the one parameter all its parts name. A row
        // whose parts name different parameters, or one that is gone, is
        // stale: which one was meant is the user's choice, so it stays as
        // it is and is reported.
        // (The ID a Base-ID project requires is filled in here, not missed.)
        const ParamRefSite site = rowSite(r);
        QString why;
        const int found = refs.resolveRenamed(site, g.cell(r, cols_.name), why);
        if (!why.isEmpty()) {
            stale << why;
            continue;
        }
        if (found < 0) continue;  // the row names no parameter
        const TParam& p = refs.param(found);
        const int pg = p.IDGR, pn = p.IDPRM;
        if (ids) {
            writeIdCells(r, std::uint32_t(p.ID), look);
        } else {
            g.setCell(r, cols_.group, QString::number(pg));
            g.setCell(r, cols_.number, QString::number(pn));
            // The row means p (its parts agree on it, or it was renamed with
            // its ID and pair unchanged): its symbol and, where the page shows
            // it, its text are p's, so that the row shows one parameter.
            g.setCell(r, cols_.sym, p.Name);
            if (kind_ == RefTableKind::Special) g.setCell(r, cols_.name, p.FullName);
            // For UF and plotter tables, the ID cell is also renewed from the pair; other kinds
            // keep theirs.
            if (kind_ == RefTableKind::UF || plotter()) g.setCell(r, cols_.id, QString::number(look.id(pg, pn)));
        }
        if (writeRow) writeRow(r);
        // The edit ends up showing the column name of the last row written.
        if (journal()) setText(c_.columnEdit, g.cell(r, cols_.columnName));
    }
    locks_.grids = false;
    // The special page goes back to its starting row and reloads the spins only after the lock is
    // cleared, since RowSelect would otherwise return at once.
    if (kind_ == RefTableKind::Special) {
        g.setRow(before);
        RowSelect();
    }
    if (!stale.isEmpty()) dialogs().showMessage(staleReferencesText(stale));
    return stale;
}

// ---------------------------------------------------------------------------
// Pair lists

void ConsoleRefPage::RowClickToSpins() {
    if (!c_.grid || !c_.grid->hasCurrentRow()) return;
    const ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    if (c_.group) c_.group->setValue(g.ownCellInt(r, cols_.group, 0));
    if (c_.number) c_.number->setValue(g.ownCellInt(r, cols_.number, 0));
    setText(c_.fullName, ConsoleParamLookup().text(g.ownCellInt(r, cols_.group, 0), g.ownCellInt(r, cols_.number, 0)));
    // Sets the number's maximum and the pair labels; with locks_.spins set, it does nothing.
    GrSpinChanged();
}

void ConsoleRefPage::RowSelectToSpins() {
    // Unlike the click, the selection is held back by the grid lock and shows the symbol stored in
    // the row.
    if (locks_.grids || !c_.grid || !c_.grid->hasCurrentRow()) return;
    const ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    if (c_.group) c_.group->setValue(g.ownCellInt(r, cols_.group, 0));
    if (c_.number) c_.number->setValue(g.ownCellInt(r, cols_.number, 0));
    setText(c_.fullName, ConsoleParamLookup().text(g.ownCellInt(r, cols_.group, 0), g.ownCellInt(r, cols_.number, 0)));
    setText(c_.symbol, g.cell(r, cols_.sym));
}

bool ConsoleRefPage::SetPrmRow() {
    if (!c_.grid || !c_.grid->hasCurrentRow()) return false;
    ConsoleGridModel& g = *c_.grid;
    const int r = g.row();
    const int group = c_.group ? c_.group->value() : 0;
    const int number = c_.number ? c_.number->value() : 0;
    // The full-name label goes in as shown, but the symbol comes from the lookup, so a pair the
    // project lacks gets an empty symbol.
    g.setCell(r, cols_.name, c_.fullName ? *c_.fullName : QString());
    g.setCell(r, cols_.group, QString::number(group));
    g.setCell(r, cols_.number, QString::number(number));
    g.setCell(r, cols_.sym, ConsoleParamLookup().name(group, number));
    if (writeRow) writeRow(r);
    if (refill) refill();
    return true;
}

// The columns match refColumns for LimitASU: name 1, ID 2, group 3, number 4 and sym 5.
void InitGridLimitPrmASU(ConsoleGridModel& grid) {
    grid.setColCount(6);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Наименование Prm"), QStringLiteral("ID"),
                         QStringLiteral("Gr Prm"), QStringLiteral("InGr Prm"), QStringLiteral("Sym Prm")});
    grid.clearRow(1);
}

}  // namespace movra
