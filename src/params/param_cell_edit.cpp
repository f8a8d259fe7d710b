/*
 * Builds the plan for editing one cell of the parameter grid, filters the keys typed into it, and
 * writes the edited value back into the parameter table. The plan picks the editor (text, list,
 * mask, date-time picker, versions, or an in-place toggle) and its starting text, length limit,
 * key class and list items. The commit functions check the typed text, store it, or refuse it with
 * a reason for the status line. The table is shared with the project model, and a 32-bit value
 * keeps its high word in the following sec2Frmt record. Opening a toggle column already flips its
 * flag, so toggles have no commit step.
 */
#include "params/param_cell_edit.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "compiler/derived_tables.h"
#include "compiler/param_builder.h"
#include "core/special_param_table.h"
#include "core/value_format.h"
#include "lang/code_page_check.h"
#include "params/param_grid_model.h"
#include "platform/delphi_numerics.h"
#include "platform/workstation.h"

namespace movra {
namespace {

// Both the ADDRPAR editor limit and the commit's cut use this length, so a pasted longer text is
// shortened to the same size it could be typed at.
constexpr int kAddrParMax = 128;
// Four three-digit groups and three dots: 3+1+3+1+3+1+3 = 15.
constexpr int kIpv4Length = 15;

// freeNumbersInGroup starts from this full list and removes the numbers that are taken.
QStringList numbers0To99() {
    QStringList l;
    l.reserve(100);
    for (int i = 0; i < 100; ++i) l << QString::number(i);
    return l;
}

// The value field of a value column, or null.
ParamWord valueField(int column) {
    // Returns a pointer to member. It is null for non-value columns, which makes commitCellMask
    // return Unchanged.
    switch (column) {
    case PgMin: return &TParam::LOWLIM;
    case PgMax: return &TParam::HIGHLIM;
    case PgDefault: return &TParam::DEFAULTSET;
    default: return nullptr;
    }
}

// Any column other than Min and Max maps to Default, so callers pass only value columns.
PickerField pickerFieldOf(int column) {
    return column == PgMin ? PickerField::Low : column == PgMax ? PickerField::High : PickerField::Default;
}

// Undoes pickerFieldOf, so commitCellDateTime writes the same word the picker was opened on.
ParamWord pickerWord(PickerField f) {
    return f == PickerField::Low ? &TParam::LOWLIM : f == PickerField::High ? &TParam::HIGHLIM : &TParam::DEFAULTSET;
}

// The value columns (Min, Max, DefVal): list, pickers, mask or text by format.
CellEditPlan valuePlan(const std::vector<TParam>& tbl, int row, int column, int maxLength) {
    // The caller has already checked row; field is non-null because only value columns reach this
    // function.
    const TParam& p = tbl[std::size_t(row)];
    const ParamWord field = valueField(column);
    const int format = flgFormat(p.FLGPRM);
    CellEditPlan plan;
    // For NtxtFrmt the stored word is an index into the record's texts. An index past the list,
    // for example word 5 with three texts, leaves the list with no selection.
    if (format == NtxtFrmt) {
        plan.editor = CellEditor::List;
        for (const QString& t : p.Texts) plan.items << t;
        plan.selected = int(p.*field) < plan.items.size() ? int(p.*field) : -1;
        return plan;
    }
    // The high word comes from the next record whether or not that record is a second word. The
    // last row gets 0.
    const std::uint16_t hi = std::size_t(row) + 1 < tbl.size() ? tbl[std::size_t(row) + 1].*field : std::uint16_t(0);
    // The low and high words together form a 32-bit count of seconds since 1970, which is split
    // into the picker's date and time.
    if (format == UTimeFrmt) {
        plan.editor = CellEditor::DateTime;
        plan.field = pickerFieldOf(column);
        dateTimeFromUnix(pair32(p.*field, hi), plan.date, plan.time);
        return plan;
    }
    // The shown text seeds both the mask and the text editors; the list and picker cases have
    // already returned.
    PrmValueToStr(plan.text, p.*field, hi, row, true);
    // The address-like formats use a five-character group:number mask, which commitCellMask reads
    // back.
    if (format == adrFrmt || format == refJrnFmt) {
        plan.editor = CellEditor::Mask;
        plan.maxLength = 5;
        return plan;
    }
    // Every other format gets free text limited to the value keys, with keyAccepted deciding per
    // character from the record's format.
    plan.editor = CellEditor::Text;
    plan.keys = KeyClass::Value;
    // The dotted form of an address is always 15 characters long.
    plan.maxLength = format == IPv4Frmt ? kIpv4Length : maxLength;
    return plan;
}

// A selection outside the list, including a negative one, becomes -1, so the list opens with
// nothing chosen.
CellEditPlan listPlan(QStringList items, int selected) {
    CellEditPlan plan;
    plan.editor = CellEditor::List;
    plan.items = std::move(items);
    plan.selected = selected >= 0 && selected < plan.items.size() ? selected : -1;
    return plan;
}

CellEditPlan textPlan(QString text, int maxLength, KeyClass keys) {
    CellEditPlan plan;
    plan.editor = CellEditor::Text;
    plan.text = std::move(text);
    plan.maxLength = maxLength;
    plan.keys = keys;
    return plan;
}

// The flag is flipped while the plan is built. Opening the cell is the whole edit, and opening it
// again flips the flag back.
CellEditPlan toggle(TParam& p, std::uint32_t bit) {
    p.FLGPRM ^= bit;
    CellEditPlan plan;
    plan.editor = CellEditor::Toggle;
    return plan;
}

// When the text does not read, out keeps its earlier value and the caller refuses the text.
bool parseNumber(const QString& text, int& out) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) return false;
    out = v;
    return true;
}

