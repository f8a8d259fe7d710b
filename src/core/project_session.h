#pragma once
// One reset for everything that belongs to the open project. Every unit that
// keeps project state registers its reset here once; opening, creating or
// closing a project and every test fixture run resetProjectSession(), so no
// value of one project reaches the next.
//
// Registration is done by a ProjectStateRegistrar object defined in the same
// .cpp file as the state's accessor. A static library only links the object
// files something refers to, so the registrar is linked exactly when the state
// is: a program that uses a unit's state always resets it, whatever its layer,
// and no unit of a higher layer needs to be named down here. The registry
// itself is built on first use, so the registrars' start-up order does not
// matter; the order of the resets is fixed by each unit's order key, never by
// link order.
#include <functional>
#include <vector>

namespace movra {

// Order keys: lower keys run first. Workers that read project tables are
// stopped before any table is emptied, and tables that others are derived from
// go last. Keys are unique; a second unit with the same key or name stops the
// program at start-up.
namespace session_order {
// Threads over the project's data (stopped and joined by their reset).
inline constexpr int FunctionRunner = 100;
inline constexpr int ScaleReaders = 110;
inline constexpr int SetpointWriter = 120;
inline constexpr int UstTransfer = 130;
inline constexpr int SetpointReader = 135;
inline constexpr int DumpReader = 140;
inline constexpr int DriveFileThreads = 150;
inline constexpr int CalendarWriter = 160;
// Online windows' data.
inline constexpr int QuickGraph = 200;
inline constexpr int Calendar = 210;
inline constexpr int WatchLists = 220;
inline constexpr int FirmwareOff = 230;
inline constexpr int UstFirmwareIdent = 240;
inline constexpr int DriveFileSelection = 250;
// Generated images and console-image warnings.
inline constexpr int MemImage = 300;
inline constexpr int PultTreeChanged = 310;
inline constexpr int LangEmptyTextWarning = 320;
// Compiled tables.
inline constexpr int NetCompiler = 400;
inline constexpr int FuncOrder = 410;
inline constexpr int RunnerCounters = 420;
inline constexpr int EventTables = 430;
inline constexpr int Netlist = 440;
inline constexpr int DerivedTables = 450;
inline constexpr int LangTables = 460;
// The project itself.
inline constexpr int BuildState = 500;
inline constexpr int BaseID = 510;
inline constexpr int SpoData = 515;  // console software data made from the console tables
inline constexpr int ConsoleTables = 520;
inline constexpr int RegisterMaps = 525;
inline constexpr int ProjectSettings = 530;
inline constexpr int ProjectModel = 540;
inline constexpr int ProjectFile = 550;
// The project's lock file and the stamps of the files it read.
inline constexpr int ProjectLock = 560;
}  // namespace session_order

struct ProjectStateUnit {
    const char* name = "";
    int order = 0;
    std::function<void()> reset;
    // True when the unit is as a fresh start leaves it (tests).
    std::function<bool()> atStart;
};

void registerProjectState(const char* name, int order, std::function<void()> reset,
                          std::function<bool()> atStart = {});

struct ProjectStateRegistrar {
    ProjectStateRegistrar(const char* name, int order, std::function<void()> reset,
                          std::function<bool()> atStart = {}) {
        registerProjectState(name, order, std::move(reset), std::move(atStart));
    }
};

// The registered units in reset order.
std::vector<ProjectStateUnit> projectStateUnits();

// Runs every registered reset in order. Call it on the main thread with no
// build running; the resets stop the workers they own themselves.
void resetProjectSession();

}  // namespace movra
