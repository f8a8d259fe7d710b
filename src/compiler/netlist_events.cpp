#include "compiler/netlist_events.h"

namespace movra {

// The event tree is not built yet: both steps leave the tables as read.
void ResolveJTConsts() {}
void FormNetToTrend() {}

}  // namespace movra
