/*
 * Backs the two user-protocol pages of the console data, "АСУ" and "ТМС". Each page holds four
 * exchange settings (a TProtSetup) and a list of rows in consoleTables(), shows them in a grid,
 * and adds, edits or deletes rows from its picker spins. Every reference carries an ID and a
 * group/number pair: in Base-ID mode (ProjectNastr.YesBaseID nonzero) the ID is the key and the
 * pair is looked up from it, otherwise the pair is the key. The duplicate tests show their message
 * and return true before any write, and the Check functions gather references that find no
 * parameter. Grid row 0 is the header, so list position p sits in grid row p + 1, and a row's
 * reference is read back from its cell text with ParseIdGrInGr.
 */
#include "console/console_polz_prot.h"

#include <algorithm>

#include "console/param_refs.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

// Message texts passed to say(): a zero ID in Base-ID mode, then the refusals of the duplicate
// tests.
const char16_t* const kPolzProtNoId = u"ID неопределен !!!";
const char16_t* const kPolzProtAlreadyChosen = u"Параметр уже выбран!";
const char16_t* const kPolzProtSameParam = u"Параметр источника и значения совпадают!";
const char16_t* const kPolzProtSourceChosen = u"Параметр источника уже выбран!";
const char16_t* const kPolzProtValueChosen = u"Параметр значения уже выбран!";

