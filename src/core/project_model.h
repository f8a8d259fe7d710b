#pragma once
// The project model: the parameter system, groups, menus, journals, units,
// bases and special parameters that the build fills and every tool reads, and
// the project settings record. All of it lives in one ProjectModel reached
// through model(); reset() brings it back to the state at program start.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace movra {

// A short text of at most n characters: the part that fits.
QString shortText(const QString& s, int n);

// Capacities of the short texts of the records.
inline constexpr int KindLen = 50;
inline constexpr int SpareLen = 3;
inline constexpr int AddrParLen = 128;

// A parameter code is group * 128 + number in the group; this one means "none".
inline constexpr std::uint16_t NoPrmCode = 12771;  // group 99, number 99
inline constexpr std::uint8_t NoGroup = 99;
inline constexpr std::uint8_t NoNumber = 99;
constexpr int prmCode(int group, int number) { return group * 128 + number; }
constexpr int prmCodeGroup(int code) { return code / 128; }
constexpr int prmCodeNumber(int code) { return code % 128; }

// ---------------------------------------------------------------------------
// FLGPRM, the format word of a parameter.
namespace flg {
inline constexpr std::uint32_t FormatMask = 0x1Fu;       // bits 0-4
inline constexpr std::uint32_t MasterView = 1u << 5;
inline constexpr std::uint32_t MasterEdit = 1u << 6;
inline constexpr std::uint32_t TechnView = 1u << 7;
inline constexpr std::uint32_t TechnEdit = 1u << 8;
inline constexpr std::uint32_t UserView = 1u << 9;
inline constexpr std::uint32_t UserEdit = 1u << 10;
inline constexpr int DecimalsShift = 11;                 // bits 11-13
inline constexpr std::uint32_t DecimalsMask = 0x7u << DecimalsShift;
inline constexpr int EditTypeShift = 14;                 // bits 14-16
inline constexpr std::uint32_t EditTypeMask = 0x7u << EditTypeShift;
inline constexpr std::uint32_t NonVolatile = 1u << 17;
inline constexpr std::uint32_t VarLimits = 1u << 18;
inline constexpr std::uint32_t VarPowUnit = 1u << 19;
inline constexpr int BaseShift = 20;                     // bits 20-23
inline constexpr std::uint32_t BaseMask = 0xFu << BaseShift;
inline constexpr int FuncShift = 24;                     // bits 24-27
inline constexpr std::uint32_t FuncMask = 0xFu << FuncShift;
inline constexpr std::uint32_t Journal = 1u << 28;
inline constexpr std::uint32_t VarVisible = 1u << 29;
// Bits a current value never carries: edit rights, edit type bits 14-15, non-volatile.
inline constexpr std::uint32_t TekClearMask = MasterEdit | TechnEdit | UserEdit | (1u << 14) | (1u << 15) | NonVolatile;
}  // namespace flg

constexpr int flgFormat(std::uint32_t f) { return int(f & flg::FormatMask); }
constexpr bool flgMasterView(std::uint32_t f) { return f & flg::MasterView; }
constexpr bool flgMasterEdit(std::uint32_t f) { return f & flg::MasterEdit; }
constexpr bool flgTechnView(std::uint32_t f) { return f & flg::TechnView; }
constexpr bool flgTechnEdit(std::uint32_t f) { return f & flg::TechnEdit; }
constexpr bool flgUserView(std::uint32_t f) { return f & flg::UserView; }
constexpr bool flgUserEdit(std::uint32_t f) { return f & flg::UserEdit; }
constexpr int flgDecimals(std::uint32_t f) { return int((f & flg::DecimalsMask) >> flg::DecimalsShift); }
constexpr int flgEditType(std::uint32_t f) { return int((f & flg::EditTypeMask) >> flg::EditTypeShift); }
constexpr bool flgNonVolatile(std::uint32_t f) { return f & flg::NonVolatile; }
constexpr bool flgVarLimits(std::uint32_t f) { return f & flg::VarLimits; }
constexpr bool flgVarPowUnit(std::uint32_t f) { return f & flg::VarPowUnit; }
constexpr int flgBase(std::uint32_t f) { return int((f & flg::BaseMask) >> flg::BaseShift); }
constexpr int flgFunc(std::uint32_t f) { return int((f & flg::FuncMask) >> flg::FuncShift); }
constexpr bool flgJournal(std::uint32_t f) { return f & flg::Journal; }
constexpr bool flgVarVisible(std::uint32_t f) { return f & flg::VarVisible; }

