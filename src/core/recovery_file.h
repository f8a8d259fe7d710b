#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace movra {

// A stop signal arrived: the program is ending unattended. A close that
// would ask a question takes the exit's safe default instead, and data it
// would have asked about goes into a recovery file (keepInRecoveryFile).
bool stopRequestedBySignal();
void setStopRequestedBySignal(bool on);

// When the program ends on a stop signal nobody answers a window's "save the
// changes?" question: the window keeps its unsaved data in a recovery file of
// its own beside the project (never over one of the user's files), named
// <project>_recovery_<what>_<date>_<time><extension>, and says where in the
// log and on the standard error. write puts the data into the path it is
// given and returns false when it could not. `what` names the data in the
// messages ("значения уставок", "календарь"). True when the data was kept.
// Within one stop, the same bytes of the same kind kept again (a window's
// close, then the main window's, about the same edits) leave the first file
// standing, and nothing more is written or said.
// `savedFile`, when given, is the file the data is a copy of (a settings
// file): the record names it with its bytes at the stop, so an opening can
// say whether it changed since.
bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write, const QString& savedFile = QString());

// A recovery plan's write that fails for a reason of its own (a row it
// cannot write) says why here, not in a box: the stop's log names it with
// the place it failed at.
void recoveryWriteRefused(const QString& why);

// What a window keeps when nobody can answer its question: the recovery
// file's tag and extension, what the data is, and how it is written.
struct RecoveryPlan {
    QString fileTag;
    QString extension;
    QString what;
    std::function<bool(const QString& path)> write;
    // The file the recovery is a copy of as it stands at the stop (a
    // settings file); empty: the kind's window names the file it replaces.
    QString savedFile{};
};
bool keepInRecoveryFile(const RecoveryPlan& plan);

// The recovery plan of a window whose settings live in sections of a settings
// file (`file`) that its close could not write: the recovery is a copy of
// that file as it reads now (nothing, where it cannot be read), with the
// window's own save made into the copy by `saveTo` (false with the reason).
// The tag is a declared recovery kind; the kind's text names the data.
RecoveryPlan settingsFileRecovery(const QString& tag, const QString& file,
                                  std::function<bool(const QString& saveTo, QString* why)> saveTo);

// The one way a window asks whether to save edits that a close, a project
// change or the program's end would otherwise drop; no such question is asked
// around it (scripts/check-close-questions.sh). Normally the question goes to a
// message box and its answer comes back. Under a stop signal nobody answers:
// the edits go into a recovery file by `plan` and the answer is id::No, so
// the way out goes on and none of the user's own files is replaced.
int askToSaveEdits(const QString& question, const QString& title, int flags, const RecoveryPlan& plan);

// Every kind of recovery file the program writes, declared once here: its
// tag (the name's "<what>" part) and what it holds, as the log and the offers
// name it. A window keeps its edits only under a declared tag (a stop that
// keeps an undeclared one says so in red); the tests walk this list, so a new
// kind joins every rule the moment it is declared.
struct RecoveryKindInfo {
    QString tag;
    QString what;
};
const std::vector<RecoveryKindInfo>& recoveryKinds();
bool recoveryKindDeclared(const QString& tag);

