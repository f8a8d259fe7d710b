#pragma once
// The console menu as a tree (the window "Меню"): the menu items of the
// schematic (TblMenuU), each top-level item with the items of its submenus
// as direct children, two levels whatever an item's depth.
//
// LEVEL is read as four 4-bit positions p1 (bits 0-3) .. p4 (bits 12-15); 0 is
// no position at that level. A top-level item has only p1. Every node has
// state -1, image = the item's own (deepest) position, selected = its FLAGS.
#include <cstdint>
#include <vector>

#include "console/pult_tree.h"

namespace movra {

constexpr int menuPosition(std::uint16_t level, int k) { return (level >> (4 * k)) & 0xF; }

// Adds to `top`, in table order, a node for each item of TblMenuU whose LEVEL
// equals `code`, with image `image`; code 0 adds nothing.
void AddMenuItemsByCode(PultTreeNode& top, int code, int image);

// Fills `roots` from TblMenuU; with an empty parameter table shows "Не создана
// система параметров!" (error box "Ошибка") and returns false, `roots` left
// as it was.
bool BuildMenuTree(std::vector<PultTreeNode>& roots);

}  // namespace movra
