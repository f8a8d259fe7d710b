/*
 * Keeps one process-wide Base ID state, created on first use, and registers its reset with the
 * project session.
 */
#include "core/base_id_lists.h"
#include "core/project_session.h"

namespace movra {

BaseIDState& baseID() {
    static BaseIDState s;
    return s;
}

void resetBaseID() { baseID() = BaseIDState{}; }

namespace {
// The emptiness test leaves WorkUnsaved out.
const ProjectStateRegistrar kBaseIDUnit{"core.baseID", session_order::BaseID, resetBaseID, [] {
    const BaseIDState& s = baseID();
    return s.BaseIDNet.empty() && s.BaseIDFile.empty() && s.BaseIDWork.empty() && !s.WorkFilled;
}};
}  // namespace

}  // namespace movra
