#pragma once
// The three read-only trees of the event window: the event tree, the links
// between trend blocks and event groups, and what each trend block records.
// Built from the event tree of the last build; the window only shows them.
#include <QString>

#include <vector>

namespace movra {

struct TextTreeNode {
    QString text;
    std::vector<TextTreeNode> children;
};
using TextTree = std::vector<TextTreeNode>;

// Each returns false (after "Не создана система параметров!") when the
// parameter table is empty, and then adds nothing.
bool BuildEventTree(TextTree& tree);       // emptied first
bool BuildTrendGroupTree(TextTree& tree);  // appended to
bool BuildTrendParamTree(TextTree& tree);  // appended to

}  // namespace movra
