#include "gen/java_lists.h"

namespace movra {

bool MakeNetlistJava() { return true; }

bool MakeKeylistJava() { return true; }

}  // namespace movra
