/*
 * Reads and writes user files on POSIX while refusing anything at the name that is not a regular
 * file (links, FIFOs, sockets, devices, folders), and builds the Russian message for each refusal
 * or system error. Reads open with O_NOFOLLOW and O_NONBLOCK and then judge the opened descriptor
 * with fstat, so the checked object is the one actually read. Whole-file writes go through
 * TemporaryBeside, which creates "<name>.tmp<pid>-XXXXXX" beside the target, and
 * replaceWithTemporary, which re-checks the target and renames the temporary over it;
 * replaceFileBytes runs these steps in that order. FileComparison checks whether a file holds
 * given bytes, fed piece by piece. It can then copy the prefix that matched into a
 * TemporaryBeside.
 */
#include "platform/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/owner_lock.h"

namespace movra {
namespace {

// Every error out-parameter in this file may be null; callers that only want the result pass
// nullptr.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString errnoText(int err) { return systemErrorText(err); }

// Maps the file-type bits of st_mode to a PathKind; a type none of the tests know becomes Other.
PathKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return PathKind::Regular;
    if (S_ISLNK(mode)) return PathKind::SymLink;
    if (S_ISFIFO(mode)) return PathKind::Fifo;
    if (S_ISDIR(mode)) return PathKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return PathKind::Device;
    if (S_ISSOCK(mode)) return PathKind::Socket;
    return PathKind::Other;
}

QString writeFailure(const QString& path, const QString& why) {
    return QStringLiteral(u"Не удалось записать файл %1: %2").arg(native(path), why);
}

// "<name>.tmp<pid>-": what every temporary of a file begins with; the pid
// tells a later write whether the copy that made it still runs.
QString temporaryPrefix(const QString& targetName, qint64 pid) {
    // For target "a.eco" and pid 4321 this gives "a.eco.tmp4321-"; randomSuffix then adds six
    // characters, and isTemporaryOf parses the same form back.
    return targetName + QStringLiteral(".tmp") + QString::number(pid) + QLatin1Char('-');
}

QString randomSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    // sizeof kChars - 1 leaves out the terminating NUL, so each of the 62 letters and digits can
    // be drawn and nothing else.
    for (int i = 0; i < 6; ++i) s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return s;
}

// True when the file whose status is st may not be replaced because its user
// made it read-only: no write bit at all (so it holds the same when the
// program runs as root, which may write anything), or none for this process.
bool readOnlyFile(const QString& path, const struct stat& st) {
    // A non-regular file is never reported read-only here; callers refuse other kinds with their
    // own message.
    if (!S_ISREG(st.st_mode)) return false;
    // 0222 tests the owner, group and other write bits together.
    if ((st.st_mode & 0222) == 0) return true;
    // AT_EACCESS checks with the effective ids. Only EACCES counts as read-only, so another
    // failure, such as the file having vanished, does not refuse the write.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == EACCES;
}

}  // namespace

QString systemErrorText(int err) {
    // The reasons a user meets when a file is read or written, in the
    // interface's language; any other keeps the system's text and number.
    switch (err) {
    case ENOSPC: return QStringLiteral(u"на диске нет места");
    case EDQUOT: return QStringLiteral(u"превышена дисковая квота");
    case EACCES: return QStringLiteral(u"нет доступа");
    case EPERM: return QStringLiteral(u"операция не разрешена");
    case EROFS: return QStringLiteral(u"файловая система доступна только для чтения");
    case ENOENT: return QStringLiteral(u"нет такого файла или папки");
    case ENOTDIR: return QStringLiteral(u"часть пути не является папкой");
    case EISDIR: return QStringLiteral(u"это папка");
    case EEXIST: return QStringLiteral(u"файл уже существует");
    case ENOTEMPTY: return QStringLiteral(u"папка не пуста");
    case ELOOP: return QStringLiteral(u"в пути символическая ссылка");
    case ENAMETOOLONG: return QStringLiteral(u"слишком длинное имя");
    case EMFILE:
    case ENFILE: return QStringLiteral(u"открыто слишком много файлов");
    case EFBIG: return QStringLiteral(u"файл слишком велик");
    case EIO: return QStringLiteral(u"ошибка ввода-вывода");
    case EBUSY:
    case ETXTBSY: return QStringLiteral(u"файл занят");
    case EXDEV: return QStringLiteral(u"файл и папка на разных дисках");
    case ENXIO: return QStringLiteral(u"нет такого устройства");
    case ENOMEM: return QStringLiteral(u"не хватает памяти");
    case EINTR: return QStringLiteral(u"прервано");
    default: break;
    }
    // Fallback for an unlisted code N: the system's text in the local encoding, followed by
    // "(ошибка N)".
    return QStringLiteral(u"%1 (ошибка %2)").arg(QString::fromLocal8Bit(std::strerror(err))).arg(err);
}

