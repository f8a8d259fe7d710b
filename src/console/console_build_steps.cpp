#include "console/console_build_steps.h"

namespace movra {

void PrepareEventULng() {}

}  // namespace movra
