/*
 * Builds the console menu tree from TblMenuU by rebuilding submenu LEVEL codes from the positions
 * the table uses. For each top-level item it tries every combination of the distinct positions
 * seen at levels 2, 3 and 4. It attaches, as direct children, the items whose LEVEL equals each
 * combined code.
 */
#include "console/menu_tree.h"

#include <algorithm>

#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The distinct non-zero values of one position among all items, in order of
// first appearance.
std::vector<int> distinctPositions(const std::vector<TMenuU>& items, int k) {
    std::vector<int> out;
    for (const TMenuU& m : items) {
        const int v = menuPosition(m.LEVEL, k);
        if (v != 0 && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
}

}  // namespace

void AddMenuItemsByCode(PultTreeNode& top, int code, int image) {
    if (code == 0) return;
    for (const TMenuU& m : model().TblMenuU)
        if (m.LEVEL == code) top.children.push_back(PultTreeNode{m.Name, -1, image, m.Flags, {}});
}

bool BuildMenuTree(std::vector<PultTreeNode>& roots) {
    const ProjectModel& m = model();
    if (m.TblParam.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), QStringLiteral(u"Ошибка"),
                             mb::IconError);
        return false;
    }
    const std::vector<int> p2 = distinctPositions(m.TblMenuU, 1);
    const std::vector<int> p3 = distinctPositions(m.TblMenuU, 2);
    const std::vector<int> p4 = distinctPositions(m.TblMenuU, 3);
    std::vector<PultTreeNode> out;
    for (const TMenuU& item : m.TblMenuU) {
        const int a = menuPosition(item.LEVEL, 0);
        // Only items whose LEVEL holds just p1 become roots; for example, LEVEL 0x32 has p1 = 2
        // but a higher position too, so it is skipped here.
        if (a == 0 || (item.LEVEL >> 4) != 0) continue;
        PultTreeNode top{item.Name, -1, a, item.Flags, {}};
        // Each code names one submenu, so every item lands here at most once.
        for (int b : p2) {
            // For example, a = 2 and b = 3 give code 2 + 48 = 0x32, and the items with that LEVEL
            // are attached with image 3.
            AddMenuItemsByCode(top, a + 16 * b, b);
            for (int c : p3) {
                AddMenuItemsByCode(top, a + 16 * b + 256 * c, c);
                // The deepest codes add 4096 per p4 position, so a child's LEVEL must match all
                // four positions exactly.
                for (int d : p4) AddMenuItemsByCode(top, a + 16 * b + 256 * c + 4096 * d, d);
            }
        }
        out.push_back(std::move(top));
    }
    roots = std::move(out);
    return true;
}

}  // namespace movra
