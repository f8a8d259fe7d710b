#pragma once
// The parameter stage of the net compiler: the parameter table TblParam and
// the netlist's Base ID list built from the parameter components ("UST...",
// "TEK..."), the parameter changes of the project's ECO file applied on top,
// the group and number checks, the parameter order, and the numbering-gap
// text the build reports. Also the small shared helpers ComparePrm,
// WordsToHexLine, JrnKeyExists and is32BitProto.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/project_model.h"
#include "core/base_id_lists.h"

namespace movra {

// The descriptor character of pin p (1-based) of component c's plug-in
// function: bits 0-3 the net type, bits 4-5 the pin mode (0x00 input).
using PinFlagFn = std::function<std::uint8_t(int comp, int pin)>;

struct ParamStageInput {
    std::vector<int> prmComps;   // ListPrmComp, sorted by CompareParamComp
    std::vector<int> textComps;  // ListTextComp, sorted by CompareTextComp
    // Unset: the loaded plug-in library's record answers.
    PinFlagFn pinFlag;
    // The lines of the project's ECO file; null when none is loaded.
    const QStringList* ecoList = nullptr;
    QString ecoFile;  // the file ecoList was read from, for the refusals to name it
};

// Fills TblParam and BaseIDNet of the project model: allocation (pin 1 must be
// connected), filling from the attributes with the format-word rules and the
// value texts of list parameters, the ECO changes, the second register
// entries' group and number, the group/number check, the sort by ComparePrm
// and BaseIDNet. Reported lines are appended to `messages`; false fails the
// compilation. A parameter whose pin 1 is BIT or TXT replaces `messages` by
// the single line that names it.
bool BuildParamTable(const ParamStageInput& in, QStringList& messages);

// The stage as the net compiler runs it: the gap text from the components
// (step before the parameter list is sorted), then the table from the
// compiler's sorted lists, the loaded library's pin descriptors and the
// build's ECO list. The gap text and its flag go into the build's state.
// pinFlag unset: the loaded library's descriptors.
void PreparePrmNumGaps();
bool BuildParamTable(QStringList& messages, const PinFlagFn& pinFlag = {});

// The stages of BuildParamTable, for the tools and the tests.
// The parameter of netlist component `compIndex` as the netlist alone gives
// it (no ECO line applied), from the last build; null when it has none. The
// second: the entry of its high words, null for a 16-bit parameter.
const TParam* netlistParam(int compIndex);
const TParam* netlistParamSecond(int compIndex);
// Where a refused value of the parameter came from, as a message's head:
// "Файл demo.eco: строка 4 (HIGHLIM): " when the last build took one of the
// attributes from the ECO file, else "Файл demo.net: компонент UST1: " ("" with
// no netlist read), the component by its netlist name (and the parameter's,
// when the ECO file renamed it: "компонент UST5 (UST3)").
QString paramValuePlace(const TParam& p, std::initializer_list<const char16_t*> attrs);
// Gives entries of display format 0 the group of the entry before them and
// the next number (99 after an unnumbered entry); entry 0 keeps its own.
void NumberSecondEntries(std::vector<TParam>& tbl);
// Appends the group and number problems of the table; false when any.
bool CheckPrmGroupNumbers(const std::vector<TParam>& tbl, QStringList& messages);

// Appends a line for every parameter whose LOWLIM lies above its HIGHLIM, or
// a setpoint whose DEFAULTSET lies outside them, compared as the parameter's format
// orders its values; false when any.
bool CheckParamLimits(const std::vector<TParam>& tbl, QStringList& messages);
// Appends a line for every two parameters that carry the same ID (0, no ID
// yet, and second entries excepted); false when any.
bool CheckParamIDs(const std::vector<TParam>& tbl, QStringList& messages);

// Parameter order: the class of the kind (setpoints, 32-bit setpoints, current
// values, 32-bit current values, display format 14 last), then group, then
// number. -1, 0 or 1.
int ComparePrmClass(const TParam& p);
int ComparePrm(const TParam& a, const TParam& b);
// The same over entries i and j of TblParam.
int ComparePrm(int i, int j);
// Sorts the table by ComparePrm; equal entries keep their order.
void SortParams(std::vector<TParam>& tbl);
void SwapParams(std::vector<TParam>& tbl, std::size_t i, std::size_t j);

// The project-type bit of a Base ID entry: bit n for project type n (0..15),
// no bit for a type outside them.
std::uint16_t BaseIDVariantMask(int indexProj);
// The data of a parameter a Base ID entry records (its ID, format word,
// limits, mask, version, name, project-type bit): the build and the
// synchronisation window's refresh make their entries by this one copy.
void CopyParamToBaseID(const TParam& p, int indexProj, TBaseIDParam& b);
// BaseIDNet from the (sorted) table: one entry per parameter.
void FillBaseIDNet(const std::vector<TParam>& tbl, int indexProj, std::vector<TBaseIDParam>& out);

// Numbering gaps of the components' names: "UST2, UST4, TEK1" for setpoints
// UST1, UST3, USTD5 and current value TEK2.
void SplitPrmNumbers(QStringList& ust, QStringList& tek);
int MaxPrmNumbers(const QStringList& list);
bool UstNumUsed(const QStringList& ust, int n);
bool TekNumUsed(const QStringList& tek, int n);
QString GetPrmNumGapsText();
// Gap items listed per kind at most (a run of missing numbers is one item);
// a longer list ends with "...".
inline constexpr int MaxPrmGapsListed = 10000;

// The text two characters a word (the first in the high byte, code page
// bytes), each "0x" + four upper-case hexadecimal digits, separated by ", ";
// padded with zero words up to count; longer texts are written whole and end
// with ", ".
QString WordsToHexLine(const QString& text, int count);

// True when a journal record of the project's language mode has `key` as Num.
bool JrnKeyExists(unsigned key);

// A parameter prototype (or the Kind taken from it) with a 32-bit value, which
// takes two records: its name contains "UST_4BYTE" or "TEK_4BYTE".
bool is32BitProto(const QString& proto);

}  // namespace movra
