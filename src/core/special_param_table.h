#pragma once
// The special parameters of the two project families, one row each in the
// order of the special-parameters window: the member of the record, the
// netlist attribute the build reads it from, the attribute the ECO change
// file gives it, the window's caption and (project types 5 and 6) the key of
// [SpezPrm] in the project settings; for the others, whether it is a password
// (which marks the project as having passwords). The build's reader, the ECO
// writer and the special-parameters window all walk these rows, so a
// parameter added to a record is added once.
#include <array>
#include <cstdint>

#include "core/project_model.h"

namespace movra {

struct SpezU07Row {
    std::uint16_t TSpezPrmU07::*field;
    const char* netName;
    const char* ecoName;
    const char16_t* caption;
    const char* iniKey;
};
// Project types 5 and 6: rows 1..15 in record order.
extern const std::array<SpezU07Row, 15> kSpezU07Rows;

struct SpezRV57Row {
    std::uint16_t TSpezPrmRV57::*field;
    const char* netName;
    const char* ecoName;
    const char16_t* caption;
    bool password;
};
// Other project types: rows 1..17; the log state word comes last although
// the record keeps it third.
extern const std::array<SpezRV57Row, 17> kSpezRV57Rows;

}  // namespace movra