// why may be null; the result is Refused either way, so callers can return it directly.
CommitResult refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return CommitResult::Refused;
}

// A text that reads as a number (decimal, or hexadecimal after "$" or "0x")
// but was not taken: it lies outside what the format holds.
bool readsAsNumber(const QString& text) {
    // Separates an out-of-range number from text that is not a number at all. For example, "70000"
    // for a 16-bit format reads as a number, while "abc" does not. One leading minus is dropped
    // first.
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // A hex prefix ("$", or "0x" in either case) needs at least one following character, and
        // every following character must be a hex digit.
        t.remove(0, t.startsWith(QLatin1Char('$')) ? 1 : 2);
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return std::isxdigit(c.toLatin1()) != 0; });
    }
    // A comma is accepted as the decimal separator, so "1,5" reads like "1.5".
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// Picks one of three reasons in order: an empty text, a number the format cannot hold, or text
// that is not a value in that format.
QString valueRefusal(const QString& text, int format) {
    if (text.trimmed().isEmpty()) return QStringLiteral(u"Пустое значение не сохранено: введите значение.");
    if (readsAsNumber(text))
        return QStringLiteral(u"Значение «%1» вне диапазона формата %2: не сохранено.").arg(text, GetFrmtName(format));
    return QStringLiteral(u"«%1» не является значением в формате %2: не сохранено.").arg(text, GetFrmtName(format));
}

// Field f of record `row` as a number that orders as its text does (signed,
// floating-point or unsigned by the format, the high word from the
// second-word record), with `field` given `value`: the new 32-bit value (low
// word only for a record without a second word).
double orderedWith(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value, ParamWord f) {
    // If f is the field being written, the new 32-bit value is split into words. Otherwise the
    // stored words are used, and the high word is taken only from a real second-word record. With
    // a null field, as in the format commit, every field uses its stored words.
    const std::size_t i = std::size_t(row);
    if (f == field) return orderedParamValue(tbl, row, std::uint16_t(value), std::uint16_t(value >> 16));
    return orderedParamValue(tbl, row, tbl[i].*f, hasSecondWord(tbl, row) ? tbl[i + 1].*f : std::uint16_t(0));
}

// Min above Max (either being written) is refused.
bool limitsCrossed(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value) {
    // Only a limit write can cross the limits; a change to the default is checked by
    // defaultOutsideLimits.
    if (field != &TParam::LOWLIM && field != &TParam::HIGHLIM) return false;
    return orderedWith(tbl, row, field, value, &TParam::LOWLIM) > orderedWith(tbl, row, field, value, &TParam::HIGHLIM);
}

// The value of a field as text, as the grid shows it.
QString wordText(const std::vector<TParam>& tbl, int row, ParamWord field) {
    // For NtxtFrmt the message shows the index as a number rather than the text it selects.
    const std::size_t i = std::size_t(row);
    if (flgFormat(tbl[i].FLGPRM) == NtxtFrmt) return QString::number(tbl[i].*field);
    QString text;
    PrmValueToStr(text, tbl[i].*field, i + 1 < tbl.size() ? tbl[i + 1].*field : std::uint16_t(0), row, true);
    return text;
}

// The refusal quotes the typed text for the field being written and the grid's text for the other
// limit.
QString crossedRefusal(const std::vector<TParam>& tbl, int row, ParamWord field, const QString& text) {
    const ParamWord other = field == &TParam::LOWLIM ? &TParam::HIGHLIM : &TParam::LOWLIM;
    const QString otherText = wordText(tbl, row, other);
    if (field == &TParam::LOWLIM)
        return QStringLiteral(u"Min «%1» больше Max «%2»: не сохранено.").arg(text, otherText);
    return QStringLiteral(u"Max «%1» меньше Min «%2»: не сохранено.").arg(text, otherText);
}

// Where the default stands against the limits, with `field` given `value`.
// Limits the firmware supplies, a current value (whose default nothing uses)
// and limits 0..0 (no limits, as the firmware and the setpoint files read
// them) leave the default free.
enum class DefaultPlace { Inside, Below, Above };
// Checks the default against the limits after the pending write. For example, low 0, high 100 and
// default 150 gives Above. Limits of 0..0 give Inside whatever the default is.
DefaultPlace defaultPlace(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value) {
    const TParam& p = tbl[std::size_t(row)];
    // Variable limits, second-word records and any kind containing TEK skip the check entirely.
    if (flgVarLimits(p.FLGPRM) || flgFormat(p.FLGPRM) == sec2Frmt || hasTekInKind(p)) return DefaultPlace::Inside;
    auto ordered = [&](ParamWord f) { return orderedWith(tbl, row, field, value, f); };
    const double low = ordered(&TParam::LOWLIM);
    const double high = ordered(&TParam::HIGHLIM);
    if (low == 0 && high == 0) return DefaultPlace::Inside;
    const double def = ordered(&TParam::DEFAULTSET);
    if (def < low) return DefaultPlace::Below;
    if (def > high) return DefaultPlace::Above;
    return DefaultPlace::Inside;
}

