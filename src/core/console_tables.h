#pragma once
// The console software's tables of the shared data unit: what the console-data
// editor edits beside the parameter system and what the console INI files of a
// project keep. They live for the whole run; opening a project brings them
// back to their start-up state (built-in names included) before the project's
// files are read, so nothing of one project leaks into the next.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace movra {

// One event filter: its name and 19 switches.
struct TFiltr {
    QString Name;
    std::array<bool, 19> CheckFiltr{};
    bool operator==(const TFiltr&) const = default;
};

// One special parameter of the console software.
struct TDopPrmSPOZur07 {
    QString NameVal_SPO;
    QString NameSearchPrm;
    QString NameSym;
    std::uint32_t ID = 0;
    std::int32_t InGrp = -1;
    std::int32_t InOfGrp = -1;
    QString NamePrm;
    bool operator==(const TDopPrmSPOZur07&) const = default;
};

// One journal-graph (alarm, start) or U/f parameter: a special parameter
// with the title of its journal column.
struct TPrmGrnSPOZur07 : TDopPrmSPOZur07 {
    QString NameColumn;
    bool operator==(const TPrmGrnSPOZur07&) const = default;
};

// One recorder plot: a parameter and its setpoint.
struct TPlotter07 {
    QString NamePar;
    QString NameUst;
    std::uint32_t IDprm = 0;
    std::uint32_t IDust = 0;
    std::int32_t InGrpPrm = -1;
    std::int32_t InOfGrpPrm = -1;
    std::int32_t InGrpUst = -1;
    std::int32_t InOfGrpUst = -1;
    QString SymNamePar;
    QString SymNameUst;
    bool operator==(const TPlotter07&) const = default;
};

// One parameter reference of the dynamic console lists.
struct TPrmDop_type {
    std::uint32_t ID = 0;
    std::int32_t Gr = -1;
    std::int32_t InGr = -1;
    QString Sym;
    QString Name;
    QString NameSearchPrm;
    bool operator==(const TPrmDop_type&) const = default;
};
using TMasPrmDop_type = std::vector<TPrmDop_type>;

// A parameter named by ID, group and number (user protocols).
struct TPrmRef {
    std::uint32_t ID = 0;
    std::int32_t Gr = -1;
    std::int32_t InGr = -1;
    bool operator==(const TPrmRef&) const = default;
};

// The four parameters that set up a user protocol.
struct TProtSetup {
    TPrmRef PrmAdr;
    TPrmRef PrmSpeed;
    TPrmRef PrmStopByte;
    TPrmRef PrmEdIzm;
    bool operator==(const TProtSetup&) const = default;
};

struct TNastrPolzProtASU : TProtSetup {
    std::int32_t countPrmIsxProt = 0;  // rows of MassPrmIsxPolzProtASU
    bool operator==(const TNastrPolzProtASU&) const = default;
};

struct TPrmIsxPolzProt {
    std::uint32_t ID = 0;
    std::int32_t Gr = 0;
    std::int32_t InGr = 0;
    bool operator==(const TPrmIsxPolzProt&) const = default;
};

struct TPolzProtTMCRow {
    std::uint32_t PrmIst_ID = 0;
    std::int32_t PrmIst_Gr = 0;
    std::int32_t PrmIst_InGr = 0;
    std::uint32_t PrmValue_ID = 0;
    std::int32_t PrmValue_Gr = 0;
    std::int32_t PrmValue_InGr = 0;
    bool operator==(const TPolzProtTMCRow&) const = default;
};

struct TMassPolzProtTMC {
    std::int32_t countPrmIsxProt = 0;  // rows
    std::vector<TPolzProtTMCRow> Rows;
    bool operator==(const TMassPolzProtTMC&) const = default;
};

// One status word of the console software with its states.
struct TStructSlowSost {
    std::uint16_t ID = 0;
    std::int32_t IDGr = 0;
    std::int32_t IDPrm = 0;
    QString compInst;
    std::int32_t CountRash = 0;  // length of the three arrays
    std::vector<std::uint16_t> CombByte;
    std::vector<QString> CombNamSost0;
    std::vector<QString> CombNamSost1;
    bool operator==(const TStructSlowSost&) const = default;
};

