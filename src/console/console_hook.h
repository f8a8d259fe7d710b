#pragma once

#include <functional>

namespace movra {

// A void hook of the console editor or its workbooks, when it is set.
inline void runHook(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace movra
