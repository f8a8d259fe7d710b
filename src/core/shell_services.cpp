#include "core/shell_services.h"

namespace movra {

ShellServices& shellServices() {
    static ShellServices s;
    return s;
}

void resetShellServices() { shellServices() = ShellServices{}; }

}  // namespace movra
