#include "platform/file_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <mutex>

#include "platform/dialogs.h"
#include "platform/file_access.h"

namespace movra {
namespace {

struct Stamps {
    FileStamp loaded;   // the last load, moved on by this process's writes
    FileStamp written;  // this process's last write
    // The first load since this process last wrote the file: a later load
    // that found other bytes re-read another program's change.
    FileStamp firstLoaded;
};

struct Registry {
    std::mutex lock;
    QHash<QString, Stamps> files;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The stamps live only as long as this process and stand for no promise to
// anyone else: what is wanted is telling another program's save from the
// same bytes, not resisting a forged file. A 64-bit hash of the bytes (with
// the size beside it: two different files of one size share a hash by
// chance once in 2^64) does that at memory speed; a cryptographic hash cost
// a language file of several megabytes more than reading it. The bytes are
// hashed a piece at a time, each piece's hash seeding the next, so a file on
// disk is hashed as it is read, a piece in memory at a time, and gives the
// same hash as its bytes in memory.
constexpr qsizetype kHashPiece = qsizetype(1) << 20;

class PieceHash {
public:
    // A seed of 0 would take Qt's slower hash.
    void add(QByteArrayView piece) { h_ = quint64(qHash(piece, size_t(h_ ? h_ : kSeed))); }
    QByteArray result() const { return QByteArray(reinterpret_cast<const char*>(&h_), sizeof h_); }

private:
    static constexpr quint64 kSeed = 0x9E3779B97F4A7C15ull;
    quint64 h_ = kSeed;
};

QByteArray hashOf(QByteArrayView bytes) {
    PieceHash h;
    for (qsizetype at = 0; at < bytes.size(); at += kHashPiece)
        h.add(bytes.sliced(at, std::min(kHashPiece, bytes.size() - at)));
    return h.result();
}

}  // namespace

FileStamp FileStamp::ofBytes(const QByteArray& bytes) {
    FileStamp s;
    s.taken = true;
    s.exists = true;
    s.size = bytes.size();
    s.hash = hashOf(bytes);
    return s;
}

FileStamp FileStamp::absent() {
    FileStamp s;
    s.taken = true;
    return s;
}

FileStamp FileStamp::ofDisk(const QString& path) {
    // Read and hashed a piece at a time: a file of many megabytes is never
    // whole in memory only to be compared.
    PieceHash h;
    qint64 size = 0;
    switch (readUserFileInPieces(path, kHashPiece, [&](QByteArrayView piece) {
        h.add(piece);
        size += piece.size();
    })) {
    case ReadOutcome::Read: {
        FileStamp s;
        s.taken = true;
        s.exists = true;
        s.size = size;
        s.hash = h.result();
        return s;
    }
    case ReadOutcome::Absent: return absent();
    case ReadOutcome::Refused: break;
    }
    // Something is there that cannot be read (a link, a FIFO, a folder): it
    // matches no stamp, so nothing is taken as unchanged.
    FileStamp s;
    s.taken = true;
    s.exists = true;
    s.size = -1;
    return s;
}

bool FileStamp::sameAs(const FileStamp& other) const {
    if (exists != other.exists) return false;
    return !exists || (size == other.size && hash == other.hash);
}

QString fileGuardKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void noteFileLoaded(const QString& path, const QByteArray& bytes) { noteFileStamp(path, FileStamp::ofBytes(bytes)); }

void noteFileStamp(const QString& path, const FileStamp& stamp) {
    if (path.isEmpty() || !stamp.taken) return;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    Stamps& s = r.files[fileGuardKey(path)];
    s.loaded = stamp;
    if (!s.firstLoaded.taken) s.firstLoaded = stamp;
}

bool noteIfAbsent(const QString& path) {
    if (pathKind(path) != PathKind::Absent) return false;
    noteFileStamp(path, FileStamp::absent());
    return true;
}

void noteFileWritten(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    Stamps& s = r.files[fileGuardKey(path)];
    s.written = FileStamp::ofBytes(bytes);
    if (s.loaded.taken) s.loaded = s.written;
    if (s.firstLoaded.taken) s.firstLoaded = s.written;
}

bool fileReReadAfterAnOutsideChange(const QString& path) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    const Stamps s = r.files.value(fileGuardKey(path));
    return s.firstLoaded.taken && s.loaded.taken && !s.firstLoaded.sameAs(s.loaded);
}

FileStamp heldFileStamp(const QString& path) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    const Stamps s = r.files.value(fileGuardKey(path));
    return s.loaded.taken ? s.loaded : s.written;
}

FileStamp knownFileStamp(const QString& path) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    return r.files.value(fileGuardKey(path)).loaded;
}

void clearFileGuard() {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    r.files.clear();
}

QString fileChangedQuestion(const QString& path) {
    return QStringLiteral(u"Файл %1 изменен другой программой после того, как был прочитан.\n"
                          u"Заменить его тем, что сохраняется сейчас?\n"
                          u"\"Отмена\" оставит файл как есть.")
        .arg(QDir::toNativeSeparators(path));
}

namespace {

// The file on disk as a stamp is compared with it: its size first (from the
// file system), its bytes read and hashed only when the size matches, and
// then once however many stamps it is compared with.
class DiskStamp {
public:
    explicit DiskStamp(const QString& path) : path_(path), id_(fileIdentity(path)) {}
    bool exists() const { return id_.exists; }
    bool sameAs(const FileStamp& s) {
        if (s.exists != id_.exists) return false;
        if (!s.exists) return true;
        // Something not a regular file matches no stamp.
        if (!id_.regular || id_.size != s.size) return false;
        if (!full_.taken) full_ = FileStamp::ofDisk(path_);
        return full_.sameAs(s);
    }

private:
    QString path_;
    FileIdentity id_;
    FileStamp full_;
};

}  // namespace

bool confirmFileReplace(const QString& path, const FileStamp* read, QString* error, const QString& detail) {
    Stamps known;
    {
        Registry& r = registry();
        std::lock_guard g(r.lock);
        known = r.files.value(fileGuardKey(path));
    }
    const bool ownRead = read && read->taken;
    if (!ownRead && !known.loaded.taken) return true;  // nothing held of it here
    DiskStamp disk(path);
    // Deleted since: nothing on disk is replaced (an output removed is written again).
    if (!disk.exists()) return true;
    // This process's own last write (another window's save): not another program.
    if (known.written.taken && disk.sameAs(known.written)) return true;
    bool changed = false;
    if (ownRead) changed = !disk.sameAs(*read) || (known.loaded.taken && !read->sameAs(known.loaded));
    else changed = !disk.sameAs(known.loaded);
    if (!changed) return true;
    const int answer = dialogs().messageDlg(
        detail.isEmpty() ? fileChangedQuestion(path) : fileChangedQuestion(path) + QLatin1Char('\n') + detail,
        DlgKind::Warning,
                                             btn::Yes | btn::Cancel | btn::DefaultKeeps);
    if (answer == id::Yes) return true;
    if (error)
        *error = QStringLiteral(u"Файл %1 не записан: он изменен другой программой, замена отменена.")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

}  // namespace movra
