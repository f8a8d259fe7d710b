/*
 * Turns the parameter table into the grid's cell texts and colour marks. For each row it gathers
 * the record, its counterpart in TblParamRes, and the pair at the next index (the possible second
 * word of a 32-bit value). It compares them field by field into a word of change bits, and the
 * mark functions combine those bits with the record's format into one CellMark per column.
 * ParamGridModel serves both through Qt's table model. It caches each row's change bits under a
 * paint stamp that ShowStringGrid1 advances, while texts are always rebuilt from the live table.
 */
#include "params/param_grid_model.h"

#include <array>

#include "compiler/derived_tables.h"
#include "core/value_format.h"

namespace movra {
namespace {

const QString kYes = QStringLiteral(u"Да");
const QString kNo = QStringLiteral(u"Нет");

QString yesNo(bool on) { return on ? kYes : kNo; }

// The change bit of a format-word field: set when the masked bits differ.
std::uint32_t flgDiff(std::uint32_t a, std::uint32_t b, std::uint32_t mask, std::uint32_t bit) {
    // Any difference inside the mask yields the bit. With mask 0x0F, a 0x13 and b 0x12 differ in
    // the low bit, so the bit is returned.
    return ((a ^ b) & mask) ? bit : 0;
}

// The properties whose change marks the name cell (the row-changed mark).
constexpr std::uint32_t kRowProps = pgchg::Group | pgchg::Number | pgchg::Unit | pgchg::LowLim | pgchg::HighLim |
                                    pgchg::Default | pgchg::Help | pgchg::ShortName;
// Any change of the format word marks the row; its fields are listed here.
constexpr std::uint32_t kFlgProps = pgchg::Power | pgchg::Base | pgchg::NonVolatile | pgchg::EditType |
                                    pgchg::Format | pgchg::MasterView | pgchg::MasterEdit | pgchg::TechnView |
                                    pgchg::TechnEdit | pgchg::UserView | pgchg::UserEdit | pgchg::Func;

std::uint32_t changeBits(const ParamGridRow& r, bool verForPelta) {
    // Both records of the row must exist, so a row with no TblParamRes counterpart reports no
    // changes at all.
    if (!r.rec || !r.res) return 0;
    const TParam& a = *r.rec;
    const TParam& b = *r.res;
    std::uint32_t c = 0;
    if (a.ADDRPAR != b.ADDRPAR) c |= pgchg::AddrPar;
    // The high word of a 32-bit value lives in the second-word record below.
    const bool second = r.next && r.nextRes && flgFormat(r.next->FLGPRM) == sec2Frmt;
    // A limit or default counts as changed when its own word differs or, for a 32-bit value, when
    // the second-word record's word differs.
    if (a.LOWLIM != b.LOWLIM || (second && r.next->LOWLIM != r.nextRes->LOWLIM)) c |= pgchg::LowLim;
    if (a.HIGHLIM != b.HIGHLIM || (second && r.next->HIGHLIM != r.nextRes->HIGHLIM)) c |= pgchg::HighLim;
    if (a.DEFAULTSET != b.DEFAULTSET || (second && r.next->DEFAULTSET != r.nextRes->DEFAULTSET)) c |= pgchg::Default;
    if (a.UNITRAZM != b.UNITRAZM) c |= pgchg::Unit;
    // Each format-word property compares only its own masked bits, so each property is flagged
    // separately.
    const std::uint32_t fa = a.FLGPRM, fb = b.FLGPRM;
    c |= flgDiff(fa, fb, flg::DecimalsMask, pgchg::Power);
    c |= flgDiff(fa, fb, flg::BaseMask, pgchg::Base);
    c |= flgDiff(fa, fb, flg::NonVolatile, pgchg::NonVolatile);
    c |= flgDiff(fa, fb, flg::EditTypeMask, pgchg::EditType);
    c |= flgDiff(fa, fb, flg::FormatMask, pgchg::Format);
    c |= flgDiff(fa, fb, flg::MasterView, pgchg::MasterView);
    c |= flgDiff(fa, fb, flg::MasterEdit, pgchg::MasterEdit);
    c |= flgDiff(fa, fb, flg::TechnView, pgchg::TechnView);
    c |= flgDiff(fa, fb, flg::TechnEdit, pgchg::TechnEdit);
    c |= flgDiff(fa, fb, flg::UserView, pgchg::UserView);
    c |= flgDiff(fa, fb, flg::UserEdit, pgchg::UserEdit);
    c |= flgDiff(fa, fb, flg::FuncMask, pgchg::Func);
    if (a.OFSHLP != b.OFSHLP) c |= pgchg::Help;
    if (a.IDGR != b.IDGR) c |= pgchg::Group;
    if (a.IDPRM != b.IDPRM) c |= pgchg::Number;
    if (a.SHORTNAME != b.SHORTNAME) c |= pgchg::ShortName;
    // The row mark is set by any property in kRowProps, or by any format-word difference at all
    // (even in bits no listed field covers). An address change sets it only when verForPelta is
    // set.
    if ((c & kRowProps) || fa != fb || (verForPelta && (c & pgchg::AddrPar))) c |= pgchg::Row;
    return c;
}

// Not applicable, else changed when `bit` is set, else nothing.
CellMark naOrChanged(bool na, std::uint32_t changed, std::uint32_t bit) {
    if (na) return CellMark::NotApplicable;
    return (changed & bit) ? CellMark::Changed : CellMark::None;
}
// Changed wins over not applicable.
CellMark changedOverNa(bool na, std::uint32_t changed, std::uint32_t bit) {
    if (changed & bit) return CellMark::Changed;
    return na ? CellMark::NotApplicable : CellMark::None;
}
// A property that may be marked variable by a flag bit.
CellMark variableMark(bool na, bool variable, std::uint32_t changed, std::uint32_t bit) {
    if (na) return CellMark::NotApplicable;
    // A property flagged variable shows Variable, or VariableChanged when it has also changed.
    if (variable) return (changed & bit) ? CellMark::VariableChanged : CellMark::Variable;
    return (changed & bit) ? CellMark::Changed : CellMark::None;
}

// A value word formatted with the next record's word as its high half (0
// for the last record), with the view scaling.
QString valueText(const ParamGridRow& r, ParamWord field) {
    QString t;
    // The next record's word is taken whatever that record's format; the last record uses 0.
    PrmValueToStr(t, r.rec->*field, r.next ? r.next->*field : std::uint16_t(0), r.index, true);
    ShowListNumberWithoutText(t, r.rec->*field, r.index);
    return t;
}

// The records of row i, without its change bits.
ParamGridRow rowRecords(const std::vector<TParam>& tbl, const std::vector<TParam>& res, int i) {
    // A bounds-checked lookup: an index outside the vector gives null instead of touching it.
    auto at = [](const std::vector<TParam>& t, int k) -> const TParam* {
        return k >= 0 && std::size_t(k) < t.size() ? &t[std::size_t(k)] : nullptr;
    };
    ParamGridRow r;
    r.index = i;
    r.rec = at(tbl, i);
    // A row beyond TblParam leaves every pointer null; callers test rec.
    if (!r.rec) return r;
    // res may be shorter than tbl, so res and nextRes can be null while rec is set.
    r.res = at(res, i);
    r.next = at(tbl, i + 1);
    r.nextRes = at(res, i + 1);
    return r;
}

}  // namespace

const QStringList& paramGridHeaders() {
    // The order must follow the ParamGridColumn values, since headerData indexes this list by
    // section. When paramGridColumnCount gives one column fewer, the last column (the version
    // header) is not shown.
    static const QStringList kHeaders = {
        QStringLiteral(u"Адрес"),
        QStringLiteral(u"compInst"),
        QStringLiteral(u"Наименование"),
        QStringLiteral(u"Адрес пар."),
        QStringLiteral(u"Min"),
        QStringLiteral(u"Max"),
        QStringLiteral(u"Размер- ность"),
        QStringLiteral(u"Сте- пень"),
        QStringLiteral(u"№ базы"),
        QStringLiteral(u"Энерго- нез."),
        QStringLiteral(u"Перем. пред. "),
        QStringLiteral(u"Перем. ст/ ед.из"),
        QStringLiteral(u"Тип редак."),
        QStringLiteral(u"Тип"),
        QStringLiteral(u"Возм.знач"),
        QStringLiteral(u"DefVal"),
        QStringLiteral(u"Help"),
        QStringLiteral(u"originalName"),
        QStringLiteral(u"Группа"),
        QStringLiteral(u"В группе"),
        QStringLiteral(u"Просм. Master"),
        QStringLiteral(u"Редакт. Master"),
        QStringLiteral(u"Просм. Techn"),
        QStringLiteral(u"Редакт. Techn"),
        QStringLiteral(u"Просм. User"),
        QStringLiteral(u"Редакт. User"),
        QStringLiteral(u"Маска 16с/c (LedName(0-5))"),
        QStringLiteral(u"Доп.флаги (LedName(0-3)) "),
        QStringLiteral(u"Адрес 16с/c (10с/с)"),
        QStringLiteral(u"NAMEFUNC16"),
        QStringLiteral(u"Перем. видим."),
        QStringLiteral(u"Версия (Functional- (LedName (6-7))"),
    };
    return kHeaders;
}

// With at most one version, the last column is dropped: CountVer 1 gives ParamGridMaxColumns - 1
// columns.
int paramGridColumnCount(int countVer) { return countVer > 1 ? ParamGridMaxColumns : ParamGridMaxColumns - 1; }

// Colours are packed as 0xRRGGBB; None gives 0.
std::uint32_t cellMarkRgb(CellMark mark) {
    switch (mark) {
    case CellMark::CurrentRow: return 0xAAAA59;       // 170, 170, 89
    case CellMark::NotApplicable: return 0xFFFF80;    // 255, 255, 128
    case CellMark::Changed: return 0x9DFFBD;          // 157, 255, 189
    case CellMark::VariableChanged: return 0x00BF3F;  // 0, 191, 63
    case CellMark::Variable: return 0xC6C600;         // 198, 198, 0
    case CellMark::RowChanged: return 0x00FF00;       // 0, 255, 0
    case CellMark::None: break;
    }
    return 0;
}

ParamGridRow paramGridRow(const std::vector<TParam>& tbl, const std::vector<TParam>& res, int i, bool verForPelta) {
    ParamGridRow r = rowRecords(tbl, res, i);
    // Computed directly, without the model's per-paint cache.
    r.changed = changeBits(r, verForPelta);
    return r;
}

CellMark paramCellMark(const ParamGridRow& row, int column, bool currentRow) {
    if (!row.rec) return CellMark::None;
    const std::uint32_t f = row.rec->FLGPRM;
    const int format = flgFormat(f);
    // Marks a second-word record; most columns treat it as not applicable.
    const bool f0 = format == sec2Frmt;
    const bool tek = isTekKind(row.rec->Kind);
    const std::uint32_t c = row.changed;
    switch (column) {
    // The address and name cells show the current-row mark instead of their own. Otherwise the
    // name cell carries the row-changed mark.
    case PgAddress: return currentRow ? CellMark::CurrentRow : CellMark::None;
    case PgName:
        if (currentRow) return CellMark::CurrentRow;
        return (c & pgchg::Row) ? CellMark::RowChanged : CellMark::None;
    case PgFullName: return CellMark::None;
    case PgAddrPar: return naOrChanged(f0, c, pgchg::AddrPar);
    case PgMin: return variableMark(f0, flgVarLimits(f), c, pgchg::LowLim);
    case PgMax: return variableMark(f0, flgVarLimits(f), c, pgchg::HighLim);
    // Unit and power are not applicable for any format numbered up to NtxtFrmt.
    case PgUnit: return variableMark(format <= NtxtFrmt, flgVarPowUnit(f), c, pgchg::Unit);
    case PgPower: return variableMark(format <= NtxtFrmt, flgVarPowUnit(f), c, pgchg::Power);
    case PgBase: return naOrChanged(flgBase(f) == 0, c, pgchg::Base);
    // For non-volatile, edit type and master edit, a change still shows on a current-value or
    // second-word record. The other edit-permission columns mark such records not applicable
    // instead.
    case PgNonVolatile: return changedOverNa(tek || f0, c, pgchg::NonVolatile);
    case PgVarLimits:
    case PgVarPowUnit:
    case PgTextList:
    case PgOriginalName:
    case PgVarVisible: return CellMark::NotApplicable;
    case PgEditType: return changedOverNa(tek || f0, c, pgchg::EditType);
    case PgFormat:
        // The format column is not applicable for second-word, list and float records, and for any
        // record with a base.
        return naOrChanged(f0 || format == NtxtFrmt || format == floatFrmt || flgBase(f) != 0, c, pgchg::Format);
    case PgDefault: return naOrChanged(tek || f0, c, pgchg::Default);
    case PgHelp: return naOrChanged(f0, c, pgchg::Help);
    case PgGroup: return naOrChanged(f0, c, pgchg::Group);
    case PgNumber: return naOrChanged(f0, c, pgchg::Number);
    case PgMasterView: return naOrChanged(f0, c, pgchg::MasterView);
    case PgMasterEdit: return changedOverNa(tek || f0, c, pgchg::MasterEdit);
    case PgTechnView: return naOrChanged(f0, c, pgchg::TechnView);
    case PgTechnEdit: return naOrChanged(tek || f0, c, pgchg::TechnEdit);
    case PgUserView: return naOrChanged(f0, c, pgchg::UserView);
    case PgUserEdit: return naOrChanged(tek || f0, c, pgchg::UserEdit);
    case PgMask:
    // The mask and extra-flag columns both show SHORTNAME, so both follow its change bit. The
    // register address follows a change of either group or number.
    case PgExtraFlags: return naOrChanged(f0, c, pgchg::ShortName);
    case PgRegAddress: return naOrChanged(f0, c, pgchg::Group | pgchg::Number);
    // The function column is never marked not applicable, even for a second-word record.
    case PgFunc: return (c & pgchg::Func) ? CellMark::Changed : CellMark::None;
    case PgVersion:
    default: return CellMark::None;
    }
}

QString paramCellText(const ParamGridRow& row, int column) {
    if (!row.rec) return {};
    const TParam& p = *row.rec;
    const std::uint32_t f = p.FLGPRM;
    const int format = flgFormat(f);
    const bool f0 = format == sec2Frmt;
    // Columns that show nothing for a second-word record.
    switch (column) {
    case PgAddrPar: case PgMin: case PgMax: case PgUnit: case PgPower: case PgNonVolatile: case PgEditType:
    case PgDefault: case PgHelp: case PgMasterView: case PgMasterEdit: case PgTechnView: case PgTechnEdit:
    case PgUserView: case PgUserEdit: case PgMask: case PgExtraFlags: case PgRegAddress:
        if (f0) return {};
        break;
    default: break;
    }
    switch (column) {
    // The address column shows the row index itself.
    case PgAddress: return QString::number(row.index);
    case PgName: return p.Name;
    case PgFullName: return p.FullName;
    case PgAddrPar: return p.ADDRPAR;
    // A list parameter's limits are list indexes.
    // The limits are words of the default's kind (image units, 4096 = the
    // base): shown, and typed back, by the very conversion of the default.
    case PgMin: return format == NtxtFrmt ? QString::number(p.LOWLIM) : valueText(row, &TParam::LOWLIM);
    case PgMax: return format == NtxtFrmt ? QString::number(p.HIGHLIM) : valueText(row, &TParam::HIGHLIM);
    case PgUnit: {
        const auto& units = model().TblEdIzm;
        // A unit index past TblEdIzm shows an empty cell.
        return p.UNITRAZM < units.size() ? units[p.UNITRAZM].Text : QString();
    }
    case PgPower: return QString::number(flgDecimals(f));
    case PgBase: {
        const int b = flgBase(f);
        // Base 0 means none, so the cell is empty. Bases are 1-based into BaseNames; a base
        // without a name shows as its number.
        if (b == 0) return {};
        const auto& names = model().BaseNames;
        return std::size_t(b) <= names.size() ? names[std::size_t(b) - 1].Text : QString::number(b);
    }
    case PgNonVolatile: return yesNo(flgNonVolatile(f));
    case PgVarLimits: return yesNo(flgVarLimits(f));
    case PgVarPowUnit: return yesNo(flgVarPowUnit(f));
    case PgEditType: return editTypeText(flgEditType(f));
    // The format name is looked up in the live TblParam by index, not from the row's gathered
    // records.
    case PgFormat: return GetFrmtNamePrm(model().TblParam, row.index);
    case PgTextList: return p.TextNet;
    // A current-value record shows no default.
    case PgDefault: return isTekKind(p.Kind) ? QString() : valueText(row, &TParam::DEFAULTSET);
    case PgHelp: return p.OFSHLP;
    case PgOriginalName: return p.Kind;
    case PgGroup: return QString::number(p.IDGR);
    case PgNumber: return QString::number(p.IDPRM);
    case PgMasterView: return yesNo(flgMasterView(f));
    case PgMasterEdit: return yesNo(flgMasterEdit(f));
    case PgTechnView: return yesNo(flgTechnView(f));
    case PgTechnEdit: return yesNo(flgTechnEdit(f));
    case PgUserView: return yesNo(flgUserView(f));
    case PgUserEdit: return yesNo(flgUserEdit(f));
    case PgMask:
    // Eight upper-case hex digits: 0x1A2B shows as 00001A2B.
    case PgExtraFlags: return QStringLiteral("%1").arg(p.SHORTNAME, 8, 16, QLatin1Char('0')).toUpper();
    case PgRegAddress: {
        const int a = prmCode(p.IDGR, p.IDPRM);
        // Four upper-case hex digits, then the decimal value: code 300 shows as 0x012C (300).
        return QStringLiteral("0x%1 (%2)").arg(QString::number(a, 16).toUpper().rightJustified(4, QLatin1Char('0'))).arg(a);
    }
    case PgFunc: {
        const int n = flgFunc(f);
        const QStringList& texts = derivedTables().FunctTextList;
        // A function number past the text list shows as the number.
        return n < texts.size() ? texts[n] : QString::number(n);
    }
    case PgVarVisible: return yesNo(flgVarVisible(f));
    case PgVersion: return QString::number(p.VER);
    default: return {};
    }
}

void applyStoredWidths(std::vector<int>& widths, const std::vector<int>& stored) {
    // A negative stored width means none was stored. Entries beyond the shorter of the two vectors
    // are ignored.
    for (std::size_t c = 0; c < stored.size() && c < widths.size(); ++c)
        if (stored[c] >= 0) widths[c] = stored[c];
}

void applyColumnRules(std::vector<int>& widths, const TProjectNastr& nastr, const std::function<int(int)>& headerWidth) {
    auto set = [&widths](int c, int w) {
        if (std::size_t(c) < widths.size()) widths[std::size_t(c)] = w;
    };
    // Width 0 hides a column. The parameter address shows only with VerForPelta, and when it was
    // hidden it gets its header's width back.
    if (!nastr.VerForPelta) set(PgAddrPar, 0);
    else if (std::size_t(PgAddrPar) < widths.size() && widths[PgAddrPar] == 0) set(PgAddrPar, headerWidth(PgAddrPar));
    // With VerForZuro07 the mask column is hidden; otherwise the extra-flags and register-address
    // columns are hidden.
    if (nastr.VerForZuro07) {
        set(PgMask, 0);
    } else {
        set(PgExtraFlags, 0);
        set(PgRegAddress, 0);
    }
}

// ---------------------------------------------------------------------------

ParamGridModel::ParamGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // The counts are a snapshot; the model follows later changes to the table only when
    // ShowStringGrid1 is called.
    rows_ = int(model().TblParam.size());
    columns_ = paramGridColumnCount(derivedTables().CountVer);
}