// A recovery file a stop left beside a project: its path, its kind (the tag
// and extension of its name) and when it was written (from its name, else
// from the file's time).
struct RecoveryFile {
    QString path;
    QString tag;
    QString extension;
    QString written;  // "15.12.2026 04:46:20"; empty when the name holds no time
    QDateTime when;   // local time of the stop (the file's time when the name holds none)
    QString owner;    // the project its record names; empty when it has no record
    bool ours = true; // this project's: recording it as its own, or (no record) beside it
    // What its record says of the saved file the data would replace: the
    // file's path and the SHA-256 of its bytes at the stop (empty: there was
    // no such file). savedRecorded false: no record of it.
    bool savedRecorded = false;
    // Why the stop did not put it beside its project (each place that failed
    // and what it found: a full disk, a folder not writable); empty when the
    // record does not say.
    QString awayBecause;
    QString savedPath;
    QString savedSha;
    // The saved file was not, at the stop, what the program had read or
    // written: another program changed it while the window held its data,
    // which are older than that change (never offered).
    bool savedChangedOutside = false;
    // The program had neither read nor written the saved file: what its data
    // were made from is not known (offered with a warning, "Нет" by default).
    bool savedStateUnknown = false;
    // Another program changed the saved file while the program held its data,
    // and a part of the program re-read it before the stop: the data may be
    // from before that change (offered with a warning, "Нет" by default).
    bool savedReReadAfterOutside = false;
    // The project as it stood at the stop: the SHA-256 of its project file
    // and of each member file by the name the project file gives it (empty:
    // there was none). projectRecorded false: the record is older than that.
    bool projectRecorded = false;
    QString projectSha;
    std::vector<std::pair<QString, QString>> members;  // name, SHA-256
};
// "<recovery file>.project": the record of whose edits a recovery file holds,
// written before the data: the full path of the project (first line), then
// "saved=<path>" and "sha256=<hex>" of the user's file the data would replace
// as the program last read or wrote it, which is how it stood at the stop
// ("sha256=" alone: there was none). Where the file at the stop was not what
// the program held, "outside=<hex at the stop>" in place of "sha256="; where
// the program never read or wrote it, "read=unknown". "reread=outside" after
// "sha256=": the program re-read it after another program changed it.
// "project_sha256=<hex>" and one "member=<hex> <name>" per member file (the
// firmware library aside) say what the project was at the stop: a project
// put in its place since, or changed, is told from it at the opening.
QString recoveryOwnerPath(const QString& recoveryPath);
// The recovery files of the project at `projectPath`: in its folder, then
// those a stop had to put elsewhere (the folder MOVRA_HOME names, home), by
// name within a folder (oldest first within a kind). A temporary a kill left
// while one was written is not a recovery file. One that records its project
// counts only when that is this project; one without a record only beside it.
std::vector<RecoveryFile> recoveryFilesOf(const QString& projectPath);
// The recovery files a "Сохранить как" to `projectPath` would make the new
// project's: those the older project there left (recording that path, or
// without a record beside it). One recording another project of that name
// stays: it is offered only to its own. The save names them and retires them.
std::vector<RecoveryFile> recoveryFilesAtSaveAsTarget(const QString& projectPath);
// Whether the saved file a recovery would replace is still the one its data
// was made from (the record's bytes; true when nothing is recorded).
// `savedNow` is the file as the window names it now (empty: the recorded path).
bool recoverySavedFileUnchanged(const RecoveryFile& f, const QString& savedNow = QString());
// What differs between the project at `projectPath` now and the project the
// record of `f` says the stop was made in, each as the offer names it.
// `anotherProject`: what says it may be another project of that name (a
// member the stop had is no longer listed, the project file unreadable or
// gone, the saved file there at the stop and gone now, no state recorded).
// `changedSince`: a member file listed then and now whose text changed, went
// or came (line ends aside). A project file that only lists more members (an
// ECO recovery included as advised) is the same project. Both empty: the same.
struct RecoveryProjectChanges {
    QStringList anotherProject;
    QStringList changedSince;
    bool any() const { return !anotherProject.isEmpty() || !changedSince.isEmpty(); }
};
RecoveryProjectChanges recoveryProjectDifferences(const RecoveryFile& f, const QString& projectPath,
                                                  const QString& savedNow = QString());
// What a kind of recovery file holds, as the log names it ("значения
// уставок"); the tag itself for a kind this program does not know.
QString recoveryKindText(const QString& tag);

// A window that shows a kind of recovery file registers how it opens one
// (true when it did; otherwise it said why). `window` is its caption; a
// window that shows what a build made (`needsBuild`) is offered after the
// project's first build. `savedFile` names the user's file the recovered
// data would replace (empty when there is none yet): a recovery older than
// it is offered with that said, "Нет" by default. The window counts data it
// took from a recovery file as unsaved, and calls recoveryDataSaved once it
// saved it. Neither `open` nor `savedFile` given: the kind has no window.
void registerRecoveryOpener(const QString& tag, const QString& window, bool needsBuild,
                            std::function<bool(const QString& path)> open,
                            std::function<QString()> savedFile = {});
// A recovery file answered leaves the stage: declined at its offer, or its
// data taken into a window and saved there, it is renamed
// <project>_answered_recovery_... (never offered or named again) and the
// log says so. It is renamed in its folder, never copied, so a full disk
// does not stop it. A file that cannot be renamed (its folder not writable,
// an immutable file) is said and left, *failure saying why; *retiredAs is
// the name it went to.
bool retireRecoveryFile(const QString& path, const QString& why, QString* retiredAs = nullptr,
                        QString* failure = nullptr);
// Puts a file retireRecoveryFile renamed back under its name (a save that
// retired it failed before it committed).
bool unretireRecoveryFile(const QString& retired, const QString& original);
// The window of `tag` saved data it took from a recovery file this session:
// that file is retired.
void recoveryDataSaved(const QString& tag);
// The window of `tag` dropped its edits ("Нет" to its save question): data it
// took from a recovery file is no longer held, and that file stays to be
// offered again (a later save of other data does not retire it).
void recoveryDataDropped(const QString& tag);
// At opening a project (`built` false): every recovery file beside it is
// named in the log with what it holds and when. Then each file a window can
// open now is offered, one question a file ("Да" opens it in its window),
// once a session; after a build (`built` true) the files of the windows
// that need one. Nothing is asked under a stop signal. The number of files
// found.
int offerRecoveryFiles(const QString& projectPath, bool built = false);

}  // namespace movra
