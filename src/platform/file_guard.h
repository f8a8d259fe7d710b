#pragma once
// A file the user owns is replaced only when it is still the file this
// process holds. Another program (a second copy of this one, an editor) may
// have saved it since: its save would then be lost without a word.
//
// What "holds" means depends on the writer:
// - a reader that takes a file whole into memory (the project list, the
//   project settings, a language file, a console file) notes it as loaded;
//   a later write of that file through writeFileAtomic compares the disk with
//   that load, and so does an IniFile's save (the file must also be as the
//   IniFile itself read it);
// - an IniFile saved with what it read (a key changed, the rest kept)
//   compares the disk with its own read;
// - a file this process wrote last is its own, whatever the loads said.
// When the disk differs, the user is asked, naming the file; "Отмена" leaves
// the file as it is and the write fails. A file gone from the disk is written
// unasked (nothing on disk is lost). The loads are forgotten when another
// project is opened.
#include <QByteArray>
#include <QString>

namespace movra {

// What a file held: whether it existed, its size and a hash of its bytes.
// The hash, not the modification time, decides: a file rewritten within the
// same clock tick with as many bytes is still told apart, and one only
// touched is not taken as changed.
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

// A reader took the file whole (see above).
void noteFileLoaded(const QString& path, const QByteArray& bytes);
void noteFileStamp(const QString& path, const FileStamp& stamp);
// For a reader that passes over a missing file: true when nothing stands at
// path (a dangling link is something), which is then noted as loaded absent,
// so that a file another program creates before this one saves is asked about.
bool noteIfAbsent(const QString& path);
// writeFileAtomic notes what it wrote: the file is this process's own, and
// a loaded file is now as written.
void noteFileWritten(const QString& path, const QByteArray& bytes);
// The stamp of the last load (or of a write after it); taken == false when
// the file was never loaded.
FileStamp knownFileStamp(const QString& path);
// What this process holds of the file: the stamp of its last load (moved on
// by its writes), else of its own last write; taken == false when it neither
// read nor wrote it.
FileStamp heldFileStamp(const QString& path);
// True when a load of the file found other bytes than the first load since
// this process last wrote it: another program changed it meanwhile, and a
// part of this program re-read that change. Data a window took from the
// first load are older than what this process holds now.
bool fileReReadAfterAnOutsideChange(const QString& path);
// Forgets every stamp (another project is opened; tests).
void clearFileGuard();

// True when the file may be replaced: it is as this process last wrote it;
// or, with `read` (the caller's own read of it), it is as read and the read
// found it as loaded; without `read`, as loaded (or nothing was loaded); or
// it is no longer there; or the user answered to replace it. False with
// *error set when the user chose "Отмена".
// `detail`, when given, follows the question's text.
bool confirmFileReplace(const QString& path, const FileStamp* read = nullptr, QString* error = nullptr,
                        const QString& detail = QString());

// "Файл X изменен другой программой после того, как был прочитан ..."
QString fileChangedQuestion(const QString& path);

}  // namespace movra
