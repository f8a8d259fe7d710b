#pragma once
// A build writes the outputs its project asks for now: a journal, a
// language or a console image the project no longer has leaves its file of
// the last build beside the new ones, which a reader would take for this
// build's. Each such file the last build's stamp names is removed when it
// still holds that build's bytes, and named in the log pane when it does not
// (someone changed it since: it is left for the user to judge).
#include <QString>
#include <QStringList>

#include <vector>

#include "core/build_stamp.h"

namespace movra {

struct StaleOutputs {
    QStringList removed;  // absolute paths, removed
    QStringList kept;     // "<path>: <reason>", left in place
};

// The outputs the last build's stamp of `projectPath` names (absolute paths
// in its folder, with the hashes of their bytes): read before this build's
// commit replaces the stamp.
std::vector<StampedOutput> LastBuildOutputs(const QString& projectPath);

// Those of `last` that are not among `written` (this build's outputs):
// removed or kept as above. Only a file named after the project and named by
// no other project's stamp in the folder is removed. Call once this build's
// outputs are in place.
StaleOutputs RemoveStaleOutputs(const QString& projectPath, const std::vector<StampedOutput>& last,
                                const QStringList& written);

// The log lines that tell what RemoveStaleOutputs did; empty when nothing.
QStringList staleOutputLines(const StaleOutputs& s);

}  // namespace movra
