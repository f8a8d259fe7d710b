#pragma once
// The declarations of the console files' keys that a reader reads through
// (see compiler/key_decl.h): the troubleshooting routes' file.
#include "compiler/key_decl.h"

namespace movra {

// <project>TroublShuting.ini: [DlNameInt], [EventU] and each route window's
// keys (section "EventU:MassWind"; their key is "<row>MassWind<window><key>").
const KeyDeclFile& troublKeyDecls();

}  // namespace movra