// A flat table: a valid parent has no child rows.
int ParamGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ParamGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ParamGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Only the display text and MarkRole are served; other roles give an empty variant.
    if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
    if (role == MarkRole) return int(cellMark(index.row(), index.column()));
    return {};
}

QVariant ParamGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    const QStringList& h = paramGridHeaders();
    // Only horizontal display headers are given; a section outside the list gives an empty
    // variant.
    return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

Qt::ItemFlags ParamGridModel::flags(const QModelIndex& index) const {
    // Cells are edited by the window's own editors, never by the view's.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ParamGridModel::ShowStringGrid1() {
    const int rows = int(model().TblParam.size());
    const int columns = paramGridColumnCount(derivedTables().CountVer);
    // A new stamp comes first, so every row's cached change bits are recomputed on the next paint.
    beginPaint();
    // A changed shape needs a full reset, and a current row that no longer exists is dropped to
    // -1.
    if (rows != rows_ || columns != columns_) {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        if (current_ >= rows_) current_ = -1;
        endResetModel();
        return;
    }
    // With the same shape, one dataChanged over the whole grid repaints every cell.
    if (rows_ > 0) Q_EMIT dataChanged(this->index(0, 0), this->index(rows_ - 1, columns_ - 1));
}

void ParamGridModel::setCurrentRow(int row) {
    if (row == current_) return;
    const int old = current_;
    current_ = row;
    // Only columns 0 and 1 (address and name) show the current-row mark, so only those are
    // refreshed, for both the old row and the new one.
    if (old >= 0 && old < rows_) Q_EMIT dataChanged(index(old, 0), index(old, 1));
    if (row >= 0 && row < rows_) Q_EMIT dataChanged(index(row, 0), index(row, 1));
}

