/*
 * Keeps the two lists of parameter codes open to SCADA, current values (Tek) and setpoints (Ust),
 * plus a separate table of parameters with limits for SCADA, and drives the grids that edit them.
 * Free functions select, delete and check codes in DefaultASU, where each list has a code vector
 * and a stored count beside it. ConsoleDefaultASUPage shows each list in its own grid, rebuilt by
 * refill after changes, with grid row r standing for position r-1. ConsoleLimitASUPage edits
 * MassLimitPrmASU_z through its grid: its buttons write the grid, copy the whole grid back into
 * the table, and redraw from the table.
 */
#include "console/console_scada_access.h"

#include <QFileInfo>

#include <algorithm>

#include "compiler/derived_tables.h"
#include "console/console_events.h"
#include "console/console_key_decls.h"
#include "console/console_ini.h"
#include "console/console_refs.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kAccessNoParam = u"<параметр отсутствует>";
const char16_t* const kAccessSecondWord = u"<второе слово параметра>";
const char16_t* const kAccessAlreadyChosen = u"Параметр уже выбран!";
const char16_t* const kAccessIdUndefined = u"ID неопределен !!!";

// openPicker is the one hook in the set, and it is listed as required.
HookList hookList(const ConsoleAccessHooks& s) { return {requiredHook("openPicker", s.openPicker)}; }

// One hook set for the process, created on first use.
ConsoleAccessHooks& consoleAccessHooks() {
    static ConsoleAccessHooks hooks;
    return hooks;
}

// Shows a code as four upper-case hex digits followed by its decimal value: 300 gives $012C(300).
QString accessCodeText(std::uint16_t code) {
    return QStringLiteral("$") + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral("(") + QString::number(code) + QStringLiteral(")");
}

// Both accessors return references into DefaultASU, so callers edit the stored list and count in
// place.
std::vector<std::uint16_t>& accessCodes(AccessList list) {
    TDefaultASU& a = consoleTables().DefaultASU;
    return list == AccessList::Tek ? a.AdrPrmTek : a.AdrPrmUst;
}

std::uint16_t& accessCount(AccessList list) {
    TDefaultASU& a = consoleTables().DefaultASU;
    return list == AccessList::Tek ? a.CountTek : a.CountUst;
}

// Removes positions first through last inclusive and keeps the rest in order. If first > last, or
// the positions lie outside the list, nothing is removed, and the count is then set to the
// remaining size.
void DeleteDefaultASU(int first, int last, AccessList list) {
    auto& codes = accessCodes(list);
    if (codes.empty()) return;
    std::vector<std::uint16_t> kept;
    kept.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (int(i) < first || int(i) > last) kept.push_back(codes[i]);
    codes = std::move(kept);
    accessCount(list) = std::uint16_t(codes.size());
}

