#pragma once
// The register-map workbook is written by the office layer, which sits above
// the parameter editors; the builder window reaches it through this hook.
#include <functional>

#include "platform/hook_list.h"

namespace movra {

struct RegMapWorkbookHooks {
    // Writes the workbook of the open register maps in language langIndex
    // (-1: the base texts), with cell frames and fonts when frameCells; false
    // when the workbook could not be written.
    std::function<bool(int langIndex, bool frameCells)> createMapRegExcel;
};
RegMapWorkbookHooks& regMapWorkbookHooks();
HookList hookList(const RegMapWorkbookHooks& h);

}  // namespace movra
