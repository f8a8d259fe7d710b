#include "params/base_id.h"

namespace movra {

bool MergeBaseIDFile() { return true; }

}  // namespace movra
