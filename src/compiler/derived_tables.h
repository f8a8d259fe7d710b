#pragma once
// The tables the assembly derives from the compiled project: the functional
// versions of <project>.ini, the units of measure, the reserve copies kept for
// change detection, the bases of base-referenced values, the special
// parameters of the drive and the texts of the functional options. Every
// assembly rebuilds them from scratch; a project reset empties them.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/firmware_ident.h"
#include "core/project_model.h"

namespace movra {

// Raised by the steps below on a malformed attribute value. The assembly
// catches it, shows text() and fails, as it does for any other refusal.
class AssemblyError : public std::runtime_error {
public:
    explicit AssemblyError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

inline constexpr int MaxVerCount = 16;
inline constexpr int BaseCount = 15;
inline constexpr int FunctTextCount = 16;
inline constexpr int DefaultBaseCoef = 100;
// The work-parameter list is counted in a 16-bit field: its last position.
inline constexpr int MaxWorkPrmPosition = 65534;

struct DerivedTables {
    QStringList ListVer;           // [Ver] values, in file order
    std::uint16_t CountVer = 1;    // at least 1
    std::int32_t CountEdIzm = 0;   // entries of TblEdIzm
    // Per base, the comma-separated codes of its base-forming parameters
    // (four digits each: two of group, two of number). BaseNames (the texts
    // and coefficients) lives in the project model.
    QStringList BasePrmList;
    // BaseNames and BasePrmList as the build made them or an ECO file last
    // carried them: the "Значения Base" window's edits are what differs.
    std::vector<TBaseName> BaseNamesRes;
    QStringList BasePrmListRes;
    std::vector<int> BasePrmIdx;   // TblParam indexes, no repeats
    std::uint8_t BasePrmCount = 0;
    QStringList FunctTextList;     // 16 texts of the functional options
    std::int32_t LogicVersion = 0;
    std::int32_t LogicSubVersion = 0;
    // The identification an ECO file carries while one applied in
    // "Идентификация привода" was declined for the ECO file ("Нет"): the
    // identification as it stood before that edit. Empty when none was
    // declined since the build.
    std::optional<FirmwareIdent> IdentKeptFromEco;
};

DerivedTables& derivedTables();
void resetDerivedTables();

// [Ver] of <project>.ini into ListVer and CountVer. False (after the message)
// when the section holds more than 16 entries.
bool ReadVerIni();

// TblEdIzm and CountEdIzm from the text components on the net "TXT_ED_IZM",
// or the built-in table of 66 units when there are none. An error is reported
// as "Error CreateEdIzm" and leaves the table as it was.
void CreateEdIzm();

// TblParamRes, TblPrmUnitPow and TblPrmUnitPowRes from TblParam. False after
// "Error создание резервных таблиц<sub-step>".
bool CreateReserveTables();

// BaseNames, BasePrmList, BasePrmIdx and BasePrmCount. Throws AssemblyError
// on a base attribute whose index is not a decimal number, whose coefficient
// is empty or no number of 0..65535, or whose parameter list is empty or has
// a code that is not four digits or names no parameter (a single blank is a
// base without parameters). A base index past the bases is passed over with
// a log line.
void CreateBaseTables();
// The record before `idx` when record `idx` is the second register of that
// 32-bit parameter (same component, no description of its own); -1 when it
// is a parameter of its own. A reference to it by its numbers names no
// parameter: the console would read half of one.
int UpperWordOwner(const std::vector<TParam>& tbl, int idx);
// "второй регистр 32-битного параметра <owner> (его адрес <code>)" for the
// upper register at idx, empty for a parameter of its own: every list of
// parameter codes says it so.
QString UpperRegisterText(const std::vector<TParam>& tbl, int idx);
// "<name> уже в списке (строка <j>)" when an earlier entry j of a list of
// parameter codes holds the same code as entry i, else empty: one parameter
// twice in a list is one key given twice, whichever list it is.
QString RepeatedCodeText(const std::vector<std::uint16_t>& codes, std::size_t i, const QString& name);

// One code of a base's parameter list and the parameter it names (its
// TblParam index), or -1 with the reason: not four digits, no parameter of
// that group and number, or the second register of a 32-bit parameter.
struct BaseListCode {
    QString code;
    int index = -1;
    QString why;
};
// The codes of a base's list in list order (none for an empty list or the
// single blank of a base without parameters). The build's check and the
// console image's base table both resolve through it.
std::vector<BaseListCode> ResolveBasePrmList(const QString& entry);
// The base's own parameter: the first code of its list; -1 for a list
// without codes, or -1 with *why when the first code finds no parameter.
int BaseListParam(const QString& entry, QString* why = nullptr);
// A base value or parameter list edited ("Значения Base") since the build
// or since the last ECO file that carries them: an edit the exit, another
// project and a build (which makes the bases anew) ask about.
bool baseValuesChanged();
// The bases as they stand are in an ECO file now.
void markBaseValuesSaved();

// The netlist's identification (vendor, product, version, sub-version) as
// the tables hold it now.
FirmwareIdent netlistIdent();
// An identification edit applied to the tables and declined for the ECO
// file: the ECO file goes on carrying `before` (the identification before
// the edit, kept from the first declined edit on) until the user says "Да"
// to an identification edit or the project is built again.
void keepIdentOutOfEco(const FirmwareIdent& before);
// "Да" to an identification edit: the ECO file carries the tables' one.
void letIdentIntoEco();
// The identification an ECO file writes.
FirmwareIdent ecoIdent();

// The special-parameter block of the project type back to "none".
void ResetSpezPrm();
// ResetSpezPrm, then LogicVersion, LogicSubVersion and the block of the
// project type from the attribute components. Throws AssemblyError, naming
// file, component, attribute and value of each, on a value that is empty or
// no decimal number of 0..65535, on a parameter code that names no parameter
// (12771 is none), and on an ADR_WORK attribute without a valid position.
void RestoreSpezPrm();

// FunctTextList from the first "NAMEFUNC16" component ("Func<n>" by default).
void CreateFunctTextList();

// One stored attribute line `"NAME<index>" "value"`: the index that follows
// the name (-1 when there is none or it does not parse) and the decimal value.
// False when the line does not hold the name or the value does not parse.
// A plain attribute (stored with the block's closing bracket after its value)
// reads as one with options.
bool ParseAttrAddrValue(const QString& name, const QString& line, int& index, int& value);

// k of an attribute name "<prefix><k><suffix>" whose k is decimal digits only
// (no sign, no blank), else -1: "ADR_WORK+1" and "OLD_BASE1_PRM" are other names.
int IndexedAttrName(QStringView token, QStringView prefix, QStringView suffix);

// Whether the build reads an attribute of this name on an attribute component:
// the firmware identity, the base names and texts of the functions, the
// bases' values and lists, and the special parameters of either family. The
// name is matched whole (case aside, as an ECO line may spell it).
bool attrComponentReads(QStringView name);
QStringList attrComponentAttributes();

// Index of the first parameter with the group and number of a four-digit code
// ("0512": group 5, number 12), or -1. Throws AssemblyError when the code is
// not four decimal digits.
int IndexPrmByCode(const QString& code);

// True when a parameter has the group and number of the 16-bit code
// (group * 128 + number).
bool ParamCodeExists(std::uint16_t code);
// Why the code (group * 128 + number) of a special-parameter attribute names
// no parameter of its own: none has it, or it is the upper register of a
// 32-bit parameter (named with its owner); empty when it names one. Every
// address field of the special parameters is judged by it.
QString ParamCodeFault(std::uint16_t code);

// Throws AssemblyError naming, for every parameter whose UNITRAZM lies past
// the unit table, the file (netlist or ECO) and the value.
void CheckParamUnits();

// The tables the assembly derives from the compiled netlist, in their order:
// units, reserve copies, bases, special parameters, function texts. False
// when the reserve copies failed; AssemblyError passes through.
bool BuildDerivedTables();

}  // namespace movra
