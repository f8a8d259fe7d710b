#pragma once
// What the main window calls in subsystems that own the work: the drive link
// and its threads, the online tools, the languages, the build and the plug-in.
// Each subsystem installs its entries when it is linked in; an entry left
// empty is a service that is not there, and the shell then does the least
// thing that keeps start-up and the orderly stop going (noted per entry).
#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>

#include "core/recovery_file.h"
#include "platform/hook_list.h"

namespace movra {

struct ShellServices {
    // --- drive link ---
    // Link settings to their defaults before <exe>.ini is read. Missing: nothing.
    std::function<void()> SetDefaultLinkSettings;
    // Reads the link sections of <exe>.ini (COM-port, Serv, ServTCP, ServTCPz).
    // Missing: the defaults stay.
    std::function<void()> ReadLinkIni;
    // Serial port name and speed text of the status bar. Missing: "COM1", "115200".
    std::function<QString()> ComPortName;
    std::function<QString()> BaudText;
    // Link type: 0 serial, 1 Modbus TCP, 2 RTU over TCP. Missing: 0.
    std::function<int()> TipProtocolConect;
    // The link on/off command of the tool bar (also Alt+C). Missing: nothing.
    std::function<void()> SpeedButton3Click;
    // Enables the link buttons by link type. Missing: the shell's own rule.
    std::function<void()> EnableLinkControls;
    // Stops the function-table runner, the memory-dump reader, the setpoint
    // reader and the scale reader and waits for each. Missing: nothing runs.
    std::function<void()> StopReaderThreads;
    // Registrations of the running threads. Missing: not registered.
    std::function<bool()> FunctionRunnerRegistered;   // ThreadCycleFun
    std::function<bool()> SetpointReaderRegistered;   // TreadReadUstFromControll
    std::function<bool()> ScaleReaderRegistered;      // ThreadReadVariableParams
    std::function<QChar()> DumpReaderKind;            // Tread_ReadDump: ' ' watch, '!' dump, null when none
    // Stop and wait for the setpoint reader, the function runner, and every
    // link thread (serial, TCP, supervision, jobs). Missing: nothing runs.
    std::function<void()> StopSetpointReader;
    std::function<void()> StopFunctionRunner;
    std::function<void()> StopLinkThreads;
    // WM_LinkState (wParam, lParam). Missing: ignored.
    std::function<void(std::intptr_t, std::intptr_t)> LinkStateMessage;
    // The TCP links (Modbus TCP, RTU over TCP). StartTcpLink opens the socket
    // to the configured server and starts the link thread and the drive's
    // identification (true when the socket is connected); HandleTcpLinkDown is
    // the link's part of link event 7 (the link and job threads stopped, a
    // configured link that is up closed); StartSupervision starts the
    // supervision thread when none exists. Missing: no TCP link (the connect
    // button stays disabled).
    std::function<bool()> StartTcpLink;
    std::function<void()> HandleTcpLinkDown;
    std::function<void()> StartSupervision;
    // The exchange logger: a line with a kind text. Missing: the exchange memo only.
    std::function<void(const QString& kind, const QString& text)> LogExchange;

    // --- languages ---
    std::function<void()> ResetLangData;
    std::function<int()> SaveKeyboardLayouts;
    std::function<void()> RestoreKeyboardLayouts;
    std::function<void()> ReleaseLangNamesExcluded;

    // --- build, plug-in and generators ---
    // ResetProject(newProject). Missing: the shell empties what it owns only.
    std::function<void(bool newProject)> ResetProject;
    // Lets the built project go while the project stays open, as opening it
    // again would: its windows close, its tables and firmware are released,
    // the commands that need a build are greyed. False when a window refused
    // to close (or a build is running): nothing was let go.
    std::function<bool()> DropBuild;
    // Writes the setpoint image of all setpoints to a .dtu file. Missing: false.
    std::function<bool(const QString& fileName)> WriteUstImage;
    // What a stop keeps of the setpoint values (the file editor's known
    // ones). Missing: the .dtu by WriteUstImage.
    std::function<RecoveryPlan()> SetpointRecovery;
    // Writes the ECO change file; false when nothing was written (its file
    // dialog cancelled, a refused value or a failed write). Missing: nothing.
    std::function<bool()> WriteEcoFile;
    // After WriteEcoFile: what to tell the user when the file written is not
    // the project's ECO member (the build will not see it), else "".
    // Missing: "".
    std::function<QString()> EcoOutsideProjectNote;
    // Writes the ECO change file to the path given, asking nothing (a
    // recovery file). Missing: false.
    std::function<bool(const QString& path)> WriteEcoFileTo;
    // Edits that only an ECO file carries, apart from the parameter grid's:
    // the "Значения Base" values and a function order changed with
    // "Пересортировать функции" since the last ECO file. Missing: none.
    std::function<bool()> BaseValuesChanged;
    std::function<bool()> FuncOrderUnsaved;
    // Saves the Base ID file of a project type. Missing: nothing.
    std::function<void(int indexProj)> SaveBaseIDFile;
    // Before the exit or another project: Base ID list edits not yet in their
    // file are asked about; false when the user cancelled or the write
    // failed (what asked stops). Missing: true.
    std::function<bool()> OfferToSaveBaseID;
    // Calls the plug-in's Cleanup (throws on failure) and unloads the library.
    std::function<bool()> PluginLoaded;
    std::function<void()> PluginCleanup;
    std::function<void()> UnloadPlugin;
    // Releases FuncOrderList, ListFuncNum, ListFuncNoNum, TblOpisJG, TblOpisJT.
    std::function<void()> ReleaseBuildLists;
    std::function<void()> ClearSPOExtras;
    std::function<void()> FreeConsoleData;
    // InitNamesDopPrmSPO, InitNamesPrmGrn4, InitNamesPrmGrn6.
    std::function<void()> InitConsoleDefaults;
};
// Every hook of ShellServices by name, for the start-up check.
HookList hookList(const ShellServices& s);

// Kept across projects on purpose: hooks installed at start-up.
ShellServices& shellServices();
void resetShellServices();

}  // namespace movra
