#pragma once
// The console setpoint tree: the groups and megagroups of the project with
// their parameters, the journals with their records and the journal
// parameters, as the operator console shows them; the save that stores the
// tree's group order back into the project; and the question about the ECO
// file that the tree windows ask when they close.
//
// Every node carries three numbers besides its text:
//   group or megagroup  state -1, image = position in TblGroup, selected = FLAGS
//   group parameter     state = number in group, image -1, selected 0
//   journal record      state = 100 + position in its table, image -1, selected = its flags
//   journal parameter   state = position in TblParam, image -1, selected 0
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/project_model.h"
#include "platform/hook_list.h"

namespace movra {

struct PultTreeNode {
    QString text;
    int stateIndex = -1;
    int imageIndex = -1;
    int selectedIndex = 0;
    std::vector<PultTreeNode> children;
};

// The element kinds of bits 3-5 of a FLAGS byte.
namespace pultkind {
inline constexpr int MegaGroup = 0;   // "Группа групп (MGRP)"
inline constexpr int ParamMenu = 1;   // "Меню параметров привода"
inline constexpr int QuickMenu = 2;   // "Меню быстрого доступа"
inline constexpr int Journal = 3;     // "Журнал"
inline constexpr int JournalGroup = 4;  // "Группа журналов (JRN)"
inline constexpr int JournalRecord = 5; // "Журнальная запись (JRN_REC)"
inline constexpr int Wizard = 6;      // "Мастер настройки"
}  // namespace pultkind
inline constexpr int JournalRecordState = 100;  // state of a record = 100 + its position
// The format code of a journal parameter: its key is its group + 100.
inline constexpr int JournalParamFormat = 14;

constexpr int flagsKind(int flags) { return (flags >> 3) & 7; }
constexpr int flagsVisibility(int flags) { return flags & 7; }
constexpr int makeFlags(int visibility, int kind) { return (visibility & 7) + (kind & 7) * 8; }

// Why group g cannot take `flags` in the element editor, "" when it can: a
// group that holds journal records is always "Журнал" (the build and every
// tree save make it so), so another kind would be told saved and lost.
QString pultKindRefusal(int g, int flags);

// The seven captions of the kind list, by kind.
const std::vector<QString>& pultKindCaptions();

QString pultTwoDigits(int n);
// "M" (megagroup only) + two-digit group number + " " + name.
QString pultGroupText(const TGroup& g);
// Two-digit record number + " " + name.
QString pultRecordText(int num, const QString& name);

// Fills `roots` from TblParam, TblGroup and the journal table of the
// project's kind (TblJrnRecN when YesPoliLang). On a refusal ("Не создана
// система параметров!", "Не задана привязка параметров к группам!", one
// "Дублирование номеров в группе для параметра " + position per duplicate,
// all error boxes titled "Ошибка") returns false and leaves `roots` as it was.
bool BuildPultTree(std::vector<PultTreeNode>& roots);

// The save's part on the project: NUM (Order) of the groups at the given
// positions, in this order, becomes 1, 2, 3, ...; then SortGroups,
// CheckGroupNames, the journal records re-linked to their groups and, in a
// multilingual project, the first language's groups refreshed from TblGroup.
void SavePultTreeOrder(const std::vector<int>& groupPositions);

// Copies VERPO of group `g` into the VER of the parameters of that group
// (by its group number); true when some parameter's VER now differs from its
// reserve copy in TblParamRes.
bool CopyGroupVerpo(int g);

// The close of a tree or menu window: when the tree changed, asks "Дерево
// уставок было изменено. Хотите сохранить изменения в ECO-файле?" (Да, Нет,
// Отмена); on Yes
// writes the ECO file of the project's language mode, copies every
// parameter's VER into TblParamRes, saves the Base ID file when YesBaseID is
// set and clears the change mark. On No the mark stays for the next window.
// False, the window to stay open with the mark kept, on Cancel or when a Yes
// wrote no ECO file (its dialog cancelled).
bool AskSavePultTreeChanges();

// What the tree window needs of the layers above it: the console images and
// the console-image writer of the drive link. Installed at start-up.
struct PultTreeHooks {
    // Builds both console images of the project's language mode; true when
    // they were built (or "Нет  *.mem" is ticked).
    std::function<bool()> makeImages;
    // The generic target's console image of the open project.
    std::function<QString()> imagePath;
    // True while the console-image writer runs.
    std::function<bool()> writerRunning;
    // Starts the writer on the file; false when refused. `done` gets the
    // writer's result on the main thread (-1 not written, -2 read-back failed).
    std::function<bool(const QString& path, std::function<void(int)> done)> startWrite;
};
PultTreeHooks& pultTreeHooks();
HookList hookList(const PultTreeHooks& h);

}  // namespace movra