QString notWrittenText(const QString& path, const QString& why) {
    // A reason that already names the path, in either separator form (for example a writeFailure
    // text), is returned unchanged so the path is not named twice.
    if (why.contains(QDir::toNativeSeparators(path)) || why.contains(path)) return why;
    return QStringLiteral(u"Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), why);
}

QString readOnlyMessage(const QString& path) {
    return QStringLiteral(u"Файл %1 не записан: он только для чтения.").arg(QDir::toNativeSeparators(path));
}

// lstat reports a link itself, not its target. An empty path and any lstat failure, a permission
// error included, both count as Absent.
PathKind pathKind(const QString& path) {
    if (path.isEmpty()) return PathKind::Absent;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return PathKind::Absent;
    return kindOfMode(st.st_mode);
}

QString pathKindText(PathKind kind) {
    switch (kind) {
    case PathKind::Absent:
    // Absent and Regular are not refusals, so they have no description.
    case PathKind::Regular: return {};
    case PathKind::SymLink: return QStringLiteral(u"символическая ссылка");
    case PathKind::Fifo: return QStringLiteral(u"канал (FIFO)");
    case PathKind::Folder: return QStringLiteral(u"папка");
    case PathKind::Device: return QStringLiteral(u"устройство");
    case PathKind::Socket: return QStringLiteral(u"сокет");
    case PathKind::Other: break;
    }
    // Reached for Other and for any value outside the enumeration.
    return QStringLiteral(u"не обычный файл");
}

QString pathKindDescription(const QString& path, PathKind kind) {
    QString text = pathKindText(kind);
    if (kind == PathKind::SymLink) {
        // When the link's target cannot be read, the text is just the kind.
        const QString target = QFile::symLinkTarget(path);
        if (!target.isEmpty()) text += QStringLiteral(u" на ") + native(target);
    }
    return text;
}

QString notReadableMessage(const QString& path, PathKind kind) {
    return QStringLiteral(u"Файл %1 не может быть прочитан: это %2.").arg(native(path), pathKindDescription(path, kind));
}

QString notWritableMessage(const QString& path, PathKind kind) {
    return QStringLiteral(u"Файл %1 не записан: на его месте %2.").arg(native(path), pathKindDescription(path, kind));
}

ReadOutcome readUserFile(const QString& path, QByteArray& bytes, QString* error, qint64 maxBytes) {
    // Cleared first, so on every refusal the caller sees empty bytes.
    bytes.clear();
    if (path.isEmpty()) {
        setError(error, QStringLiteral(u"Не задано имя файла"));
        return ReadOutcome::Refused;
    }
    const QByteArray name = QFile::encodeName(path);
    // No link followed at the end of the path, and no wait for a writer of a
    // FIFO: what the name is, is checked on what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // ENOENT is checked again with lstat: only a name with nothing at it is Absent, and
        // anything lstat still finds is refused with its kind.
        if (err == ENOENT) {
            // A link whose target is missing is something, not nothing.
            const PathKind kind = pathKind(path);
            if (kind == PathKind::Absent) return ReadOutcome::Absent;
            setError(error, notReadableMessage(path, kind));
            return ReadOutcome::Refused;
        }
        if (err == ELOOP || err == ENXIO) {  // a link (O_NOFOLLOW), a socket
            setError(error, notReadableMessage(path, pathKind(path)));
            return ReadOutcome::Refused;
        }
        setError(error, QStringLiteral(u"Не удалось открыть файл %1: %2").arg(native(path), errnoText(err)));
        return ReadOutcome::Refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A failed fstat leaves st zeroed, and a zero mode is reported as Other.
        const PathKind kind = st.st_mode ? kindOfMode(st.st_mode) : PathKind::Other;
        ::close(fd);
        setError(error, notReadableMessage(path, kind));
        return ReadOutcome::Refused;
    }
    auto tooBig = [&](qint64 size) {
        setError(error, QStringLiteral(u"Файл %1 не может быть прочитан: он слишком велик (%2 байт, допускается не более %3).")
                            .arg(native(path))
                            .arg(size)
                            .arg(maxBytes));
    };
    // Refused on the reported size before any byte is read.
    if (st.st_size > maxBytes) {
        ::close(fd);
        tooBig(st.st_size);
        return ReadOutcome::Refused;
    }
    // Reads to the end, not to the size taken: a file of /proc reports 0, and
    // one growing meanwhile is taken as far as the bound.
    QByteArray out;
    // One byte more than the size, so that after a file of exactly st_size bytes the next read has
    // room and returns 0 without a resize: a 10-byte file gets 11 bytes, one read gives 10, the
    // next gives 0.
    out.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            // A full buffer already holding more than maxBytes proves the file too big.
            if (got > maxBytes) {
                ::close(fd);
                tooBig(got);
                return ReadOutcome::Refused;
            }
            // Grows to double, at least 4096, never past maxBytes + 1; one byte beyond the bound
            // is enough to detect overflow. With maxBytes 10000 and a /proc file sized 0, the
            // buffer goes 1, 4096, 8192, 10001.
            out.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, std::max<qsizetype>(out.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, out.data() + got, std::size_t(out.size() - got));
        if (n < 0) {
            // An interrupted read is retried; any other error refuses the whole read.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            setError(error, QStringLiteral(u"Ошибка чтения файла %1: %2").arg(native(path), errnoText(err)));
            return ReadOutcome::Refused;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    // Holds the rule that no more than maxBytes are ever returned, however the file grew.
    if (got > maxBytes) {
        tooBig(got);
        return ReadOutcome::Refused;
    }
    // Drops the spare byte(s) left after the last read.
    out.truncate(got);
    bytes = std::move(out);
    return ReadOutcome::Read;
}

namespace {

// Device and inode name the file; size, modification and change times in nanoseconds show a change
// made in place. tv_sec 2 with tv_nsec 5 gives 2000000005.
FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

}  // namespace

// Gives no error text; every failure is Refused. A read error midway returns Refused after take
// has already seen the earlier pieces. An empty file never calls take and returns Read.
ReadOutcome readUserFileInPieces(const QString& path, qsizetype piece, const std::function<void(QByteArrayView)>& take) {
    if (path.isEmpty() || piece <= 0) return ReadOutcome::Refused;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT && pathKind(path) == PathKind::Absent ? ReadOutcome::Absent : ReadOutcome::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadOutcome::Refused;
    }
    QByteArray buffer(piece, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // Short reads accumulate until the piece is full, so take sees whole pieces except the
        // last. Piece 4 over a 10-byte file gives 4, 4, 2.
        const ssize_t n = ::read(fd, buffer.data() + filled, std::size_t(piece - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadOutcome::Refused;
        }
        filled += n;
        if (n == 0 || filled == piece) {
            if (filled > 0) take(QByteArrayView(buffer.constData(), filled));
            if (n == 0) break;
            filled = 0;
        }
    }
    ::close(fd);
    return ReadOutcome::Read;
}

FileIdentity fileIdentity(const QString& path) {
    struct stat st {};
    // lstat, so a link yields its own identity. An empty path or a failed lstat gives a
    // default-constructed FileIdentity.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return identityOf(st);
}

FileComparison::FileComparison(const QString& path) {
    // same_ is set only after the name opened as a regular file; any earlier return leaves the
    // comparison unable to match.
    if (path.isEmpty()) return;
    // As a read through the door: no link followed, no wait on a FIFO.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return;
    }
    identity_ = identityOf(st);
    same_ = true;
}

