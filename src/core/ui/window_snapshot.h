#pragma once
// What a window shows, as text, for a recovery file when its data has no
// writer to another file: a stop signal that nobody can answer then still
// leaves what was typed on disk, to be taken over by hand.
#include <QString>
#include <QStringList>

#include "core/recovery_file.h"

class QWidget;

namespace movra {

// Every line edit, text box, combo box, spin box and check box of the window
// ("name: text"), and every row of its item views ("name [row]: cell | cell"),
// rows with no text left out; names are object names.
QStringList windowSnapshot(const QWidget* window);

// A recovery plan writing windowSnapshot(window) as UTF-8 text (a .txt), so
// texts of every language keep their characters. `head` gives lines written
// before it: edits the window's widgets do not show (a language removed
// leaves no grid to snapshot).
RecoveryPlan snapshotRecovery(const QWidget* window, const QString& fileTag, const QString& what,
                              std::function<QStringList()> head = {});

}  // namespace movra
