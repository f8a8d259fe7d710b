#pragma once
// Objects a benchmark keeps from one case to the next (a shown window, the
// application it lives in) end when the benchmarks do, in the reverse order
// of their making, before main returns: torn down by the exit handlers, after
// Qt's own globals are gone, a QApplication crashes the process after its
// figures were printed.
#include <functional>
#include <utility>
#include <vector>

namespace movra::bench {

inline std::vector<std::function<void()>>& endActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

// Runs by bench_main.cpp once the benchmarks have run: the newest first.
inline void tearDown() {
    auto& actions = endActions();
    while (!actions.empty()) {
        std::function<void()> last = std::move(actions.back());
        actions.pop_back();
        last();
    }
}

// One T for the whole run, made on first use (the arguments count only then)
// and destroyed by tearDown(). Whatever T makes first while it is built (the
// application of a window) is destroyed after it.
template <class T, class... Args>
T& untilEnd(Args&&... args) {
    static T* const object = [&] {
        T* made = new T(std::forward<Args>(args)...);
        endActions().push_back([made] { delete made; });
        return made;
    }();
    return *object;
}

}  // namespace movra::bench
