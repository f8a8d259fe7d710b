/*
 * Backs the event page of the console editor. The event grid mirrors the console event list, which
 * is sorted by ID, and the parameter grid mirrors the parameters of the event selected there; in
 * both grids data row r holds list entry r - 1. Clicks and buttons move values between the grids,
 * the page's spins and texts, and the tables, and writes of kinds and parameters are followed by a
 * rebuild of the journal heads and language texts. The filling flags are set around programmatic
 * changes so that grid and radio handlers ignore them. Parameters are entered by ID or by group
 * and number, depending on the project's YesBaseID, and are refused unless unique in their event
 * and given to it by the last build's netlist.
 */
#include "console/console_event_page.h"

#include <algorithm>

#include "compiler/netlist_events.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kTrendMustHaveNoPrm = u"Тренд не должен иметь параметров!";
const char16_t* const kPrmAlreadyChosen = u"Параметр уже выбран!";

QString columnNameExistsText(const QString& name) {
    return QStringLiteral(u"Наименование столбца ") + name + QStringLiteral(u"  уже есть!");
}

namespace {

// One row fill per decoding kind, indexed by TypIndEvent; RashKindColour gives kNoLegend for any
// index outside this table.
constexpr std::uint32_t kRashColours[kRashKinds] = {0xDCE6F5, 0xFFE1FF, 0xAEFFFF, 0xB7FFB7, 0xB4CEB3};

// Columns of the event grid and of the parameter grid.
enum TrendCol { tcId = 0, tcNGr, tcInGr, tcName, tcSym, tcKind, tcRash };
enum PrmCol { pcPos = 0, pcId, pcGr, pcInGr, pcName, pcSym, pcColumn };

void message(const QString& text) { dialogs().showMessage(text); }

std::vector<TTrend_type>& events() { return consoleTables().MassTrend_type; }

// A grid row's 16-bit number, or false.
bool cellWord(const ConsoleGridModel& g, int row, int col, std::uint16_t& v) {
    std::int32_t x = 0;
    // Only 0 to 65535 is accepted: a cell holding 70000 or -1 leaves v unchanged and returns
    // false.
    if (!TryStrToInt(g.cell(row, col), x) || x < 0 || x > 65535) return false;
    v = std::uint16_t(x);
    return true;
}

bool cellU32(const ConsoleGridModel& g, int row, int col, std::uint32_t& v) {
    std::int64_t x = 0;
    // The accepted range spans both signed and unsigned 32-bit values, and the conversion wraps:
    // -1 is stored as 4294967295, the same bits as the signed value.
    if (!TryStrToInt64(g.cell(row, col), x) || x < INT32_MIN || x > UINT32_MAX) return false;
    v = std::uint32_t(x);
    return true;
}

int kindIndex(const QString& text, int count, QString (*name)(int)) {
    // Both sides are trimmed, so padded kind names still match. The first matching kind wins, and
    // no match gives -1.
    const QString t = text.trimmed();
    for (int k = 0; k < count; ++k)
        if (name(k).trimmed() == t) return k;
    return -1;
}

QString rashName(int k) { return NameTypeRash(k); }

}  // namespace

int TrendKindOfName(const QString& name) { return kindIndex(name, kTrendKinds, &NameTypeTrend); }
int RashKindOfName(const QString& name) { return kindIndex(name, kRashKinds, &rashName); }

std::uint32_t RashKindColour(int kind) { return kind >= 0 && kind < kRashKinds ? kRashColours[kind] : kNoLegend; }

std::uint32_t TrendRowFill(const ConsoleGridModel& grid, int row, bool selected) {
    if (selected) return kSelectedRowFill;
    // An unselected row whose decoding cell names no kind, such as the cleared row of an empty
    // list, gets kNoLegend through the -1 index.
    return RashKindColour(RashKindOfName(grid.cell(row, tcRash)));
}

QString PrmGroupName(int group) {
    // Only non-menu groups count. The first group with the matching number gives the name, and no
    // match gives the placeholder text.
    for (const TGroup& g : model().TblGroup)
        if (g.IsMenu == 0 && g.Gr == group) return g.Name;
    return QStringLiteral(" ???? ");
}

