#include "consoleimage/spo_data.h"

namespace movra {

void PrepareSPOData() {}

}  // namespace movra