// Setters return the new word; values wider than their field are cut to it.
constexpr std::uint32_t flgWithFormat(std::uint32_t f, int code) {
    return (f & ~flg::FormatMask) | (std::uint32_t(code) & flg::FormatMask);
}
constexpr std::uint32_t flgWithDecimals(std::uint32_t f, int n) {
    return (f & ~flg::DecimalsMask) | ((std::uint32_t(n) << flg::DecimalsShift) & flg::DecimalsMask);
}
constexpr std::uint32_t flgWithEditType(std::uint32_t f, int t) {
    return (f & ~flg::EditTypeMask) | ((std::uint32_t(t) << flg::EditTypeShift) & flg::EditTypeMask);
}
constexpr std::uint32_t flgWithBase(std::uint32_t f, int b) {
    return (f & ~flg::BaseMask) | ((std::uint32_t(b) << flg::BaseShift) & flg::BaseMask);
}
constexpr std::uint32_t flgWithFunc(std::uint32_t f, int n) {
    return (f & ~flg::FuncMask) | ((std::uint32_t(n) << flg::FuncShift) & flg::FuncMask);
}
constexpr std::uint32_t flgWithBit(std::uint32_t f, std::uint32_t mask, bool on) {
    return on ? (f | mask) : (f & ~mask);
}

// Text of an edit type: "Не редактир", "Ред в остан", "Ред всегда",
// "Ред в остан без авар"; types 4..7 have none (empty text).
QString editTypeText(int editType);

// SHORTNAME bits.
inline constexpr std::uint32_t ShortNameAsu = 1u << 0;  // "Доступ ASU"
inline constexpr std::uint32_t ShortNameUsb = 1u << 1;  // "Доступ USB"

// ---------------------------------------------------------------------------
// One register of the parameter system. A 32-bit parameter takes two
// consecutive records; the second has display format 0 and holds the high
// words of the limits, the default and the three values. The index of a
// record in TblParam is the register address.
struct TParam {
    QString Name;
    QString Kind;        // short text, KindLen
    QString FullName;
    std::int32_t ID = 0;
    std::uint32_t SHORTNAME = 0;
    QString Spare;       // short text, SpareLen; never filled
    std::int32_t CompIndex = 0;
    QString TextNet;
    std::uint8_t IDGR = NoGroup;
    std::uint8_t IDPRM = NoNumber;
    std::uint16_t UNITRAZM = 0;
    std::uint32_t FLGPRM = 0;
    std::uint16_t LOWLIM = 0;
    std::uint16_t HIGHLIM = 0;
    std::vector<QString> Texts;
    std::uint16_t DEFAULTSET = 0;
    QString OFSHLP;
    std::uint16_t ValDrive = 0;
    std::int32_t Changed = 0;
    std::uint16_t ValNew = 0;
    std::uint16_t ValFile = 0;
    std::uint16_t VER = 0;
    std::uint16_t AdrVisible = 0;
    QString ADDRPAR;     // short text, AddrParLen

    bool operator==(const TParam&) const = default;
};

// Kind-text tests.
bool isUstKind(const QString& kind);    // begins "UST": a setpoint
bool isTekKind(const QString& kind);    // begins "TEK": a current value
bool is4ByteKind(const QString& kind);  // contains "_4BYTE": takes two records
bool isTextKind(const QString& kind);   // contains "_TEXT": a list parameter

// A 16-bit field of a 32-bit parameter: low word in record i, high word in i + 1.
using ParamWord = std::uint16_t TParam::*;
constexpr std::uint32_t pair32(std::uint16_t lo, std::uint16_t hi) { return (std::uint32_t(hi) << 16) | lo; }
// The high word counts as 0 when record i + 1 does not exist; i itself must.
std::uint32_t getParam32(const std::vector<TParam>& tbl, std::size_t i, ParamWord field);
// Writes both words; false (and nothing written) when i + 1 is beyond the table.
bool setParam32(std::vector<TParam>& tbl, std::size_t i, ParamWord field, std::uint32_t value);

