#include "params/regmap_hooks.h"

namespace movra {

RegMapWorkbookHooks& regMapWorkbookHooks() {
    static RegMapWorkbookHooks hooks;
    return hooks;
}

HookList hookList(const RegMapWorkbookHooks& h) {
    return {
        // Installed at start-up with the office layer's workbook writer.
        requiredHook("createMapRegExcel", h.createMapRegExcel),
    };
}

}  // namespace movra
