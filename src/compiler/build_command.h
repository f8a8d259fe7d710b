#pragma once
// The build: "Собрать все" (N29Click) saves and reloads the project, reads
// and compiles its member files (AssembleProject), has the derived tables,
// the firmware image and the headers made, gives the plug-in its work memory
// and starts the simulation. ResetProject empties the project model and
// unloads the plug-in library.
//
// Everything runs on the main thread. The window parts of the build (reader
// threads, child windows, which commands are enabled) go through
// BuildUiHooks, which the main window fills in; headless, they do nothing.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace movra {

// The commands whose state the build and the reset change, by the handler
// names of the main window's actions.
namespace cmd {
inline const QString DebugMenu = QStringLiteral("DebugMenu");  // the menu "Отладка"
inline const QString Functions = QStringLiteral("btnFuncClick");
inline const QString Watch = QStringLiteral("btnWatchClick");
inline const QString WatchState = QStringLiteral("btnWatchStateClick");
inline const QString Graphs = QStringLiteral("btnGraphClick");
inline const QString Check0x05 = QStringLiteral("btn0x05Click");
inline const QString Setpoints = QStringLiteral("btnReadWritePrmClick");
inline const QString QuickGraphs = QStringLiteral("btnQuickGraphClick");
inline const QString GraphsFileFunc = QStringLiteral("btnCombinedGraphClick");
inline const QString UserFunc1 = QStringLiteral("btnUserFunc1Click");
inline const QString UserFunc2 = QStringLiteral("btnUserFunc2Click");
inline const QString CreateFileUst = QStringLiteral("btnCreateFileUstClick");  // "Формирование файла уставок"
inline const QString ResortFunctions = QStringLiteral("N38Click");            // "Пересортировать функции"
inline const QString Templates = QStringLiteral("N39Click");                  // "Сформировать шаблоны"
inline const QString EnableDebug = QStringLiteral("N19Click");                // "Включить отладку"
inline const QString SyncUstTree = QStringLiteral("N31Click");                // "Синхронизировать дерево уставок"
inline const QString UstTree = QStringLiteral("N27Click");                    // "Дерево уставок"
inline const QString Menu = QStringLiteral("N60Click");                       // "Меню"
inline const QString AltHeader = QStringLiteral("NAltHeaderClick");           // "Сформировать альтернативный h файл"
inline const QString Functional = QStringLiteral("NFunctionalClick");         // "Функциональное исполнение"
inline const QString WriteFunctional = QStringLiteral("NWriteFunctionalClick");  // "Записать функционал в привод"
inline const QString TextSection = QStringLiteral("N34Click");                // "Секция текстов"
inline const QString LangFile = QStringLiteral("N32Click");                   // "Создание языкового файла"
inline const QString Spo = QStringLiteral("BitBtn_SPOClick");                 // "SPO"
inline const QString TestEvent = QStringLiteral("Butt_TestEvenClick");        // "Test Event"
inline const QString BaseId = QStringLiteral("SpButtBaseIDClick");            // "Base ID"
inline const QString CreateEco = QStringLiteral("SpeedButton4Click");         // "Создать ECO файл"
inline const QString BridgeOff = QStringLiteral("SpeedButton7Click");         // "Вывод моста из тестового режима"
inline const QString BridgePanel = QStringLiteral("BridgePanel");             // the panel of the two bridge buttons
}  // namespace cmd

// The window parts of the build. Unset hooks do nothing (closeAllChildren
// then agrees), so the build runs headless.
struct BuildUiHooks {
    std::function<void()> stopReaderThreads;     // StopReaderThreads
    std::function<void()> saveOpenWindows;       // SaveOpenWindows
    std::function<bool()> closeAllChildren;      // CloseAllChildren: false when a window refuses
    std::function<void()> restoreOpenWindows;    // RestoreOpenWindows
    std::function<void()> hideLogPanel;          // the log pane is hidden when it holds no line
    std::function<void()> newWatchStateList;     // WatchStateList created anew and empty
    std::function<void()> releaseWatchLists;     // WatchVarList and WatchStateList freed
    std::function<void(const QString& command, bool enabled)> enableCommand;
    std::function<void(const QString& command, bool visible)> showCommand;
};
BuildUiHooks& buildUiHooks();
void resetBuildUiHooks();