// Why moving a limit (`field` LOWLIM or HIGHLIM given `value`, `text` as
// typed) may not be taken: it would leave the default outside. Empty when it
// may.
QString limitPassesDefault(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value,
                           const QString& text) {
    // Only moving a limit can push the default out; this is the limit-side half of the check that
    // defaultOutsideLimits makes for the default.
    if (field != &TParam::LOWLIM && field != &TParam::HIGHLIM) return {};
    const QString def = wordText(tbl, row, &TParam::DEFAULTSET);
    switch (defaultPlace(tbl, row, field, value)) {
    case DefaultPlace::Below:
        return QStringLiteral(u"Min «%1» больше DefVal «%2»: не сохранено. Сначала измените DefVal.").arg(text, def);
    case DefaultPlace::Above:
        return QStringLiteral(u"Max «%1» меньше DefVal «%2»: не сохранено. Сначала измените DefVal.").arg(text, def);
    case DefaultPlace::Inside: break;
    }
    return {};
}

// Formats whose text is a plain decimal number.
bool decimalFormat(int format) {
    switch (format) {
    case int16Frmt:
    case int32Frmt:
    case uns16Frmt:
    case uns32Frmt:
    case ConfigFrmt:
    case OsUpdateFrmt: return true;
    default: return false;
    }
}


// The decimals the grid shows for a record: a based int16Frmt value has the
// view's (one in per mille, none without conversion).
int shownDecimals(const TParam& rec) {
    // For example, an int16Frmt record with 2 decimals and a base gives 1 in BaseViewPercent, 0 in
    // BaseViewRaw, and 2 in any other view.
    const int d = flgDecimals(rec.FLGPRM);
    if (flgFormat(rec.FLGPRM) != int16Frmt || flgBase(rec.FLGPRM) < 1) return d;
    switch (model().BaseViewMode) {
    case BaseViewPercent: return 1;
    case BaseViewRaw: return 0;
    default: return d;
    }
}

// The record holding group/number (group, number) in the numbering space of
// record `row` (journal references apart), other than `row` and its second
// word; -1 when none. Number 99 of group 99 is the shared "no address".
int addressHolder(const std::vector<TParam>& tbl, int row, int group, int number) {
    // The shared no-address pair is never reported as taken.
    if (group == NoGroup && number == 99) return -1;
    const bool selfJrn = flgFormat(tbl[std::size_t(row)].FLGPRM) == refJrnFmt;
    // A record is skipped if it is a second word, is in another group, or is on the other side of
    // the journal-reference split from `row`. A record that has a second word also holds its
    // number plus one; for example, 10 with a second word holds 11 as well.
    for (std::size_t j = 0; j < tbl.size(); ++j) {
        if (int(j) == row) continue;
        const TParam& o = tbl[j];
        const int fo = flgFormat(o.FLGPRM);
        if (fo == sec2Frmt || o.IDGR != group || (fo == refJrnFmt) != selfJrn) continue;
        if (o.IDPRM == number || (hasSecondWord(tbl, int(j)) && o.IDPRM + 1 == number)) return int(j);
    }
    return -1;
}

// Why record `row` may not move to group `group`: its number (both numbers
// of a 32-bit value) is another record's there. Empty when it may.
QString groupMoveRefusal(const std::vector<TParam>& tbl, int row, int group) {
    // Both numbers of a 32-bit value are checked, for example 10 and 11. The first holder found
    // names the parameter in the refusal.
    const TParam& p = tbl[std::size_t(row)];
    const int count = hasSecondWord(tbl, row) ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        const int number = p.IDPRM + k;
        const int holder = addressHolder(tbl, row, group, number);
        if (holder < 0) continue;
        return QStringLiteral(u"Адрес %1/%2 занят параметром %3: группа не изменена. Сначала выберите свободный номер.")
            .arg(group)
            .arg(number)
            .arg(tbl[std::size_t(holder)].Name);
    }
    return {};
}

// A parameter that moved keeps what refers to it by address: the special
// parameters and the work list follow it from `from` to `to` (each a code
// and the code after it for a 32-bit value), so the ECO file does not drop
// them as references to nothing.
void followAddress(const std::vector<TParam>& tbl, int from, int to, bool twoWords) {
    // Only the model's own table is followed, so edits to any other vector leave the special
    // parameters alone. For two words, a code equal to from+1 moves to to+1.
    ProjectModel& m = model();
    if (&tbl != &m.TblParam || from == to) return;
    const auto move = [&](std::uint16_t& code) {
        if (code == from) code = std::uint16_t(to);
        else if (twoWords && code == from + 1) code = std::uint16_t(to + 1);
    };
    for (const SpezU07Row& r : kSpezU07Rows) move(m.SpezPrmU07.*r.field);
    for (const SpezRV57Row& r : kSpezRV57Rows) move(m.SpezPrmRV57.*r.field);
    for (std::uint16_t& code : m.SpezPrmU07.ADR_WORK) move(code);
    for (std::uint16_t& code : m.SpezPrmRV57.ADR_WORK) move(code);
}

}  // namespace