FileComparison::~FileComparison() { close(); }

void FileComparison::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Compares each piece with the same number of bytes read next from the file; after a difference,
// later pieces are ignored. matched_ is the length known equal. With size 100, a matching 60-byte
// piece leaves matched_ at 60; a following 50-byte piece makes fed_ 110 and the file differs, with
// matched_ still 60.
void FileComparison::feed(QByteArrayView piece) {
    if (!same_) return;
    fed_ += piece.size();
    // A size past the file's: it differs, and no more is read.
    if (fed_ > identity_.size) {
        same_ = false;
        return;
    }
    // The read buffer only grows and is reused across pieces.
    if (piece_.size() < piece.size()) piece_.resize(piece.size());
    qsizetype at = 0;
    while (at < piece.size()) {
        const ssize_t n = ::read(fd_, piece_.data() + at, std::size_t(piece.size() - at));
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error stops the read; the length test below then marks the file as
        // different.
        if (n <= 0) break;
        at += n;
    }
    if (at != piece.size() || std::memcmp(piece_.constData(), piece.data(), std::size_t(at)) != 0) {
        same_ = false;
        return;
    }
    matched_ = fed_;
}

bool FileComparison::same(FileIdentity* identity) {
    // The file ends where the pieces end: one grown since its size was taken differs.
    char extra = 0;
    ssize_t n = 0;
    if (same_) {
        // One more byte is tried: a file that still has one is longer than the pieces.
        do n = ::read(fd_, &extra, 1);
        while (n < 0 && errno == EINTR);
    }
    // Needs no difference, end of file right after the pieces, and the pieces summing to the size
    // taken at opening.
    const bool same = same_ && n == 0 && fed_ == identity_.size;
    // After this call feed does nothing more; the buffer is released either way.
    same_ = false;
    piece_ = QByteArray();
    if (!same) return false;  // kept open for copyMatched
    close();
    if (identity) *identity = identity_;
    return true;
}