namespace {

// Every read and write of the pages' tables goes through T(); baseIdMode() reads the project
// setting on each call, so a changed setting applies to the next action.
ConsoleTables& T() { return consoleTables(); }
bool baseIdMode() { return model().ProjectNastr.YesBaseID != 0; }
// Shows one modal message; the duplicate tests call it before returning true, so their callers add
// no message of their own.
void say(const char16_t* text) { dialogs().showMessage(QString::fromUtf16(text)); }

// "Обновить" of a protocol page: renews the references of its sections
// from the one parameter each names; a stale one (its ID and its pair name
// different parameters, or one of them names nothing) is left as it is and
// reported, since which of the two was meant is the user's choice. The
// sections of `nameOnly` are not renewed, but a stale reference in them is
// reported all the same: the build refuses it.
QStringList renewProtocolRefs(const QStringList& sections, const QStringList& nameOnly = {}) {
    // The parameter table is wrapped once; each reference site from SpoParamRefs() that lies in
    // neither section list is skipped.
    const ParamRefTable refs(model().TblParam);
    QStringList stale;
    for (const ParamRefSite& site : SpoParamRefs()) {
        const bool renew = sections.contains(site.section);
        if (!renew && !nameOnly.contains(site.section)) continue;
        QString why;
        // The ID a Base-ID project requires is filled in here, not missed.
        const int found = refs.resolve(site, false, why);
        if (!why.isEmpty()) stale << why;
        // Sections in `nameOnly` stop here after reporting, so their fields keep their stored
        // values.
        if (found < 0 || !renew) continue;
        const TParam& p = refs.param(found);
        // A site may lack any of the three fields; only the fields it has are overwritten.
        if (site.idField) *site.idField = std::uint32_t(p.ID);
        if (site.groupField) *site.groupField = p.IDGR;
        if (site.numberField) *site.numberField = p.IDPRM;
    }
    // All stale references are shown in one message and also returned for the caller to use.
    if (!stale.isEmpty()) dialogs().showMessage(staleReferencesText(stale));
    return stale;
}

// Trims and parses a decimal int; empty or non-numeric text gives 0, e.g. " 12 " gives 12 and "x"
// gives 0.
std::int32_t intOrZero(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// An ID as the grids write it; a negative 32-bit text as its unsigned twin.
std::uint32_t idOrZero(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    // "4294967295" is taken as is; "-1" fails this unsigned parse and falls through to toInt,
    // giving 0xFFFFFFFF; "5000000000" fails both and gives 0.
    const qulonglong u = t.toULongLong(&ok);
    if (ok && u <= 0xFFFFFFFFull) return std::uint32_t(u);
    const int s = t.toInt(&ok);
    return ok ? std::uint32_t(s) : 0;
}

// A reference resolved from its ID (the group and number of that ID's
// parameter) or from its pair (the ID of that pair's parameter).
TPrmRef refById(std::uint32_t id, const ConsoleParamLookup& look) {
    // The pair comes from the lookup of the ID; referenceInOrder treats a group of -1 from
    // groupById as "no such ID".
    return {id, look.groupById(id), look.numberById(id)};
}
TPrmRef refByPair(std::int32_t group, std::int32_t number, const ConsoleParamLookup& look) {
    return {look.id(group, number), group, number};
}

// Chooses the lookup by mode: by ID in Base-ID mode, by group and number otherwise.
QString refName(std::uint32_t id, std::int32_t group, std::int32_t number, bool baseId,
                const ConsoleParamLookup& look) {
    return baseId ? look.textById(id) : look.text(group, number);
}

QString spacedRef(const TPrmRef& r) {
    // Four blanks, then the ID and a spaced pair, e.g. ID 17, group 2, number 5 gives "    17(2 /
    // 5)"; ParseIdGrInGr still reads it, since its number parsers trim.
    return QStringLiteral("    ") + QString::number(r.ID) + QStringLiteral("(") + QString::number(r.Gr) +
           QStringLiteral(" / ") + QString::number(r.InGr) + QStringLiteral(")");
}

// The stop-bit and units settings get one extra blank in their labels.
bool lowSetting(ProtSetting s) { return s == ProtSetting::StopByte || s == ProtSetting::EdIzm; }

// The reference's parameter, looked up by ID in Base-ID mode, else by pair.
bool referenceInOrder(std::uint32_t id, std::int32_t group, std::int32_t number, const ConsoleParamLookup& look) {
    // Base-ID mode needs a nonzero ID that the lookup knows; pair mode needs a known pair with
    // neither part -1, whatever the ID holds.
    if (baseIdMode()) return id != 0 && look.groupById(id) != -1;
    return look.index(group, number) >= 0 && group != -1 && number != -1;
}

void appendBadReference(std::uint32_t id, std::int32_t group, std::int32_t number, QString& text) {
    // A nonzero ID is reported by ID alone; otherwise the pair is reported unless both parts are
    // -1, so an empty reference adds no text although it still counts as bad.
    if (id != 0) text += QStringLiteral("ID =") + QString::number(id);
    else if (!(group == -1 && number == -1))
        text += QStringLiteral("(IDGr =") + QString::number(group) + QStringLiteral(",IDPrm =") +
                QString::number(number) + QStringLiteral("),");
}

// The line break placed between a check's title and its block of references.
const QString kLfCr = QStringLiteral("\n\r");

// Runs a handler with the grid lock held, as the update does while it walks the rows.
template <typename F>
void withGridLock(ConsoleFillingFlags& locks, F f) {
    // While grids is true, readRow and StringGridTMCClick return at once, so grid changes during
    // f() do not reload the pickers.
    locks.grids = true;
    f();
    locks.grids = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// References

IdGrInGr ParseIdGrInGr(const QString& text) {
    // Reverses idGrInGrText, e.g. "17(2/5)" gives ID 17, group 2, number 5; text without "("
    // returns the default IdGrInGr, and text without "/" sets only the ID.
    IdGrInGr r;
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0) return r;
    r.id = idOrZero(text.left(open));
    const QString rest = text.mid(open + 1);
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) return r;
    r.group = intOrZero(rest.left(slash));
    QString tail = rest.mid(slash + 1);
    // Drops the last character whatever it is; text without a closing bracket loses the last digit
    // of its number.
    tail.chop(1);  // the closing bracket
    r.number = intOrZero(tail);
    return r;
}

QString idGrInGrText(std::uint32_t id, std::int32_t group, std::int32_t number) {
    // Written with no blanks, e.g. "17(2/5)"; the grids store this form in their ID(Gr/InGr)
    // columns.
    return QString::number(id) + QStringLiteral("(") + QString::number(group) + QStringLiteral("/") +
           QString::number(number) + QStringLiteral(")");
}

TPrmRef& protSetting(TProtSetup& setup, ProtSetting s) {
    // Maps a setting to its field in the set-up; EdIzm, and any value outside the four named ones,
    // returns PrmEdIzm.
    switch (s) {
    case ProtSetting::Adr: return setup.PrmAdr;
    case ProtSetting::Speed: return setup.PrmSpeed;
    case ProtSetting::StopByte: return setup.PrmStopByte;
    case ProtSetting::EdIzm: break;
    }
    return setup.PrmEdIzm;
}
const TPrmRef& protSetting(const TProtSetup& setup, ProtSetting s) {
    // The const overload reuses the mutable one and hands back a const reference.
    return protSetting(const_cast<TProtSetup&>(setup), s);
}

// Gives e.g. "    17(2/5) name" for the address or speed, and two blanks before the name for the
// stop bit or units.
QString polzProtFillLabel(const TPrmRef& r, ProtSetting s, bool baseId, const ConsoleParamLookup& look) {
    // The stop-bit and units labels have one blank more.
    return QStringLiteral("    ") + idGrInGrText(r.ID, r.Gr, r.InGr) +
           (lowSetting(s) ? QStringLiteral("  ") : QStringLiteral(" ")) + refName(r.ID, r.Gr, r.InGr, baseId, look);
}

// Uses the spaced form; only the stop-bit and units labels get a blank before the name (two in
// Base-ID mode, one otherwise), so the others run straight on from ")".
QString polzProtASUAssignLabel(const TPrmRef& r, ProtSetting s, bool baseId, const ConsoleParamLookup& look) {
    QString text = spacedRef(r);
    if (lowSetting(s)) text += baseId ? QStringLiteral("  ") : QStringLiteral(" ");
    return text + refName(r.ID, r.Gr, r.InGr, baseId, look);
}

// The TMC label always puts the name directly after ")".
QString polzProtTMCAssignLabel(const TPrmRef& r, bool baseId, const ConsoleParamLookup& look) {
    return spacedRef(r) + refName(r.ID, r.Gr, r.InGr, baseId, look);
}

// ---------------------------------------------------------------------------
// Duplicate tests

namespace {

template <typename Pred>
bool asuRowFound(int skip, Pred pred) {
    const auto& rows = T().MassPrmIsxPolzProtASU;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (int(i) == skip || !pred(rows[i])) continue;
        say(kPolzProtAlreadyChosen);
        return true;
    }
    return false;
}

// Walks the other pairs; within one pair the first test named goes first.
template <typename First, typename Second>
bool tmcConflict(int skip, First first, const char16_t* firstText, Second second, const char16_t* secondText) {
    // The first row on which either test holds decides the result, and its message is the only one
    // shown.
    const auto& rows = T().MassPolzProtTMC.Rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (int(i) == skip) continue;
        if (first(rows[i])) {
            say(firstText);
            return true;
        }
        if (second(rows[i])) {
            say(secondText);
            return true;
        }
    }
    return false;
}

}  // namespace

