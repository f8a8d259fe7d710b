#pragma once
// A lock file beside a file that one running copy of the program holds open
// ("<file>.lock": the holder's process id and host name, one a line). It
// does not keep another copy out: it lets the other copy say so at opening.
// A lock whose process is gone (the copy ended without releasing it) is
// taken over silently.
#include <QString>

namespace movra {

struct LockHolder {
    qint64 pid = 0;
    QString host;
};

// "<file>.lock"
QString ownerLockPath(const QString& file);

enum class LockTake { Taken, HeldByOther };

// Takes the lock of `file` for this process: an absent lock, one of this
// process, one whose process no longer runs on this host, or one that
// names no process is taken (written anew). A lock of a running process (or
// of another host, where it cannot be told) is left alone: HeldByOther, with
// the holder in *holder. A lock that cannot be written (a read-only folder)
// is not reported: the file is used as before.
LockTake takeOwnerLock(const QString& file, LockHolder* holder = nullptr);
// Removes the lock when it is this process's own.
void releaseOwnerLock(const QString& file);
// The lock's holder as written; false when there is no readable lock.
bool readOwnerLock(const QString& file, LockHolder& holder);
// True when the process runs on this host.
bool lockHolderAlive(const LockHolder& holder);

}  // namespace movra
