/*
 * Keeps one shared EcoNetlistState for the ECO change file and answers questions about each
 * component's name, value and attributes. Each reader takes the state's entry for a component
 * index when the state holds one, and otherwise falls back to the compiled netlist's component
 * table. Attribute lines are matched by name, either as the ECO file spells it or in netlist
 * spelling, ignoring case. The state's per-component map of attribute keys to ECO file line
 * numbers lets faults be reported against the ECO file's line. The ECO list itself is applied by a
 * function installed at run time.
 */
#include "compiler/eco_netlist_state.h"

#include <QFileInfo>

#include <stdexcept>

#include "compiler/attr_spelling.h"
#include "core/project_session.h"

namespace movra {

namespace {

// A function-local static, so every accessor and the reset work on the same instance.
EcoNetlistState& state() {
    static EcoNetlistState s;
    return s;
}
// Resets with the session, ordered right after the netlist unit; the predicate holds while no ECO
// list is applied and no component names are held.
const ProjectStateRegistrar kEcoNetlistUnit{"compiler.ecoNetlist", session_order::Netlist + 1, resetEcoNetlistState,
                                            [] { return !state().applied && state().names.empty(); }};

// The value of a stored line: the text between its third and fourth quote.
QString storedValue(const QString& line) {
    // For `"NAME" "val"` the second quote is at 5, so the search from 6 finds the third quote at 7
    // and the value is "val"; without a fourth quote the value runs to the line's end.
    const qsizetype a = line.indexOf(QLatin1Char('"'), line.indexOf(QLatin1Char('"'), 1) + 1);
    if (a < 0) return QString();
    const qsizetype b = line.indexOf(QLatin1Char('"'), a + 1);
    return b < 0 ? line.mid(a + 1) : line.mid(a + 1, b - a - 1);
}

}  // namespace

// An empty view when the line does not open with a quote or the name's quote is never closed.
QStringView storedAttrName(const QString& line) {
    if (!line.startsWith(QLatin1Char('"'))) return {};
    const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
    return end < 0 ? QStringView() : QStringView(line).mid(1, end - 1);
}

// Netlist spelling in upper case, so both spellings and any case find the same recorded line.
QString ecoAttrKey(const QString& ecoName) { return netlistAttrSpelling(ecoName).toUpper(); }

bool sameAttrName(QStringView stored, const QString& ecoName) {
    return stored.compare(ecoName, Qt::CaseInsensitive) == 0 ||
           stored.compare(netlistAttrSpelling(ecoName), Qt::CaseInsensitive) == 0;
}

EcoNetlistState& editableEcoNetlistState() { return state(); }
const EcoNetlistState& ecoNetlistState() { return state(); }
void resetEcoNetlistState() { state() = EcoNetlistState{}; }

// True only when the ECO file set this attribute on component ci.
bool ecoSetAttribute(int ci, const QString& ecoName) {
    const auto it = state().lines.constFind(ci);
    return it != state().lines.cend() && it->contains(ecoAttrKey(ecoName));
}

// With a known ECO line, the fault is filed under the ECO file with "строка N:" before the place,
// and the report's own file is put back afterwards.
void noteAttrDamageAt(FieldReport& report, int ci, const QString& attr, const QString& place, const QString& value,
                      FieldFault fault, const QString& reason) {
    const auto it = state().lines.constFind(ci);
    const int line = it == state().lines.cend() ? 0 : it->value(ecoAttrKey(attr), 0);
    if (line <= 0) {
        report.add(place, value, fault, reason);
        return;
    }
    const QString keep = report.file();
    report.setFile(state().file);
    report.add(QStringLiteral(u"строка %1: %2").arg(line).arg(place), value, fault, reason);
    report.setFile(keep);
}

QString ecoAttrLinePlace(int ci, const QString& ecoName) {
    const auto it = state().lines.constFind(ci);
    const int line = it == state().lines.cend() ? 0 : it->value(ecoAttrKey(ecoName), 0);
    if (line <= 0) return QString();
    return QStringLiteral(u"Файл %1: строка %2").arg(QFileInfo(state().file).fileName()).arg(line);
}

bool isEcoValueAttr(const QString& ecoName) { return ecoName.compare(u"VALUE", Qt::CaseInsensitive) == 0; }

// For VALUE, the state's full value wins when it is non-empty; past the state's entries the
// netlist's whole value is used; nullopt for an index outside both tables or an attribute with no
// stored line.
std::optional<QString> netlistHeldValue(int ci, const QString& ecoName) {
    if (isEcoValueAttr(ecoName)) {
        const EcoNetlistState& s = state();
        if (ci >= 0 && std::size_t(ci) < s.values.size())
            return s.fullValues[std::size_t(ci)].isEmpty() ? s.values[std::size_t(ci)] : s.fullValues[std::size_t(ci)];
        const auto& comps = netlist().TblOpisComponentAll;
        if (ci < 0 || std::size_t(ci) >= comps.size()) return std::nullopt;
        return comps[std::size_t(ci)].wholeValue();
    }
    QString value;
    if (!netlistAttrLine(netlistCompAttrs(ci), ecoName, value)) return std::nullopt;
    return value;
}

bool netlistAttrLine(const AttrLines& attrs, const QString& ecoName, QString& value) {
    for (const QString& line : attrs)
        if (sameAttrName(storedAttrName(line), ecoName)) {
            value = storedValue(line);
            return true;
        }
    return false;
}

QString netlistAttrName(const AttrLines& attrs, const QString& ecoName) {
    for (const QString& line : attrs)
        if (const QStringView stored = storedAttrName(line); sameAttrName(stored, ecoName)) return stored.toString();
    return QString();
}

// State entry first, then the netlist component, then an empty string for an index outside both.
QString netlistCompName(int ci) {
    const EcoNetlistState& s = state();
    if (ci >= 0 && std::size_t(ci) < s.names.size()) return s.names[std::size_t(ci)];
    const auto& comps = netlist().TblOpisComponentAll;
    return ci >= 0 && std::size_t(ci) < comps.size() ? comps[std::size_t(ci)].compInst : QString();
}

QString netlistCompValue(int ci) {
    const EcoNetlistState& s = state();
    if (ci >= 0 && std::size_t(ci) < s.values.size()) return s.values[std::size_t(ci)];
    const auto& comps = netlist().TblOpisComponentAll;
    return ci >= 0 && std::size_t(ci) < comps.size() ? comps[std::size_t(ci)].compValue.text() : QString();
}

// For an index outside both tables, a reference to a static empty list, so callers always get a
// list that stays valid.
const AttrLines& netlistCompAttrs(int ci) {
    static const AttrLines none;
    const EcoNetlistState& s = state();
    if (ci >= 0 && std::size_t(ci) < s.attrs.size()) return s.attrs[std::size_t(ci)];
    const auto& comps = netlist().TblOpisComponentAll;
    return ci >= 0 && std::size_t(ci) < comps.size() ? comps[std::size_t(ci)].ListAttr : none;
}

// Surrounding blanks are trimmed; a negative index or a missing ID gives an empty string.
QString netlistCompId(int ci) {
    QString id;
    if (ci < 0 || !netlistAttrLine(netlistCompAttrs(ci), QStringLiteral("ID"), id)) return QString();
    return id.trimmed();
}

namespace {
// Null until installEcoListApplier is called.
EcoListApplier& applier() {
    static EcoListApplier a = nullptr;
    return a;
}
}  // namespace

void installEcoListApplier(EcoListApplier apply) { applier() = apply; }

// Applying before an applier is installed throws std::logic_error.
void applyEcoList(const QStringList& lines, const QString& file) {
    if (!applier()) throw std::logic_error("an ECO list to apply, and no ECO library to apply it");
    applier()(lines, file);
}

}  // namespace movra
