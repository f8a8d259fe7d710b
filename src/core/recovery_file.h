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
bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write);

}  // namespace movra
