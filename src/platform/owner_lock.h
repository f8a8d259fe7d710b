#pragma once
// A lock file beside a file that one running copy of the program holds open
// ("<file>.lock": the holder's process id and host name, one a line). It
// does not keep another copy out: it lets the other copy say so at opening.
// A lock whose process is gone (the copy ended without releasing it), or
// whose process is not this program (its id was handed to another program
// since, after a restart), is taken over silently.
//
// The lock sits in a folder anybody may write to. Whatever stands at its
// name that is not a regular file (a symbolic link, a FIFO, a folder, a
// device) is not this program's: it is never read, written or removed, and
// the caller is told so. A new lock is created exclusively and never through
// a link; a stale one is replaced by a rename.
#include <QString>

namespace movra {

struct LockHolder {
    qint64 pid = 0;
    QString host;
};

// "<file>.lock"
QString ownerLockPath(const QString& file);

enum class LockTake {
    Taken,        // this process holds the lock now
    HeldByOther,  // another running copy holds it (*holder names it)
    NotOurs,      // not a regular file stands at the lock's name: left alone
};

// Takes the lock of `file` for this process: an absent lock, one of this
// process, one whose process no longer runs this program on this host, or
// one that names no process is taken (written anew). A lock of a running copy
// (or of another host, where it cannot be told) is left alone: HeldByOther,
// with the holder in *holder. A lock that cannot be written (a read-only
// folder) is not reported: the file is used as before.
LockTake takeOwnerLock(const QString& file, LockHolder* holder = nullptr);
// Removes the lock when it is this process's own (a regular file naming it).
void releaseOwnerLock(const QString& file);
// The lock's holder as written; false when there is no lock that is a
// regular file.
bool readOwnerLock(const QString& file, LockHolder& holder);
// True when the process runs this program on this host (or on another host,
// where it cannot be told).
bool lockHolderAlive(const LockHolder& holder);
// "Файл блокировки X не является обычным файлом (это ...): ..."
QString ownerLockNotOursMessage(const QString& file);

// True when a process with this id runs and is a copy of this program (its
// executable has this program's name, or the name of one of its tools).
// Where that cannot be looked at, a running process counts as a copy.
bool processRunsThisProgram(qint64 pid);

}  // namespace movra