// Renders the parsed value the way the grid would and compares it with the typed text as decimal
// numbers. It returns empty when they agree, when the row is out of range, when the format is not
// a decimal one, or when the value cannot be rendered.
QString valueNotShownBack(int row, std::uint32_t value, const QString& text) {
    if (row < 0 || std::size_t(row) >= model().TblParam.size()) return {};
    const int format = flgFormat(model().TblParam[std::size_t(row)].FLGPRM);
    if (!decimalFormat(format)) return {};
    QString shown;
    // A value of two registers is shown whole even where the table lost its
    // second word: only the low word is stored then, as before.
    const std::uint16_t hi = GetFrmtRegCount(format) == 2 ? std::uint16_t(value >> 16) : std::uint16_t(0);
    if (!PrmValueToStr(shown, std::uint16_t(value), hi, row, true) || sameDecimalNumber(text, shown)) return {};
    return QStringLiteral(u"«%1» нельзя сохранить точно: показано было бы «%2»").arg(text.trimmed(), shown);
}

// Supplies the field name used in the CP1251 refusal. Columns outside the three text fields get an
// empty name.
QString cp1251FieldName(int column) {
    switch (column) {
    case PgFullName: return QStringLiteral(u"Наименование");
    case PgAddrPar: return QStringLiteral(u"Адрес пар.");
    case PgHelp: return QStringLiteral("Help");
    default: return QString();
    }
}

// Only a write to the default is checked here, against the stored limits; a row out of range gives
// no refusal.
QString defaultOutsideLimits(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value,
                             const QString& text) {
    if (field != &TParam::DEFAULTSET || row < 0 || std::size_t(row) >= tbl.size()) return {};
    switch (defaultPlace(tbl, row, field, value)) {
    case DefaultPlace::Below:
        return QStringLiteral(u"DefVal «%1» меньше Min «%2»: не сохранено.").arg(text, wordText(tbl, row, &TParam::LOWLIM));
    case DefaultPlace::Above:
        return QStringLiteral(u"DefVal «%1» больше Max «%2»: не сохранено.").arg(text, wordText(tbl, row, &TParam::HIGHLIM));
    case DefaultPlace::Inside: break;
    }
    return {};
}

bool isCurrentValue(const TParam& p) { return isTekKind(p.Kind); }
// Matches TEK anywhere in Kind, not only as a whole kind, so it can cover more records than
// isCurrentValue.
bool hasTekInKind(const TParam& p) { return p.Kind.contains(QLatin1String("TEK")); }

// This is false for a negative index, for the last row, and when the next record is not sec2Frmt.
bool hasSecondWord(const std::vector<TParam>& tbl, int i) {
    return i >= 0 && std::size_t(i) + 1 < tbl.size() && flgFormat(tbl[std::size_t(i) + 1].FLGPRM) == sec2Frmt;
}