QStringList SearchPrmText(const QString& text, PrmSearchStyle style) {
    QStringList out;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString blanks(8, QLatin1Char(' '));
    for (const QString& w : words) {
        // Words under three characters are skipped, so in "ток Id" only "ток" is searched. A
        // parameter matching two words is listed twice.
        if (w.size() < 3) continue;
        for (const TParam& p : model().TblParam) {
            if (!p.FullName.contains(w, Qt::CaseInsensitive)) continue;
            const QString id = QString::number(p.ID), gr = QString::number(p.IDGR), n = QString::number(p.IDPRM);
            const QString group = QStringLiteral(u" {Гр. ") + PrmGroupName(p.IDGR) + QLatin1Char('}');
            // The event-page style gives four lines per hit: the ID line, the name with its group,
            // a blank line and the help offset. The other style joins the first two, giving two
            // lines.
            if (style == PrmSearchStyle::EventPage) {
                out << QStringLiteral("     ID = ") + id + QStringLiteral(" (") + gr + QStringLiteral(", ") + n +
                           QStringLiteral(") ");
                out << p.FullName + group;
                out << QString();
            } else {
                out << QStringLiteral("ID = ") + id + QLatin1Char('(') + gr + QStringLiteral(", ") + n +
                           QStringLiteral(") ") + p.FullName + group;
            }
            out << blanks + p.OFSHLP;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

ConsoleEventPage::ConsoleEventPage(ConsoleFillingFlags& locks) : locks_(locks) {
    // All three spins share one handler, which renews the reference text monG.
    prmGroup.onChange = prmNumber.onChange = prmId.onChange = [this] { PrmSpinChanged(); };
}

// A nonzero YesBaseID means parameters are referenced by ID; zero means by group and number. Each
// edit path below branches on this.
bool ConsoleEventPage::baseId() const { return model().ProjectNastr.YesBaseID != 0; }

int ConsoleEventPage::selectedEvent() const {
    // The grid row less the fixed rows. Any row outside the list, including the cleared row of an
    // empty list, gives -1.
    const int e = trend_.row() - trend_.fixedRows();
    return e >= 0 && std::size_t(e) < events().size() ? e : -1;
}

void ConsoleEventPage::rebuildHeads() {
    PrepareHeadTable(0);
    RefrHeadTableLng();
    RefrFiltrLng();
}

void ConsoleEventPage::RefrMassTrend() {
    locks_.radios = true;
    trend_.setColCount(7);
    trend_.setRowTexts(0, {QStringLiteral("ID"), QStringLiteral("Gr"), QStringLiteral("InGr"),
                           QStringLiteral(u"Наименование"), QStringLiteral(u"Симв.обозначение"),
                           QStringLiteral(u"Тип фильтра"), QStringLiteral(u"Тип расшифровки")});
    const int previous = trend_.row();
    auto& list = events();
    // Equal IDs keep their order: the events of one ID stay as they were.
    std::stable_sort(list.begin(), list.end(), [](const TTrend_type& a, const TTrend_type& b) { return a.ID < b.ID; });
    // The sort reorders the table itself, so data row r keeps pointing at list entry r - 1 for
    // selectedEvent and SetTypeMassTrend.
    trend_.setRowCount(int(std::max<std::size_t>(list.size(), 1)) + 1);
    if (list.empty()) trend_.clearRow(1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TTrend_type& e = list[i];
        const int r = int(i) + 1;
        trend_.setRowTexts(r, {QString::number(e.ID), QString::number(e.nGr), QString::number(e.InGr), e.Name, e.Sym,
                               NameTypeTrend(e.Typ), NameTypeRash(e.TypIndEvent)});
    }
    // The row number is kept, not the event: after the sort, row 3 may show another event. A row
    // past the new end falls back to 1.
    trend_.setRow(previous > 1 && previous < trend_.rowCount() ? previous : 1);
    showEventFields(trend_.row());
    // The ID fields of the filter page: the last event of each kind wins.
    QString editId, winterId;
    for (const TTrend_type& e : list) {
        if (e.Typ == 1) editId = QString::number(e.ID);
        if (e.Typ == 14) winterId = QString::number(e.ID);
    }
    if (showFilterIds) showFilterIds(editId, winterId);
    locks_.radios = false;
}

void ConsoleEventPage::showEventFields(int row) {
    const int e = row - 1;
    if (e < 0 || std::size_t(e) >= events().size()) {
        eventId.setValue(0);
        symTrend.clear();
        namTrend.clear();
        eventGroup.clear();
        kindButton = rashButton = 0;
    } else {
        // The first event shows its own fields too: its kinds are what
        // "Редактировать" writes back.
        const TTrend_type& t = events()[std::size_t(e)];
        eventId.setValue(t.ID);
        symTrend = t.Sym;
        namTrend = t.Name;
        // A kind outside the known range gives -1, which leaves selectedKind or selectedRash at
        // its previous value below.
        kindButton = t.Typ < kTrendKinds ? t.Typ : -1;
        rashButton = t.TypIndEvent < kRashKinds ? t.TypIndEvent : -1;
        // The group text names the selected event too, not the one clicked
        // before the list was refilled (the next showing starts on row 1).
        eventGroup = GetEventGroupText(t.nGr, t.InGr);
    }
    // The kinds to write are the ones the buttons show.
    if (kindButton >= 0) selectedKind = kindButton;
    if (rashButton >= 0) selectedRash = rashButton;
}

void ConsoleEventPage::RefrMassPrmTrend() {
    prm_.setColCount(7);
    prm_.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral("ID"), QStringLiteral("Gr"), QStringLiteral("InGr"),
                         QStringLiteral("Name"), QStringLiteral(u"Cимв.обозн."), QStringLiteral(u"Наим.столбца")});
    const int previous = prm_.row();
    const int e = selectedEvent();
    const std::vector<TPrm_type> none;
    // With no selected event, the grid is built from an empty list and shows one cleared row.
    const std::vector<TPrm_type>& prms = e >= 0 ? events()[std::size_t(e)].MassAdrPrm : none;
    prm_.setRowCount(int(std::max<std::size_t>(prms.size(), 1)) + 1);
    if (prms.empty()) prm_.clearRow(1);
    for (std::size_t i = 0; i < prms.size(); ++i) {
        const TPrm_type& p = prms[i];
        prm_.setRowTexts(int(i) + 1, {QString::number(i), QString::number(p.ID), QString::number(p.Gr),
                                      QString::number(p.InGr), p.Name, p.Sym, p.NamCool});
    }
    prm_.setRow(previous > 1 && previous < prm_.rowCount() ? previous : 1);
    if (consoleTables().CountMassTrend == 0 || events().empty()) {
        // With no events, the spins keep their values and only the reference text is renewed from
        // them.
        ShowTrendPrmRef(prmId.value(), prmGroup.value(), prmNumber.value());
        columnEdit.clear();
    } else if (!prms.empty()) {
        // The index is valid because the row was just limited to 1 through prms.size().
        const TPrm_type& p = prms[std::size_t(prm_.row() - 1)];
        ShowTrendPrmRef(p.ID, p.Gr, p.InGr);
        columnEdit = p.NamCool;
    } else {
        // An event without parameters shows none: the previous event's
        // reference left here would be given to it by "Редактировать".
        prmId.setValue(0);
        prmGroup.setValue(0);
        prmNumber.setValue(0);
        monG.clear();
        columnEdit.clear();
    }
}

void ConsoleEventPage::ShowTrendPrmRef(std::int64_t id, int group, int number) {
    if (!baseId()) {
        prmGroup.setValue(group);
        prmNumber.setValue(number);
        monG = GetTextPrmGrNum(group, number);
    } else if (id > 0) {
        // An ID above the spin's maximum is shown as the maximum.
        prmId.setValue(int(std::min<std::int64_t>(id, prmId.maxValue())));
        monG = GetTextPrmID(std::int32_t(id));
    } else {
        prmId.setValue(number);
        monG.clear();
    }
}

void ConsoleEventPage::PrmSpinChanged() {
    // Changes made while the spins are being filled leave monG alone.
    if (locks_.spins) return;
    monG = baseId() ? GetTextPrmID(prmId.value()) : GetTextPrmGrNum(prmGroup.value(), prmNumber.value());
}

bool ConsoleEventPage::PropagateColumnName(const QString& name, int event, int group, int number) {
    bool any = false;
    auto& list = events();
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (int(k) == event) continue;
        for (TPrm_type& p : list[k].MassAdrPrm)
            if (p.Gr == group && p.InGr == number) {
                if (p.NamCool != name) any = true;
                p.NamCool = name;
                break;
            }
    }
    return any;
}

