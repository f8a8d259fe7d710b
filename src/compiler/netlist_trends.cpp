#include "compiler/netlist_trends.h"

namespace movra {

void FormNetToTrend_toPogl() {}

}  // namespace movra
