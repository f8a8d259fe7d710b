#include "platform/file_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include "platform/dialogs.h"

namespace movra {
namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, FileStamp> files;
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
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return absent();
    return ofBytes(f.readAll());
}

bool FileStamp::sameAs(const FileStamp& other) const {
    if (exists != other.exists) return false;
    return !exists || (size == other.size && hash == other.hash);
}

QString fileGuardKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

namespace {
void note(const QString& path, const FileStamp& stamp, bool always) {
    if (path.isEmpty()) return;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    FileStamp& known = r.files[fileGuardKey(path)];
    if (always || !known.taken) known = stamp;
}
}  // namespace

void noteFileRead(const QString& path, const QByteArray& bytes) { note(path, FileStamp::ofBytes(bytes), false); }

void noteFileAbsent(const QString& path) { note(path, FileStamp::absent(), false); }

void noteFileWritten(const QString& path, const QByteArray& bytes) { note(path, FileStamp::ofBytes(bytes), true); }

void noteFileStamp(const QString& path, const FileStamp& stamp) {
    if (stamp.taken) note(path, stamp, true);
}

FileStamp knownFileStamp(const QString& path) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    return r.files.value(fileGuardKey(path));
}

void clearFileGuard() {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    r.files.clear();
}

QString fileChangedQuestion(const QString& path) {
    return QStringLiteral(u"Файл %1 изменен или удален другой программой после того, как был прочитан.\n"
                          u"Заменить его тем, что сохраняется сейчас?\n"
                          u"\"Отмена\" оставит файл как есть.")
        .arg(QDir::toNativeSeparators(path));
}

bool confirmFileReplace(const QString& path, QString* error) {
    const FileStamp known = knownFileStamp(path);
    if (!known.taken) return true;  // never read here: nothing of another program's to lose
    if (FileStamp::ofDisk(path).sameAs(known)) return true;
    const int answer = dialogs().messageDlg(fileChangedQuestion(path), DlgKind::Warning, btn::Yes | btn::Cancel);
    if (answer == id::Yes) return true;
    if (error)
        *error = QStringLiteral(u"Файл %1 не записан: он изменен другой программой, замена отменена.")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

}  // namespace movra