// Settings of the build.
struct BuildSettings {
    // The pause before the plug-in is initialised, in milliseconds: waited in
    // a local event loop on the application's thread, else slept on
    // movra::clock(). 0 in the tests and the headless tool.
    int initPauseMs = 6000;
};
BuildSettings& buildSettings();

// The state of the build, owned for the whole run. BuildBusy and
// ProjectBuilt are the main window's (mainState()), which it reads too.
struct BuildState {
    // Set by the function-order check and the parameter stage.
    std::uint8_t FuncOrderChanged = 0;
    std::uint8_t FuncNumGaps = 0;
    QString FuncNumGapsText;
    std::uint8_t PrmNumGaps = 0;
    QString PrmNumGapsText;
    // The console image generators warned about empty language positions.
    std::uint8_t LangGapWarned = 0;
    // The setpoint file handed to the plug-in's Init ("" for none).
    QString UstFileName;
    // The lines of the project's ECO file; loaded tells a loaded file from none.
    QStringList EcoList;
    bool EcoListLoaded = false;
    // Non-empty language lines of the project file (0 in a single-language project).
    int CountLangFile = 0;
    // The firmware's work memory, its copy for the watch and dump windows, and
    // the dump buffer. The non-bit variables start bitAreaSize bytes in.
    std::vector<std::uint64_t> workMemBlock;      // 8-byte aligned storage
    std::vector<std::uint64_t> workMemCopyBlock;
    std::size_t workMemSize = 0;
    std::size_t bitAreaSize = 0;
    std::vector<std::uint8_t> DumpBuffer;

    std::uint8_t* WorkMem() { return workMemBlock.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(workMemBlock.data()); }
    std::uint8_t* WorkMemWords() { return WorkMem() ? WorkMem() + bitAreaSize : nullptr; }
    std::uint8_t* WorkMemCopy() {
        return workMemCopyBlock.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(workMemCopyBlock.data());
    }
    std::uint8_t* WorkMemCopyWords() { return WorkMemCopy() ? WorkMemCopy() + bitAreaSize : nullptr; }
};
BuildState& buildState();
// Back to the start-up state (tests). Does not unload a library.
void resetBuildState();

inline constexpr std::size_t DumpBufferSize = 16400;

// Whether a command that touches the project model must be refused now.
bool BuildBusy();
bool ProjectBuilt();

// "Собрать все": the whole build. Refused (nothing done) while a build runs.
void N29Click();
// "Собрать": the assembly alone. Refused while a build runs.
void N37Click();
// "Включить отладку": the work memory of the last image set up anew, the
// debugging commands enabled and the plug-in initialised with UstFileName.
// Refused while a build runs; "Память не распределена!" without an image.
void N19Click();
// "Пересортировать функции": the function order checked again with its dialog
// allowed (a running function runner is stopped first: it walks ListFuncNum);
// the ECO file is written when the order changed.
void N38Click();
// The assembly: member files, netlist, plug-in, ECO list, compilation and
// the derived tables. False after its message.
bool AssembleProject();

// The text of the numbering report at the end of a build; empty when there
// are no gaps and the function order did not change.
QString NumberingReportText();

// Empties the project model and unloads the plug-in library; with newProject
// the file list goes too and the project becomes "NewProject.pjk". False,
// with nothing changed, when a child window refuses to close or a build runs.
bool ResetProject(bool newProject);
// Steps of the reset that touch no window: the model, the lists, the image,
// the work memory and the library.
void ResetProjectModel();

// What the plug-in calls need of the build: the work memory, the image and
// the project file.
struct PluginProject;
PluginProject buildPluginProject();

// Installs the reset into the main window's services and the compiler (so
// that opening a project or a failed compilation resets through here).
void installBuildServices();

}  // namespace movra
