#include "core/project_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace movra {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<ProjectStateUnit> units;  // kept sorted by order
};

Registry& registry() {
    static Registry r;
    return r;
}

[[noreturn]] void duplicate(const char* what, const char* name) {
    // A clash is a programming error that would make the order depend on
    // chance; stop before any project is opened.
    std::fprintf(stderr, "movra: project state \"%s\" registered with a %s already in use\n", name, what);
    std::abort();
}

}  // namespace

void registerProjectState(const char* name, int order, std::function<void()> reset, std::function<bool()> atStart) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    for (const ProjectStateUnit& u : r.units) {
        if (u.order == order) duplicate("order key", name);
        if (std::strcmp(u.name, name) == 0) duplicate("name", name);
    }
    ProjectStateUnit unit{name, order, std::move(reset), std::move(atStart)};
    const auto at = std::upper_bound(r.units.begin(), r.units.end(), order,
                                     [](int o, const ProjectStateUnit& u) { return o < u.order; });
    r.units.insert(at, std::move(unit));
}

std::vector<ProjectStateUnit> projectStateUnits() {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    return r.units;
}

void resetProjectSession() {
    // A copy: a reset may run code that looks at the registry.
    for (const ProjectStateUnit& u : projectStateUnits())
        if (u.reset) u.reset();
}

}  // namespace movra
