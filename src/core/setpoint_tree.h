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

// The group nodes with which "Синхронизировать дерево уставок" replaces those
// of the console setpoint tree: every parameter but the unassigned ones (group
// 99, number 99), a node "Группа " + two-digit group per group, sorted, each
// with its parameters as in buildSetpointTree; duplicates are reported the
// same way and leave the tree empty.
SetpointTree buildConsoleTreeGroups(const std::vector<TParam>& params);

}  // namespace movra
