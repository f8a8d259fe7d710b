#pragma once

#include <QString>

#include <functional>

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
bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write);

// What a window keeps when nobody can answer its question: the recovery
// file's tag and extension, what the data is, and how it is written.
struct RecoveryPlan {
    QString fileTag;
    QString extension;
    QString what;
    std::function<bool(const QString& path)> write;
};

// The one way a window asks whether to save edits that a close, a project
// change or the program's end would otherwise drop; no such question is asked
// around it (scripts/check-close-questions.sh). Normally the question goes to a
// message box and its answer comes back. Under a stop signal nobody answers:
// the edits go into a recovery file by `plan` and the answer is id::No, so
// the way out goes on and none of the user's own files is replaced.
int askToSaveEdits(const QString& question, const QString& title, int flags, const RecoveryPlan& plan);

}  // namespace movra
