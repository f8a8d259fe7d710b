#include "build/param_builder.h"

#include "build/component_model.h"
#include "build/net_compiler.h"
#include "core/project_model.h"

namespace movra {

// Least stage: the parameter stage completes the gap text, the ECO changes,
// the second register entries, the format rules, the checks and BaseIDNet.
void PreparePrmNumGaps() {}

// One plain entry per parameter component, in ListPrmComp order, with its
// name, kind, text, group and number.
bool BuildParamTable(QStringList& /*messages*/) {
    const auto& comps = netlist().TblOpisComponentAll;
    auto& table = model().TblParam;
    table.clear();
    for (int i : netCompiler().ListPrmComp) {
        const OpisComponent_type& c = comps[static_cast<std::size_t>(i)];
        TParam p;
        p.Name = c.compInst;
        p.Kind = c.originalName;
        p.FullName = c.compValue;
        p.CompIndex = i;
        std::uint32_t v = 0;
        if (GetAttrInt(QStringLiteral("IDGR"), c.ListAttr, v)) p.IDGR = static_cast<std::uint8_t>(v);
        if (GetAttrInt(QStringLiteral("IDPRM"), c.ListAttr, v)) p.IDPRM = static_cast<std::uint8_t>(v);
        if (GetAttrInt(QStringLiteral("ID"), c.ListAttr, v)) p.ID = static_cast<std::int32_t>(v);
        if (GetAttrInt(QStringLiteral("FLGPRM"), c.ListAttr, v)) p.FLGPRM = v;
        table.push_back(p);
    }
    return true;
}

}  // namespace movra