// Returns a plan with no editor for a row out of range, for a second-word record and for a column
// that cannot be edited. Toggle columns change tbl before returning.
CellEditPlan StartCellEdit(std::vector<TParam>& tbl, int row, int column) {
    CellEditPlan none;
    if (row < 0 || std::size_t(row) >= tbl.size()) return none;
    TParam& p = tbl[std::size_t(row)];
    const std::uint32_t f = p.FLGPRM;
    const int format = flgFormat(f);
    if (format == sec2Frmt) return none;
    const ProjectModel& m = model();
    switch (column) {
    // The name opens as text without a limit, but commitCellText refuses any text that differs
    // from the stored name.
    case PgFullName: return textPlan(p.FullName, 0, KeyClass::All);
    case PgAddrPar: return textPlan(p.ADDRPAR, kAddrParMax, KeyClass::All);
    // Min allows 10 characters and Max allows 11. An IPv4 value overrides both with 15.
    case PgMin: return valuePlan(tbl, row, column, 10);
    case PgMax: return valuePlan(tbl, row, column, 11);
    case PgUnit: {
        if (format == NtxtFrmt) return none;
        QStringList items;
        for (const TEdIzm& u : m.TblEdIzm) items << u.Text;
        // UNITRAZM is an index into the model's unit list.
        return listPlan(items, p.UNITRAZM);
    }
    case PgPower:
        if (format == NtxtFrmt) return none;
        // One octal key, so only 0..7 can be typed, which matches the range the commit accepts.
        return textPlan(QString::number(flgDecimals(f)), 1, KeyClass::Octal);
    case PgBase: {
        // Base 0 means no base, and the list index is base - 1; commitCellList stores item + 1.
        if (flgBase(f) == 0) return none;
        QStringList items;
        for (const TBaseName& b : m.BaseNames) items << b.Text;
        return listPlan(items, flgBase(f) - 1);
    }
    case PgNonVolatile:
        // Current values have no non-volatile flag to toggle.
        if (isCurrentValue(p)) return none;
        return toggle(p, flg::NonVolatile);
    case PgEditType: {
        if (hasTekInKind(p)) return none;
        QStringList items;
        // There are four edit types; the stored value is also the list index.
        for (int i = 0; i < 4; ++i) items << editTypeText(i);
        return listPlan(items, flgEditType(f));
    }
    case PgFormat: {
        // The format is locked while a base is set. This empty plan also turns off the repaint.
        if (flgBase(f) != 0) {
            none.repaint = false;
            return none;
        }
        if (format == NtxtFrmt || format == floatFrmt) return none;
        // One-register formats offer list 1 with 10 codes, and two-register formats offer list 2
        // with 6. adrFrmt appears as "refFrmt". formatList goes into the plan so the commit maps
        // the index back through the same list.
        const int list = GetFrmtRegCount(format) == 2 ? 2 : 1;
        QStringList items;
        const int count = list == 1 ? 10 : 6;
        for (int i = 0; i < count; ++i) {
            const int code = FrmtIndexToCode(list, i);
            items << (code == adrFrmt ? QStringLiteral("refFrmt") : GetFrmtName(code));
        }
        CellEditPlan plan = listPlan(items, FrmtCodeToIndex(list, format));
        plan.formatList = list;
        return plan;
    }
    case PgDefault:
        if (hasTekInKind(p)) return none;
        return valuePlan(tbl, row, column, 10);
    case PgHelp: return textPlan(p.OFSHLP, 0, KeyClass::All);
    // The group is typed as up to two decimal digits.
    case PgGroup: return textPlan(QString::number(p.IDGR), 2, KeyClass::Decimal);
    case PgNumber: {
        // The record's own number is selected, so leaving the list without a
        // choice keeps it; without it in the list nothing is selected.
        const QStringList free = freeNumbersInGroup(tbl, row);
        return listPlan(free, int(free.indexOf(QString::number(p.IDPRM))));
    }
    case PgMasterView: return toggle(p, flg::MasterView);
    case PgMasterEdit: return hasTekInKind(p) ? none : toggle(p, flg::MasterEdit);
    case PgTechnView: return toggle(p, flg::TechnView);
    case PgTechnEdit: return hasTekInKind(p) ? none : toggle(p, flg::TechnEdit);
    case PgUserView: return toggle(p, flg::UserView);
    case PgUserEdit: return hasTekInKind(p) ? none : toggle(p, flg::UserEdit);
    case PgMask:
    // Both columns edit the same SHORTNAME field as eight hex digits.
    case PgExtraFlags: return textPlan(IntToHex(p.SHORTNAME, 8), 8, KeyClass::Hex);
    case PgFunc: return listPlan(derivedTables().FunctTextList, flgFunc(f));
    case PgVersion: {
        CellEditPlan plan;
        // The versions editor starts from the whole VER word, which commitCellVersions replaces.
        plan.editor = CellEditor::Versions;
        plan.versions = p.VER;
        return plan;
    }
    default: return none;
    }
}

// Numbers held by other records of the same group and the same journal split are removed. A holder
// with a second word also removes the number after its own.
QStringList freeNumbersInGroup(const std::vector<TParam>& tbl, int row) {
    QStringList list = numbers0To99();
    if (row < 0 || std::size_t(row) >= tbl.size()) return list;
    const TParam& self = tbl[std::size_t(row)];
    const bool selfJrn = flgFormat(self.FLGPRM) == refJrnFmt;
    for (std::size_t j = 0; j < tbl.size(); ++j) {
        if (int(j) == row) continue;
        const TParam& o = tbl[j];
        const int fo = flgFormat(o.FLGPRM);
        if (fo == sec2Frmt || o.IDGR != self.IDGR || (fo == refJrnFmt) != selfJrn) continue;
        list.removeOne(QString::number(o.IDPRM));
        if (hasSecondWord(tbl, int(j))) list.removeOne(QString::number(int(o.IDPRM) + 1));
    }
    if (hasSecondWord(tbl, row)) {
        // Two consecutive numbers are needed: n only when n + 1 is free too.
        const QStringList before = list;
        for (int i = 0; i <= 97; ++i)
            if (!before.contains(QString::number(i + 1))) list.removeOne(QString::number(i));
        // 98 would need 99 as well, so it is always dropped for a two-word record.
        list.removeOne(QStringLiteral("98"));
    }
    // In NoGroup, 99 is the shared no-address, so it is always offered there.
    if (self.IDGR == NoGroup && !list.contains(QStringLiteral("99"))) list << QStringLiteral("99");
    return list;
}