// The four ASU tests return true when another row already holds the ID or pair; the Other forms
// leave out the row being edited.
bool PolzProtASUHasID(std::uint32_t id) {
    return asuRowFound(-1, [id](const TPrmIsxPolzProt& r) { return r.ID == id; });
}
bool PolzProtASUHasPair(std::int32_t g, std::int32_t n) {
    return asuRowFound(-1, [g, n](const TPrmIsxPolzProt& r) { return r.Gr == g && r.InGr == n; });
}
bool PolzProtASUHasOtherID(int position, std::uint32_t id) {
    return asuRowFound(position, [id](const TPrmIsxPolzProt& r) { return r.ID == id; });
}
bool PolzProtASUHasOtherPair(int position, std::int32_t g, std::int32_t n) {
    return asuRowFound(position, [g, n](const TPrmIsxPolzProt& r) { return r.Gr == g && r.InGr == n; });
}

// A pair whose source and value are the same parameter is refused before any row is tested.
bool PolzProtTMCAddCheckID(std::uint32_t source, std::uint32_t value) {
    if (source == value) {
        say(kPolzProtSameParam);
        return true;
    }
    // Adding tests a row's source before its value.
    return tmcConflict(
        -1, [source](const TPolzProtTMCRow& r) { return r.PrmIst_ID == source; }, kPolzProtSourceChosen,
        [value](const TPolzProtTMCRow& r) { return r.PrmValue_ID == value; }, kPolzProtValueChosen);
}

bool PolzProtTMCAddCheckPair(std::int32_t sg, std::int32_t sn, std::int32_t vg, std::int32_t vn) {
    if (sg == vg && sn == vn) {
        say(kPolzProtSameParam);
        return true;
    }
    return tmcConflict(
        -1, [sg, sn](const TPolzProtTMCRow& r) { return r.PrmIst_Gr == sg && r.PrmIst_InGr == sn; },
        kPolzProtSourceChosen, [vg, vn](const TPolzProtTMCRow& r) { return r.PrmValue_Gr == vg && r.PrmValue_InGr == vn; },
        kPolzProtValueChosen);
}

