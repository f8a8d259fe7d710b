#pragma once
// Finding, loading, initialising, calling and releasing the project's firmware
// plug-in library (see plugin_iface.h for the record it exports).
//
// Only one library is loaded at a time. Every call into it goes through one
// lock (PluginCallLock), because the function runner and the local Modbus
// exchange call it from their own threads.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "compiler/plugin_iface.h"
#include "platform/hook_list.h"

namespace movra {

// What the plug-in unit owns.
struct PluginState {
    void* HDllLib = nullptr;                  // handle of the loaded library, null when none
    TRIFaceGUI* IFaceGUI = nullptr;           // record of a library loaded for a 16-bit project
    TRIFaceGUIAdr32* IFaceGUIAdr32 = nullptr; // record of a library loaded for a 32-bit project
    QString LoadedPath;                       // the library's file
    std::atomic<std::uint8_t> DllInitOK{0};   // 1 after Init succeeded for the current build
    // The last load was not made because the user refused the library.
    bool LastLoadRefused = false;

    // Reactions of the main window that headless code cannot perform itself;
    // the window installs them, tests may too. Unset ones do nothing.
    std::function<void()> hideLogPanel;       // after a failed Init without a text
    std::function<void()> requestMainClose;   // the 16-bit form asks the main window to close
    std::function<void()> clearGraphs;        // set while a graphs window is open
};
// Every hook of PluginState by name, for the start-up check.
HookList hookList(const PluginState& s);

// Released by the project reset (ResetProjectModel), which unloads the
// library in its own order after the threads that call it have stopped.
PluginState& pluginState();
// Releases a loaded library (without messages) and brings the state back to its start.
void resetPluginState();

// The one lock around every call into the plug-in. Re-entrant, so a caller
// holding it may call the functions below.
std::recursive_mutex& pluginCallMutex();
class PluginCallLock {
public:
    PluginCallLock() : lock_(pluginCallMutex()) {}
    PluginCallLock(const PluginCallLock&) = delete;
    PluginCallLock& operator=(const PluginCallLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// The record of the loaded library, whichever form loaded it; null when none.
// Read it and call through it only while holding a PluginCallLock.
TRIFaceGUI* loadedIFace();

// Loading a library runs its start-up code before any check can be made, and
// a project received from elsewhere may name any library anywhere. So every
// load names the library's full path in the log pane first, and the window
// asks before it loads a library from an unexpected place.
enum class PluginLoadPolicy {
    // Load the library named. For the headless tools (the user runs them on
    // purpose on a project, and their scripted dialogs would answer any
    // question with "yes") and for tests.
    LoadNamed,
    // The window: a library outside the program's folder is loaded only after
    // the user agreed to it at its path with its content once; the consent is
    // kept in the workstation file movra.ini.
    ConfirmOutside,
};
// Kept across projects on purpose: it belongs to the front end, not to a project.
struct PluginLoadGuard {
    PluginLoadPolicy policy = PluginLoadPolicy::LoadNamed;
    // Told the full path of every library just before it is loaded, besides
    // the log pane (the headless build prints it on stderr).
    std::function<void(const QString& path)> announce;
};
// Every hook of PluginLoadGuard by name, for the start-up check.
HookList hookList(const PluginLoadGuard& s);
PluginLoadGuard& pluginLoadGuard();

// Whether the library at path (absolute) may be loaded for the project under
// the guard's policy: with ConfirmOutside, a library outside the program's
// folder (one in the project's folder too: it came with the project) needs a
// consent kept in movra.ini for that path with that content, or the user's
// "Да" to the question, which is then kept. Paths are compared after symbolic
// links are resolved; the content by its SHA-256.
bool pluginLoadAllowed(const QString& path, const QString& projectPath);
// The SHA-256 of the file, in hexadecimal; empty with *error when it cannot be read.
QString libraryContentHash(const QString& path, QString* error = nullptr);
// The section of movra.ini that holds the consents, one "Library<n>=<path>"
// with its "Hash<n>=<sha256>" each.
inline constexpr char16_t PluginConsentSection[] = u"PluginLibraries";

// Loads the library at path and takes its record into IFaceGUI (16-bit) or
// IFaceGUIAdr32 (32-bit). A library already loaded is released first
// (Cleanup, then unload). False after a message when the file is missing,
// cannot be loaded or lacks the export; false with a log line when the user
// refused it (pluginLoadAllowed for the open project).
bool LoadDllIFace(const QString& path);
bool LoadDllIFaceAdr32(const QString& path);

// Why a library is released; it selects the message shown when Cleanup fails.
enum class PluginRelease {
    Reset,      // a project reset or the load of another library
    MainClose,  // the main window closes
};
// Cleanup of the loaded record (a failure is reported), then the record
// pointers are cleared and the library is unloaded. Nothing when none is loaded.
void ReleaseDllIFace(PluginRelease why);

// One numbered function block as CallOpisPrmFunction needs it.
struct PluginBlock {
    std::uint32_t adrMicroProg = 0;  // offset of its entry in the firmware image
    QString compInst;
    QString originalName;
};

// What the plug-in calls need of the project model and the build.
struct PluginProject {
    bool adr32 = false;                   // CodAdrShbln != 0
    QString projectPath;                  // ProjectPath: the project file
    void* workMem = nullptr;              // WorkMem
    void* workMemWords = nullptr;         // WorkMemWords
    const void* imageHeader = nullptr;    // MemHeader16 / MemHeader32: the first byte of the image
    const std::vector<int>* listFuncNum = nullptr;  // ListFuncNum, null when absent
    std::function<PluginBlock(int)> block;          // the component record of a ListFuncNum entry
};

// Writes the project folder into the record and calls Init with the work
// memory, the image and the setpoint file (none when fileName is empty). Sets
// DllInitOK; reports a failure; then refreshes the debugging views.
void InitOpisPrmDll(const QString& fileName, const PluginProject& project);

// Runs the k-th numbered function block. False before a successful Init (with
// a message), for k outside ListFuncNum (silently) and when the call failed
// (with a message).
bool CallOpisPrmFunction(int k, std::int32_t& value, const PluginProject& project);

// The descriptor character of pin p (1-based) of function k in the loaded
// 16-bit or 32-bit record; 0 when there is none.
using ::FuncFlagChar;
using ::FuncFlagCharAdr32;
unsigned char FuncFlagChar(int k, int p);
unsigned char FuncFlagCharAdr32(int k, int p);

// One Modbus request on the loaded library's Exchange, under the plug-in lock:
// the answer length, or -1 when no library is loaded or the call failed (then
// *error receives the library's text, when it gave one).
int pluginExchange(std::uint8_t* frame, std::uint8_t length, std::uint8_t unit, QString* error = nullptr);

// The text of ErrorText (at most 256 bytes, UTF-8 or else Windows-1251).
QString pluginErrorText(const TRIFaceGUI& iface);

// A name from the library's function table: UTF-8, or Windows-1251 from a
// library built with that code page. Empty for a null pointer.
QString pluginLibraryText(const char* s);

}  // namespace movra