// Value keys always accept digits and backspace; other keys depend on the record's format. For
// example, uns16Frmt with 0 shown decimals refuses "." while int16Frmt accepts "-".
bool keyAccepted(KeyClass keys, QChar ch, const TParam& rec) {
    const bool backspace = ch == QChar(8);
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    switch (keys) {
    case KeyClass::All: return true;
    case KeyClass::Decimal: return digit || backspace;
    case KeyClass::Octal: return (ch >= QLatin1Char('0') && ch <= QLatin1Char('7')) || backspace;
    case KeyClass::Hex: return digit || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) ||
                               (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'));
    case KeyClass::Value: break;
    }
    if (digit || backspace) return true;
    const int format = flgFormat(rec.FLGPRM);
    // The point is offered where the cell shows decimals, in the view shown.
    const bool decimals = shownDecimals(rec) != 0;
    const bool point = ch == QLatin1Char(',') || ch == QLatin1Char('.');
    const Workstation& ws = workstation();
    switch (format) {
    case Hex16Frmt:
    case Hex32Frmt:
        return ch == QLatin1Char('$') || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) ||
               (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'));
    case int16Frmt:
    case int32Frmt: return ch == QLatin1Char('-') || (point && decimals);
    case uns16Frmt:
    case uns32Frmt:
    case ConfigFrmt:
    case OsUpdateFrmt: return point && decimals;
    case floatFrmt: return point || ch == QLatin1Char('-');
    case HourMinFrmt:
    case MinSecFrmt:
    // Time formats accept only the workstation's time separator, and the month-day format only its
    // date separator.
    case HmsFrmt: return ch == ws.timeSeparator;
    case MonDayFrmt: return ch == ws.dateSeparator;
    default: return false;
    }
}

bool isIpv4Entry(KeyClass keys, const TParam& rec) {
    return keys == KeyClass::Value && flgFormat(rec.FLGPRM) == IPv4Frmt;
}

Ipv4Typed ipv4Type(const QString& text, int caret, int selStart, int selLength, QChar digit) {
    QString t = text;
    int at = caret;
    if (selLength > 0) {
        selStart = std::clamp(selStart, 0, int(t.size()));
        t.remove(selStart, selLength);
        at = selStart;
    }
    at = std::clamp(at, 0, int(t.size()));
    t.insert(at, digit);
    t.truncate(kIpv4Length);
    t.remove(QLatin1Char('.'));
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (i > 0 && i % 3 == 0) out += QLatin1Char('.');
        out += t[i];
    }
    // Pad with zeros, dots where the grouping puts them.
    while (out.size() < kIpv4Length) out += (out.size() % 4 == 3) ? QLatin1Char('.') : QLatin1Char('0');
    out.truncate(kIpv4Length);
    Ipv4Typed r;
    r.text = out;
    // The caret after the typed digit: a digit typed just before a dot lands
    // behind it.
    r.caret = at + 1 + ((at == 3 || at == 7 || at == 11) ? 1 : 0);
    r.caret = std::min(r.caret, int(kIpv4Length));
    return r;
}

// Typed text that is not a list item leaves the current selection as it was.
int listItemForText(const QStringList& items, const QString& text, int selected) {
    const int i = int(items.indexOf(text));
    return i >= 0 ? i : selected;
}

// Milliseconds are dropped. For example, 1970-01-02 00:00:01 gives 86401.
std::uint32_t unixFromDateTime(const QDate& date, const QTime& time) {
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 secs = QTime(0, 0).secsTo(QTime(time.hour(), time.minute(), time.second()));
    return std::uint32_t(days * 86400 + secs);
}

// The inverse split: 86401 gives 1970-01-02 and 00:00:01.
void dateTimeFromUnix(std::uint32_t seconds, QDate& date, QTime& time) {
    date = QDate(1970, 1, 1).addDays(qint64(seconds / 86400));
    time = QTime(0, 0).addSecs(int(seconds % 86400));
}