// The seven option flags of the console software, in file order. Each
// starts as its box on the filter page is ticked at design: a project
// without <project>_SPO.ini shows "Cумм.журнал(+пуск, стоп)" ticked, as the
// box is, and Apply keeps it so. A file that holds the section says for
// itself (a missing key reads as off).
struct TConsoleOptions {
    bool YesReadFileUsr_FSF = false;
    bool YesReadFileUsr_DCU = false;
    bool YesModbusRTU_TCP = false;
    bool YesGPRS = false;
    bool YesDinamogr = false;
    bool YesDopHead = false;
    bool YesZumGrn = true;
    bool operator==(const TConsoleOptions&) const = default;
};

// One parameter stored with a console event, under a journal column name.
struct TPrm_type {
    std::uint16_t Gr = 0;
    std::uint16_t InGr = 0;
    std::uint32_t ID = 0;
    QString Sym;
    QString Name;
    QString NamCool;
    bool operator==(const TPrm_type&) const = default;
};

// One event of the console event list.
struct TTrend_type {
    std::uint16_t ID = 0;
    std::uint16_t nGr = 0;
    std::uint16_t InGr = 0;
    QString Sym;
    QString Name;
    std::uint16_t Typ = 0;          // filter kind 0..14
    std::uint16_t TypIndEvent = 0;  // decoding kind 0..4
    std::uint16_t MaskFiltr = 0;
    std::uint16_t CountPrm = 0;
    std::vector<TPrm_type> MassAdrPrm;
    bool operator==(const TTrend_type&) const = default;
};

// One journal column of the console.
struct THeadTable {
    std::int32_t ID = 0;
    std::int32_t Gr = -1;
    std::int32_t InGr = -1;
    QString Name;        // at most 26 characters
    QString NameColumn;  // at most 24 characters
    QString NamePrm;
    std::int32_t TypColumn = 0;
    std::int32_t TypDopColumn = 0;
    bool operator==(const THeadTable&) const = default;
};
constexpr int kHeadNameLen = 26;
constexpr int kHeadColumnLen = 24;

// The SCADA access lists: codes group * 128 + number.
struct TDefaultASU {
    std::uint16_t CountTek = 0;
    std::vector<std::uint16_t> AdrPrmTek;
    std::uint16_t CountUst = 0;
    std::vector<std::uint16_t> AdrPrmUst;
    bool operator==(const TDefaultASU&) const = default;
};

// Console colours are Windows colour values; system colours are negative.
constexpr std::int32_t clWindow = -16777211;
constexpr std::int32_t clWindowText = -16777208;

// One window of a troubleshooting route.
struct TWindTr {
    std::int32_t countCharNameWind = 0;
    QString NameWind;
    std::int32_t countCharHelp = 0;
    QString NameHelp;  // "|" marks a line break on the console
    std::int32_t countCharNameKnYes = 0;
    QString NameKnYes;
    std::int32_t countCharNameKnNot = 0;
    QString NameKnNot;
    std::int32_t countCharNameKnESC = 0;
    QString NameKnESC;
    std::int32_t NomWindYes = 0;
    std::int32_t NomWindNot = 0;
    bool WindEnd = false;
    bool YesKnESC = false;
    bool YesNorm = false;
    std::int32_t NomWindParent = 0;
    std::int32_t IndWind = 0;
    std::int32_t ColorBrush = 0;
    std::int32_t ColorFont = 0;
    bool operator==(const TWindTr&) const = default;
};

// One alarm word (InMegGr) or alarm with its troubleshooting route.
struct TEventU {
    QString Name;
    std::uint16_t Level = 0;
    std::uint8_t FlgMenu = 0;
    std::int32_t Gr = -1;
    std::int32_t InGr = -1;
    std::uint16_t AdrPrm = 0;
    std::int32_t index = 0;
    bool InMegGr = false;
    bool YesMarsh = false;
    std::int32_t contWind = 0;
    std::vector<TWindTr> MassWind;
    bool operator==(const TEventU&) const = default;
};

