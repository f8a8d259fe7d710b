#pragma once
// Groups, menus and journal tables, built by the net compiler after the
// parameter table: TblGroup from the GRP and MGRP components and the groups
// the parameters use, TblMenuU from the MENU components, the journal records
// (TblJrnRec or, in a multilingual project, TblJrnRecN) from the JRN
// components, and the journal parameters with their reserve copy from the
// JPRM components.
//
// Each Build* step returns true to go on. On false it has shown its error
// lines in the log pane (black text, replacing what was there) and reset the
// project with its file list kept.
#include <QString>
#include <QStringList>

#include <vector>

#include "core/project_model.h"

namespace movra {

bool BuildGroups();
bool BuildMenus();
bool BuildJrnPrm();   // single-language projects: TblJrnPrm, TblJrnPrmRes
bool BuildJrnPrmN();  // multilingual projects: TblJrnPrmN, TblJrnPrmNRes

// Orders the records before the first one whose Order is -1 by Order and,
// among equal Orders, by group number; that record and all after it stay
// where they are. Stable: records equal in both keep their order.
void SortGroups(std::vector<TGroup>& groups);
void SwapGroups(std::vector<TGroup>& groups, int a, int b);

// Sets Parent of every group whose component's pin 1 shares a net with pin 2
// of another group's component. A menu group whose pin 2 is open is reported
// once in `errors`.
void CheckGroupNames(std::vector<TGroup>& groups, QStringList& errors);

// Hangs each journal record under the first group (table order) whose
// component's pin 2 carries the net of the record's pin 1: Group = that
// group's index, and the group's item kind (bits 3-5 of Flags) becomes 3.
void LinkJrnRecToGroups(std::vector<TJrnRec>& records, std::vector<TGroup>& groups);
void LinkJrnRecNToGroups(std::vector<TJrnRecN>& records, std::vector<TGroup>& groups);
// True when a journal record of the project's table hangs under group g by
// its nets: the link above gives such a group the kind "Журнал" at every
// build and every save of the setpoint tree, whatever its FLAGS say.
bool groupHoldsJournalRecords(int g);

// The value of the attribute `name` in one attribute line `"NAME" "value"`:
// the text after the quoted name, a blank and a quote, up to the next quote.
// False when the line does not hold the quoted name; an unclosed value
// counts as empty.
bool attrLineValue(const QString& line, const QString& name, QString& value);

}  // namespace movra