// Returns Unchanged when the row is out of range, for a column that has no text commit, or when
// the stored record ends up equal to the copy in before.
CommitResult commitCellText(std::vector<TParam>& tbl, int row, int column, const QString& text, QString* why,
                            bool checkLimits) {
    if (row < 0 || std::size_t(row) >= tbl.size()) return CommitResult::Unchanged;
    TParam& p = tbl[std::size_t(row)];
    const TParam before = p;
    int n = 0;
    // The texts go to the ECO file, which is CP1251: a character it cannot
    // hold would come back as "?".
    if (column == PgFullName || column == PgAddrPar || column == PgHelp)
        if (const QString lost = cp1251FieldRefusal(text, cp1251FieldName(column)); !lost.isEmpty())
            return refuse(why, lost);
    switch (column) {
    case PgFullName:
        // The name is the schematic's: the build takes it from the netlist,
        // as the workbook import says when it refuses one.
        if (text == p.FullName) return CommitResult::Unchanged;
        return refuse(why, QStringLiteral(u"Наименование задается в схеме, здесь не меняется: «%1» не сохранено.")
                               .arg(text));
    case PgAddrPar: p.ADDRPAR = text.left(kAddrParMax); break;
    case PgMin:
    case PgMax:
    case PgDefault: {
        const ParamWord field = valueField(column);
        // Limits the firmware takes from nets: a value typed here would reach
        // only the console image, as the workbook import says when it refuses one.
        if (column != PgDefault && flgVarLimits(p.FLGPRM))
            return refuse(why, QStringLiteral(u"Пределы задаются переменными (цепями схемы), здесь не меняются: «%1» "
                                              u"не сохранено.")
                                   .arg(text));
        // An empty text is refused before parsing; the row passed with the text lets the parser
        // read it in that record's format.
        std::uint32_t v = 0;
        if (text.trimmed().isEmpty() || !StrToPrmValue(text, v, std::uint16_t(row), true))
            return refuse(why, valueRefusal(text, flgFormat(p.FLGPRM)));
        // When checkLimits is false, only the parse has to succeed; the display-back, crossing and
        // default checks are skipped.
        if (checkLimits) {
            if (const QString back = valueNotShownBack(row, v, text); !back.isEmpty())
                return refuse(why, back + QStringLiteral(u". Не сохранено."));
            if (limitsCrossed(tbl, row, field, v)) return refuse(why, crossedRefusal(tbl, row, field, text));
            if (const QString outside = defaultOutsideLimits(tbl, row, field, v, text); !outside.isEmpty())
                return refuse(why, outside);
            if (const QString passed = limitPassesDefault(tbl, row, field, v, text); !passed.isEmpty())
                return refuse(why, passed);
        }
        // The result is Unchanged only when the low word matches and, for a two-word value, the
        // high word matches too.
        const bool second = hasSecondWord(tbl, row);
        if (p.*field == std::uint16_t(v) && (!second || tbl[std::size_t(row) + 1].*field == std::uint16_t(v >> 16)))
            return CommitResult::Unchanged;
        p.*field = std::uint16_t(v);
        // The high word is written only to a real second-word record; otherwise it is dropped.
        if (second) tbl[std::size_t(row) + 1].*field = std::uint16_t(v >> 16);
        return CommitResult::Stored;
    }
    case PgPower:
        // The power is stored in the flags' decimals field, 0..7.
        if (!parseNumber(text, n) || n < 0 || n > 7)
            return refuse(why, QStringLiteral(u"Степень — одна цифра от 0 до 7: «%1» не сохранено.").arg(text));
        p.FLGPRM = flgWithDecimals(p.FLGPRM, n);
        break;
    case PgHelp: p.OFSHLP = text; break;
    case PgGroup: {
        // For a journal reference the group is a journal number, which must exist.
        if (!parseNumber(text, n) || n < 0 || n > NoGroup)
            return refuse(why, QStringLiteral(u"Номер группы — число от 0 до 99: «%1» не сохранено.").arg(text));
        // A journal reference names an existing journal.
        if (flgFormat(p.FLGPRM) == refJrnFmt && !JrnKeyExists(unsigned(n)))
            return refuse(why, QStringLiteral(u"Журнала с номером %1 нет: группа не изменена.").arg(n));
        // Re-entering the same group stores nothing and does not run the address check.
        if (n == p.IDGR) return CommitResult::Unchanged;
        if (const QString taken = groupMoveRefusal(tbl, row, n); !taken.isEmpty()) return refuse(why, taken);
        const bool second = hasSecondWord(tbl, row);
        // Special parameters and the work list are moved to the new code before IDGR changes;
        // journal references are not followed.
        if (flgFormat(p.FLGPRM) != refJrnFmt) followAddress(tbl, prmCode(p.IDGR, p.IDPRM), prmCode(n, p.IDPRM), second);
        p.IDGR = std::uint8_t(n);
        // The second-word record's group is kept in step with its main record.
        if (second) tbl[std::size_t(row) + 1].IDGR = std::uint8_t(n);
        break;
    }
    case PgMask:
    case PgExtraFlags: {
        std::int64_t v = 0;
        const QString t = text.trimmed();
        // The "$" prefix makes the parser read the text as hex. The value must fit in
        // 0..0xFFFFFFFF, so a minus sign or a ninth nonzero digit is refused.
        if (t.isEmpty() || !TryStrToInt64(QLatin1Char('$') + t, v) || v < 0 || v > 0xFFFFFFFFll)
            return refuse(why, QStringLiteral(u"«%1» не является шестнадцатеричным числом (до 8 цифр 0–9, A–F): "
                                              u"не сохранено.")
                                   .arg(text));
        p.SHORTNAME = std::uint32_t(v);
        break;
    }
    default: return CommitResult::Unchanged;
    }
    // A group commit on a two-word record counts as Stored even when only row itself is compared.
    const bool secondChanged = column == PgGroup && hasSecondWord(tbl, row);
    return p == before && !secondChanged ? CommitResult::Unchanged : CommitResult::Stored;
}