// A parameter record of a language's table (Qt texts are wide already): the
// same record, so no field can be left behind when a table is copied.
using TParamUni = TParam;
// Overwrites dst with src whole except ID, which the language table does not
// take over: dst keeps its own (0 in a fresh record).
void ParamToParamUni(const TParam& src, TParamUni& dst);

// ---------------------------------------------------------------------------
// Project settings, section [Nastr] of <project>.ini.
struct TProjectNastr {
    std::int32_t LengthName = 16;
    std::int32_t LengthName2 = 16;
    std::int32_t LengthMess = 32;
    std::int32_t LengthEdIzm = 8;
    std::int32_t LengthHelp = 128;
    std::int32_t LengthName3 = 16;
    std::int32_t LengthPrmName = 50;
    std::int32_t LengthPrmText = 128;
    std::uint8_t YesMessPult = 0;
    std::uint8_t YesPoliLang = 0;
    std::uint8_t YesAddAttr = 0;
    std::uint8_t YesLedName = 0;
    std::uint8_t VerForZuro07 = 0;
    std::uint8_t YesSPO_Zuro07 = 0;  // not touched by resetNastr
    std::uint8_t YesVelmar = 0;      // not touched by resetNastr
    std::uint8_t VerForPelta = 0;
    std::uint8_t YesUnicod = 0;
    std::int32_t IndexProj = 0;
    std::uint8_t YesBaseID = 0;
    std::uint8_t CodAdrShbln = 0;

    bool operator==(const TProjectNastr&) const = default;
};
// The defaults of the main window's creation; YesSPO_Zuro07 and YesVelmar keep their value.
void resetNastr(TProjectNastr& n);

// ---------------------------------------------------------------------------
// One parameter group or menu group.
struct TGroup {
    QString Name;
    std::uint8_t Flags = 15;
    QString Help;
    std::uint8_t HasComp = 0;
    std::uint8_t Gr = 0;
    std::uint8_t IsMenu = 0;
    std::int32_t Parent = -1;
    std::uint16_t VERPO = 0;
    std::uint16_t NUMFILE = 0;
    std::int32_t CompIndex = -1;
    std::int32_t Order = -1;

    bool operator==(const TGroup&) const = default;
};
// A group of a language's table: the same record.
using TGroupUni = TGroup;

// One console menu entry.
struct TMenuU {
    QString Name;
    std::uint16_t LEVEL = 0;
    std::uint8_t Flags = 0;
    QString Help;
    std::int32_t CompIndex = 0;
    std::vector<std::uint16_t> Links;  // parameter codes, attribute order

    bool operator==(const TMenuU&) const = default;
};
using TMenuUUni = TMenuU;

// Journal record flags: the default, and the rule for an attribute value v.
inline constexpr std::uint8_t JrnRecFlagsDefault = 0x37;
constexpr std::uint8_t jrnRecFlags(int v) { return std::uint8_t((v & 0xC7) | 0x20); }

// One journal record (single-language projects).
struct TJrnRec {
    std::uint16_t Num = 0;
    QString Name;
    std::int32_t Group = 0;
    std::vector<int> Prms;  // owned by the record; nothing puts anything into it
    // The netlist component's index: a netlist may hold more than 65,535
    // components, and a shorter index would name another component.
    std::int32_t CompIndex = 0;
    QString Help;
    std::uint8_t Flags = JrnRecFlagsDefault;

    bool operator==(const TJrnRec&) const = default;
};
// One journal record of a multilingual project.
struct TJrnRecN {
    std::uint16_t Num = 0;
    QString Name;
    std::int32_t Group = 0;
    std::vector<int> Prms;
    std::int32_t CompIndex = 0;  // as in TJrnRec
    QString Help;
    std::uint8_t Flags = JrnRecFlagsDefault;

    bool operator==(const TJrnRecN&) const = default;
};
using TJrnRecNUni = TJrnRecN;

// Default format word of a journal parameter: int16 format with the journal bit.
inline constexpr std::uint32_t JrnPrmFlgDefault = 3u | flg::Journal;