// Each code is checked in turn. A missing parameter or an upper register ends its checks, while a
// kind mismatch is reported and the repeat check still runs.
QStringList AccessCodesWithoutParameter() {
    QStringList out;
    // One index snapshot serves every lookup of both lists.
    const ParamIndexSnapshot index(model().TblParam);
    const QString file = QFileInfo(consoleIniPath(QStringLiteral("Dostup_ASU.ini"))).fileName();
    const auto& tbl = model().TblParam;
    for (AccessList list : {AccessList::Tek, AccessList::Ust}) {
        const auto& codes = accessCodes(list);
        const QString key = declaredKeyText(asuKeyDecls(), "DefaultASU", list == AccessList::Tek ? "AdrPrmTek" : "AdrPrmUst");
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int p = index.indexGrNum(prmCodeGroup(codes[i]), prmCodeNumber(codes[i]));
            // Every line starts with the file, the declared key with its position, and the code in
            // decimal.
            const QString at = QStringLiteral(u"Файл %1: [DefaultASU] %2%3 = \"%4\": ").arg(file, key).arg(i).arg(codes[i]);
            if (p < 0) {
                out << at + QStringLiteral(u"нет параметра с этим адресом");
                continue;
            }
            // The upper register of a 32-bit parameter has a row of its own
            // but is no parameter: SCADA would get half of its owner.
            if (const QString upper = UpperRegisterText(tbl, p); !upper.isEmpty()) {
                out << at + QStringLiteral(u"это ") + upper;
                continue;
            }
            // The current-value list takes current values, the setpoint list
            // the others, as their pickers offer them: a parameter of the
            // other kind would reach SCADA under the wrong access.
            const TParam& prm = model().TblParam[std::size_t(p)];
            const bool tek = isTekKind(prm.Kind);
            if (tek != (list == AccessList::Tek))
                out << at + (tek ? QStringLiteral(u"%1 — текущий параметр (%2), а это список уставок")
                                 : QStringLiteral(u"%1 — уставка (%2), а это список текущих параметров"))
                                .arg(prm.Name, prm.Kind.trimmed());
            // One parameter twice: SCADA would get two entries of one register.
            if (const QString twice = RepeatedCodeText(codes, i, prm.Name); !twice.isEmpty()) out << at + twice;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Main page

namespace {

// Eight headings, one for each grid column set in InitGridsDefaultASU.
const char16_t* const kAccessHeads[] = {u"№ п/п",  u"compInst",     u"Адрес 16c/с(10c/c)", u"Группа",
                                        u"№ в группе", u"Наименование", u"Един. измер.",       u"Степень"};

}  // namespace

ConsoleDefaultASUPage::ConsoleDefaultASUPage() { InitGridsDefaultASU(); }

// Row 0 is the heading, so row r is position r-1. The answer is false for rows beyond the flags
// refill last set and for rows whose code showed no parameter.
bool ConsoleDefaultASUPage::rowShowsParameter(AccessList list, int row) const {
    const auto& shown = list == AccessList::Tek ? shownTek_ : shownUst_;
    return row >= 1 && std::size_t(row - 1) < shown.size() && shown[std::size_t(row - 1)];
}

void ConsoleDefaultASUPage::InitGridsDefaultASU() {
    for (AccessList list : {AccessList::Tek, AccessList::Ust}) {
        ConsoleGridModel& g = grid(list);
        g.setColCount(8);
        // With a stored count of zero the grid gets one blank data row; otherwise it gets one row
        // per code plus the heading.
        g.setRowCount(accessCount(list) != 0 ? int(accessCodes(list).size()) + 1 : 2);
        g.setRow(1);
        QStringList heads;
        for (const char16_t* h : kAccessHeads) heads << QString::fromUtf16(h);
        g.setRowTexts(0, heads);
    }
}

void ConsoleDefaultASUPage::refill(AccessList list) {
    ConsoleGridModel& g = grid(list);
    auto& shown = list == AccessList::Tek ? shownTek_ : shownUst_;
    const auto& codes = accessCodes(list);
    // The flags are reset first, so after a failed fill the positions not reached count as showing
    // no parameter.
    shown.assign(codes.size(), false);
    // Shrinking to two rows and clearing row 1 leaves a single blank data row when the list is
    // empty.
    g.setRowCount(2);
    g.clearRow(1);
    try {
        // Every position keeps its row, so that a selected row is always the
        // position the Delete key removes; a code without a parameter to show
        // says so in the name column.
        g.setRowCount(std::max<int>(1, int(codes.size())) + 1);
        const auto& tbl = model().TblParam;
        const ParamIndexSnapshot index(tbl);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::uint16_t c = codes[i];
            const int group = prmCodeGroup(c);
            const int number = prmCodeNumber(c);
            const int k = index.indexGrNum(group, number);
            const int r = int(i) + 1;
            g.clearRow(r);
            // Columns: 0 position, 1 short name, 2 code, 3 group, 4 number in group, 5 full name,
            // 6 unit, 7 decimals.
            g.setCell(r, 0, QString::number(i));
            g.setCell(r, 2, accessCodeText(c));
            g.setCell(r, 3, QString::number(group));
            g.setCell(r, 4, QString::number(number));
            if (k < 0) {
                g.setCell(r, 5, QString::fromUtf16(kAccessNoParam));
                continue;
            }
            const TParam& p = tbl[std::size_t(k)];
            // A parameter whose format field is 0 is shown as a second word and gets no name, unit
            // or decimals.
            if (flgFormat(p.FLGPRM) == 0) {
                g.setCell(r, 5, QString::fromUtf16(kAccessSecondWord));
                continue;
            }
            g.setCell(r, 1, p.Name);
            g.setCell(r, 5, p.FullName);
            g.setCell(r, 6, UnitTextPrmGrNum(group, number));
            g.setCell(r, 7, QString::number(flgDecimals(p.FLGPRM)));
            shown[i] = true;
        }
    } catch (...) {
        // The filling ends where it failed, without a message.
    }
}

void ConsoleDefaultASUPage::openPicker(AccessList list) {
    // The picker gets a callback that refills this list when it changes it. The list is refilled
    // once more on return, or only then when no hook is set.
    if (const auto& open = consoleAccessHooks().openPicker) open(list, [this, list] { refill(list); });
    refill(list);
}

void ConsoleDefaultASUPage::SpeedButton20Click() {
    for (AccessList list : {AccessList::Tek, AccessList::Ust}) {
        auto& codes = accessCodes(list);
        // Every code stays, repeated ones included; none is added.
        if (!codes.empty()) std::stable_sort(codes.begin(), codes.end());
    }
    refill(AccessList::Tek);
    refill(AccessList::Ust);
}

void ConsoleDefaultASUPage::SpeedButton19Click() {
    for (AccessList list : {AccessList::Tek, AccessList::Ust}) {
        auto& codes = accessCodes(list);
        // Lists that are already empty are not refilled.
        if (codes.empty()) continue;
        codes.clear();
        accessCount(list) = 0;
        refill(list);
    }
}

void ConsoleDefaultASUPage::KeyDown(AccessList list, int virtualKey) {
    // 46 is the Windows virtual-key code for Delete; other keys do nothing.
    if (virtualKey != 46) return;
    ConsoleGridModel& g = grid(list);
    const int top = g.selectionTop();
    // Selected rows map to positions one lower. A selection that starts on the heading passes -1,
    // which removes nothing extra.
    DeleteDefaultASU(top - 1, g.selectionBottom() - 1, list);
    refill(list);
    // The selection returns to its old top row, which now holds the next code.
    g.setRow(top);
}

// ---------------------------------------------------------------------------
// List of parameters open to SCADA

namespace {

TMasPrmDop_type& limits() { return consoleTables().MassLimitPrmASU_z; }

// On the first row other than position skip that matches, shows the already-chosen message and
// returns true.
template <typename Match>
bool findLimitRow(int skip, Match match) {
    const auto& l = limits();
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (int(i) == skip || !match(l[i])) continue;
        dialogs().showMessage(QString::fromUtf16(kAccessAlreadyChosen));
        return true;
    }
    return false;
}

}  // namespace