// Editing tests the value first and has no same-parameter test; the row at `position` is skipped.
bool PolzProtTMCEditCheckID(int position, std::uint32_t source, std::uint32_t value) {
    return tmcConflict(
        position, [value](const TPolzProtTMCRow& r) { return r.PrmValue_ID == value; }, kPolzProtValueChosen,
        [source](const TPolzProtTMCRow& r) { return r.PrmIst_ID == source; }, kPolzProtSourceChosen);
}

bool PolzProtTMCEditCheckPair(int position, std::int32_t sg, std::int32_t sn, std::int32_t vg, std::int32_t vn) {
    return tmcConflict(
        position, [vg, vn](const TPolzProtTMCRow& r) { return r.PrmValue_Gr == vg && r.PrmValue_InGr == vn; },
        kPolzProtValueChosen, [sg, sn](const TPolzProtTMCRow& r) { return r.PrmIst_Gr == sg && r.PrmIst_InGr == sn; },
        kPolzProtSourceChosen);
}

// ---------------------------------------------------------------------------
// Validity checks

bool CheckPolzProtASU(QString& out) {
    // One lookup serves all checks. Only the address, speed and stop-bit settings are checked
    // here, then every source row.
    const ConsoleParamLookup look;
    bool bad = false;
    QString settings;
    for (ProtSetting s : {ProtSetting::Adr, ProtSetting::Speed, ProtSetting::StopByte}) {
        const TPrmRef& r = protSetting(T().NastrPolzProtASU, s);
        if (referenceInOrder(r.ID, r.Gr, r.InGr, look)) continue;
        bad = true;
        appendBadReference(r.ID, r.Gr, r.InGr, settings);
    }
    QString list;
    for (const TPrmIsxPolzProt& r : T().MassPrmIsxPolzProtASU) {
        if (referenceInOrder(r.ID, r.Gr, r.InGr, look)) continue;
        bad = true;
        appendBadReference(r.ID, r.Gr, r.InGr, list);
    }
    // With every reference in order, `out` is left untouched and false is returned.
    if (!bad) return false;
    // The titles stay as the editor has always shown them: the source list's
    // block names the user, the settings' block the sources.
    out.clear();
    // A block whose text is empty is left out, so `out` may end empty even when true is returned.
    if (!list.isEmpty())
        out += QStringLiteral(u"  -  Несоответствие  в параметрах пользователя:") + kLfCr + list + kLfCr;
    if (!settings.isEmpty())
        out += QStringLiteral(u"  -  Несоответствие  в параметрах источников:") + kLfCr + settings + kLfCr;
    return true;
}

bool CheckPolzProtTMCPrm(std::uint32_t id, std::int32_t group, std::int32_t number, QString& text) {
    // True means the reference is bad, and its text (if any) is appended to `text`.
    if (referenceInOrder(id, group, number, ConsoleParamLookup())) return false;
    appendBadReference(id, group, number, text);
    return true;
}

bool CheckPolzProtTMC(QString& out) {
    bool bad = false;
    QString text;
    // `|| bad` puts the call first, so every reference is checked and reported even after one
    // fails.
    for (ProtSetting s : kProtSettings) {
        const TPrmRef& r = protSetting(T().NastrPolzProtTMC, s);
        bad = CheckPolzProtTMCPrm(r.ID, r.Gr, r.InGr, text) || bad;
    }
    for (const TPolzProtTMCRow& p : T().MassPolzProtTMC.Rows) {
        bad = CheckPolzProtTMCPrm(p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr, text) || bad;
        bad = CheckPolzProtTMCPrm(p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr, text) || bad;
    }
    // `out` is written only when some bad reference left text, yet `bad` is returned regardless.
    if (bad && !text.isEmpty()) out = QStringLiteral(u"  -  Несоответствие  в параметрах:") + kLfCr + text + kLfCr;
    return bad;
}

// ---------------------------------------------------------------------------
// Pickers

