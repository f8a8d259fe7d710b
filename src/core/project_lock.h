#pragma once
// The open project's lock file ("<project>.pjk.lock"): taken when a project
// is opened, released when it is closed or another one is opened and at the
// program's end. When another running copy of the program holds the project,
// the user is told so at opening; the project still opens (its saves then ask
// before replacing a file the other copy changed).
#include <QString>

namespace movra {

// Takes the lock of the project (the one held before is released); says so,
// once per project, when another copy holds it.
void holdProjectLock(const QString& projectPath);
// Releases the lock this copy holds, if any.
void releaseProjectLock();
// The project whose lock this copy holds ("" when none).
QString heldProjectLock();

// "Проект X уже открыт другой копией программы (процесс N) ..."
QString projectHeldMessage(const QString& projectPath, qint64 pid, const QString& host);

}  // namespace movra
