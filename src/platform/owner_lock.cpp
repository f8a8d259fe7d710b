#include "platform/owner_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/file_access.h"
#include "platform/text_file.h"

namespace movra {
namespace {

QString thisHost() { return QSysInfo::machineHostName(); }

qint64 thisPid() { return qint64(::getpid()); }

// The file name of a process's executable: "" when it cannot be looked at.
QString executableName(const QString& procDir) {
    const QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        QString name = QFileInfo(exe).fileName();
        // Replaced on disk since it started (an update): still that program.
        name.remove(QStringLiteral(" (deleted)"));
        return name;
    }
    QByteArray cmdline;
    if (readUserFile(procDir + QStringLiteral("/cmdline"), cmdline, nullptr, 64 * 1024) != ReadOutcome::Read) return {};
    const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
    return QFileInfo(QFile::decodeName(argv0)).fileName();
}

bool isThisProgramName(const QString& name) {
    static const QString own = executableName(QStringLiteral("/proc/self"));
    return name == own || name == QLatin1String("movra") || name == QLatin1String("movra-build");
}

QByteArray lockText() { return QByteArray::number(thisPid()) + "\r\n" + thisHost().toUtf8() + "\r\n"; }

enum class LockRead { Absent, Read, NotOurs };

LockRead readLock(const QString& file, LockHolder& holder) {
    holder = LockHolder();
    const QString lock = ownerLockPath(file);
    QByteArray bytes;
    switch (readUserFile(lock, bytes, nullptr, 4096)) {
    case ReadOutcome::Absent: return LockRead::Absent;
    case ReadOutcome::Refused:
        // A regular file too big to be a lock is still a lock that names nobody.
        return pathKind(lock) == PathKind::Regular ? LockRead::Read : LockRead::NotOurs;
    case ReadOutcome::Read: break;
    }
    const QStringList lines = splitTextLines(bytes, TextEncoding::Utf8);
    const QString pid = lines.value(0).trimmed();
    qint64 value = 0;
    bool digits = !pid.isEmpty() && pid.size() <= 10;
    for (const QChar c : pid) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            digits = false;
            break;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    holder.pid = digits ? value : 0;
    holder.host = lines.value(1).trimmed();
    return LockRead::Read;
}

bool ownLock(const LockHolder& h) { return h.pid == thisPid() && (h.host.isEmpty() || h.host == thisHost()); }

}  // namespace

QString ownerLockPath(const QString& file) { return file + QStringLiteral(".lock"); }

QString ownerLockNotOursMessage(const QString& file) {
    const QString lock = ownerLockPath(file);
    return QStringLiteral(u"На месте файла блокировки %1 находится %2. Программа его не читает, не изменяет и не "
                          u"удаляет; проект открыт без блокировки, и другая копия программы не узнает, что он открыт.")
        .arg(QDir::toNativeSeparators(lock), pathKindDescription(lock, pathKind(lock)));
}

bool readOwnerLock(const QString& file, LockHolder& holder) { return readLock(file, holder) == LockRead::Read; }

bool processRunsThisProgram(qint64 pid) {
    if (pid <= 0 || pid > 0x7fffffff) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;  // EPERM: runs, under another user
    const QString name = executableName(QStringLiteral("/proc/") + QString::number(pid));
    // Nothing to look at (no /proc): a running process is taken as a copy.
    return name.isEmpty() || isThisProgramName(name);
}

bool lockHolderAlive(const LockHolder& holder) {
    if (holder.pid <= 0 || holder.pid > 0x7fffffff) return false;
    // Another host's process cannot be looked at: it is taken as running.
    if (!holder.host.isEmpty() && holder.host != thisHost()) return true;
    return processRunsThisProgram(holder.pid);
}

LockTake takeOwnerLock(const QString& file, LockHolder* holder) {
    const QString lock = ownerLockPath(file);
    const QByteArray encoded = QFile::encodeName(lock);
    // Twice at most: another copy may create the lock between the look and the create.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LockHolder h;
        switch (readLock(file, h)) {
        case LockRead::NotOurs: return LockTake::NotOurs;
        case LockRead::Absent: {
            const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return LockTake::Taken;  // a read-only folder: used without a lock
            }
            const QByteArray text = lockText();
            const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
            ::close(fd);
            if (!written) ::unlink(encoded.constData());
            return LockTake::Taken;
        }
        case LockRead::Read:
            if (ownLock(h)) return LockTake::Taken;
            if (lockHolderAlive(h)) {
                if (holder) *holder = h;
                return LockTake::HeldByOther;
            }
            // Stale: replaced by a rename, which replaces the name itself, never
            // what a link there (put in meanwhile) points to.
            const QString temporary = writeTemporaryBeside(lock, lockText());
            if (temporary.isEmpty() || !replaceWithTemporary(temporary, lock)) {
                if (pathKind(lock) != PathKind::Regular && pathKind(lock) != PathKind::Absent) return LockTake::NotOurs;
                return LockTake::Taken;
            }
            // Another copy may have taken the same stale lock at the same moment:
            // the last rename wins, and the other copy is told.
            LockHolder now;
            if (readLock(file, now) == LockRead::Read && !ownLock(now) && lockHolderAlive(now)) {
                if (holder) *holder = now;
                return LockTake::HeldByOther;
            }
            return LockTake::Taken;
        }
    }
    LockHolder h;
    if (readLock(file, h) == LockRead::Read && !ownLock(h) && lockHolderAlive(h)) {
        if (holder) *holder = h;
        return LockTake::HeldByOther;
    }
    return LockTake::Taken;
}

void releaseOwnerLock(const QString& file) {
    LockHolder h;
    if (readLock(file, h) != LockRead::Read || !ownLock(h)) return;
    const QString lock = ownerLockPath(file);
    // Checked once more on the name itself: only a regular file is removed.
    if (pathKind(lock) == PathKind::Regular) ::unlink(QFile::encodeName(lock).constData());
}

}  // namespace movra
