#pragma once
// The parameter stage of the net compiler: the numbering gaps of the
// parameter components and the parameter table built from them.
//
// The implementations here are the least the compiler needs (no gaps, no
// parameters); the parameter stage completes them.
#include <QStringList>

namespace movra {

// The parameter numbering-gap text (PrmNumGapsText, PrmNumGaps) from the
// parameter components of the netlist.
void PreparePrmNumGaps();

// The parameter table TblParam, the ECO changes, the second register entries
// of 32-bit parameters, the group and number checks, the sort and BaseIDNet,
// from the sorted ListPrmComp. Problems go into `messages`; false fails the
// compilation, which then shows them.
bool BuildParamTable(QStringList& messages);

}  // namespace movra