// Copies the first matched_ bytes with pread from offset 0, so the position left by feed and same
// does not matter; at most 1 MiB is held at a time.
bool FileComparison::copyMatched(TemporaryBeside& to) {
    same_ = false;
    piece_ = QByteArray();
    // No matched prefix: nothing to copy, which counts as success.
    if (matched_ == 0) {
        close();
        return true;
    }
    // A descriptor already closed, as after a successful same or a failed open, cannot supply the
    // matched bytes.
    if (fd_ < 0) return false;
    constexpr qint64 kPiece = 1024 * 1024;
    QByteArray buf(qsizetype(std::min(matched_, kPiece)), Qt::Uninitialized);
    bool ok = true;
    for (qint64 at = 0; at < matched_ && ok;) {
        const ssize_t n = ::pread(fd_, buf.data(), std::size_t(std::min<qint64>(buf.size(), matched_ - at)), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 before matched_ bytes means the file shrank meanwhile.
        if (n <= 0) ok = false;
        else {
            to.append(QByteArrayView(buf.constData(), n));
            at += n;
        }
    }
    // Bytes read from a file changed in place meanwhile are not the ones compared.
    struct stat st {};
    // Compared with the identity taken when the file was opened.
    ok = ok && ::fstat(fd_, &st) == 0 && identityOf(st) == identity_;
    close();
    return ok;
}

bool userFileHolds(const QString& path, QByteArrayView bytes, FileIdentity* identity) {
    // Compared in pieces: a header of many megabytes is not read whole beside its text.
    FileComparison comparison(path);
    constexpr qsizetype kPiece = 256 * 1024;
    // For empty bytes nothing is fed, and same then reports whether the file is empty.
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) comparison.feed(bytes.sliced(at, std::min(kPiece, bytes.size() - at)));
    return comparison.same(identity);
}

bool writableTarget(const QString& path, QString* error) {
    struct stat st {};
    // Nothing at the name (or an unreadable name) counts as writable: the write will create the
    // file.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return true;
    const PathKind kind = kindOfMode(st.st_mode);
    if (kind != PathKind::Regular) {
        setError(error, notWritableMessage(path, kind));
        return false;
    }
    if (readOnlyFile(path, st)) {
        setError(error, readOnlyMessage(path));
        return false;
    }
    return true;
}