// ---------------------------------------------------------------------------
// Selection

void ConsoleEventPage::StGr_TrendClick() {
    if (locks_.grids) return;
    const int row = trend_.row();
    // The fields are read from the grid cells, not from the list; an unreadable number shows as 0.
    eventId.setValue(trend_.ownCellInt(row, tcId, 0));
    namTrend = trend_.cell(row, tcName);
    symTrend = trend_.cell(row, tcSym);
    // Selecting a button runs its click handler: the kinds follow the event.
    const int kind = TrendKindOfName(trend_.cell(row, tcKind));
    const int rash = RashKindOfName(trend_.cell(row, tcRash));
    // The handlers set the kinds that Button3Click writes. An unknown kind name leaves the
    // previous kinds in place.
    if (kind >= 0) RadButSobClick(kind);
    if (rash >= 0) RadioButton20Click(rash);
    eventGroup = GetEventGroupText(trend_.ownCellInt(row, tcNGr, 0), trend_.ownCellInt(row, tcInGr, 0));
    RefrMassPrmTrend();
}

void ConsoleEventPage::StGr_TrendSelectCell() {
    // A row reached by the keyboard is selected as fully as one clicked: the
    // parameter grid must show the event that "Редактировать" writes into.
    StGr_TrendClick();
}

void ConsoleEventPage::showPrmRow(int row) {
    if (baseId()) {
        // In ID mode, an empty or zero ID cell takes the other branch of ShowTrendPrmRef, which
        // shows the number cell in the ID spin.
        ShowTrendPrmRef(prm_.ownCellId(row, pcId, 0), prm_.ownCellInt(row, pcGr, 0), prm_.ownCellInt(row, pcInGr, 0));
    } else {
        prmGroup.setValue(prm_.ownCellInt(row, pcGr, 0));
        prmNumber.setValue(prm_.ownCellInt(row, pcInGr, 0));
        monG = GetTextPrmGrNum(prmGroup.value(), prmNumber.value());
    }
    columnEdit = prm_.cell(row, pcColumn);
}