PolzProtPicker::PolzProtPicker(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : ops(RefTableKind::LimitASU, {nullptr, &group, &number, &id, &name, &sym, &idLabel, nullptr}, locks,
          std::move(bounded)) {}

namespace {

// A picker's assignment from its spins: by ID in Base-ID mode (false, after
// the message, when the ID spin is 0), else by group and number.
// An exchange setting ("Адрес", "Скорость"...) names a parameter the project
// has, as "Добавить" on the same page requires: refused with the same message.
bool pickedRef(const PolzProtPicker& p, const ConsoleParamLookup& look, TPrmRef& out) {
    // `out` is written only on success; a refusal by consoleParamExists returns false with no
    // message from this function.
    if (baseIdMode()) {
        if (p.id.value() == 0) {
            say(kPolzProtNoId);
            return false;
        }
        const auto id = std::uint32_t(p.id.value());
        if (!consoleParamExists(QStringLiteral(u"Параметр"), id, 0, 0, true, look)) return false;
        out = refById(id, look);
    } else {
        const int g = p.group.value(), n = p.number.value();
        if (!consoleParamExists(QStringLiteral(u"Параметр"), 0, g, n, false, look)) return false;
        out = refByPair(g, n, look);
    }
    return true;
}

// The ID is stored into its int spin as is, so an ID above INT_MAX is shown through the cast to
// int.
void loadIntoSpins(PolzProtPicker& p, const TPrmRef& r) {
    p.group.setValue(r.Gr);
    p.number.setValue(r.InGr);
    p.id.setValue(int(r.ID));
}

// A row's reference into a picker: the ID spin in Base-ID mode (an ID of 0
// resolved from the pair), else the pair spins; then the spin operation that
// shows the labels.
void showRef(PolzProtPicker& p, const IdGrInGr& ref, const ConsoleParamLookup& look) {
    if (baseIdMode()) {
        // An ID read from a row as 0 is replaced by the ID of its pair before it reaches the spin.
        const std::uint32_t id = ref.id != 0 ? ref.id : look.id(ref.group, ref.number);
        p.id.setValue(int(id));
        p.ops.IdSpinChanged();
    } else {
        p.group.setValue(ref.group);
        p.number.setValue(ref.number);
        p.name = look.text(ref.group, ref.number);
        p.ops.InGrSpinChanged();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Page "АСУ"

PolzProtASUPage::PolzProtASUPage(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : grid(3, 2), source(locks, bounded), exchange(locks, bounded), locks_(locks) {}

void PolzProtASUPage::InitGridPolzProtASU() {
    // The header row plus one cleared row, so an empty list still has a grid row 1 to select.
    grid.setColCount(3);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Наименование Prm"), QStringLiteral("ID(Gr/InGr)")});
    grid.clearRow(1);
}

void PolzProtASUPage::RefrPolzProtASU() {
    InitGridPolzProtASU();
    const TNastrPolzProtASU& n = T().NastrPolzProtASU;
    // A count of 0 clears the labels and leaves only the placeholder row, whatever the row vector
    // holds.
    if (n.countPrmIsxProt == 0) {
        for (QString& l : settingLabels) l.clear();
        return;
    }
    const bool ids = baseIdMode();
    const ConsoleParamLookup look;
    for (ProtSetting s : kProtSettings)
        settingLabels[std::size_t(s)] = polzProtFillLabel(protSetting(n, s), s, ids, look);
    // The exchange spins are loaded from the stop-bit setting on each refresh.
    loadIntoSpins(exchange, n.PrmStopByte);
    const auto& rows = T().MassPrmIsxPolzProtASU;
    // The grid follows the row vector, not the stored count; entry i is written to grid row i + 1
    // with number i + 1.
    grid.setRowCount(int(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TPrmIsxPolzProt& r = rows[i];
        grid.setRowTexts(int(i) + 1, {QString::number(i + 1), refName(r.ID, r.Gr, r.InGr, ids, look),
                                      idGrInGrText(r.ID, r.Gr, r.InGr)});
    }
}

bool PolzProtASUPage::readRow(IdGrInGr& ref) const {
    // Refused while the grid lock is held, with no current row, or with an empty list; the
    // reference is read from column 2.
    if (locks_.grids || !grid.hasCurrentRow() || T().MassPrmIsxPolzProtASU.empty()) return false;
    ref = ParseIdGrInGr(grid.cell(grid.row(), 2));
    return true;
}

void PolzProtASUPage::StringGrid5Click() {
    IdGrInGr ref;
    if (readRow(ref)) showRef(source, ref, ConsoleParamLookup());
}

// After showRef, the source picker's ID label, name and symbol are set directly, overwriting what
// the spin handler showed.
void PolzProtASUPage::StringGrid5SelectCell() {
    IdGrInGr ref;
    if (!readRow(ref)) return;
    const ConsoleParamLookup look;
    showRef(source, ref, look);
    if (baseIdMode()) {
        const auto id = std::uint32_t(source.id.value());
        source.idLabel = QStringLiteral("(") + QString::number(look.groupById(id)) + QStringLiteral(", ") +
                         QString::number(look.numberById(id)) + QStringLiteral(")");
        source.name = look.textById(id);
        source.sym = look.nameById(id);
    } else {
        source.name = look.text(ref.group, ref.number);
        source.sym = look.name(ref.group, ref.number);
    }
}

// Adds the picked source parameter. A duplicate is not pushed (its test already showed the
// message), but the page still refreshes.
void PolzProtASUPage::Button60Click() {
    auto& rows = T().MassPrmIsxPolzProtASU;
    const ConsoleParamLookup look;
    if (baseIdMode()) {
        const auto id = std::uint32_t(source.id.value());
        if (id == 0) {
            say(kPolzProtNoId);
            return;
        }
        if (!consoleParamExists(QStringLiteral(u"Параметр"), id, 0, 0, true, look)) return;
        if (!PolzProtASUHasID(id)) rows.push_back({id, look.groupById(id), look.numberById(id)});
    } else {
        const int g = source.group.value(), n = source.number.value();
        if (!consoleParamExists(QStringLiteral(u"Параметр"), 0, g, n, false, look)) return;
        if (!PolzProtASUHasPair(g, n)) rows.push_back({look.id(g, n), g, n});
    }
    // The stored count is kept equal to the row vector after every change.
    T().NastrPolzProtASU.countPrmIsxProt = std::int32_t(rows.size());
    RefrPolzProtASU();
    // Selecting the last grid row and reloading the picker shows the new entry, or the last one
    // after a duplicate.
    grid.setRow(grid.rowCount() - 1);
    StringGrid5Click();
}

void PolzProtASUPage::Button57Click() {
    if (!grid.hasCurrentRow()) return;
    const int r = grid.row();
    // List position of the selected grid row.
    const int p = r - 1;
    auto& rows = T().MassPrmIsxPolzProtASU;
    const ConsoleParamLookup look;
    TPrmIsxPolzProt next;
    bool write = false;
    if (baseIdMode()) {
        const auto id = std::uint32_t(source.id.value());
        if (id == 0) {
            say(kPolzProtNoId);
            return;
        }
        if (!consoleParamExists(QStringLiteral(u"Параметр"), id, 0, 0, true, look)) return;
        // The test skips the edited row, so writing a row's own parameter back is allowed.
        write = !PolzProtASUHasOtherID(p, id);
        next = {id, look.groupById(id), look.numberById(id)};
    } else {
        const int g = source.group.value(), n = source.number.value();
        if (!consoleParamExists(QStringLiteral(u"Параметр"), 0, g, n, false, look)) return;
        write = !PolzProtASUHasOtherPair(p, g, n);
        next = {look.id(g, n), g, n};
    }
    if (write) {
        // The empty list's one grid row takes the first entry.
        if (r == 1 && rows.empty()) rows.resize(1);
        // A position past the list is not written, but the count is still resynchronised.
        if (p < int(rows.size())) rows[std::size_t(p)] = next;
        T().NastrPolzProtASU.countPrmIsxProt = std::int32_t(rows.size());
    }
    RefrPolzProtASU();
    grid.setRow(r);
    StringGrid5Click();
}

void PolzProtASUPage::Button58Click() {
    if (!grid.hasCurrentRow()) return;
    const int r = grid.row();
    auto& rows = T().MassPrmIsxPolzProtASU;
    // Deletes the entry of the selected grid row when one is there.
    if (!rows.empty() && r - 1 < int(rows.size())) {
        rows.erase(rows.begin() + (r - 1));
        T().NastrPolzProtASU.countPrmIsxProt = std::int32_t(rows.size());
    }
    RefrPolzProtASU();
    // When at least two entries remain, the row above the deleted one is selected, e.g. deleting
    // grid row 3 of 4 entries selects row 2.
    if (grid.rowCount() > 2 && r >= 2) grid.setRow(std::min(r - 1, grid.rowCount() - 1));
}

// A refused pick leaves both the setting and its label unchanged.
void PolzProtASUPage::assignSetting(ProtSetting s) {
    const ConsoleParamLookup look;
    TPrmRef ref;
    if (!pickedRef(exchange, look, ref)) return;
    protSetting(T().NastrPolzProtASU, s) = ref;
    settingLabels[std::size_t(s)] = polzProtASUAssignLabel(ref, s, baseIdMode(), look);
}

void PolzProtASUPage::loadSetting(ProtSetting s) { loadIntoSpins(exchange, protSetting(T().NastrPolzProtASU, s)); }

// Restores the selected row after the refresh and reloads the source picker; the stale list goes
// to the caller.
QStringList PolzProtASUPage::Button62Click() {
    const int before = grid.row();
    QStringList stale;
    withGridLock(locks_, [&] {
        // The page's update renews the source rows only; its exchange settings
        // keep what was chosen for them, and a stale one is named.
        stale = renewProtocolRefs({QStringLiteral("MassPrmIsxPolzProtASU")}, {QStringLiteral("NastrPolzProtASU")});
    });
    RefrPolzProtASU();
    grid.setRow(before);
    StringGrid5Click();
    return stale;
}

// ---------------------------------------------------------------------------
// Page "ТМС"

PolzProtTMCPage::PolzProtTMCPage(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : source(locks, bounded), value(locks, bounded), exchange(locks, bounded), locks_(locks) {}

void PolzProtTMCPage::RefrPolzProtTMC() {
    // Unlike the ASU page, the labels and exchange spins are refreshed even when the list is
    // empty.
    grid.setColCount(5);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Источник"), QStringLiteral("ID(Gr/InGr)"),
                         QStringLiteral(u"Значение"), QStringLiteral("ID(Gr/InGr)")});
    grid.clearRow(1);
    const bool ids = baseIdMode();
    const ConsoleParamLookup look;
    const TProtSetup& n = T().NastrPolzProtTMC;
    for (ProtSetting s : kProtSettings)
        settingLabels[std::size_t(s)] = polzProtFillLabel(protSetting(n, s), s, ids, look);
    loadIntoSpins(exchange, n.PrmStopByte);
    const auto& m = T().MassPolzProtTMC;
    // The count and the pairs agree in every stored table; a count beyond
    // the pairs would read past them.
    const int count = std::clamp(m.countPrmIsxProt, 0, int(m.Rows.size()));
    grid.setRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const TPolzProtTMCRow& p = m.Rows[std::size_t(i)];
        grid.setRowTexts(i + 1, {QString::number(i + 1), refName(p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr, ids, look),
                                 idGrInGrText(p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr),
                                 refName(p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr, ids, look),
                                 idGrInGrText(p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr)});
    }
}

bool PolzProtTMCPage::PolzProtTMCIdsSet() {
    // In pair mode the IDs are not needed and true is always returned.
    if (baseIdMode() && (source.id.value() == 0 || value.id.value() == 0)) {
        say(kPolzProtNoId);
        return false;
    }
    return true;
}

bool PolzProtTMCPage::tmcPairExists() const {
    const ConsoleParamLookup look;
    const bool ids = baseIdMode();
    // The source is checked first, and && stops there, so the value is checked only after the
    // source passes.
    return consoleParamExists(QStringLiteral(u"Параметр источника"), std::uint32_t(source.id.value()),
                              source.group.value(), source.number.value(), ids, look) &&
           consoleParamExists(QStringLiteral(u"Параметр значения"), std::uint32_t(value.id.value()),
                              value.group.value(), value.number.value(), ids, look);
}

void PolzProtTMCPage::StringGridTMCClick() {
    if (locks_.grids) return;
    // With no pairs, both group spins are set to 0 and all three pickers rerun their group
    // handler; the exchange group spin keeps its value.
    if (T().MassPolzProtTMC.Rows.empty()) {
        source.group.setValue(0);
        value.group.setValue(0);
        exchange.ops.GrSpinChanged();
        source.ops.GrSpinChanged();
        value.ops.GrSpinChanged();
        return;
    }
    if (!grid.hasCurrentRow()) return;
    const ConsoleParamLookup look;
    // The source reference comes from column 2, the value's from column 4.
    showRef(source, ParseIdGrInGr(grid.cell(grid.row(), 2)), look);
    showRef(value, ParseIdGrInGr(grid.cell(grid.row(), 4)), look);
}

void PolzProtTMCPage::Button70Click() {
    if (!PolzProtTMCIdsSet()) return;
    auto& m = T().MassPolzProtTMC;
    // A refused row leaves both spin groups as the user set them: reloading
    // them from the last row would lose half of the entry.
    if (!tmcPairExists()) return;
    if (baseIdMode()) {
        const auto s = std::uint32_t(source.id.value()), v = std::uint32_t(value.id.value());
        if (PolzProtTMCAddCheckID(s, v)) return;
        const ConsoleParamLookup look;
        // In Base-ID mode the pairs are filled from the lookup; in pair mode the row stores both
        // IDs as 0.
        m.Rows.push_back({s, look.groupById(s), look.numberById(s), v, look.groupById(v), look.numberById(v)});
    } else {
        const int sg = source.group.value(), sn = source.number.value();
        const int vg = value.group.value(), vn = value.number.value();
        if (PolzProtTMCAddCheckPair(sg, sn, vg, vn)) return;
        m.Rows.push_back({0, sg, sn, 0, vg, vn});
    }
    m.countPrmIsxProt = std::int32_t(m.Rows.size());
    RefrPolzProtTMC();
    // The new pair is the last grid row, selected and loaded back into the pickers.
    grid.setRow(grid.rowCount() - 1);
    StringGridTMCClick();
}

void PolzProtTMCPage::Button71Click() {
    auto& m = T().MassPolzProtTMC;
    if (!grid.hasCurrentRow() || m.Rows.empty()) return;
    // The top row is kept so the grid does not scroll after the refresh.
    const int r = grid.row(), top = grid.topRow();
    const int p = r - 1;
    if (p >= int(m.Rows.size())) return;
    if (!PolzProtTMCIdsSet() || !tmcPairExists()) return;
    // A refused edit keeps the user's entry in the spins, as a refused add does.
    if (baseIdMode()) {
        const auto s = std::uint32_t(source.id.value()), v = std::uint32_t(value.id.value());
        if (PolzProtTMCEditCheckID(p, s, v)) return;
        const ConsoleParamLookup look;
        // The row count is unchanged by an edit, so the stored count needs no update.
        m.Rows[std::size_t(p)] = {s, look.groupById(s), look.numberById(s), v, look.groupById(v), look.numberById(v)};
    } else {
        const int sg = source.group.value(), sn = source.number.value();
        const int vg = value.group.value(), vn = value.number.value();
        if (PolzProtTMCEditCheckPair(p, sg, sn, vg, vn)) return;
        m.Rows[std::size_t(p)] = {0, sg, sn, 0, vg, vn};
    }
    RefrPolzProtTMC();
    grid.setTopRow(top);
    grid.setRow(r);
    StringGridTMCClick();
}

void PolzProtTMCPage::Button69Click() {
    if (!grid.hasCurrentRow()) return;
    const int r = grid.row();
    auto& m = T().MassPolzProtTMC;
    // Deletes the selected pair and resynchronises the count; afterwards the selection moves as on
    // the ASU page and the pickers are reloaded.
    if (!m.Rows.empty() && r - 1 < int(m.Rows.size())) {
        m.Rows.erase(m.Rows.begin() + (r - 1));
        m.countPrmIsxProt = std::int32_t(m.Rows.size());
    }
    RefrPolzProtTMC();
    if (grid.rowCount() > 2 && r >= 2) grid.setRow(std::min(r - 1, grid.rowCount() - 1));
    StringGridTMCClick();
}

void PolzProtTMCPage::assignSetting(ProtSetting s) {
    const ConsoleParamLookup look;
    TPrmRef ref;
    if (!pickedRef(exchange, look, ref)) return;
    // The TMC label has no extra blank for the stop bit or units.
    protSetting(T().NastrPolzProtTMC, s) = ref;
    settingLabels[std::size_t(s)] = polzProtTMCAssignLabel(ref, baseIdMode(), look);
}

void PolzProtTMCPage::loadSetting(ProtSetting s) { loadIntoSpins(exchange, protSetting(T().NastrPolzProtTMC, s)); }

QStringList PolzProtTMCPage::Button75Click() {
    const int before = grid.row();
    QStringList stale;
    withGridLock(locks_, [&] {
        // Unlike the ASU update, both the exchange settings and the pairs are renewed here.
        stale = renewProtocolRefs({QStringLiteral("NastrPolzProtTMC"), QStringLiteral("MassPolzProtTMC")});
    });
    RefrPolzProtTMC();
    grid.setRow(before);
    StringGridTMCClick();
    return stale;
}

}  // namespace movra
