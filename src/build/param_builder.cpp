#include "build/param_builder.h"

namespace movra {

// Least stage: the parameter stage fills the gap text and the table.
void PreparePrmNumGaps() {}

bool BuildParamTable(QStringList& /*messages*/) { return true; }

}  // namespace movra
