#pragma once
// The lists of the two parameter pickers (current values and setpoints), the
// setpoint-menu list, and what the pickers do with them: present marks,
// selections, and adding to a register-map table or to a SCADA access list.
#include <QString>

#include <cstdint>
#include <vector>

#include "params/regmap_model.h"

namespace movra {

class ReadProgressView;

// Which picker: the current-value one (SpisParamTek, AdrPrmTek) or the
// setpoint one (SpisParamUst, AdrPrmUst).
enum class PickerKind { Tek, Ust };
std::vector<TSpisParamR>& pickerList(PickerKind kind);

// Both picker lists from the parameter table; second words (format 0) are in
// neither. Texts in language langIndex (-1: the base texts).
void BuildSpisParamR(int langIndex);
// The setpoint-menu list: plain groups under their megagroup ("mega. group"),
// with the register addresses of each group's parameters taken from the first
// language, or from the parameter table in a project without languages.
void BuildMassGrMenu(TmassR& list);
bool AdrInDefaultASU(std::uint16_t address, bool current);
// YesIs over the picker's list: mode 0 the entries of table t of this kind,
// mode 1 the addresses of the picker's access list.
void MarkPresent(PickerKind kind, int table, int mode);
inline void MarkPresentTek(int table, int mode) { MarkPresent(PickerKind::Tek, table, mode); }
inline void MarkPresentUst(int table, int mode) { MarkPresent(PickerKind::Ust, table, mode); }

// A click: toggles the row's selection; a row already present stays unselected.
void ToggleSelection(PickerKind kind, int row);
// Select all / clear: every row not present.
void SetAllSelected(PickerKind kind, bool selected);
// "Выделить по дереву уставок": the parameters of the setpoint-menu entries
// named as the table (every such entry, or only the first).
void SelectByMenuTree(PickerKind kind, const QString& tableName, bool firstEntryOnly);
bool AnySelected(PickerKind kind);

// "Добавить" into register-map table t: every selected row not yet in it,
// filled in language langIndex; the rows become present. Nothing for t out of
// range (the selections stay).
void AddSelectedToTable(PickerKind kind, int table, int langIndex, ReadProgressView* progress = nullptr);
// "Добавить" into the picker's SCADA access list; codes already listed are skipped.
void AddSelectedToDefaultASU(PickerKind kind, ReadProgressView* progress = nullptr);

}  // namespace movra
