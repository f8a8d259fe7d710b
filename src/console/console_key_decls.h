#pragma once
// The declarations of the console files' keys that a reader reads through
// (see compiler/key_decl.h): the troubleshooting routes' file and the SCADA
// access lists.
#include "compiler/key_decl.h"

namespace movra {

// <project>TroublShuting.ini: [DlNameInt], [EventU] and each route window's
// keys (section "EventU:MassWind"; their key is "<row>MassWind<window><key>").
const KeyDeclFile& troublKeyDecls();
// <project>Dostup_ASU.ini: [DefaultASU], each list's count and its codes
// (their key is "<key><row>").
const KeyDeclFile& asuKeyDecls();

}  // namespace movra