// A route window for the console: its texts by number in NameWindLng.
struct TWindLng {
    std::int32_t IdxNameWind = 0;
    std::int32_t IdxNameHelp = 0;
    std::int32_t IdxNameKnYes = 0;
    std::int32_t IdxNameKnNot = 0;
    std::int32_t IdxNameKnESC = 0;
    std::uint16_t NomWindYes = 0;
    std::uint16_t NomWindNot = 0;
    std::uint16_t countCharNameWind = 0;
    std::uint16_t countCharHelp = 0;
    std::uint16_t countCharNameKnYes = 0;
    std::uint16_t countCharNameKnNot = 0;
    std::uint16_t countCharNameKnESC = 0;
    std::uint8_t WindEnd = 0;
    std::uint8_t YesKnESC = 0;
    std::uint8_t YesNorm = 0;
    std::uint16_t IndWind = 0;
    std::int32_t ColorBrush = 0;
    std::int32_t ColorFont = 0;
    bool operator==(const TWindLng&) const = default;
};

// One alarm of the route array.
struct TEventULng {
    std::uint16_t AdrPrm = 0;
    std::int32_t index = 0;
    std::uint8_t YesMarsh = 0;
    std::int32_t contWind = 0;
    std::vector<TWindLng> Wind;
    bool operator==(const TEventULng&) const = default;
};

constexpr int kDopPrmCount = 45;
constexpr int kErrGPrmCount = 4;
constexpr int kPuskGPrmCount = 6;
constexpr int kPrmUFCount = 8;  // four U/f points, two records each
constexpr int kPlotterCount = 5;
constexpr int kFiltrCount = 10;
constexpr int kFiltrChecks = 19;
constexpr int kElectrArrays = 6;

struct ConsoleTables {
    std::array<TFiltr, kFiltrCount> FiltrTrend{};
    std::array<TDopPrmSPOZur07, kDopPrmCount> DopPrmSPOZur07{};
    std::array<TPrmGrnSPOZur07, kErrGPrmCount> ErrGPrmSPOZur07{};
    std::array<TPrmGrnSPOZur07, kPuskGPrmCount> PuskGPrmSPOZur07{};
    std::array<TPrmGrnSPOZur07, kPrmUFCount> PrmUF_SPOZur07{};
    std::array<TPlotter07, kPlotterCount> MassPlotter{};
    TMasPrmDop_type MassLimitPrmASU_z;
    TNastrPolzProtASU NastrPolzProtASU;
    std::vector<TPrmIsxPolzProt> MassPrmIsxPolzProtASU;
    TProtSetup NastrPolzProtTMC;
    TMassPolzProtTMC MassPolzProtTMC;
    std::vector<TMasPrmDop_type> MassPrmElectr_z;
    std::vector<bool> GurnalElectr;
    TMasPrmDop_type MassPrmXML_Mass;
    std::vector<TStructSlowSost> SlowSostSU;
    std::vector<QString> NameSlowSostSU;
    TConsoleOptions Options;
    // The console event list, its count, and the list read from <project>_Trend.ini
    // that the next rebuild merges.
    std::vector<TTrend_type> MassTrend_type;
    std::int32_t CountMassTrend = 0;
    std::vector<TTrend_type> DMassTrend_type;
    std::vector<THeadTable> HeadTable;
    TDefaultASU DefaultASU;
    // Troubleshooting routes and the longest texts they may hold.
    std::vector<TEventU> EventU;
    std::int32_t DlNameWind = 100;
    std::int32_t DlHelpWind = 400;
    std::int32_t DlNameKnWind = 20;
    // The routes as the console takes them: records per alarm and the flat texts.
    std::vector<TEventULng> EventULng;
    std::vector<QString> NameWindLng;
    // Mechanism mask: bits 0..10 switch the console software's mechanisms.
    std::uint32_t FiltrMexSPO = 0;
};

ConsoleTables& consoleTables();

// The built-in names the tables start with at program start.
void InitNamesDopPrmSPO();
void InitNamesPrmGrn4();
void InitNamesPrmGrn6();
// Sizes the six electricity arrays (3, 28, 2, 2, 2, 2 rows) and their flags
// and sets the rows' search names; empties the SCADA limit list as well.
void InitMasPrmDop();

// The start-up state: empty tables with every built-in name. Run at program
// start and whenever a project is opened.
void resetConsoleTables();

// A console INI file of the open project: the project file's path with its
// extension replaced by the suffix ("_SPO.ini", "TroublShuting.ini"), found
// whatever the letter case of the name on disk.
QString consoleIniPath(const QString& suffix);

}  // namespace movra
