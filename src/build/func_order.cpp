#include "build/func_order.h"

namespace movra {

// Least stage: the function-order stage builds ListFuncNum and its checks.
bool CheckFuncOrder(bool /*ask*/) { return true; }

}  // namespace movra