// Position -1 skips no row, so every row is checked.
bool LimitPrmASUHasID(std::uint32_t id) { return LimitPrmASUHasOtherID(-1, id); }
bool LimitPrmASUHasPair(int group, int number) { return LimitPrmASUHasOtherPair(-1, group, number); }
bool LimitPrmASUHasOtherID(int position, std::uint32_t id) {
    return findLimitRow(position, [id](const TPrmDop_type& r) { return r.ID == id; });
}
bool LimitPrmASUHasOtherPair(int position, int group, int number) {
    return findLimitRow(position, [=](const TPrmDop_type& r) { return r.Gr == group && r.InGr == number; });
}

void DeleteLimitPrmASU(int position) {
    auto& l = limits();
    // Positions outside the table are ignored, so the heading row's -1 deletes nothing.
    if (position < 0 || std::size_t(position) >= l.size()) return;
    l.erase(l.begin() + position);
}

ConsoleLimitASUPage::ConsoleLimitASUPage(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : locks_(locks),
      refs_(RefTableKind::LimitASU, {&grid_, &group_, &number_, &id_, &fullName_, &symbol_, &grNum_, nullptr}, locks,
            std::move(bounded)) {
    // refs_ takes the table size from the limits table, writes an edited row back by copying the
    // whole grid, and redraws through RefrLimitPrmASU.
    refs_.tableRows = [] { return int(limits().size()); };
    refs_.writeRow = [this](int) { GridToLimitPrmASU(); };
    refs_.refill = [this] { RefrLimitPrmASU(); };
    movra::InitGridLimitPrmASU(grid_);
}

// A nonzero YesBaseID makes the page pick parameters by ID instead of by group and number.
bool ConsoleLimitASUPage::baseId() const { return model().ProjectNastr.YesBaseID != 0; }

void ConsoleLimitASUPage::InitGridLimitPrmASU() { movra::InitGridLimitPrmASU(grid_); }

void ConsoleLimitASUPage::RefrLimitPrmASU() {
    const auto& l = limits();
    grid_.setRowCount(2);
    grid_.clearRow(1);
    grid_.setRowCount(std::max<int>(1, int(l.size())) + 1);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const TPrmDop_type& p = l[i];
        // Columns: 0 position, 1 name, 2 ID, 3 group, 4 number in group, 5 symbol.
        grid_.setRowTexts(int(i) + 1, {QString::number(i), p.Name, QString::number(p.ID), QString::number(p.Gr),
                                       QString::number(p.InGr), p.Sym});
    }
    // With the heading selected or an empty table, the editors are reset to zero and the labels
    // are blanked.
    if (grid_.row() == 0 || l.empty()) {
        group_.setValue(0);
        number_.setValue(0);
        id_.setValue(0);
        fullName_.clear();
        symbol_.clear();
        grNum_.clear();
        return;
    }
    // A selected row past the table's end falls back to the last entry.
    const TPrmDop_type& p = l[std::size_t(std::min<int>(grid_.row(), int(l.size())) - 1)];
    group_.setValue(p.Gr);
    number_.setValue(p.InGr);
    id_.setValue(int(p.ID));
    // The spins' handlers have shown their own texts; the labels show the row.
    const ConsoleParamLookup look;
    fullName_ = p.Name;
    symbol_ = p.Sym;
    // The group and number here come from the ID lookup, so they can differ from the row's own Gr
    // and InGr.
    grNum_ = QStringLiteral("(") + QString::number(look.groupById(p.ID)) + QStringLiteral(", ") +
             QString::number(look.numberById(p.ID)) + QStringLiteral(")");
}

