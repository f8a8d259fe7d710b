#include "core/base_id_lists.h"

namespace movra {

BaseIDState& baseID() {
    static BaseIDState s;
    return s;
}

void resetBaseID() { baseID() = BaseIDState{}; }

}  // namespace movra
