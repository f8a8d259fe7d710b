#pragma once
// A window whose data could not be written when it closes: the user is told
// which file and why, and chooses whether the window goes without its data.
#include <QString>

#include "core/recovery_file.h"

namespace movra {

// The text: what was not written, the file and the reason, on lines of their
// own, and the question whether to close without saving.
QString failedSaveText(const QString& what, const QString& path, const QString& reason);

// Asks with "OK" (close, the data is dropped) and "Отмена" (the default: the
// window and its data stay). True when the window may close. At a stop
// nobody answers and the window closes: its data goes into a recovery file
// by `keepAtStop`, which goes wherever it can be written (a plan without
// `write` keeps nothing).
bool closeWithoutSaving(const QString& what, const QString& path, const QString& reason,
                        const RecoveryPlan& keepAtStop);

}  // namespace movra