void ConsoleLimitASUPage::GridToLimitPrmASU() {
    auto& l = limits();
    l.clear();
    // An empty grid, or a first row with no ID, leaves the table empty: that is the blank row of
    // an empty list.
    if (grid_.dataRows() < 1 || grid_.cell(1, 2).isEmpty()) return;
    l.resize(std::size_t(grid_.dataRows()));
    for (int r = 1; r < grid_.rowCount(); ++r) {
        TPrmDop_type& p = l[std::size_t(r - 1)];
        std::int32_t gr = 0, inGr = 0;
        std::uint32_t id = 0;
        // A row whose ID, group or number does not parse becomes an all-zero entry with no name or
        // symbol, and it keeps its position.
        if (!parseUnsignedId(grid_.cell(r, 2).trimmed(), id) || !TryStrToInt(grid_.cell(r, 3), gr) ||
            !TryStrToInt(grid_.cell(r, 4), inGr)) {
            p.ID = 0;
            p.Gr = 0;
            p.InGr = 0;
            continue;
        }
        p.ID = id;
        p.Gr = gr;
        p.InGr = inGr;
        p.Name = grid_.cell(r, 1);
        p.Sym = grid_.cell(r, 5);
    }
}

void ConsoleLimitASUPage::writeRefCells(int r, bool ids, std::uint32_t id, int group, int number) {
    const ConsoleParamLookup look;
    // With IDs, every cell is derived from the ID. Otherwise the cells come from the group and
    // number, and the ID is looked up from them.
    if (ids) {
        grid_.setCell(r, 1, look.textById(id));
        grid_.setCell(r, 2, QString::number(id));
        grid_.setCell(r, 3, QString::number(look.groupById(id)));
        grid_.setCell(r, 4, QString::number(look.numberById(id)));
        grid_.setCell(r, 5, look.nameById(id));
    } else {
        grid_.setCell(r, 1, look.text(group, number));
        grid_.setCell(r, 2, QString::number(look.id(group, number)));
        grid_.setCell(r, 3, QString::number(group));
        grid_.setCell(r, 4, QString::number(number));
        grid_.setCell(r, 5, look.name(group, number));
    }
}

