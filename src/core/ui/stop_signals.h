#pragma once
// SIGTERM (a session manager at logout), SIGINT and SIGHUP end the program
// through the same orderly stop as closing the main window, so movra.ini and
// the project's settings are written. A signal handler may do next to nothing:
// it writes one byte into a pipe, and the event loop reads it and asks for the
// stop on the main thread.
#include <functional>

class QObject;

namespace movra {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP once; each signal then
// calls requestStop on the main thread (owner's thread), at most once per
// signal delivered. The handlers live until owner is destroyed; after that
// the signals have their default effect again. False when the pipe or the
// handlers could not be set up (the program then runs without them).
bool installStopSignalHandlers(QObject* owner, std::function<void()> requestStop);

}  // namespace movra
