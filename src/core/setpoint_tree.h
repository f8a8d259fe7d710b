#pragma once
// The tree of groups and numbers that the setpoint read/write window shows:
// every grouped parameter except second halves of 32-bit parameters and
// display format 14, one root per group and one child per parameter.
#include <QString>

#include <vector>

#include "core/project_model.h"

namespace movra {

struct SetpointTreeNode {
    QString text;
    int stateIndex = -1;  // -1 for a group, else the parameter's index in TblParam
    int imageIndex = -1;  // the group number for a group
    std::vector<SetpointTreeNode> children;
};

struct SetpointTree {
    std::vector<SetpointTreeNode> roots;
    int groupCount = 0;     // distinct groups found
    bool conflict = false;  // a number was used twice in one group
};

// Builds the tree; a duplicate number shows "Дублирование номеров в группе для
// параметра " + index (error box) and building goes on, but the tree then
// stays empty (conflict set).
SetpointTree buildSetpointTree(const std::vector<TParam>& params, const std::vector<TGroup>& groups);

}  // namespace movra
