#include "params/base_id.h"

namespace movra {

BaseIDState& baseID() {
    static BaseIDState s;
    return s;
}

void resetBaseID() { baseID() = BaseIDState{}; }

bool MergeBaseIDFile() { return true; }

}  // namespace movra
