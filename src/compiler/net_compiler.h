#pragma once
// The net compiler: resolves every component of the netlist to a function of
// the firmware plug-in, types the nets from the pins of those functions,
// checks the schematic, encodes formulas and constants, lets nets that carry
// the same constant absorb each other, and lays the typed nets out in the
// lists the generators read. It then has the parameter, group, menu, journal
// and function-order stages built.
//
// One algorithm serves both address widths: PrepareStructAdr16 works on
// TblNetVar16 and IFaceGUI, PrepareStructAdr32 on TblNetVar32 and
// IFaceGUIAdr32.
#include <QString>
#include <QStringList>

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "compiler/plugin_iface.h"
#include "platform/hook_list.h"

namespace movra {

// Where the records of each net name are, for the ready marks; rebuilt when
// the net table it was made from changed.
struct NetNameIndex {
    // Open addressing over the names: a slot holds a name's hash and its
    // first record + 1 (0: empty); a name is found by comparing the record's
    // own name, so the index keeps no copies of the texts.
    struct Slot {
        std::uint32_t hash = 0;  // the low bits of the name's hash
        int first = 0;
    };
    std::vector<Slot> slots;  // a power of two, at most half full
    std::vector<int> next;    // per record: the next record of its name, or -1
    const void* table = nullptr;
    std::size_t size = 0;
};

// The lists one compilation builds, each created anew by every compilation
// and emptied by the project reset. Component lists hold indexes into
// TblOpisComponentAll, net lists indexes into the net-variable table of the
// project's width (after absorption).
struct NetCompilerState {
    std::vector<int> ListFrmComp;    // formula components, table order
    std::vector<int> ListConstComp;  // constant components, table order
    std::vector<int> ListConstFloat; // constants by the type of pin 1, sorted
    std::vector<int> ListConstS32;
    std::vector<int> ListConstS16;
    std::vector<int> ListNetBit;     // BIT nets, "0_BIT", "1_BIT", then by name
    std::vector<int> ListNetFloat;   // FLOAT, S32, S16 nets: constants, formulas, then by name
    std::vector<int> ListNetS32;
    std::vector<int> ListNetS16;
    std::vector<int> ListNetAll;     // the four lists above, in that order
    std::vector<int> ListTextComp;   // text components, sorted
    std::vector<int> ListPrmComp;    // parameter components, sorted
    std::vector<int> ListFuncComp;   // function blocks, table order
    std::vector<int> WatchVarList;   // the watch window's variables; empty after a compilation
    // Formula codes, one entry per ListFrmComp entry: generic and TMS320 form.
    std::vector<QByteArray> FormulaCode;
    std::vector<QByteArray> FormulaCodeTMS;
    // De-duplicated constant values, ascending.
    std::vector<std::uint32_t> PoolConstFloat;
    std::vector<std::uint32_t> PoolConstS32;
    std::vector<std::uint32_t> PoolConstS16;
    // Look-up of the ready marks by net name, one per net table.
    NetNameIndex NetNames16;
    NetNameIndex NetNames32;
};

NetCompilerState& netCompiler();
// Every list empty.
void resetNetCompiler();

// What the compilation needs from the rest of the program. Unset hooks fall
// back as described.
// An output written piece by piece (the compile log).
class PieceOutput {
public:
    virtual ~PieceOutput() = default;
    virtual void append(QByteArrayView piece) = 0;
    // False with `error` naming the file when it could not be written.
    virtual bool finish(QString& error) = 0;
};

struct NetCompilerHooks {
    // The project reset after a failed stage, with the file list and name kept
    // (ResetProject(false)). Unset: the reset installed in projectHooks(); when
    // that is unset too, the netlist tables, the compiler's lists and the
    // build tables of the project model are emptied.
    std::function<bool(bool newProject)> resetProject;
    // Where the compile log goes. A build that holds its outputs until every
    // stage passed holds the log with them, so a refused build leaves the
    // last build's log beside the last build's images. Unset: the log is
    // written at once (through a temporary file and a rename).
    std::function<std::unique_ptr<PieceOutput>(const QString& path)> openCompileLog;
};
// Every hook of NetCompilerHooks by name, for the start-up check.
HookList hookList(const NetCompilerHooks& s);
// Kept across projects on purpose: hooks installed at start-up.
NetCompilerHooks& netCompilerHooks();

// A build stage that failed: its messages replace the log pane's content and
// the project is reset with its file list kept (the hook above, with its
// fall-backs). Always false, for `return failBuildStage(messages);`.
bool failBuildStage(const QStringList& messages);

// The messages of the last stage that failed through failBuildStage (the
// reason a build stopped when no box said it); cleared by
// clearBuildStageFailure at a build's start.
const QStringList& buildStageFailure();
void clearBuildStageFailure();

// The compilation of the loaded netlist against the loaded plug-in library,
// for projects with 16-bit (CodAdrShbln 0) and 32-bit addresses. True when
// every stage passed. False after a failure: this compiler's messages are in
// the log pane and the project has been reset (file list kept); the group,
// menu, journal and function-order stages report their own failures. `mode`
// goes to the function-order check unchanged.
bool PrepareStructAdr16(std::uint8_t mode);
bool PrepareStructAdr32(std::uint8_t mode);

// The same compilation with the plug-in record and the project file given
// (tools and tests); the compile log and the absorption file go into the
// project file's folder. A null record counts as a library without functions.
bool compileNets(bool adr32, const TRIFaceGUI* iface, const QString& projectPath, std::uint8_t mode);

// Name of a net type as the compile log writes it ("FLOAT_PIN_TYPE", ...,
// "НЕ ОПРЕДЕЛЕНО" for 255, "Ошибка компиляции" for any other code).
QString netTypeName(std::uint8_t type);

// The name the work-memory header declares for a net: the net's name, after
// "B_" for a bit net that does not start with a Latin letter, after "Net_"
// for a word net that starts with a digit. Empty, with the reason in `why`,
// when the name cannot stand in the header (a character other than Latin
// letters, digits and "_", a C keyword, one of the header's type names).
QString HeaderMemberName(const QString& net, bool bit, QString* why = nullptr);
// The same prefixes without the check: what the header writes for any name.
QString HeaderPrefixedName(const QString& net, bool bit);

// The compile log <project>.log and the absorption file of a project file.
QString compileLogPath(const QString& projectPath);
QString absorptionFilePath(const QString& projectPath);
// The first line of every compile log, in its code page with its CR LF: a
// file that does not start so is no log this program wrote.
QByteArray compileLogFirstLine();

// Ready marks of the nets, by name, for the function order. IsNetVarReady
// reads the table of the project's width: 1 ready, 0 not, -1 no such net.
// The setters mark every record of that name.
int IsNetVarReady(const QString& name);
void SetNetVarReady(const QString& name);       // TblNetVar16
void SetNetVarReadyAdr32(const QString& name);  // TblNetVar32

}  // namespace movra
