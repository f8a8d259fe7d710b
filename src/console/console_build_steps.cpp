#include "console/console_build_steps.h"

namespace movra {

void InitMassTrend() {}
void PrepareHeadTable(int) {}
void RefrHeadTableLng() {}
void PrepareEventULng() {}

}  // namespace movra
