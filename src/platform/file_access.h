#pragma once
// The one way a file a user owns is opened. A project folder is anybody's
// folder: a name in it may be a symbolic link to another file, a FIFO that
// blocks the reader forever, a folder or a device. So:
// - a read opens the path without following a link at its end and without
//   blocking, takes only a regular file (checked on the open descriptor, not
//   on the name), and at most a bounded number of bytes;
// - a write goes to a temporary file created exclusively beside the target,
//   is synced, and is renamed over the target, which must be absent or a
//   regular file: a link, a FIFO, a folder or a device in its place is
//   refused, naming the file and what it is, and nothing is changed;
// - a temporary left behind by a copy that was killed while writing is
//   removed by the next write of the same file.
// Whether the file may be replaced at all (another program changed it since
// it was read) is decided by the file guard (file_guard.h); text_file.h and
// ini_file.h put both together.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace movra {

// What a path names, looked at without following a link at its end.
enum class PathKind { Absent, Regular, SymLink, Fifo, Folder, Device, Socket, Other };
PathKind pathKind(const QString& path);
// "символическая ссылка", "канал (FIFO)", "папка", ... (empty for Absent and Regular).
QString pathKindText(PathKind kind);
// What a non-regular path is, for a message: the kind, and for a link where it points.
QString pathKindDescription(const QString& path, PathKind kind);

// The largest file a reader takes whole (a netlist of a big drive is a few
// megabytes; anything near this is not one of the program's files).
inline constexpr qint64 kUserFileMaxBytes = qint64(256) * 1024 * 1024;

enum class ReadOutcome {
    Read,     // bytes hold the whole file
    Absent,   // nothing by that name (a dangling link is not absent: it is refused)
    Refused,  // not a regular file, too big, or unreadable; *error names the file and why
};
// Reads a regular file whole. Never blocks on a FIFO or device and never
// follows a link at the end of the path.
ReadOutcome readUserFile(const QString& path, QByteArray& bytes, QString* error = nullptr,
                         qint64 maxBytes = kUserFileMaxBytes);
// Reads a regular file through the same door a piece of `piece` bytes at a
// time into one buffer, handing each to `take` in order (the last may be
// shorter; none for an empty file): nothing of the file stays in memory.
// Absent when nothing is there; Refused for anything that is not a regular
// file or cannot be read (no text: the caller only compares).
ReadOutcome readUserFileInPieces(const QString& path, qsizetype piece, const std::function<void(QByteArrayView)>& take);
// "Файл X не может быть прочитан: это канал (FIFO)."
QString notReadableMessage(const QString& path, PathKind kind);
// "Файл X не записан: на его месте канал (FIFO)."
QString notWritableMessage(const QString& path, PathKind kind);
// "Файл X не записан: он только для чтения."
QString readOnlyMessage(const QString& path);
// "Файл X не записан: <why>", or why alone when it names the file already
// (every refusal of the doors does): the name and the reason said once.
QString notWrittenText(const QString& path, const QString& why);
// The system's reason for a failed call (errno), told in the interface's
// language ("на диске нет места"); a rare one keeps the system's text.
QString systemErrorText(int err);

// What stands at a path, as the file system tells it without reading it
// (no link followed at the end): which file (device and inode), its size and
// its modification and change times. Two equal identities name the same file
// with the same stamps; a file replaced by a rename, grown, cut or written
// again in a later clock tick differs.
struct FileIdentity {
    bool exists = false;
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity fileIdentity(const QString& path);

// True when path is a regular file that holds exactly `bytes`: its size
// first, then its bytes, compared in pieces (never more than a piece of it in
// memory). With `identity`, the identity of the file compared (taken on the
// open file) is set when it holds them.
bool userFileHolds(const QString& path, QByteArrayView bytes, FileIdentity* identity = nullptr);

// The same for bytes that come piece by piece (a text too large to be made
// whole first): the file is opened through the door at once and each piece
// is compared as it comes.
class TemporaryBeside;

class FileComparison {
public:
    explicit FileComparison(const QString& path);
    ~FileComparison();
    FileComparison(const FileComparison&) = delete;
    FileComparison& operator=(const FileComparison&) = delete;