unsigned processUmask() {
    // Setting the mask to 0 for a moment (the only other way to read it) would
    // give a file another thread creates meanwhile open permissions; the
    // kernel reports it in /proc/self/status.
    QByteArray status;
    // Read through readUserFile with its default size bound.
    if (readUserFile(QStringLiteral("/proc/self/status"), status) == ReadOutcome::Read) {
        for (const QByteArray& line : status.split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            // The line is "Umask:" then octal digits, e.g. "0022", which parses to 022 (18).
            const QByteArray digits = line.mid(6).trimmed();
            unsigned mask = 0;
            bool ok = !digits.isEmpty();
            for (const char c : digits) {
                if (c < '0' || c > '7') {
                    ok = false;
                    break;
                }
                mask = mask * 8 + unsigned(c - '0');
            }
            // A malformed line is skipped; when none parses, the brief umask call below is the
            // fallback.
            if (ok) return mask & 0777;
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return unsigned(mask);
}

// With target "a.eco", "a.eco.tmp4321-Ab3xQ9" gives pid 4321. The library form
// "a.eco.tmp4321-Ab3xQ9.k2L8mZ" has its last seven characters, the dot and six ASCII letters or
// digits, removed first.
bool isTemporaryOf(const QString& name, const QString& targetName, qint64* pid) {
    const QString head = targetName + QStringLiteral(".tmp");
    if (!name.startsWith(head)) return false;
    QString rest = name.mid(head.size());
    // A package library writes a temporary of its own beside the file it is
    // given, "<temporary>.XXXXXX", and leaves it when killed meanwhile.
    if (rest.size() > 7 && rest[rest.size() - 7] == QLatin1Char('.')) {
        const QString own = rest.right(6);
        for (const QChar c : own)
            if (!c.isLetterOrNumber() || c.unicode() > 0x7f) return false;
        rest.chop(7);
    }
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // The pid part must be non-empty and exactly six characters must follow the dash.
    if (dash <= 0 || rest.size() - dash - 1 != 6) return false;
    qint64 value = 0;
    for (qsizetype i = 0; i < dash; ++i) {
        const QChar c = rest[i];
        // Stopping once the value exceeds 0x7fffffff keeps a long run of digits from overflowing
        // qint64.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 0x7fffffff) return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    for (qsizetype i = dash + 1; i < rest.size(); ++i)
        if (!rest[i].isLetterOrNumber() || rest[i].unicode() > 0x7f) return false;
    if (pid) *pid = value;
    return true;
}

namespace {

// A replaced regular file keeps its permission bits, setuid and sticky included (07777); a new one
// gets 0666 less the umask, as open would give. Umask 022 gives 0644.
mode_t modeFor(const QString& target) {
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return mode_t(0666 & ~processUmask());
}

QString writeTemporary(const QString& target, const QByteArray& bytes, bool sync, QString* error) {
    // The destructor's discard unlinks the temporary unless finish has handed its name out.
    TemporaryBeside temporary(target);
    temporary.append(bytes);
    return temporary.finish(error, sync);
}

}  // namespace

TemporaryBeside::TemporaryBeside(const QString& target) : target_(target) {
    const QFileInfo info(target);
    const QString prefix =
        info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info.fileName(), qint64(::getpid()));
    // Up to 100 names are tried: EEXIST is a collision and tries a new suffix; any other error
    // stops at once with failure_ set and no descriptor.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + randomSuffix();
        // Created here and now, never an existing file or a link's target.
        fd_ = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            name_ = name;
            return;
        }
        if (errno == EEXIST) continue;
        failure_ = writeFailure(target, errnoText(errno));
        return;
    }
    failure_ = writeFailure(target, QStringLiteral(u"не удалось создать временный файл"));
}

TemporaryBeside::~TemporaryBeside() { discard(); }

// On a write failure the temporary is closed and unlinked, so later appends return false and
// finish reports failure_.
bool TemporaryBeside::append(QByteArrayView bytes) {
    if (fd_ < 0) return false;
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = writeFailure(target_, errnoText(errno));
            discard();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Returns the temporary's name for the caller to rename or remove, or empty with the error set;
// after this the object no longer owns the file.
QString TemporaryBeside::finish(QString* error, bool sync) {
    if (fd_ < 0) {
        setError(error, failure_.isEmpty() ? writeFailure(target_, errnoText(EIO)) : failure_);
        return {};
    }
    // Cleared so that when only close fails, err stays 0 and EIO is reported.
    errno = 0;
    // The data and what is needed to read it back (its size); the times need not wait for the disk.
    bool ok = (!sync || ::fdatasync(fd_) == 0) && ::fchmod(fd_, modeFor(target_)) == 0;
    const int err = errno;
    // close runs even when syncing or fchmod failed, so the descriptor is never leaked.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok) {
        ::unlink(QFile::encodeName(name_).constData());
        name_.clear();
        setError(error, writeFailure(target_, errnoText(err ? err : EIO)));
        return {};
    }
    // The name is cleared here, so the destructor's discard leaves the returned file in place.
    return std::exchange(name_, QString());
}

// Safe to call more than once: the descriptor and name are reset.
void TemporaryBeside::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!name_.isEmpty()) ::unlink(QFile::encodeName(name_).constData());
    name_.clear();
}

// Always syncs the data before the temporary is handed out.
QString writeTemporaryBeside(const QString& target, const QByteArray& bytes, QString* error) {
    return writeTemporary(target, bytes, true, error);
}