void ConsoleEventPage::StGr_PrmTrendClick() {
    if (locks_.grids) return;
    showPrmRow(prm_.row());
}

void ConsoleEventPage::StGr_PrmTrendSelectCell() {
    if (locks_.grids) return;
    // Handled the same as a click, so keyboard moves also update the spins and the column name.
    showPrmRow(prm_.row());
}

void ConsoleEventPage::RadButSobClick(int tag) {
    if (!locks_.radios) {
        // The warning only informs the user; the kind is still taken and is written by
        // Button3Click.
        selectedKind = kindButton = tag;
        const int e = selectedEvent();
        if (!events().empty() && !KindMayHavePrm(tag) && e >= 0 && events()[std::size_t(e)].CountPrm > 0)
            message(QString::fromUtf16(kTrendMustHaveNoPrm));
    }
    // One call of either radio handler clears the lock. A lock set before a programmatic selection
    // therefore absorbs only that one call.
    locks_.radios = false;
}

void ConsoleEventPage::RadioButton20Click(int tag) {
    if (!locks_.radios) selectedRash = rashButton = tag;
    locks_.radios = false;
}

// ---------------------------------------------------------------------------
// Edits

bool KindMayHavePrm(int kind) { return kind >= 8 && kind <= 13; }

QString prmNotKeptText(const TTrend_type& event, int group, int number) {
    // The build rebuilds each event's parameters from the netlist and keeps
    // of the list only the column names of those it gives: a parameter
    // entered here that the netlist does not give the event would be
    // accepted now, reach the journal heads and a language file, and be gone
    // after the next build.
    const std::optional<TrendPrmRefs> given = NetlistTrendPrms(event);
    // Without this event in the last build's netlist, no parameter can be accepted.
    if (!given)
        return QStringLiteral(u"Параметр не принят: события %1 «%2» нет в netlist последней сборки, и следующая "
                              u"сборка не сохранила бы его параметры. Соберите проект.")
            .arg(event.ID)
            .arg(event.Name);
    // An empty result means the group and number pair is accepted.
    if (std::find(given->cbegin(), given->cend(), std::pair{group, number}) != given->cend()) return QString();
    QString sym = GetNamePrmGrNum(group, number);
    // The space separates a known symbol from the parenthesis that follows; an unknown parameter
    // gets neither.
    if (!sym.isEmpty()) sym += QLatin1Char(' ');
    return QStringLiteral(u"Параметр %1(группа %2, № %3) не принят: netlist не дает его событию %4 «%5». Сборка "
                          u"берет параметры событий из netlist (блоки JT) и удалила бы его; добавьте параметр "
                          u"событию в схеме.")
        .arg(sym)
        .arg(group)
        .arg(number)
        .arg(event.ID)
        .arg(event.Name);
}