    void feed(QByteArrayView piece);
    // True while every piece fed so far is the file's bytes at its place.
    bool matching() const { return same_; }
    // True when the file holds exactly the pieces fed, no more; `identity` as
    // for userFileHolds.
    bool same(FileIdentity* identity = nullptr);
    // Appends to `to` the file's first bytes that were found equal to the
    // pieces fed (so a writer that kept none of them can write them after
    // all), and ends the comparison. False when the file cannot be read
    // again or was changed in place since the comparison began.
    bool copyMatched(TemporaryBeside& to);

private:
    void close();
    int fd_ = -1;
    bool same_ = false;
    qint64 fed_ = 0;
    qint64 matched_ = 0;  // leading bytes known equal to the pieces
    FileIdentity identity_;
    QByteArray piece_;
};

// True when a write may put a file at path: nothing is there, or a regular
// file its user has not made read-only (told by its mode, so it holds the
// same for a process that could write it anyway). Otherwise false with
// *error naming the file and what is there, or that it is read-only.
bool writableTarget(const QString& path, QString* error = nullptr);

// Writes bytes into a new temporary file beside target (created exclusively,
// never through a link), synced, with the target's permissions (a new file:
// 0666 less the process's umask). Its name, or an empty text after *error.
QString writeTemporaryBeside(const QString& target, const QByteArray& bytes, QString* error = nullptr);
// The same written piece by piece: created exclusively beside target at
// once; each append writes its piece. An unfinished temporary (a failed write,
// the object dropped) is removed.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString& target);
    ~TemporaryBeside();
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    // False once a write failed (finish then says why).
    bool append(QByteArrayView bytes);
    // Synced (with `sync`), given the target's permissions and closed: its
    // name, or an empty text after *error.
    QString finish(QString* error = nullptr, bool sync = true);
    // Removes it.
    void discard();

private:
    QString target_;
    QString name_;
    int fd_ = -1;
    QString failure_;
};
// Flushes a temporary that another library filled (by name) to the disk, so
// the rename that follows never puts an empty or half file in place of the
// old one after a power loss. False with *error naming the target.
bool syncTemporary(const QString& temporary, const QString& target, QString* error = nullptr);
// Renames the temporary over target, after checking target is still absent
// or a regular file. On failure the temporary is removed (unless
// `keepOnFailure`: its caller keeps its bytes elsewhere) and *error set.
bool replaceWithTemporary(const QString& temporary, const QString& target, QString* error = nullptr,
                          bool keepOnFailure = false);
// Removes a temporary of writeTemporaryBeside (a regular file only).
void removeTemporary(const QString& temporary);
// Removes the temporaries of target left by a copy of the program that no
// longer runs (killed while writing). Returns how many were removed.
int removeStaleTemporaries(const QString& target);
// True when name is a temporary of writeTemporaryBeside for the file targetName.
bool isTemporaryOf(const QString& name, const QString& targetName, qint64* pid = nullptr);

// The whole write: stale temporaries removed, target checked, temporary
// written and renamed. No question is asked here (see writeFileAtomic).
// Without `sync` the bytes are not flushed to the disk before the rename (a
// report made afresh every time, where the flush would cost more than a
// lost report).
bool replaceFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr, bool sync = true);

// Opens file through the door (by its descriptor: QFile then keeps no file
// name, so a caller that needs the path keeps it itself) for a reader that
// streams, or for a log written in place: ReadOnly (a regular file only),
// WriteOnly | Append (created when absent) or WriteOnly | Truncate (created
// when absent, emptied only once it is known to be a regular file). Never
// through a link at the end of the path, never blocking on a FIFO. False with
// *error naming the file and what it is.
bool openUserFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* error = nullptr);

// Makes the folder at path when nothing is there; true when a plain folder
// stands there now. A link (even to a folder), a file or a FIFO there is
// refused with *error naming it and what it is; nothing is made through a link.
bool makeUserFolder(const QString& path, QString* error = nullptr);
// Removes the regular file at path (never what a link leads to, never a
// folder, never a file its user made read-only); true when it is gone or was
// never there, else false with *error naming it and why.
bool removeUserFile(const QString& path, QString* error = nullptr);
// Renames the regular file at from to to in one step (no bytes copied, so
// it needs no free space), never over a file standing at to; false with
// *error naming the file and why (a folder not writable, an immutable file).
bool renameUserFile(const QString& from, const QString& to, QString* error = nullptr);
// Gives the regular file at target the modification time of source (a copy
// keeps which of two files is the newer); false with *error when it cannot.
bool copyModificationTime(const QString& source, const QString& target, QString* error = nullptr);

// True when path is a plain folder (not a link) a new file may be made in:
// it has a write bit (so a folder its user made read-only counts as such for
// a process that could write it anyway) and the process may write there.
bool writableFolder(const QString& path);

// The process's file-creation mask, read without changing it.
unsigned processUmask();

}  // namespace movra
