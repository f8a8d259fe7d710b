#include "core/shell_services.h"

namespace movra {

ShellServices& shellServices() {
    static ShellServices s;
    return s;
}

void resetShellServices() { shellServices() = ShellServices{}; }

HookList hookList(const ShellServices& s) {
    return {
        requiredHook("SetDefaultLinkSettings", s.SetDefaultLinkSettings),
        requiredHook("ReadLinkIni", s.ReadLinkIni),
        requiredHook("ComPortName", s.ComPortName),
        requiredHook("BaudText", s.BaudText),
        requiredHook("TipProtocolConect", s.TipProtocolConect),
        requiredHook("SpeedButton3Click", s.SpeedButton3Click),
        requiredHook("EnableLinkControls", s.EnableLinkControls),
        requiredHook("StopReaderThreads", s.StopReaderThreads),
        requiredHook("FunctionRunnerRegistered", s.FunctionRunnerRegistered),
        requiredHook("SetpointReaderRegistered", s.SetpointReaderRegistered),
        requiredHook("ScaleReaderRegistered", s.ScaleReaderRegistered),
        requiredHook("DumpReaderKind", s.DumpReaderKind),
        requiredHook("StopSetpointReader", s.StopSetpointReader),
        requiredHook("StopFunctionRunner", s.StopFunctionRunner),
        requiredHook("StopLinkThreads", s.StopLinkThreads),
        requiredHook("LinkStateMessage", s.LinkStateMessage),
        requiredHook("StartTcpLink", s.StartTcpLink),
        requiredHook("HandleTcpLinkDown", s.HandleTcpLinkDown),
        requiredHook("StartSupervision", s.StartSupervision),
        requiredHook("LogExchange", s.LogExchange),
        optionalHook("ResetLangData", s.ResetLangData),  // a new process starts with empty language data
        requiredHook("SaveKeyboardLayouts", s.SaveKeyboardLayouts),
        requiredHook("RestoreKeyboardLayouts", s.RestoreKeyboardLayouts),
        optionalHook("ReleaseLangNamesExcluded", s.ReleaseLangNamesExcluded),  // released at close; the memory goes with the process
        requiredHook("ResetProject", s.ResetProject),
        requiredHook("DropBuild", s.DropBuild),
        requiredHook("WriteUstImage", s.WriteUstImage),
        optionalHook("SetpointRecovery", s.SetpointRecovery),  // without the file editor the .dtu is written
        requiredHook("WriteEcoFile", s.WriteEcoFile),
        optionalHook("EcoOutsideProjectNote", s.EcoOutsideProjectNote),  // without it the log alone says so
        optionalHook("BaseValuesChanged", s.BaseValuesChanged),  // a program without a build has no bases to edit
        optionalHook("FuncOrderUnsaved", s.FuncOrderUnsaved),  // nor a function order
        requiredHook("SaveBaseIDFile", s.SaveBaseIDFile),
        optionalHook("OfferToSaveBaseID", s.OfferToSaveBaseID),  // a program without the Base ID editor has nothing to ask
        requiredHook("PluginLoaded", s.PluginLoaded),
        requiredHook("PluginCleanup", s.PluginCleanup),
        requiredHook("UnloadPlugin", s.UnloadPlugin),
        optionalHook("ReleaseBuildLists", s.ReleaseBuildLists),  // released at close; the memory goes with the process
        optionalHook("ClearSPOExtras", s.ClearSPOExtras),  // released at close; the memory goes with the process
        optionalHook("FreeConsoleData", s.FreeConsoleData),  // the shell calls FreeConsoleData() itself
        requiredHook("InitConsoleDefaults", s.InitConsoleDefaults),
    };
}

}  // namespace movra
