// Application: the resolved lines onto the netlist as read, before the
// build reads its components.
#include "eco/eco_line.h"
#include "eco/eco_internal.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "compiler/attr_spelling.h"
#include "compiler/component_model.h"

#include "core/project_model.h"
#include "core/project_session.h"
#include "platform/strict_field.h"

namespace movra {

using namespace eco_detail;

// Restores the netlist from the snapshot of an earlier call, takes a fresh snapshot, then writes
// each usable resolved line into the component its index names.
void applyEcoToNetlist(const std::vector<EcoResolved>& lines, const QString& file) {
    auto& comps = netlist().TblOpisComponentAll;
    EcoNetlistState& s = editableEcoNetlistState();
    // A file applied before to these records is taken back first: the lines
    // apply to the netlist as read, once.
    if (s.applied && s.names.size() == comps.size())
        for (std::size_t i = 0; i < comps.size(); ++i) {
            // The restore runs only when the snapshot covers exactly as many components as the
            // netlist has now; otherwise the records stay as they are.
            comps[i].compInst = s.names[i];
            comps[i].compValue = s.values[i];
            comps[i].compValueFull = s.fullValues[i];
            comps[i].ListAttr = s.attrs[i];
        }
    // The state is reset after the restore, so the snapshot below is of the netlist as read, not
    // as edited by an earlier file.
    s = EcoNetlistState{};
    s.file = file;
    s.applied = true;
    s.names.reserve(comps.size());
    s.values.reserve(comps.size());
    s.fullValues.reserve(comps.size());
    s.attrs.reserve(comps.size());
    for (const OpisComponent_type& c : comps) {
        s.names.push_back(c.compInst);
        s.values.push_back(c.compValue.text());
        s.fullValues.push_back(c.compValueFull.text());
        s.attrs.push_back(c.ListAttr);
    }
    const int lengthName = model().ProjectNastr.LengthName;
    for (const EcoResolved& r : lines) {
        if (r.line.kind == EcoLine::Kind::Rename || r.line.kind == EcoLine::Kind::Attribute)
            s.read.insert(r.line.text, r.comp);
        // Skipped: a line cut short, one reaching no component, or a renaming whose target name
        // another component already holds.
        if (!r.whole || r.comp < 0 || r.taken) continue;
        OpisComponent_type& c = comps[std::size_t(r.comp)];
        const QStringList& f = r.line.fields;
        if (r.line.kind == EcoLine::Kind::Rename) {
            c.compInst = f[1];
            continue;
        }
        if (r.line.kind != EcoLine::Kind::Attribute) continue;
        const QString& name = f[1];
        const QString& value = f[2];
        // Keeps which file line set this attribute on this component.
        s.lines[r.comp].insert(ecoAttrKey(name), r.number);
        if (isEcoValueAttr(name)) {
            c.compValue = CutStrNoDash(value, lengthName);
            // The full text is kept only when the cut shortened the value; a value that fits the
            // name length leaves it empty.
            c.compValueFull = c.compValue.size() == value.size() ? QString() : value;
            continue;
        }
        QStringList kept = c.ListAttr.toList();
        bool set = false;
        for (QString& line : kept)
            if (sameAttrName(storedAttrName(line), name)) {
                line = QLatin1Char('"') + storedAttrName(line).toString() + QStringLiteral("\" \"") + value + QLatin1Char('"');
                set = true;
                break;
            }
        if (!set) kept << QLatin1Char('"') + netlistAttrSpelling(name) + QStringLiteral("\" \"") + value + QLatin1Char('"');
        c.ListAttr = kept;
    }
}

namespace {
// The parameter stage applies a list the build has not applied yet through
// the compiler's hook.
const bool kEcoListApplierInstalled = [] {
    // Registered when this file's statics are initialized.
    installEcoListApplier([](const QStringList& lines, const QString& file) {
        applyEcoToNetlist(resolveEcoLines(lines), file);
    });
    return true;
}();
}  // namespace

}  // namespace movra