// Syncs a temporary written without sync, data and metadata, before it replaces the target; a name
// that is not a regular file reports EINVAL's text.
bool syncTemporary(const QString& temporary, const QString& target, QString* error) {
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    int err = 0;
    if (fd < 0) err = errno;
    else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) err = EINVAL;
    else if (::fsync(fd) != 0) err = errno;
    if (fd >= 0) ::close(fd);
    if (err == 0) return true;
    setError(error, writeFailure(target, errnoText(err)));
    return false;
}

void removeTemporary(const QString& temporary) {
    // Only a regular file is unlinked, never a link or folder put at the name.
    if (temporary.isEmpty() || pathKind(temporary) != PathKind::Regular) return;
    ::unlink(QFile::encodeName(temporary).constData());
}

// keepOnFailure leaves the temporary for the caller to retry or remove; otherwise it is removed on
// every failure.
bool replaceWithTemporary(const QString& temporary, const QString& target, QString* error, bool keepOnFailure) {
    // Checked again just before the rename: the name may have changed since
    // the temporary was written.
    if (!writableTarget(target, error)) {
        if (!keepOnFailure) removeTemporary(temporary);
        return false;
    }
    // rename replaces the target in one step; across file systems it fails with EXDEV and the
    // target stays as it was.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        if (!keepOnFailure) removeTemporary(temporary);
        setError(error, writeFailure(target, errnoText(err)));
        return false;
    }
    return true;
}

// Returns how many temporaries of the target were removed. Names are collected first and unlinked
// only after the directory is closed.
int removeStaleTemporaries(const QString& target) {
    const QFileInfo info(target);
    const QString targetName = info.fileName();
    if (targetName.isEmpty()) return 0;
    const QByteArray dirName = QFile::encodeName(info.absolutePath());
    DIR* dir = ::opendir(dirName.constData());
    if (!dir) return 0;
    QStringList stale;
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        qint64 pid = 0;
        if (!isTemporaryOf(name, targetName, &pid)) continue;
        // Another running copy may be writing it right now.
        if (pid == qint64(::getpid()) || processRunsThisProgram(pid)) continue;
        stale << info.absolutePath() + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    int removed = 0;
    for (const QString& path : stale)
        if (pathKind(path) == PathKind::Regular && ::unlink(QFile::encodeName(path).constData()) == 0) ++removed;
    return removed;
}

bool makeUserFolder(const QString& path, QString* error) {
    if (path.isEmpty()) {
        setError(error, QStringLiteral(u"Не задано имя папки"));
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // Two rounds: when mkdir finds the name taken meanwhile, the next round looks at what is there
    // and succeeds if it is a folder.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const PathKind kind = pathKind(path);
        if (kind == PathKind::Folder) return true;
        if (kind != PathKind::Absent) {
            setError(error, QStringLiteral(u"Папка %1 не создана: на её месте %2.").arg(native(path), pathKindDescription(path, kind)));
            return false;
        }
        // mkdir never follows a link at the name; one made meanwhile is looked at again.
        if (::mkdir(name.constData(), 0777) == 0) return true;
        if (errno != EEXIST) {
            setError(error, QStringLiteral(u"Папка %1 не создана: %2").arg(native(path), errnoText(errno)));
            return false;
        }
    }
    // Reached when the name was taken in both rounds yet lstat saw nothing there.
    setError(error, QStringLiteral(u"Папка %1 не создана").arg(native(path)));
    return false;
}

