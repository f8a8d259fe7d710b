#pragma once
// The netlist as read, before an ECO file's lines went into its records: the
// compiler's tables and messages name a value's place (the netlist or the
// file's line) from it, and the ECO writer compares the program's data with
// the netlist's own. The ECO library applies the file and fills it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "compiler/component_model.h"
#include "platform/strict_field.h"

namespace movra {

// The netlist as read, kept for what the ECO file changed in it: the names,
// values and attribute lines of the components before the file's lines were
// applied, and the line of the file that set each attribute. The ECO writer
// compares the program's data with the netlist's own, so every file it writes
// holds every change since the netlist, whatever was in the file before.
struct EcoNetlistState {
    QString file;       // the ECO file applied, "" when none
    bool applied = false;
    std::vector<QString> names;       // per component; empty when nothing applied
    std::vector<QString> values;
    std::vector<QString> fullValues;
    std::vector<AttrLines> attrs;
    QHash<int, QHash<QString, int>> lines;  // component -> attribute (upper case) -> line
    // The command lines of the file as the build read them (their text), and
    // the component each names (-1: none): the program's data holds what
    // the program itself writes of them, so a later save that leaves such a
    // line out writes the program's value since, not a loss.
    QHash<QString, int> read;
};
const EcoNetlistState& ecoNetlistState();
// Forgets the last application (a new netlist was read).
void resetEcoNetlistState();

// The netlist's own name, value text (as kept, cut to the name length) and
// attribute lines of component ci, as read before any ECO line was applied.
QString netlistCompName(int ci);
QString netlistCompValue(int ci);
const AttrLines& netlistCompAttrs(int ci);
// The netlist's line of attribute `ecoName` among `attrs` (matched regardless
// of case, through the known spellings of the file: "Producer" is the
// netlist's "PRODECER"); false when there is none.
bool netlistAttrLine(const AttrLines& attrs, const QString& ecoName, QString& value);
// The name of that line as the netlist spells it ("" when there is none): a
// line the file writes for it names the attribute the schematic holds.
QString netlistAttrName(const AttrLines& attrs, const QString& ecoName);
// True when the last applied ECO file set attribute `ecoName` of component ci.
bool ecoSetAttribute(int ci, const QString& ecoName);
// A damaged value of attribute `attr` of component ci noted where it came
// from: the applied ECO file and its line when the file set it, else the
// report's own file (the netlist). `place` names the component and attribute.
void noteAttrDamageAt(FieldReport& report, int ci, const QString& attr, const QString& place, const QString& value,
                      FieldFault fault, const QString& reason);
// "Файл demo.eco: строка N" when the last applied ECO file set attribute
// `ecoName` of component ci, else "".
QString ecoAttrLinePlace(int ci, const QString& ecoName);
// True for VALUE (any case): the line sets the component's value text, which
// names a parameter, group or journal record.
bool isEcoValueAttr(const QString& ecoName);
// What component ci of the netlist as read holds in attribute `ecoName`: its
// whole value text for VALUE, the attribute line's value, or nullopt when it
// has no such attribute.
std::optional<QString> netlistHeldValue(int ci, const QString& ecoName);
// The ID of component ci of the netlist as read, trimmed ("" when none).
QString netlistCompId(int ci);

// The key the file's lines of attribute `ecoName` are kept under in
// EcoNetlistState::lines (the netlist's spelling, upper case).
QString ecoAttrKey(const QString& ecoName);
// The attribute name of a stored line `"NAME" "value"`; empty when the line
// has another form.
QStringView storedAttrName(const QString& line);
// True when a stored line's name `stored` is attribute `ecoName` (regardless
// of case, through the file's known spellings).
bool sameAttrName(QStringView stored, const QString& ecoName);
// The state the application fills.
EcoNetlistState& editableEcoNetlistState();

// The parameter stage applies an ECO list the build has not applied yet
// (the build applies its list when it reads the netlist) through the ECO
// library, which stands above the compiler and installs itself here.
using EcoListApplier = void (*)(const QStringList& lines, const QString& file);
void installEcoListApplier(EcoListApplier apply);
// Throws std::logic_error when no ECO library is linked: a list never goes
// unapplied in silence.
void applyEcoList(const QStringList& lines, const QString& file);

}  // namespace movra
