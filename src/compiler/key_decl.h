#pragma once
// The netlist's key declarations (see core/key_decl.h).
#include "core/key_decl.h"

namespace movra {

// The declaring files of this layer (each layer above lists its own beside
// them): the netlist's base attributes, and the attributes of its parameter
// ("Param"), journal-parameter ("JrnParam"), group ("Group"), journal-record
// ("Jrn") and menu ("Menu") components.
const KeyDeclFile& baseAttrKeyDecls();
const KeyDeclFile& netlistAttrKeyDecls();
// The special parameters' attributes, per project family ("SpezU07" for
// project types 5 and 6, "SpezRV57" for the others).
const KeyDeclFile& specialAttrKeyDecls();
// [Ver] of the project settings (the functional variants' names, any key)
// and its section's name.
const KeyDeclFile& variantKeyDecls();
QString variantSection();

}  // namespace movra