void ConsoleEventPage::Button3Click() {
    const int top = trend_.topRow(), row = trend_.row();
    locks_.grids = true;
    // Only the selected row's cells change here; SetTypeMassTrend then reads every row back into
    // the list.
    trend_.setCell(row, tcKind, NameTypeTrend(selectedKind));
    trend_.setCell(row, tcRash, NameTypeRash(selectedRash));
    SetTypeMassTrend();
    // The scroll position and row saved above are restored, so the user stays on the edited row.
    trend_.setTopRow(top);
    trend_.setRow(row);
    locks_.grids = false;
}

void ConsoleEventPage::SetTypeMassTrend() {
    // True only when there is more than the empty row: a two-row grid counts only if row 1 has an
    // ID.
    const bool rows = trend_.rowCount() > 2 || (trend_.rowCount() == 2 && !trend_.cell(1, tcId).isEmpty());
    if (!rows || consoleTables().CountMassTrend <= 0) return;
    auto& list = events();
    for (int r = 1; r < trend_.rowCount(); ++r) {
        if (std::size_t(r - 1) >= list.size()) break;
        TTrend_type& e = list[std::size_t(r - 1)];
        const int kind = TrendKindOfName(trend_.cell(r, tcKind));
        const int rash = RashKindOfName(trend_.cell(r, tcRash));
        // An unreadable kind name is stored as kind 0, and MaskFiltr is recomputed from the stored
        // kind.
        e.Typ = std::uint16_t(std::max(kind, 0));
        e.TypIndEvent = std::uint16_t(std::max(rash, 0));
        e.MaskFiltr = FiltrMask(e.Typ);
    }
    // The buttons are brought back in line with what was just stored for the selected event.
    const int sel = selectedEvent();
    if (sel >= 0) {
        const TTrend_type& e = list[std::size_t(sel)];
        kindButton = selectedKind = e.Typ;
        rashButton = selectedRash = e.TypIndEvent;
    }
    rebuildHeads();
}

bool ConsoleEventPage::Button6Click() {
    const int e = selectedEvent();
    if (e < 0) return false;
    // A trend has no parameters: one entered here would reach the journal
    // heads and a language file written now, and the next build drops it,
    // leaving that language file with more heads than the project has.
    if (!KindMayHavePrm(events()[std::size_t(e)].Typ)) {
        message(QString::fromUtf16(kTrendMustHaveNoPrm));
        return false;
    }
    const int top = prm_.topRow(), row = prm_.row();
    locks_.grids = true;
    // Every exit after the lock is taken goes through done, which restores the scroll and row and
    // releases the grid lock.
    const auto done = [&](bool ok) {
        prm_.setTopRow(top);
        prm_.setRow(row);
        locks_.grids = false;
        return ok;
    };
    const QString name = columnEdit;
    // Column names must be unique among the other rows. If the edit is empty, another row with an
    // empty name also counts as a clash.
    for (int r = 1; r < prm_.rowCount(); ++r)
        if (r != row && prm_.cell(r, pcColumn) == name) {
            message(columnNameExistsText(name));
            return done(false);
        }
    int group = 0, number = 0;
    if (baseId()) {
        const std::int32_t id = prmId.value();
        for (int r = 1; r < prm_.rowCount(); ++r)
            if (r != row && prm_.ownCellId(r, pcId, 0) == std::uint32_t(id) && !prm_.cell(r, pcId).isEmpty()) {
                message(QString::fromUtf16(kPrmAlreadyChosen));
                return done(false);
            }
        // Group and number are derived from the ID, so the netlist check and the propagation work
        // the same in both modes.
        group = GetGrPrmID(id);
        number = GetNumPrmID(id);
        if (const QString why = prmNotKeptText(events()[std::size_t(e)], group, number); !why.isEmpty()) {
            message(why);
            return done(false);
        }
        prm_.setRowTexts(row, {QString::number(row - 1), QString::number(id), QString::number(group),
                               QString::number(number), monG, GetNamePrmID(id), name});
    } else {
        group = prmGroup.value();
        number = prmNumber.value();
        for (int r = 1; r < prm_.rowCount(); ++r)
            if (r != row && prm_.ownCellInt(r, pcGr, -1) == group && prm_.ownCellInt(r, pcInGr, -1) == number) {
                message(QString::fromUtf16(kPrmAlreadyChosen));
                return done(false);
            }
        if (const QString why = prmNotKeptText(events()[std::size_t(e)], group, number); !why.isEmpty()) {
            message(why);
            return done(false);
        }
        prm_.setRowTexts(row, {QString::number(row - 1), QString::number(GetIDPrmGrNum(group, number)),
                               QString::number(group), QString::number(number), monG,
                               GetNamePrmGrNum(group, number), name});
    }
    // The whole grid, including the row just written, replaces the event's parameter list.
    SetPrmMassTrend(e);
    // The heads take a parameter's column name from its first event: built
    // again when the name reached other events.
    if (PropagateColumnName(name, e, group, number)) rebuildHeads();
    return done(true);
}

