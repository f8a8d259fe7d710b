#include "console/console_ini.h"

namespace movra {

// The console tables do not exist yet, so there is nothing to fill: the
// readers keep their place in the load order and read nothing.
void ReadIniSPO() {}
void ReadIniTroublShuting() {}
void ReadIniTrend() {}
void ReadIniDostupASU() {}

}  // namespace movra