void ConsoleLimitASUPage::Butt21Click() {
    int remembered = grid_.row();
    const bool ids = baseId();
    const auto id = std::uint32_t(id_.value());
    const int group = group_.value();
    const int number = number_.value();
    // In ID mode, an ID of 0 means none was chosen.
    if (ids && id == 0) {
        dialogs().showMessage(QString::fromUtf16(kAccessIdUndefined));
        return;
    }
    // A row names a parameter the project has.
    if (!consoleParamExists(QStringLiteral(u"Параметр"), id, group, number, ids, ConsoleParamLookup())) return;
    // A duplicate has already been announced by the check; the grid is then only written back and
    // redrawn.
    if (!(ids ? LimitPrmASUHasID(id) : LimitPrmASUHasPair(group, number))) {
        // The grids flag stays set only while the new row is written.
        locks_.grids = true;
        // The empty row of an empty list takes the first parameter.
        const bool emptyList = grid_.rowCount() == 2 && grid_.cell(1, 0).isEmpty();
        if (!emptyList) grid_.setRowCount(grid_.rowCount() + 1);
        const int last = grid_.rowCount() - 1;
        grid_.clearRow(last);
        // The position cell is the new row's index less one: in a grid with a heading and three
        // rows, it is 2.
        grid_.setCell(last, 0, QString::number(grid_.rowCount() - 2));
        writeRefCells(last, ids, id, group, number);
        grid_.setRow(last);
        remembered = last;
        locks_.grids = false;
    }
    // The grid is copied back and redrawn whether or not a row was added, and the remembered row
    // is reselected.
    GridToLimitPrmASU();
    RefrLimitPrmASU();
    grid_.setRow(remembered);
    StringGr20Click();
}

void ConsoleLimitASUPage::Butt22Click() {
    const int current = grid_.row();
    const int top = grid_.topRow();
    const bool ids = baseId();
    const auto id = std::uint32_t(id_.value());
    const int group = group_.value();
    const int number = number_.value();
    if (ids && id == 0) {
        dialogs().showMessage(QString::fromUtf16(kAskChooseId));
        return;
    }
    if (!consoleParamExists(QStringLiteral(u"Параметр"), id, group, number, ids, ConsoleParamLookup())) return;
    // The row being replaced, at position current-1, is left out of the duplicate check, so it may
    // keep its own parameter.
    const bool taken =
        ids ? LimitPrmASUHasOtherID(current - 1, id) : LimitPrmASUHasOtherPair(current - 1, group, number);
    if (!taken) {
        writeRefCells(current, ids, id, group, number);
        GridToLimitPrmASU();
        RefrLimitPrmASU();
    }
    // Scroll position and selection are restored after the redraw.
    grid_.setTopRow(top);
    grid_.setRow(current);
}

void ConsoleLimitASUPage::Butt23Click() {
    const int current = grid_.row();
    // The heading row maps to -1 and deletes nothing.
    DeleteLimitPrmASU(current - 1);
    RefrLimitPrmASU();
    // After a deletion below the first row, the selection moves to the last row.
    if (current > 1) grid_.setRow(grid_.rowCount() - 1);
    StringGr20Click();
}

}  // namespace movra
