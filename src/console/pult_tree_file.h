#pragma once
// Stored console setpoint trees (*.tre, a project member): one tree view in the
// binary component stream of the original Windows program. The stream opens
// with "TPF0", then the component (class name, component name, its published
// properties, its child components). The tree's nodes are the binary property
// "Items.Data":
//   int32 number of top-level nodes, then each node depth-first:
//   int32 size of the record that follows (25 + text length),
//   int32 image, int32 selected image, int32 state, int32 overlay,
//   int32 data (a pointer of the 32-bit program, meaningless on disk),
//   int32 number of children, then the text as a short string
//   (one length byte, then that many CP1251 bytes); then the children.
// All integers little-endian. Every other property is skipped by its type.
//
// The program only reads these files; the writer makes streams for tests
// and fixtures.
#include <QByteArray>
#include <QString>

#include <vector>

#include "console/pult_tree.h"

namespace movra {

struct SetpointTree;

// The deepest nesting of nodes read; deeper streams are refused. The console
// trees are four levels deep at most.
inline constexpr int PultTreeMaxDepth = 64;

// Reads a stream into `roots`. On a refusal returns false with the reason
// (Russian, for the user) in *error and leaves `roots` as it was.
bool ReadPultTreeStream(const QByteArray& stream, std::vector<PultTreeNode>& roots, QString* error = nullptr);
// Reads the file; a file that cannot be read is refused the same way.
bool ReadPultTreeFile(const QString& path, std::vector<PultTreeNode>& roots, QString* error = nullptr);

// A stream the reader accepts: a TTreeView named `name` with a few plain
// properties and the nodes. Texts longer than 255 CP1251 bytes are cut, as
// stored trees written by earlier versions cut them.
QByteArray WritePultTreeStream(const std::vector<PultTreeNode>& roots,
                               const QString& name = QStringLiteral("TreeViewPult"));

// The synchronisation of a tree with the parameter table: every top-level
// group node (state -1) goes with its children; the group nodes of `groups`
// ("Группа " + two-digit group, their parameters with the parameter's
// position as state) come before the nodes that stay, in group order. The
// new nodes have no image (-1) and selected image 0.
void SyncPultTreeGroups(std::vector<PultTreeNode>& roots, const SetpointTree& groups);

}  // namespace movra
