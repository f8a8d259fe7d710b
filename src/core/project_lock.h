#pragma once
// The open project's lock file ("<project>.pjk.lock"): taken when a project
// is opened, released when it is closed or another one is opened and at the
// program's end. When another running copy of the program holds the project,
// the user is told so at opening; the project still opens (its saves then ask
// before replacing a file the other copy changed), and this copy takes the lock
// over when the other one closes the project. Something at the lock's name
// that is not a regular file is named at opening and never touched.
#include <QString>

namespace movra {

// Takes the lock of the project (the one held before is released); says so,
// once per project, when another copy holds it.
void holdProjectLock(const QString& projectPath);
// A copy told of another at opening takes the lock over once that copy let
// it go (called every few seconds by a timer while the window runs). True
// when this copy holds the lock.
bool retakeProjectLock();
// Releases the lock this copy holds, if any.
void releaseProjectLock();
// The project whose lock this copy holds ("" when none).
QString heldProjectLock();

// "Проект X уже открыт другой копией программы (процесс N) ..."
QString projectHeldMessage(const QString& projectPath, qint64 pid, const QString& host);

}  // namespace movra