bool writableFolder(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A link to a folder is not accepted: lstat must see the folder itself.
    if (path.isEmpty() || ::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Needs some write bit and, for the effective ids, write and search access.
    return (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool copyModificationTime(const QString& source, const QString& target, QString* error) {
    struct stat st {};
    // stat follows a link at the source; the time copied is its target's.
    if (::stat(QFile::encodeName(source).constData(), &st) != 0) {
        if (error) *error = systemErrorText(errno);
        return false;
    }
    // UTIME_OMIT leaves the access time as it is; only the modification time is copied.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    // Never through a link standing at the target.
    if (::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        if (error) *error = systemErrorText(errno);
        return false;
    }
    return true;
}

bool removeUserFile(const QString& path, QString* error) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // Nothing at the name counts as already removed.
    if (path.isEmpty() || ::lstat(name.constData(), &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral(u"Файл %1 не удален: это %2.").arg(native(path), pathKindDescription(path, kindOfMode(st.st_mode))));
        return false;
    }
    if (readOnlyFile(path, st)) {
        setError(error, QStringLiteral(u"Файл %1 не удален: он только для чтения.").arg(native(path)));
        return false;
    }
    // A file removed meanwhile (ENOENT) is also success.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        setError(error, QStringLiteral(u"Файл %1 не удален: %2").arg(native(path), errnoText(errno)));
        return false;
    }
    return true;
}

bool renameUserFile(const QString& from, const QString& to, QString* error) {
    struct stat st {};
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (from.isEmpty() || ::lstat(source.constData(), &st) != 0) {
        setError(error, QStringLiteral(u"Файл %1 не переименован: его нет.").arg(native(from)));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral(u"Файл %1 не переименован: это %2.").arg(native(from), pathKindDescription(from, kindOfMode(st.st_mode))));
        return false;
    }
    // Never over a file standing at the new name: renameat2 refuses one
    // that appears between the look and the rename.
    if (struct stat there {}; ::lstat(target.constData(), &there) == 0) {
        setError(error, QStringLiteral(u"Файл %1 не переименован: имя %2 уже занято.").arg(native(from), native(to)));
        return false;
    }
    int rc = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // Where renameat2 or RENAME_NOREPLACE is not supported, plain rename is used and the look
    // above is the only guard.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(source.constData(), target.constData());
    if (rc != 0) {
        const int err = errno;
        setError(error, QStringLiteral(u"Файл %1 не переименован в %2: %3").arg(native(from), native(to), errnoText(err)));
        return false;
    }
    return true;
}

bool replaceFileBytes(const QString& path, const QByteArray& bytes, QString* error, bool sync) {
    if (path.isEmpty()) {
        setError(error, QStringLiteral(u"Не задано имя файла"));
        return false;
    }
    // Refuses before anything is written when the name holds a non-regular or read-only file.
    if (!writableTarget(path, error)) return false;
    // Leftovers of copies that no longer run are cleared before a new temporary is added beside
    // them.
    removeStaleTemporaries(path);
    const QString temporary = writeTemporary(path, bytes, sync, error);
    if (temporary.isEmpty()) return false;
    return replaceWithTemporary(temporary, path, error);
}

}  // namespace movra

namespace movra {

bool openUserFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* error) {
    // Closed and renamed first, so the QFile carries the path even when the open fails.
    file.close();
    file.setFileName(path);
    if (path.isEmpty()) {
        setError(error, QStringLiteral(u"Не задано имя файла"));
        return false;
    }
    const bool write = mode & QIODevice::WriteOnly;
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!write) flags |= O_RDONLY;
    else flags |= O_WRONLY | O_CREAT | ((mode & QIODevice::Append) ? O_APPEND : 0);
    const QByteArray name = QFile::encodeName(path);
    // A file its user made read-only is not written, also by a process that could.
    if (struct stat before {}; write && ::lstat(name.constData(), &before) == 0 && readOnlyFile(path, before)) {
        setError(error, readOnlyMessage(path));
        return false;
    }
    // 0666 applies only to a new file and is reduced by the umask.
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0) {
        const int err = errno;
        const PathKind kind = pathKind(path);
        if (kind != PathKind::Absent && kind != PathKind::Regular)
            setError(error, write ? notWritableMessage(path, kind) : notReadableMessage(path, kind));
        else
            setError(error, QStringLiteral(u"Не удалось открыть файл %1: %2").arg(native(path), errnoText(err)));
        return false;
    }
    struct stat st {};
    // The opened object is judged, not the name: a FIFO or device met at open is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const PathKind kind = st.st_mode ? kindOfMode(st.st_mode) : PathKind::Other;
        ::close(fd);
        setError(error, write ? notWritableMessage(path, kind) : notReadableMessage(path, kind));
        return false;
    }
    // A regular file: reads and writes may block as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Truncated only after the checks, so a refused name is never emptied; with Append nothing is
    // truncated.
    if (write && (mode & QIODevice::Truncate) && !(mode & QIODevice::Append) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        setError(error, writeFailure(path, errnoText(err)));
        return false;
    }
    // With AutoCloseHandle the QFile closes the descriptor from here on; when it does not take it,
    // it is closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, QStringLiteral(u"Не удалось открыть файл %1: %2").arg(native(path), file.errorString()));
        return false;
    }
    return true;
}

}  // namespace movra
