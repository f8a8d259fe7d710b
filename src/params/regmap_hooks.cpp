#include "params/regmap_hooks.h"

namespace movra {

RegMapWorkbookHooks& regMapWorkbookHooks() {
    static RegMapWorkbookHooks hooks;
    return hooks;
}

HookList hookList(const RegMapWorkbookHooks& h) {
    return {
        // Installed by the office layer once its workbook writer is wired; until
        // then the builder's workbook button says so in the log pane.
        optionalHook("createMapRegExcel", h.createMapRegExcel),
    };
}

}  // namespace movra