void ParamGridModel::beginPaint() {
    // Wrapping to 0 would make every stale entry look fresh: 0 is never used.
    if (++paint_ == 0) {
        // On wraparound every stamp is cleared and paint_ restarts at 1, which no cleared entry
        // matches.
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        paint_ = 1;
    }
}

ParamGridRow ParamGridModel::rowState(int r) const {
    const ProjectModel& m = model();
    ParamGridRow row = rowRecords(m.TblParam, m.TblParamRes, r);
    if (!row.rec) return row;
    const std::size_t n = m.TblParam.size();
    // When the table's size has changed, both caches are resized to it and cleared.
    if (stamp_.size() != n) {
        stamp_.assign(n, 0u);
        changed_.assign(n, 0u);
    }
    const auto i = std::size_t(r);
    // Bits are computed once per paint stamp: a row whose 30 cells are marked in one paint
    // computes them once.
    if (stamp_[i] != paint_) {
        changed_[i] = changeBits(row, m.ProjectNastr.VerForPelta != 0);
        stamp_[i] = paint_;
    }
    row.changed = changed_[i];
    return row;
}

QString ParamGridModel::cellText(int r, int column) const {
    if (column < 0 || column >= columns_) return {};
    // Text needs no change bits.
    const ProjectModel& m = model();
    // The text path skips the cache and the comparison entirely.
    return paramCellText(rowRecords(m.TblParam, m.TblParamRes, r), column);
}

CellMark ParamGridModel::cellMark(int r, int column) const {
    if (column < 0 || column >= columns_) return CellMark::None;
    // A mark needs change bits, so it goes through the cached rowState.
    return paramCellMark(rowState(r), column, r == current_);
}

}  // namespace movra