// One journal parameter, of a single-language and (TJrnPrmN) of a multilingual project.
struct TJrnPrm {
    QString Name;
    std::uint8_t IDJRN = 99;
    std::uint8_t IDPRM = 99;
    std::uint16_t UNITRAZM = 0;
    std::uint32_t FLGPRM = JrnPrmFlgDefault;
    QString FullName;
    float K = 0.0f;
    std::int32_t CompIndex = 0;

    bool operator==(const TJrnPrm&) const = default;
};
// The multilingual table holds the same record.
using TJrnPrmN = TJrnPrm;

// Decimal power and units index of one parameter (TblPrmUnitPow).
struct TPrmUnitPow {
    std::int32_t Pow = 0;
    std::int32_t Unit = 0;

    bool operator==(const TPrmUnitPow&) const = default;
};

// One unit of measure (TblEdIzm): identifier for headers and display text.
struct TEdIzm {
    QString Ident;
    QString Text;

    bool operator==(const TEdIzm&) const = default;
};

// One base slot of the console data.
struct TBaseSpo_type {
    QString Name;
    std::uint16_t Koef = 0;     // coefficient
    std::uint16_t AdrPrm = 0;   // code group * 128 + number of the base parameter
    std::uint16_t Count = 0;    // number of values
    std::int32_t ID = 0;
    std::uint8_t Gr = 0;
    std::uint8_t Num = 0;
    std::vector<std::uint16_t> Values;  // value i belongs to list index i

    bool operator==(const TBaseSpo_type&) const = default;
};
inline constexpr int BaseSlotCount = 15;

// One base of the netlist: its text and its coefficient.
struct TBaseName {
    QString Text;
    std::int32_t Value = 0;

    bool operator==(const TBaseName&) const = default;
};

// Special parameters of project types 5 and 6.
struct TSpezPrmU07 {
    std::uint16_t RECORDTYPELIST = NoPrmCode;
    std::uint16_t EVENTGROUPLIST = NoPrmCode;
    std::uint16_t EVENTCOLORLIST = NoPrmCode;
    std::uint16_t EDITSOURCELIST = NoPrmCode;
    std::uint16_t EVENTCAUSELIST = NoPrmCode;
    std::uint16_t STATUSZURO = NoPrmCode;
    std::uint16_t VSDFULLCURRENT = NoPrmCode;
    std::uint16_t VSDACTIVECURRENT = NoPrmCode;
    std::uint16_t OUTPUTFREQUENCY = NoPrmCode;
    std::uint16_t MOTORCURRENTU = NoPrmCode;
    std::uint16_t MOTORCURRENTV = NoPrmCode;
    std::uint16_t MOTORCURRENTW = NoPrmCode;
    std::uint16_t OUTPUTVOLTAGE = NoPrmCode;
    std::uint16_t DCLINKVOLTAGE = NoPrmCode;
    std::uint16_t TRANSFORMERRATIO = NoPrmCode;
    std::uint16_t CountWork = 0;
    std::vector<std::uint16_t> ADR_WORK;

    bool operator==(const TSpezPrmU07&) const = default;
};
// Every code to 12771 and the count to 0; the work list keeps its length.
void resetSpezPrm(TSpezPrmU07& s);

