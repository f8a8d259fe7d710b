#include "console/console_ini.h"

namespace movra {

// The event list, the troubleshooting chains and the SCADA access lists are
// not kept yet: these readers keep their place in the load order and read nothing.
void ReadIniTroublShuting() {}
void ReadIniTrend() {}
void ReadIniDostupASU() {}

}  // namespace movra
