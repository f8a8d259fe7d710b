/*
 * Holds the build's process-wide state in function-local statics (UI hooks, settings, build state)
 * that are reached only through their accessors, and puts that state back to its start between
 * projects. resetBuildState zeroes the build flags in both BuildState and mainState(), clears the
 * gap texts and the ECO list, and releases the work memory. It is registered under
 * "core.buildState" at session_order::BuildState, together with a predicate that is true when the
 * state it checks holds its reset values. hookList lists each UI hook as required under its own
 * field name.
 */
#include "core/build_state.h"
#include "core/project_session.h"

#include "core/main_state.h"

namespace movra {

BuildUiHooks& buildUiHooks() {
    static BuildUiHooks h;
    return h;
}

// Assigning a default-constructed BuildUiHooks drops every installed hook at once.
void resetBuildUiHooks() { buildUiHooks() = BuildUiHooks{}; }

BuildSettings& buildSettings() {
    static BuildSettings s;
    return s;
}

BuildState& buildState() {
    static BuildState s;
    return s;
}

// The sizes are zeroed along with the blocks so that no size is left describing a block that is
// now empty.
void releaseWorkMemory() {
    BuildState& b = buildState();
    b.workMemBlock = {};
    b.workMemCopyBlock = {};
    b.workMemSize = 0;
    b.bitAreaSize = 0;
    b.DumpBuffer = {};
}

// Any nonzero value counts as set. Each flag is read with load(), not by plain access.
bool BuildBusy() { return mainState().BuildBusy.load() != 0; }
bool ProjectBuilt() { return mainState().ProjectBuilt.load() != 0; }

// The table counts as stale only while the last build failed. resetBuildState clears that to
// false.
bool ParamTableStale() { return buildState().LastBuildFailed; }

// The refusal text for writing the ECO file after a failed build. It tells the user to rebuild the
// project (Ctrl+R) first.
QString staleTableEcoRefusal() {
    return QStringLiteral(u"ECO файл не записан: последняя сборка проекта не удалась, и таблица параметров — от другой "
                          u"сборки, а не от netlist, который прочтет следующая сборка. Записанный из нее, ECO файл "
                          u"отнес бы правки к другим параметрам и вернул бы значения, которые схема изменила.\n\n"
                          u"Изменения можно записать в ECO файл только после удачной сборки: устраните причину, "
                          u"названную в сообщении сборки и в журнале сборки, соберите проект (Проект → «Собрать все», "
                          u"Ctrl+R) и внесите изменения в ее таблицу.");
}

// mainState()'s BuildBusy and ProjectBuilt are cleared here as well. The work memory is released
// last, through releaseWorkMemory.
void resetBuildState() {
    BuildState& b = buildState();
    mainState().BuildBusy = 0;
    mainState().ProjectBuilt = 0;
    b.FuncOrderChanged = 0;
    b.FuncNumGaps = 0;
    b.FuncNumGapsText.clear();
    b.PrmNumGaps = 0;
    b.PrmNumGapsText.clear();
    b.LangGapWarned = 0;
    b.ParamTablesMade = 0;
    b.ParamTableOfLastBuild = 0;
    b.LastBuildFailed = false;
    b.UstFileName.clear();
    b.EcoList.clear();
    b.EcoListLoaded = false;
    b.CountLangFile = 0;
    releaseWorkMemory();
}

namespace {
const ProjectStateRegistrar kBuildStateUnit{"core.buildState", session_order::BuildState, resetBuildState, [] {
    const BuildState& b = buildState();
    return mainState().ProjectBuilt == 0 && b.FuncOrderChanged == 0 && b.FuncNumGaps == 0 &&
           b.FuncNumGapsText.isEmpty() && b.PrmNumGaps == 0 && b.PrmNumGapsText.isEmpty() && b.LangGapWarned == 0 &&
           b.UstFileName.isEmpty() && b.EcoList.isEmpty() && !b.EcoListLoaded && b.CountLangFile == 0 &&
           b.workMemBlock.empty() && b.workMemCopyBlock.empty() && b.workMemSize == 0 && b.DumpBuffer.empty();
}};
}  // namespace

// Each entry pairs a hook with its field's name, so a hook left unset can be reported by that
// name.
HookList hookList(const BuildUiHooks& s) {
    return {
        requiredHook("stopReaderThreads", s.stopReaderThreads),
        requiredHook("saveOpenWindows", s.saveOpenWindows),
        requiredHook("closeAllChildren", s.closeAllChildren),
        requiredHook("restoreOpenWindows", s.restoreOpenWindows),
        requiredHook("hideLogPanel", s.hideLogPanel),
        requiredHook("newWatchStateList", s.newWatchStateList),
        requiredHook("releaseWatchLists", s.releaseWatchLists),
        requiredHook("enableCommand", s.enableCommand),
        requiredHook("showCommand", s.showCommand),
        requiredHook("forgetBuildVerdict", s.forgetBuildVerdict),
    };
}

}  // namespace movra
