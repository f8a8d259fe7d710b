#pragma once

#include <QString>

namespace movra {

// What a command that needs a built project says before the first build:
// the refusal, and what to do about it.
inline QString notBuiltText() {
    return QStringLiteral(u"Проект не откомпилирован!!!!\nСначала соберите проект: Проект → «Собрать все» (Ctrl+R).");
}

}  // namespace movra