CommitResult commitCellList(std::vector<TParam>& tbl, int row, int column, int item, const QString& itemText,
                            int formatList, QString* why) {
    // A negative item, meaning no choice was made, stores nothing.
    if (row < 0 || std::size_t(row) >= tbl.size() || item < 0) return CommitResult::Unchanged;
    TParam& p = tbl[std::size_t(row)];
    switch (column) {
    case PgMin:
    case PgMax:
    case PgDefault: {
        const ParamWord field = valueField(column);
        // For NtxtFrmt the item index is the stored word, and only the low word is written.
        if (limitsCrossed(tbl, row, field, std::uint32_t(item)))
            return refuse(why, crossedRefusal(tbl, row, field, QString::number(item)));
        if (const QString outside = defaultOutsideLimits(tbl, row, field, std::uint32_t(item), itemText);
            !outside.isEmpty())
            return refuse(why, outside);
        if (const QString passed = limitPassesDefault(tbl, row, field, std::uint32_t(item), itemText);
            !passed.isEmpty())
            return refuse(why, passed);
        p.*field = std::uint16_t(item);
        break;
    }
    case PgUnit: p.UNITRAZM = std::uint16_t(item); break;
    // Stored as item + 1 to match the base - 1 the plan selected.
    case PgBase: p.FLGPRM = flgWithBase(p.FLGPRM, item + 1); break;
    case PgEditType: p.FLGPRM = flgWithEditType(p.FLGPRM, item); break;
    case PgFormat: {
        // Any other list number means the plan did not come from the format column.
        if (formatList != 1 && formatList != 2) return CommitResult::Unchanged;
        // The words stay; read in the new format they must still be limits
        // around the default.
        const std::uint32_t before = p.FLGPRM;
        p.FLGPRM = flgWithFormat(p.FLGPRM, FrmtIndexToCode(formatList, item));
        QString broken;
        // A null field makes orderedWith read only the stored words, now interpreted in the new
        // format.
        if (orderedWith(tbl, row, nullptr, 0, &TParam::LOWLIM) > orderedWith(tbl, row, nullptr, 0, &TParam::HIGHLIM))
            broken = QStringLiteral(u"Min «%1» больше Max «%2»")
                         .arg(wordText(tbl, row, &TParam::LOWLIM), wordText(tbl, row, &TParam::HIGHLIM));
        else if (const DefaultPlace place = defaultPlace(tbl, row, nullptr, 0); place != DefaultPlace::Inside)
            broken = QStringLiteral(u"DefVal «%1» %2 «%3»")
                         .arg(wordText(tbl, row, &TParam::DEFAULTSET),
                              place == DefaultPlace::Below ? QStringLiteral(u"меньше Min") : QStringLiteral(u"больше Max"),
                              wordText(tbl, row, place == DefaultPlace::Below ? &TParam::LOWLIM : &TParam::HIGHLIM));
        if (!broken.isEmpty()) {
            const QString name = itemText.isEmpty() ? GetFrmtName(flgFormat(p.FLGPRM)) : itemText;
            // The old flags are restored before refusing, so a refused format leaves the record as
            // it was.
            p.FLGPRM = before;
            return refuse(why, QStringLiteral(u"В формате %1 %2: формат не изменен. Сначала измените Min, Max или DefVal.")
                                   .arg(name, broken));
        }
        break;
    }
    case PgNumber: {
        int n = 0;
        // A number that does not read, or is outside 0..99, stores nothing and gives no reason.
        if (!parseNumber(itemText, n) || n < 0 || n > 99) return CommitResult::Unchanged;
        if (flgFormat(p.FLGPRM) != refJrnFmt)
            followAddress(tbl, prmCode(p.IDGR, p.IDPRM), prmCode(p.IDGR, n), hasSecondWord(tbl, row));
        p.IDPRM = std::uint8_t(n);
        // The second word takes n + 1, but 99 stays 99, the shared no-address.
        if (hasSecondWord(tbl, row)) tbl[std::size_t(row) + 1].IDPRM = std::uint8_t(n > 98 ? n : n + 1);
        break;
    }
    case PgFunc: p.FLGPRM = flgWithFunc(p.FLGPRM, item); break;
    default: return CommitResult::Unchanged;
    }
    return CommitResult::Stored;
}

// Mask blanks and underscores become zeros, so "1_:2 " reads as "10:20". Only the low word is
// stored.
CommitResult commitCellMask(std::vector<TParam>& tbl, int row, int column, const QString& text, QString* why) {
    const ParamWord field = valueField(column);
    if (!field || row < 0 || std::size_t(row) >= tbl.size()) return CommitResult::Unchanged;
    QString t = text;
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    t.replace(QLatin1Char('_'), QLatin1Char('0'));
    std::uint32_t v = 0;
    if (!StrToPrmValue(t, v, std::uint16_t(row), true))
        return refuse(why, QStringLiteral(u"«%1» не является группой и номером «гг:нн»: не сохранено.").arg(text));
    tbl[std::size_t(row)].*field = std::uint16_t(v);
    return CommitResult::Stored;
}

CommitResult commitCellDateTime(std::vector<TParam>& tbl, int row, PickerField field, const QDate& date,
                                const QTime& time) {
    // An invalid date stores nothing; an invalid time is taken as midnight.
    if (row < 0 || std::size_t(row) >= tbl.size() || !date.isValid()) return CommitResult::Unchanged;
    const std::uint32_t v = unixFromDateTime(date, time.isValid() ? time : QTime(0, 0));
    const ParamWord w = pickerWord(field);
    tbl[std::size_t(row)].*w = std::uint16_t(v);
    // The high word goes to the next record whenever one exists, whatever its format.
    if (std::size_t(row) + 1 < tbl.size()) tbl[std::size_t(row) + 1].*w = std::uint16_t(v >> 16);
    return CommitResult::Stored;
}

// The editor's whole word replaces VER with no check, so every call on a valid row reports Stored.
CommitResult commitCellVersions(std::vector<TParam>& tbl, int row, std::uint16_t word) {
    if (row < 0 || std::size_t(row) >= tbl.size()) return CommitResult::Unchanged;
    tbl[std::size_t(row)].VER = word;
    return CommitResult::Stored;
}

}  // namespace movra
