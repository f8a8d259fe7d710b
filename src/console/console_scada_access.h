#pragma once
// The two pages of the console-data editor that say what the console software
// opens to SCADA: the access lists of DefaultASU (current parameters and
// setpoints, each a list of codes group * 128 + number) with their two grids,
// and the list of parameters open to SCADA (MassLimitPrmASU_z) with its grid,
// spins and labels. Headless: the pages' widgets only show these models.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "console/console_editor_state.h"
#include "console/console_grid_model.h"
#include "console/console_refs.h"
#include "platform/hook_list.h"

namespace movra {

// Which access list of DefaultASU.
enum class AccessList { Tek, Ust };

// What the access page needs from the layers above it.
struct ConsoleAccessHooks {
    // Shows the parameter picker of the list modally, in its SCADA mode with
    // the parameter table's own texts; the picker runs refresh after each of
    // its additions.
    std::function<void(AccessList list, std::function<void()> refresh)> openPicker;
};
HookList hookList(const ConsoleAccessHooks& s);
ConsoleAccessHooks& consoleAccessHooks();

// The code as the grids show it: "$" + four upper-case hexadecimal digits +
// "(" + decimal + ")", e.g. $0115(277).
QString accessCodeText(std::uint16_t code);

// Texts in the name column of a code the grids cannot show as a parameter.
extern const char16_t* const kAccessNoParam;     // no such parameter in the project
extern const char16_t* const kAccessSecondWord;  // the parameter's second word (format 0)

// The list and its count in DefaultASU.
std::vector<std::uint16_t>& accessCodes(AccessList list);
std::uint16_t& accessCount(AccessList list);

// Removes positions first..last of the list (nothing for an empty list) and
// sets its count to the new length.
void DeleteDefaultASU(int first, int last, AccessList list);
// The SCADA access codes that name no parameter of the built parameter table,
// one line each with the file, key and code; the build stops on any.
QStringList AccessCodesWithoutParameter();

// The main page "Доступ по АСУ": grid TntStrGrTek and grid TntStrGrUst.
class ConsoleDefaultASUPage {
public:
    ConsoleDefaultASUPage();

    ConsoleGridModel& grid(AccessList list) { return list == AccessList::Tek ? tek_ : ust_; }
    // Grid row r (from 1) always stands for list position r - 1; a code whose
    // parameter is missing or is a second word keeps its row, shown as such.
    bool rowShowsParameter(AccessList list, int row) const;

    void InitGridsDefaultASU();
    void RefrDefaultASUTek() { refill(AccessList::Tek); }
    void RefrDefaultASUUst() { refill(AccessList::Ust); }
    void refill(AccessList list);

    // "Тек.параметры" and "Уставки": the list's picker, then the grid refilled.
    void SpeedButton16Click() { openPicker(AccessList::Tek); }
    void SpeedButton17Click() { openPicker(AccessList::Ust); }
    // "Sort": both lists in ascending order of their codes.
    void SpeedButton20Click();
    // "X": both lists emptied, no question.
    void SpeedButton19Click();
    // A key on a grid: Delete (46) removes the selected rows' positions.
    void KeyDown(AccessList list, int virtualKey);

private:
    void openPicker(AccessList list);

    ConsoleGridModel tek_{8, 2, 1, 1};
    ConsoleGridModel ust_{8, 2, 1, 1};
    std::vector<bool> shownTek_, shownUst_;
};

// Duplicate tests over MassLimitPrmASU_z; each shows "Параметр уже выбран!"
// when it finds a row. The "Other" tests pass over the row at position.
bool LimitPrmASUHasID(std::uint32_t id);
bool LimitPrmASUHasPair(int group, int number);
bool LimitPrmASUHasOtherID(int position, std::uint32_t id);
bool LimitPrmASUHasOtherPair(int position, int group, int number);
// Removes one row of the list (nothing out of range).
void DeleteLimitPrmASU(int position);

extern const char16_t* const kAccessAlreadyChosen;  // "Параметр уже выбран!"
extern const char16_t* const kAccessIdUndefined;    // "ID неопределен !!!"

// The sub-page "Доступ по АСУ" of the additional parameters: grid StringGr20,
// spins SpinEd21 (group), SpinEd22 (number), SpinEdit13 (ID), labels Lab21
// (full name), Lab22 (symbol), Label34 (group and number of the ID).
class ConsoleLimitASUPage {
public:
    // locks: the editor's filling flags; bounded: the "Контроль" box.
    ConsoleLimitASUPage(ConsoleFillingFlags& locks, std::function<bool()> bounded);

    ConsoleGridModel& grid() { return grid_; }
    ConsoleSpin& groupSpin() { return group_; }
    ConsoleSpin& numberSpin() { return number_; }
    ConsoleSpin& idSpin() { return id_; }
    const QString& fullName() const { return fullName_; }
    const QString& symbol() const { return symbol_; }
    const QString& grNum() const { return grNum_; }
    ConsoleRefPage& refs() { return refs_; }

    void InitGridLimitPrmASU();
    void RefrLimitPrmASU();
    void GridToLimitPrmASU();

    void Butt21Click();   // "Добавить"
    void Butt22Click();   // "Редактировать"
    void Butt23Click();   // "Удалить"
    void Button51Click() { refs_.Update(); }  // "Обновить"
    void StringGr20Click() { refs_.RowClick(); }
    void StringGr20SelectCell() { refs_.RowSelect(); }
    // The sub-page change: the row click (the window lays itself out).
    void PageControlASUChange() { StringGr20Click(); }

private:
    bool baseId() const;
    // Columns 1 to 5 of grid row r from the ID (Base IDs) or from the pair.
    void writeRefCells(int r, bool ids, std::uint32_t id, int group, int number);

    ConsoleFillingFlags& locks_;
    ConsoleGridModel grid_{6, 2, 1, 1};
    ConsoleSpin group_{0, 99}, number_{0, 99}, id_{0, 99999999};
    QString fullName_, symbol_, grNum_;
    ConsoleRefPage refs_;
};

}  // namespace movra
