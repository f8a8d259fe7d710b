#pragma once
// The execution order of the function blocks. Each block carries its call
// number, counted from 0, in the attribute "NUM"; ListFuncNum is the order the
// firmware calls them in: the numbered blocks sorted by number, then the
// blocks the user placed in the function-order dialog. The order the user
// confirmed is remembered (FuncOrderList); when it no longer matches the
// netlist, or the user moved blocks, FuncOrderChanged asks the build to write
// an ECO file that carries each block's position back into the schematic.
//
// The dialog is asked for through dialogs().modal("FuncOrder", data); data is
// a QVariantMap:
//   "ask"     bool  the run came from the menu command (not from a build)
//   "adr32"   bool  the project uses 32-bit addresses
//   "order"   list of int: ListFuncNum (component indexes), in and out
//   "waiting" list of int: ListFuncNoNum, in and out
//   "changed" bool  FuncOrderChanged, in and out
// An accepted answer whose "waiting" still holds blocks has them appended to
// the order, as "Выбрать все" does.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace movra {

// What the function-order check owns. ListFuncNum and FuncOrderList outlive a
// project reset; ListFuncNoNum does not.
struct FuncOrderState {
    std::vector<int> ListFuncNum;            // the execution order (component indexes)
    std::vector<int> ListFuncNoNum;          // blocks without a call number, waiting to be placed
    std::optional<QStringList> FuncOrderList;  // compInst of each ListFuncNum entry, as last confirmed
    std::uint8_t FuncOrderRecheck = 1;       // the next dialog run collects afresh
    // The project whose order the user changed in "Пересортировать функции"
    // and no ECO file carries yet (empty: none): an edit the exit and
    // another project ask about. A build keeps the order, so it keeps this.
    QString OrderUnsavedProject;
};
// The open project's function order was changed and is in no ECO file.
bool funcOrderUnsaved();
// FuncOrderChanged, FuncNumGaps and FuncNumGapsText, which the build reports
// after the compilation, are kept in BuildState (build_command.h).
FuncOrderState& funcOrder();
// Back to the start-up state (program start, tests).
void resetFuncOrder();
// What a project reset releases: the waiting blocks.
void releaseFuncNoNum();

// Entry point: collects or checks the order; with ask the dialog is always
// shown. False when the user cancelled or duplicate numbers were found.
bool CheckFuncOrder(bool ask);
bool ShowFuncOrderDialog(bool ask);
bool ShowFuncOrderDialogAdr32(bool ask);
bool CollectFuncOrder();
bool CollectFuncOrderAdr32();

// Appends the block to ListFuncNum and marks the nets on its output pins ready.
void AddFuncToOrder(int comp);
// Marks the nets on the block's output pins ready, in the net-variable table of
// the project's address width.
void SetFuncOutputsReady(int comp);

// The call number by the last "NUM" line (`"NUM" "n"`); -1 when there is none,
// it is empty, or it is no integer of at least 0.
int GetFuncNum(int comp);
// The call number by the first line holding "NUM" in quotes, as collection and
// sorting read it; -1 likewise.
int GetFuncNumFirst(int comp);
// Appends every function block without a call number to ListFuncNoNum.
void CollectFuncNoNum();
// Later function blocks with p's call number, not yet reported: adds p and
// them to `found` (each once), marks them reported; false when any was found.
bool FindSameFuncNum(int p, std::vector<int>& found);
// The call numbers 0..highest that no function block carries, joined by ", ";
// a run of more than 100 missing numbers is written "first-last".
QString GetFuncNumGapsText();

// Sorts a list of component indexes by one of the orders of sort_orders.h
// (CompareCompInst, CompareOriginalName); equal entries keep their order.
void sortFuncList(std::vector<int>& list, int (*compare)(int, int));

// The pins of a function block as the dialog's context menu lists them.
struct FuncPin {
    int pin = 0;
    QString net;
    bool output = false;  // else input; pins that are neither are left out
    bool ready = false;   // the net is marked ready
};
std::vector<FuncPin> funcPins(int comp, bool adr32);

// The data of the dialog for the current state, and its answer taken back.
QVariantMap funcOrderDialogData(bool ask, bool adr32);

}  // namespace movra
