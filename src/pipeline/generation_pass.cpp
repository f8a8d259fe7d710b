/*
 * Checks the parameter table, then runs one generator layout for the TMS320 target and then for
 * the generic target. A single WorkMemLayout is handed through both runs, so the block state order
 * sorted in the first run is reused by the second. Each run writes the RAM and non-volatile
 * headers, the memory image and its listing, then the console images, and on success enables the
 * debugging command. An exception from any stage is caught and reported with the run's failure
 * text. Only the Adr32 layout also gets the Java netlist and key list.
 */
#include "pipeline/generation_pass.h"

#include <exception>

#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "consoleimage/console_image.h"
#include "core/project_file.h"
#include "gen/java_lists.h"
#include "gen/ram_headers.h"
#include "gen/work_memory.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

constexpr int RefFrmt = 10;          // display format: a reference to a parameter code

// Pointers into the live compiler, netlist, function-order and model tables, so the sources are
// only valid while those tables stay unchanged during the run.
WorkMemSources projectSources() {
    NetlistTables& t = netlist();
    NetCompilerState& c = netCompiler();
    WorkMemSources s;
    s.listNetBit = &c.ListNetBit;
    s.listNetFloat = &c.ListNetFloat;
    s.listNetS32 = &c.ListNetS32;
    s.listNetS16 = &c.ListNetS16;
    s.netVar16 = &t.TblNetVar16;
    s.netVar32 = &t.TblNetVar32;
    s.components = &t.TblOpisComponentAll;
    s.listFuncNum = &funcOrder().ListFuncNum;
    s.params = &model().TblParam;
    return s;
}

}  // namespace

// Only reference-format parameters get the limit checks. The checks do not exclude each other, so
// one parameter can yield several lines. For example, LOWLIM 5, HIGHLIM 3 and DEFAULTSET 4 give
// both the range line and the out-of-range default line. With unitCount 0, every parameter gets
// the units line.
QStringList paramSystemProblems(const std::vector<TParam>& params, std::size_t unitCount) {
    QStringList lines;
    const QString prm = QStringLiteral(u"Для параметра ");
    for (const TParam& p : params) {
        if (flgFormat(p.FLGPRM) == RefFrmt) {
            if (p.LOWLIM > NoPrmCode) lines << prm + p.Name + QStringLiteral(u" не корректен нижний предел!");
            if (p.HIGHLIM > NoPrmCode) lines << prm + p.Name + QStringLiteral(u" не корректен верхний предел!");
            if (p.DEFAULTSET > NoPrmCode) lines << prm + p.Name + QStringLiteral(u" не корректно значение по умолчанию!");
            if (p.LOWLIM > p.HIGHLIM) lines << prm + p.Name + QStringLiteral(u" не корректен диапазон пределов!");
            if (p.DEFAULTSET < p.LOWLIM || p.DEFAULTSET > p.HIGHLIM)
                lines << QStringLiteral(u"Для праметра ") + p.Name + QStringLiteral(u" значение по умолчанию лежит вне диапазона!");
        }
        // An index equal to the number of units is one past the table's end:
        // the journal and constants writers would read beyond it.
        if (p.UNITRAZM >= unitCount) lines << prm + p.Name + QStringLiteral(u" не корректные единицы измерения!");
    }
    return lines;
}

bool CheckParamSystem() {
    const ProjectModel& m = model();
    const QStringList lines = paramSystemProblems(m.TblParam, m.TblEdIzm.size());
    if (lines.isEmpty()) return true;
    mainSink().showLogPanel();
    // setLogLines replaces the pane's content, so only this check's lines are shown.
    mainSink().setLogLines(lines, LogBlack);
    return false;
}

bool runGenerator(GenLayout layout, int target, WorkMemLayout* order) {
    GenRun run(layout, target, projectFileState().ProjectPath);
    try {
        const WorkMemSources src = projectSources();
        WorkMemLayout lay;
        // The state order is moved in rather than copied, so the later stages start from the
        // previous run's sorted order instead of sorting again.
        if (order) {
            lay.stateOrder = std::move(order->stateOrder);
            lay.stateOrderOf = std::move(order->stateOrderOf);
            lay.stateOrderTable = order->stateOrderTable;
        }
        // The image is begun before the headers. A false from WriteRamHeader ends the run here,
        // before the non-volatile header, image and listing.
        BeginMemImage(run);
        if (!WriteRamHeader(run, src, lay)) return false;
        WriteNvRamHeader(run, src, lay);
        FinishMemImage(run, src, lay);
        WriteMemListing(run, src, lay);
        // Moved back so that the next run over the same tables (the generic one in CreateSections)
        // can take it.
        if (order) {
            order->stateOrder = std::move(lay.stateOrder);
            order->stateOrderOf = std::move(lay.stateOrderOf);
            order->stateOrderTable = lay.stateOrderTable;
        }
        // Marks the stage reached, so that a failure from here on is named by failureText as the
        // console-image stage.
        run.step(GenStep::ConsoleImages);
        // Multilingual projects have their console images written per language.
        const bool images = model().ProjectNastr.YesPoliLang ? MakePultMemFilesLang(0, 0) : MakePultMemFiles(0);
        if (!images) {
            // The blocks that failed were reported; an image saved without
            // them must not pass for a built project.
            MainSink& sink = mainSink();
            sink.showLogPanel();
            sink.addLogLine(QStringLiteral(u"Образ пульта сформирован не полностью"), LogBlack);
            return false;
        }
        // Headless, the hook is empty, so it is checked before being called.
        if (buildUiHooks().enableCommand) buildUiHooks().enableCommand(cmd::EnableDebug, true);
        return true;
    } catch (const std::exception& e) {
        // The box names the stage; the log pane keeps what went wrong there.
        MainSink& sink = mainSink();
        sink.showLogPanel();
        sink.addLogLine(run.failureText() + QStringLiteral(" ") + QString::fromUtf8(e.what()), LogBlack);
        dialogs().showMessage(run.failureText() + QStringLiteral("\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        // With no exception text, only the box names the stage and no log line is added.
        dialogs().showMessage(run.failureText());
    }
    return false;
}

// These wrappers pass no order, so each run sorts the block state order itself.
bool CreateTheSection(int target) { return runGenerator(GenLayout::Plain16, target); }
bool CreateTheSectionAdr32(int target) { return runGenerator(GenLayout::Adr32, target); }
bool CreateTheSectionID(int target) { return runGenerator(GenLayout::Id16, target); }
bool CreateTheSectionIDAdr32(int target) { return runGenerator(GenLayout::IdAdr32, target); }

bool CreateSections() {
    const TProjectNastr& n = model().ProjectNastr;
    const GenLayout layout = layoutFor(n.YesBaseID, n.CodAdrShbln);
    // Checked before any generator runs, so a bad parameter table writes no output.
    if (!CheckParamSystem()) return false;
    WorkMemLayout order;
    // The TMS320 run comes first so that the generic run, which comes last, leaves its image and
    // byte addresses in memory.
    if (!runGenerator(layout, TargetTms, &order)) return false;
    if (!runGenerator(layout, TargetGeneric, &order)) return false;
    if (layout == GenLayout::Adr32) {
        MakeNetlistJava();
        MakeKeylistJava();
    }
    return true;
}

}  // namespace movra
