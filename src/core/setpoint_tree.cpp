/*
 * Turns the parameter table into the setpoint trees. collectGroups does the shared work: it finds
 * the groups in order of first appearance, gathers each group's parameters under two-digit number
 * texts, reports duplicates and sorts. The two builders then differ only in which parameters they
 * take and how they caption a group's root. A duplicate sets conflict, and both builders then
 * return a tree with no roots but with groupCount filled.
 */
#include "core/setpoint_tree.h"

#include <algorithm>
#include <utility>

#include "platform/dialogs.h"

namespace movra {
namespace {

// Pads to at least two digits: 5 gives "05" and 12 gives "12". The width is a minimum, so 123
// keeps all three digits.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A parameter is left out only when both its group and its number are the unassigned values. One
// of them alone does not exclude it. Display formats 0 and 14 are also left out.
bool takenIntoTree(const TParam& p) {
    if (p.IDGR == NoGroup && p.IDPRM == NoNumber) return false;
    const int format = flgFormat(p.FLGPRM);
    return format != 0 && format != 14;
}

// Menu entries are skipped even when their number matches. The first plain group with that number
// names the root, and nullptr means the root gets the generic caption.
const TGroup* findPlainGroup(const std::vector<TGroup>& groups, int number) {
    for (const TGroup& g : groups)
        if (!g.IsMenu && g.Gr == number) return &g;
    return nullptr;
}

struct Group {
    int number;
    QString text;
    std::vector<std::pair<QString, int>> members;  // number text, parameter index
};

// The groups of the parameters taken, in order of first appearance, each with
// its number texts sorted; a number used twice in a group is reported per
// duplicate and sets conflict. The groups come back sorted by text.
template <class Taken>
std::vector<Group> collectGroups(const std::vector<TParam>& params, Taken taken, SetpointTree& tree) {
    // The linear search keeps the groups in the order they first appear.
    std::vector<int> groupNumbers;
    for (const TParam& p : params)
        if (taken(p) && std::find(groupNumbers.begin(), groupNumbers.end(), p.IDGR) == groupNumbers.end())
            groupNumbers.push_back(p.IDGR);
    tree.groupCount = int(groupNumbers.size());

    std::vector<Group> built;
    for (int g : groupNumbers) {
        Group grp{g, twoDigits(g), {}};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const TParam& p = params[i];
            if (!taken(p) || p.IDGR != g) continue;
            const QString num = twoDigits(p.IDPRM);
            // Duplicates are compared as number texts. The first parameter with a number stays,
            // and every later one gets its own error box naming its 0-based index in params.
            const bool duplicate = std::any_of(grp.members.begin(), grp.members.end(),
                                               [&](const auto& m) { return m.first == num; });
            if (duplicate) {
                tree.conflict = true;
                dialogs().messageBox(QStringLiteral(u"Дублирование номеров в группе для параметра ") + QString::number(i),
                                     QStringLiteral(u"Ошибка"), mb::IconError);
                continue;
            }
            grp.members.emplace_back(num, int(i));
        }
        // Sorting is by text, not by value: numbers 12, 3 and 1 become "01", "03", "12". A
        // three-digit text such as "100" would sort before "20".
        std::stable_sort(grp.members.begin(), grp.members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        built.push_back(std::move(grp));
    }
    // Groups are ordered by their two-digit text, so group 7 ("07") comes before group 10 ("10").
    std::stable_sort(built.begin(), built.end(), [](const Group& a, const Group& b) { return a.text < b.text; });
    return built;
}

// The child caption is group text + number text + name. For group 3 and number 5 that gives "0305
// " followed by FullName.
SetpointTreeNode parameterNode(const Group& grp, const QString& num, int index, const std::vector<TParam>& params) {
    SetpointTreeNode child;
    child.text = grp.text + num + QLatin1Char(' ') + params[std::size_t(index)].FullName;
    child.stateIndex = index;
    return child;
}

}  // namespace

SetpointTree buildSetpointTree(const std::vector<TParam>& params, const std::vector<TGroup>& groups) {
    SetpointTree tree;
    const std::vector<Group> built = collectGroups(params, takenIntoTree, tree);
    // With a duplicate found, the caller gets no roots, although every error box has already been
    // shown.
    if (tree.conflict) return tree;

    for (const Group& grp : built) {
        if (grp.members.empty()) continue;
        SetpointTreeNode root;
        const TGroup* named = findPlainGroup(groups, grp.number);
        // For group 3 the root reads "03 " plus the group's name, or "03 Группа" when no plain
        // group 3 exists.
        root.text = named ? grp.text + QLatin1Char(' ') + named->Name : grp.text + QStringLiteral(u" Группа");
        root.stateIndex = -1;
        root.imageIndex = grp.number;
        for (const auto& [num, index] : grp.members) root.children.push_back(parameterNode(grp, num, index, params));
        tree.roots.push_back(std::move(root));
    }
    return tree;
}

SetpointTree buildConsoleTreeGroups(const std::vector<TParam>& params) {
    SetpointTree tree;
    // Unlike takenIntoTree, the display format is not checked here.
    const auto taken = [](const TParam& p) { return !(p.IDGR == NoGroup && p.IDPRM == NoNumber); };
    const std::vector<Group> built = collectGroups(params, taken, tree);
    if (tree.conflict) return tree;
    for (const Group& grp : built) {
        SetpointTreeNode root;
        root.text = QStringLiteral(u"Группа ") + grp.text;
        root.stateIndex = -1;
        root.imageIndex = grp.number;
        for (const auto& [num, index] : grp.members) root.children.push_back(parameterNode(grp, num, index, params));
        tree.roots.push_back(std::move(root));
    }
    return tree;
}

}  // namespace movra
