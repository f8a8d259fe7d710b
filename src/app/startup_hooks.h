#pragma once
// The check that start-up wiring installed every hook the program needs.
// Hooks that stay unset do nothing, so a forgotten one fails silently; after
// wiring, this names them.
#include <QStringList>

namespace movra {

// "Struct.member" of every required hook still unset, struct by struct.
QStringList unsetStartupHooks();

// In debug builds, or when the environment variable MOVRA_CHECK_HOOKS is set,
// prints a warning naming every required hook still unset. Never stops the
// program: an unset hook only loses what it would have done.
void checkStartupHooks();

}  // namespace movra
