#pragma once
// A file the user owns is replaced only when it is still the file this
// process knows. Another program (a second copy of this one, an editor) may
// have saved it since: its save would then be lost without a word.
//
// The first read of a file (through readFileBytes, and so readTextLines and
// IniFile) notes its stamp; every write through writeFileAtomic notes the
// stamp of what it wrote. A later read does not move the stamp: a save that
// reads the file afresh and writes what was loaded long before would
// otherwise never see the other program's change. Before a write replaces a
// file, the file on disk is compared with the stamp; when it differs, the
// user is asked, naming the file, and "Отмена" leaves the file as it is (the
// write fails). The stamps are forgotten when another project is opened.
#include <QByteArray>
#include <QString>

namespace movra {

// What a file held when it was read: whether it existed, its size and a hash
// of its bytes. The hash, not the modification time, decides: a file
// rewritten within the same clock tick with as many bytes is still told
// apart, and one only touched is not taken as changed.
struct FileStamp {
    bool taken = false;   // false: nothing is known (no check is made)
    bool exists = false;
    qint64 size = 0;
    QByteArray hash;

    static FileStamp ofBytes(const QByteArray& bytes);
    static FileStamp absent();
    // The file as it is on disk now (absent when it cannot be read).
    static FileStamp ofDisk(const QString& path);
    bool sameAs(const FileStamp& other) const;
};

// The key under which a path's stamps are kept (absolute, cleaned).
QString fileGuardKey(const QString& path);

// Noted by the common readers and writers; callers that read a file by other
// means note it themselves. A read notes the stamp only when none is known;
// a write always does. noteFileAbsent: the reader found no file.
void noteFileRead(const QString& path, const QByteArray& bytes);
void noteFileAbsent(const QString& path);
void noteFileWritten(const QString& path, const QByteArray& bytes);
// Notes a stamp taken earlier (kept across a clear).
void noteFileStamp(const QString& path, const FileStamp& stamp);
// The stamp this process knows for the path (taken == false when none).
FileStamp knownFileStamp(const QString& path);
// Forgets every stamp (another project is opened; tests).
void clearFileGuard();

// True when the file may be replaced: nothing is known of it, it is as this
// process knows it, or the user answered to replace it. False with *error
// set when the user chose "Отмена".
bool confirmFileReplace(const QString& path, QString* error = nullptr);

// "Файл X изменен другой программой после того, как был прочитан ..."
QString fileChangedQuestion(const QString& path);

}  // namespace movra
