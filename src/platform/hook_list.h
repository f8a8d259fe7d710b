#pragma once
// Headless code reaches windows and other subsystems through std::function
// hooks that do nothing while unset, so a hook that start-up forgot to
// install fails silently. Each hook struct lists its members here, by name,
// so that a debug check after start-up can name the ones still unset.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace movra {

struct HookEntry {
    const char* name;
    bool set;
    // May stay unset on purpose: installed only while a window is open, for
    // tests, or called only when present.
    bool optional;
};
using HookList = std::vector<HookEntry>;

// A hook start-up must install.
template <typename F>
HookEntry requiredHook(const char* name, const std::function<F>& f) {
    return {name, static_cast<bool>(f), false};
}

// A hook that may stay unset on purpose.
template <typename F>
HookEntry optionalHook(const char* name, const std::function<F>& f) {
    return {name, static_cast<bool>(f), true};
}

// Runs a void hook when it is set.
inline void runHook(const std::function<void()>& hook) {
    if (hook) hook();
}

// "owner.name" of every required hook of the list that is unset, in list order.
QStringList unsetRequiredHooks(const QString& owner, const HookList& list);

}  // namespace movra
