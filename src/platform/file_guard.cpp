#include "platform/file_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include "platform/dialogs.h"
#include "platform/file_access.h"

namespace movra {
namespace {

struct Stamps {
    FileStamp loaded;   // the last load, moved on by this process's writes
    FileStamp written;  // this process's last write
};

struct Registry {
    std::mutex lock;
    QHash<QString, Stamps> files;
};

Registry& registry() {
    static Registry r;
    return r;
}

QByteArray hashOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); }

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
    QByteArray bytes;
    switch (readUserFile(path, bytes)) {
    case ReadOutcome::Read: return ofBytes(bytes);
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
    r.files[fileGuardKey(path)].loaded = stamp;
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

bool confirmFileReplace(const QString& path, const FileStamp* read, QString* error) {
    Stamps known;
    {
        Registry& r = registry();
        std::lock_guard g(r.lock);
        known = r.files.value(fileGuardKey(path));
    }
    const bool ownRead = read && read->taken;
    if (!ownRead && !known.loaded.taken) return true;  // nothing held of it here
    const FileStamp disk = FileStamp::ofDisk(path);
    // Deleted since: nothing on disk is replaced (an output removed is written again).
    if (!disk.exists) return true;
    // This process's own last write (another window's save): not another program.
    if (known.written.taken && disk.sameAs(known.written)) return true;
    bool changed = false;
    if (ownRead) changed = !disk.sameAs(*read) || (known.loaded.taken && !read->sameAs(known.loaded));
    else changed = !disk.sameAs(known.loaded);
    if (!changed) return true;
    const int answer = dialogs().messageDlg(fileChangedQuestion(path), DlgKind::Warning, btn::Yes | btn::Cancel);
    if (answer == id::Yes) return true;
    if (error)
        *error = QStringLiteral(u"Файл %1 не записан: он изменен другой программой, замена отменена.")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

}  // namespace movra
