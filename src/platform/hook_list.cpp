/*
 * Reports the required hooks that are still unset, each named with its owner as a prefix.
 */
#include "platform/hook_list.h"

namespace movra {

QStringList unsetRequiredHooks(const QString& owner, const HookList& list) {
    QStringList names;
    // An unset optional hook is skipped, and an empty list gives an empty result.
    for (const HookEntry& e : list)
        if (!e.set && !e.optional) names << owner + QLatin1Char('.') + QLatin1String(e.name);
    return names;
}

}  // namespace movra
