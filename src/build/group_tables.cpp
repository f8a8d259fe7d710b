#include "build/group_tables.h"

namespace movra {

// Least stage: the group, menu and journal stage builds the tables.
bool BuildGroups() { return true; }
bool BuildMenus() { return true; }
bool BuildJrnPrm() { return true; }
bool BuildJrnPrmN() { return true; }

}  // namespace movra