// Special parameters of the other project types.
struct TSpezPrmRV57 {
    std::uint16_t ADR_STAT1 = NoPrmCode;
    std::uint16_t ADR_STAT2 = NoPrmCode;
    std::uint16_t ADR_STATLOG = NoPrmCode;
    std::uint16_t ADR_PassUser = NoPrmCode;
    std::uint16_t ADR_EPassUser = NoPrmCode;
    std::uint16_t ADR_PassTexn = NoPrmCode;
    std::uint16_t ADR_EPassTexn = NoPrmCode;
    std::uint16_t ADR_PassMaster = NoPrmCode;
    std::uint16_t ADR_EPassMaster = NoPrmCode;
    std::uint16_t ADR_Multilang = NoPrmCode;
    std::uint16_t ADR_ErrorTek = NoPrmCode;
    std::uint16_t ADR_ErrorFict = NoPrmCode;
    std::uint16_t CountWork = 0;
    std::uint16_t KodPuskStop = 0;     // [SpezPrm]
    std::uint16_t SwapDan = 0;         // [SpezPrm]
    std::vector<std::uint16_t> ADR_WORK;
    std::uint16_t NabParam = NoPrmCode;
    std::uint16_t SaveNab1 = NoPrmCode;
    std::uint16_t SaveNab2 = NoPrmCode;
    std::uint16_t RecovNab1 = NoPrmCode;
    std::uint16_t RecovNab2 = NoPrmCode;
    std::uint8_t YesPass = 0;          // a password attribute came from the netlist
    std::uint8_t YesWork = 0;          // a work-list attribute came from the netlist
    std::uint16_t numLogFile = 0;      // [SpezPrm]
    std::uint16_t MaskLogN = 0;        // [SpezPrm]
    std::uint16_t KodBeginEndLog1 = 0; // [SpezPrm]
    std::uint16_t KodBeginEndLog2 = 0;
    std::uint16_t KodBeginEndLog3 = 0;
    std::uint16_t KodBeginEndLog4 = 0;
    std::uint16_t KodBeginEndLog5 = 0;

    bool operator==(const TSpezPrmRV57&) const = default;
};
// Every code to 12771, the count and both option bytes to 0; the work list
// keeps its length; the [SpezPrm] words are left to the settings reader.
void resetSpezPrm(TSpezPrmRV57& s);

// How base-referenced values are shown: "по Base", "Проценты", "Без пересчета".
inline constexpr int BaseViewByBase = 0;
inline constexpr int BaseViewPercent = 1;
inline constexpr int BaseViewRaw = 2;

// ---------------------------------------------------------------------------
struct ProjectModel {
    std::vector<TParam> TblParam;
    std::vector<TParam> TblParamRes;
    // The table as it stood when the last "Собрать все" asked about its
    // edits (written to the ECO file or declined then).
    std::vector<TParam> TblParamAsked;
    // The parameter and journal-parameter tables as the last ECO file
    // written from this build's table held them (EcoWritten): edits made
    // before that write are in a file and are no longer unsaved.
    bool EcoWritten = false;
    std::vector<TParam> TblParamWritten;
    std::vector<TJrnPrm> TblJrnPrmWritten;
    std::vector<TJrnPrmN> TblJrnPrmNWritten;
    std::vector<TPrmUnitPow> TblPrmUnitPow;
    std::vector<TPrmUnitPow> TblPrmUnitPowRes;
    std::vector<TGroup> TblGroup;
    std::vector<TMenuU> TblMenuU;
    std::vector<TJrnRec> TblJrnRec;
    std::vector<TJrnRecN> TblJrnRecN;
    std::vector<TJrnPrm> TblJrnPrm;
    std::vector<TJrnPrmN> TblJrnPrmN;
    std::vector<TJrnPrm> TblJrnPrmRes;
    std::vector<TJrnPrmN> TblJrnPrmNRes;
    std::vector<TEdIzm> TblEdIzm;
    TSpezPrmU07 SpezPrmU07;
    TSpezPrmRV57 SpezPrmRV57;
    std::vector<TBaseName> BaseNames;
    std::array<TBaseSpo_type, BaseSlotCount> MassBaseSpo{};
    std::array<std::uint16_t, BaseSlotCount> BaseSpoValue{};
    std::int32_t BaseViewMode = BaseViewByBase;
    TProjectNastr ProjectNastr;

    // Everything back to the state at program start (settings to their defaults).
    void reset();
    // The tables a project reset empties: the parameter system and its reserve
    // copy, powers and units, groups, menus, journal parameters and their
    // reserve copies, units, and the bases. Settings, journal records, special
    // parameters and base slots stay.
    void clearBuildTables();
    // No ECO file written from the tables in memory (a build takes new
    // reserve copies; a reset empties them).
    void forgetEcoWritten();
};

// The project model of the process.
ProjectModel& model();

// ---------------------------------------------------------------------------
// Release of the console tables at program end. The console units register
// how their tables are released; FreeConsoleData runs them in the order they
// were registered and swallows whatever they throw.
void registerConsoleRelease(std::function<void()> release);
void FreeConsoleData();

}  // namespace movra