void ConsoleEventPage::SetPrmMassTrend(int event) {
    if (event < 0 || std::size_t(event) >= events().size()) return;
    TTrend_type& e = events()[std::size_t(event)];
    // The empty row of an event without parameters is no parameter.
    if (prm_.entryRows() == 0) {
        e.CountPrm = 0;
        e.MassAdrPrm.clear();
        return;
    }
    // One parameter is stored per data row; for example, a grid of 4 rows gives CountPrm 3.
    e.CountPrm = std::uint16_t(prm_.rowCount() - 1);
    e.MassAdrPrm.assign(e.CountPrm, TPrm_type{});
    for (int r = 1; r < prm_.rowCount(); ++r) {
        TPrm_type p;
        // A row whose ID, group or number does not parse or is out of range, such as a group of
        // 70000, is stored as an empty parameter and keeps its position.
        if (cellU32(prm_, r, pcId, p.ID) && cellWord(prm_, r, pcGr, p.Gr) && cellWord(prm_, r, pcInGr, p.InGr)) {
            p.Name = prm_.cell(r, pcName);
            p.Sym = prm_.cell(r, pcSym);
            p.NamCool = prm_.cell(r, pcColumn);
        } else {
            p = TPrm_type{};
        }
        e.MassAdrPrm[std::size_t(r - 1)] = p;
    }
    rebuildHeads();
}

void ConsoleEventPage::Button25Click() {
    locks_.grids = true;
    if (baseId()) {
        const int e = selectedEvent();
        // Each row is selected in turn, and the event's list is written again after every row.
        // With no selected event, no rows are visited.
        for (int r = 1; e >= 0 && r < prm_.rowCount(); ++r) {
            prm_.setRow(r);
            std::uint32_t id = 0;
            // A nonzero ID fills group, number, name and symbol from the project; otherwise the ID
            // is derived from the group and number.
            if (cellU32(prm_, r, pcId, id) && id != 0) {
                const std::int32_t sid = std::int32_t(id);
                prm_.setCell(r, pcGr, QString::number(GetGrPrmID(sid)));
                prm_.setCell(r, pcInGr, QString::number(GetNumPrmID(sid)));
                prm_.setCell(r, pcName, GetTextPrmID(sid));
                prm_.setCell(r, pcSym, GetNamePrmID(sid));
            } else {
                std::int32_t g = 0, n = 0;
                // The first row without a readable group and number ends the pass and leaves the
                // later rows as they were.
                if (!TryStrToInt(prm_.cell(r, pcGr), g) || !TryStrToInt(prm_.cell(r, pcInGr), n)) break;
                prm_.setCell(r, pcId, QString::number(GetIDPrmGrNum(g, n)));
            }
            SetPrmMassTrend(e);
        }
    } else {
        // Without IDs, every parameter of every event gets its symbol and name renewed from its
        // group and number, not just the selected event's parameters.
        for (TTrend_type& e : events())
            for (TPrm_type& p : e.MassAdrPrm) {
                p.Sym = GetNamePrmGrNum(p.Gr, p.InGr);
                p.Name = GetTextPrmGrNum(p.Gr, p.InGr);
            }
    }
    PrepareHeadTable(0);
    locks_.grids = false;
    // The grid shows the names just derived: a later edit reads it back.
    if (!baseId()) RefrMassPrmTrend();
}

void ConsoleEventPage::Button61Click() {
    // The match uses the group and number spins in both modes. The last matching parameter across
    // all events wins, and no named match leaves the edit unchanged.
    for (const TTrend_type& e : events())
        for (const TPrm_type& p : e.MassAdrPrm)
            if (p.Gr == prmGroup.value() && p.InGr == prmNumber.value() && !p.NamCool.isEmpty())
                columnEdit = p.NamCool;
}

void ConsoleEventPage::Button21Click() {
    // The previous result is dropped even when the new text finds nothing.
    searchResult.clear();
    // The automatic source is the selected parameter's full name: its words
    // are long enough for the search, unlike the number in group.
    const QString text = searchManual ? searchText : prm_.cell(prm_.row(), pcName);
    searchResult = SearchPrmText(text, PrmSearchStyle::EventPage);
}

}  // namespace movra
