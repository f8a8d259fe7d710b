#pragma once
// The declarations of the console files' keys that a reader reads through
// (see compiler/key_decl.h): the troubleshooting routes' file, the SCADA
// access lists and the trend events' choices.
#include "compiler/key_decl.h"

namespace movra {

// <project>TroublShuting.ini: [DlNameInt], [EventU] and each route window's
// keys (section "EventU:MassWind"; their key is "<row>MassWind<window><key>").
const KeyDeclFile& troublKeyDecls();
// <project>Dostup_ASU.ini: [DefaultASU], each list's count and its codes
// (their key is "<key><row>").
const KeyDeclFile& asuKeyDecls();
// <project>_Trend.ini: [MassTrend_type] (a row's keys "<key><row>"; a row's
// parameters, section "MassTrend_type:MassAdrPrm", "MassAdrPrm<row><key><j>")
// and [FiltrMexSPO].
const KeyDeclFile& trendKeyDecls();
// <project>_SPO.ini: every section the console-data editor keeps there
// (a list's row adds its number to the key; see the declaration).
const KeyDeclFile& spoKeyDecls();

}  // namespace movra
