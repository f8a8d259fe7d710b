#include "platform/owner_lock.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace movra {
namespace {

QString thisHost() { return QSysInfo::machineHostName(); }

qint64 thisPid() { return qint64(::getpid()); }

}  // namespace

QString ownerLockPath(const QString& file) { return file + QStringLiteral(".lock"); }

bool readOwnerLock(const QString& file, LockHolder& holder) {
    QFile f(ownerLockPath(file));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = splitTextLines(f.read(4096), TextEncoding::Utf8);
    bool ok = false;
    holder.pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || holder.pid <= 0) holder.pid = 0;
    holder.host = lines.value(1).trimmed();
    return true;
}

bool lockHolderAlive(const LockHolder& holder) {
    if (holder.pid <= 0 || holder.pid > 0x7fffffff) return false;
    // Another host's process cannot be looked at: it is taken as running.
    if (!holder.host.isEmpty() && holder.host != thisHost()) return true;
    if (::kill(pid_t(holder.pid), 0) == 0) return true;
    return errno == EPERM;  // runs, under another user
}

LockTake takeOwnerLock(const QString& file, LockHolder* holder) {
    LockHolder h;
    if (readOwnerLock(file, h) && h.pid != thisPid() && lockHolderAlive(h)) {
        if (holder) *holder = h;
        return LockTake::HeldByOther;
    }
    const QByteArray text = QByteArray::number(thisPid()) + "\r\n" + thisHost().toUtf8() + "\r\n";
    QFile f(ownerLockPath(file));
    // A plain write: the lock is the program's own, not a file the user keeps.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
    return LockTake::Taken;
}

void releaseOwnerLock(const QString& file) {
    LockHolder h;
    if (!readOwnerLock(file, h) || h.pid != thisPid()) return;
    if (!h.host.isEmpty() && h.host != thisHost()) return;
    QFile::remove(ownerLockPath(file));
}

}  // namespace movra
