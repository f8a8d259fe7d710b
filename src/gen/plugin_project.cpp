/*
 * Gathers what a plug-in call needs into one PluginProject: the header's width, the project path,
 * the work memory, the current image and the function order. Blocks are not copied. Instead, the
 * block callback looks up a component by index each time it is called, so it sees the component
 * table as it stands then.
 */
#include "gen/plugin_project.h"

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "core/build_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/mem_image.h"

namespace movra {

PluginProject buildPluginProject() {
    BuildState& b = buildState();
    PluginProject p;
    p.adr32 = model().ProjectNastr.CodAdrShbln != 0;
    p.projectPath = projectFileState().ProjectPath;
    p.workMem = b.WorkMem();
    p.workMemWords = b.WorkMemWords();
    const QByteArray& image = MicroProgStream();
    // The pointer goes into the buffer of the image in memory, so it lasts only until the next run
    // or release.
    p.imageHeader = image.isEmpty() ? nullptr : image.constData();
    p.listFuncNum = &funcOrder().ListFuncNum;
    p.block = [](int ci) {
        PluginBlock blk;
        const auto& comps = netlist().TblOpisComponentAll;
        // An index outside the component table gives a default-constructed block.
        if (ci < 0 || static_cast<std::size_t>(ci) >= comps.size()) return blk;
        const OpisComponent_type& c = comps[static_cast<std::size_t>(ci)];
        // The entry as the image in memory has it: an assembly since the
        // build ("Собрать") rebuilds the component table without an image.
        const std::uint32_t entry = MicroProgFuncEntry(c.compInst);
        // An entry of 0 means the image has no block of that instance name, so the table's own
        // address is used.
        blk.adrMicroProg = entry != 0 ? entry : static_cast<std::uint32_t>(c.AdrMicroProg);
        blk.compInst = c.compInst;
        blk.originalName = c.originalName;
        return blk;
    };
    return p;
}

}  // namespace movra
