#include "console/console_key_decls.h"

#include "console/console_ini_reader.h"

namespace movra {

namespace {

// clang-format off
constexpr KeyDecl kTroublKeys[] = {
    {"DlNameInt", "DlNameWind",   KeyKind::Number, kFieldU16},
    {"DlNameInt", "DlHelpWind",   KeyKind::Number, kFieldU16},
    {"DlNameInt", "DlNameKnWind", KeyKind::Number, kFieldU16},
    {"EventU", "Count",    KeyKind::Count,  countRange(1 << 20)},
    // An alarm row names its alarm by its word's address and its index in
    // the word, and the alarm's text: all three must find the one alarm. A
    // word row names its word by the address.
    {"EventU", "Name",     KeyKind::Text,   {},                RefTarget::Alarm,     "AdrPrm,index"},
    {"EventU", "FlgMenu",  KeyKind::Number, kFieldU8},
    {"EventU", "Gr",       KeyKind::Number, kInt32Field},
    {"EventU", "InGr",     KeyKind::Number, kInt32Field},
    {"EventU", "AdrPrm",   KeyKind::Number, kFieldU16,         RefTarget::AlarmWord, "InMegGr"},
    {"EventU", "index",    KeyKind::Number, kFieldU16,         RefTarget::Alarm,     "AdrPrm,Name"},
    {"EventU", "Level",    KeyKind::Number, kFieldU16},
    {"EventU", "InMegGr",  KeyKind::Flag},
    {"EventU", "YesMarsh", KeyKind::Flag},
    {"EventU", "contWind", KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "countCharNameWind",  KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "NameWind",           KeyKind::Text},
    {"EventU:MassWind", "countCharHelp",      KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "NameHelp",           KeyKind::Text},
    {"EventU:MassWind", "countCharNameKnYes", KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "NameKnYes",          KeyKind::Text},
    {"EventU:MassWind", "countCharNameKnNot", KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "NameKnNot",          KeyKind::Text},
    {"EventU:MassWind", "countCharNameKnESC", KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "NameKnESC",          KeyKind::Text},
    {"EventU:MassWind", "NomWindYes",         KeyKind::Number, kFieldU16, RefTarget::RouteWindow, "IndWind"},
    {"EventU:MassWind", "NomWindNot",         KeyKind::Number, kFieldU16, RefTarget::RouteWindow, "IndWind"},
    {"EventU:MassWind", "WindEnd",            KeyKind::Flag},
    {"EventU:MassWind", "YesKnESC",           KeyKind::Flag},
    {"EventU:MassWind", "YesNorm",            KeyKind::Flag},
    {"EventU:MassWind", "NomWindParent",      KeyKind::Number, kInt32Field, RefTarget::RouteWindow, "IndWind"},
    {"EventU:MassWind", "IndWind",            KeyKind::Number, kFieldU16},
    {"EventU:MassWind", "ColorBrush",         KeyKind::Number, kInt32Field},
    {"EventU:MassWind", "ColorFont",          KeyKind::Number, kInt32Field},
};
// clang-format on

constexpr KeyDeclFile kTroublFile{"TroublShuting.ini", kTroublKeys};

// The SCADA access lists: a count, then as many parameter codes (group * 128
// + number): current values in one list, setpoints in the other.
// clang-format off
constexpr KeyDecl kAsuKeys[] = {
    {"DefaultASU", "CountTek",  KeyKind::Count,  countRange(65535)},
    {"DefaultASU", "AdrPrmTek", KeyKind::Number, kFieldU16, RefTarget::Parameter},
    {"DefaultASU", "CountUst",  KeyKind::Count,  countRange(65535)},
    {"DefaultASU", "AdrPrmUst", KeyKind::Number, kFieldU16, RefTarget::Setpoint},
};
// clang-format on

constexpr KeyDeclFile kAsuFile{"Dostup_ASU.ini", kAsuKeys};

// The trend events' saved choices: each row names a netlist event by its
// position, net and index in the net (and, since files carry it, its text),
// and each of its parameters by group and number; the list itself is rebuilt
// from the netlist, and a row or a parameter that finds nothing there is
// named and its choices are not carried.
// clang-format off
constexpr KeyDecl kTrendKeys[] = {
    {"MassTrend_type", "count",       KeyKind::Count,  countRange(65536)},
    {"MassTrend_type", "ID",          KeyKind::Number, kFieldU16, RefTarget::Event, "nGr,InGr,Name"},
    {"MassTrend_type", "nGr",         KeyKind::Number, kFieldU16},
    {"MassTrend_type", "InGr",        KeyKind::Number, kFieldU16},
    {"MassTrend_type", "Name",        KeyKind::Text},
    {"MassTrend_type", "Typ",         KeyKind::Number, kFieldU16},
    {"MassTrend_type", "TypIndEvent", KeyKind::Number, kFieldU16},
    {"MassTrend_type", "MaskFiltr",   KeyKind::Number, kFieldU16},
    {"MassTrend_type", "CountPrm",    KeyKind::Number, kFieldU16},
    {"MassTrend_type:MassAdrPrm", "Gr",      KeyKind::Number, kFieldU16, RefTarget::Parameter, "InGr"},
    {"MassTrend_type:MassAdrPrm", "InGr",    KeyKind::Number, kFieldU16},
    {"MassTrend_type:MassAdrPrm", "ID",      KeyKind::Number, kField32},
    {"MassTrend_type:MassAdrPrm", "NamCool", KeyKind::Text},
    {"FiltrMexSPO", "Value", KeyKind::Number, kField32},
};
// clang-format on

constexpr KeyDeclFile kTrendFile{"_Trend.ini", kTrendKeys};

// <project>_SPO.ini, the console software's settings. A list's rows add
// their number to each key ("ID_3"); a record of a protocol set-up is
// "<reference><field>" ("PrmAdr_ID"), a meter's row "<i>_Mass_<j><field>",
// a status word's state "<word>_<list>_<j>" (sections "<section>:<part>").
// A group or a number in a group is kept in a byte, -1 for no parameter; an
// ID is any 32-bit pattern (its reader decides a negative one).
constexpr FieldRange kSpoGroup{-1, 255};
constexpr FieldRange kSpoRows = countRange(65535);
// clang-format off
constexpr KeyDecl kSpoKeys[] = {
    {"FiltrTrend", "count",           KeyKind::Count,  kSpoRows},
    {"FiltrTrend", "Name",            KeyKind::Text},
    {"FiltrTrend", "CountCheckFiltr", KeyKind::Count,  kSpoRows},
    {"FiltrTrend", "CheckFiltr",      KeyKind::Flag},
    // A parameter named by its text, its ID, its group and its number.
    {"DopPrmSPOZur07", "count",          KeyKind::Count,  kSpoRows},
    {"DopPrmSPOZur07", "NameVal_SPO_",   KeyKind::Text},
    {"DopPrmSPOZur07", "NameSearchPrm_", KeyKind::Text},
    {"DopPrmSPOZur07", "NameSym_",       KeyKind::Text},
    {"DopPrmSPOZur07", "ID_",            KeyKind::Number, kField32},
    {"DopPrmSPOZur07", "InGrp_",         KeyKind::Number, kSpoGroup},
    {"DopPrmSPOZur07", "InOfGrp_",       KeyKind::Number, kSpoGroup},
    {"DopPrmSPOZur07", "NamePrm_",       KeyKind::Text},
    {"ErrGPrmSPOZur07", "count",          KeyKind::Count,  kSpoRows},
    {"ErrGPrmSPOZur07", "NameVal_SPO_",   KeyKind::Text},
    {"ErrGPrmSPOZur07", "NameSearchPrm_", KeyKind::Text},
    {"ErrGPrmSPOZur07", "NameSym_",       KeyKind::Text},
    {"ErrGPrmSPOZur07", "ID_",            KeyKind::Number, kField32},
    {"ErrGPrmSPOZur07", "InGrp_",         KeyKind::Number, kSpoGroup},
    {"ErrGPrmSPOZur07", "InOfGrp_",       KeyKind::Number, kSpoGroup},
    {"ErrGPrmSPOZur07", "NamePrm_",       KeyKind::Text},
    {"ErrGPrmSPOZur07", "NameColumn_",    KeyKind::Text},
    {"PuskGPrmSPOZur07", "count",          KeyKind::Count,  kSpoRows},
    {"PuskGPrmSPOZur07", "NameVal_SPO_",   KeyKind::Text},
    {"PuskGPrmSPOZur07", "NameSearchPrm_", KeyKind::Text},
    {"PuskGPrmSPOZur07", "NameSym_",       KeyKind::Text},
    {"PuskGPrmSPOZur07", "ID_",            KeyKind::Number, kField32},
    {"PuskGPrmSPOZur07", "InGrp_",         KeyKind::Number, kSpoGroup},
    {"PuskGPrmSPOZur07", "InOfGrp_",       KeyKind::Number, kSpoGroup},
    {"PuskGPrmSPOZur07", "NamePrm_",       KeyKind::Text},
    {"PuskGPrmSPOZur07", "NameColumn_",    KeyKind::Text},
    {"PrmUF_SPOZur07", "count",          KeyKind::Count,  kSpoRows},
    {"PrmUF_SPOZur07", "NameVal_SPO_",   KeyKind::Text},
    {"PrmUF_SPOZur07", "NameSearchPrm_", KeyKind::Text},
    {"PrmUF_SPOZur07", "NamePrm_",       KeyKind::Text},
    {"PrmUF_SPOZur07", "ID_",            KeyKind::Number, kField32},
    {"PrmUF_SPOZur07", "InGrp_",         KeyKind::Number, kSpoGroup},
    {"PrmUF_SPOZur07", "InOfGrp_",       KeyKind::Number, kSpoGroup},
    {"PrmUF_SPOZur07", "NameSym_",       KeyKind::Text},
    {"MassPlotter", "count",        KeyKind::Count,  kSpoRows},
    {"MassPlotter", "NamePar_",     KeyKind::Text},
    {"MassPlotter", "NameUst_",     KeyKind::Text},
    {"MassPlotter", "IDprm_",       KeyKind::Number, kField32},
    {"MassPlotter", "IDust_",       KeyKind::Number, kField32},
    {"MassPlotter", "InGrpPrm_",    KeyKind::Number, kSpoGroup},
    {"MassPlotter", "InOfGrpPrm_",  KeyKind::Number, kSpoGroup},
    {"MassPlotter", "InGrpUst_",    KeyKind::Number, kSpoGroup},
    {"MassPlotter", "InOfGrpUst_",  KeyKind::Number, kSpoGroup},
    {"MassPlotter", "SymNamePar_",  KeyKind::Text},
    {"MassPlotter", "SymNameUst_",  KeyKind::Text},
    {"MassLimitPrmASU_z", "count", KeyKind::Count,  kSpoRows},
    {"MassLimitPrmASU_z", "Name_", KeyKind::Text},
    {"MassLimitPrmASU_z", "ID_",   KeyKind::Number, kField32},
    {"MassLimitPrmASU_z", "Gr_",   KeyKind::Number, kSpoGroup},
    {"MassLimitPrmASU_z", "InGr_", KeyKind::Number, kSpoGroup},
    {"MassLimitPrmASU_z", "Sym_",  KeyKind::Text},
    // A protocol set-up: its rows' count, and four references, each
    // "<reference>_ID", "_Gr", "_InGr".
    {"NastrPolzProtASU", "countPrmIsxProt", KeyKind::Count, kSpoRows},
    {"NastrPolzProtASU", "PrmAdr",          KeyKind::Text},
    {"NastrPolzProtASU", "PrmSpeed",        KeyKind::Text},
    {"NastrPolzProtASU", "PrmStopByte",     KeyKind::Text},
    {"NastrPolzProtASU", "PrmEdIzm",        KeyKind::Text},
    {"NastrPolzProtASU:Prm", "_ID",   KeyKind::Number, kField32},
    {"NastrPolzProtASU:Prm", "_Gr",   KeyKind::Number, kSpoGroup},
    {"NastrPolzProtASU:Prm", "_InGr", KeyKind::Number, kSpoGroup},
    {"MassPrmIsxPolzProtASU", "ID_",   KeyKind::Number, kField32},
    {"MassPrmIsxPolzProtASU", "Gr_",   KeyKind::Number, kSpoGroup},
    {"MassPrmIsxPolzProtASU", "InGr_", KeyKind::Number, kSpoGroup},
    {"NastrPolzProtTMC", "PrmAdr",      KeyKind::Text},
    {"NastrPolzProtTMC", "PrmSpeed",    KeyKind::Text},
    {"NastrPolzProtTMC", "PrmStopByte", KeyKind::Text},
    {"NastrPolzProtTMC", "PrmEdIzm",    KeyKind::Text},
    {"NastrPolzProtTMC:Prm", "_ID",   KeyKind::Number, kField32},
    {"NastrPolzProtTMC:Prm", "_Gr",   KeyKind::Number, kSpoGroup},
    {"NastrPolzProtTMC:Prm", "_InGr", KeyKind::Number, kSpoGroup},
    {"MassPolzProtTMC", "countPrmIsxProt", KeyKind::Count,  kSpoRows},
    {"MassPolzProtTMC", "PrmIst_ID_",      KeyKind::Number, kField32},
    {"MassPolzProtTMC", "PrmIst_Gr_",      KeyKind::Number, kSpoGroup},
    {"MassPolzProtTMC", "PrmIst_InGr_",    KeyKind::Number, kSpoGroup},
    {"MassPolzProtTMC", "PrmValue_ID_",    KeyKind::Number, kField32},
    {"MassPolzProtTMC", "PrmValue_Gr_",    KeyKind::Number, kSpoGroup},
    {"MassPolzProtTMC", "PrmValue_InGr_",  KeyKind::Number, kSpoGroup},
    // The meter: its lists' count, each list's rows ("<i>_Mass_count") and
    // each row's fields ("<i>_Mass_<j><field>").
    {"MassPrmElectr_z", "count",      KeyKind::Count, kSpoRows},
    {"MassPrmElectr_z", "Mass_count", KeyKind::Count, kSpoRows},
    {"MassPrmElectr_z", "Mass",       KeyKind::Text},
    {"MassPrmElectr_z:Mass", "_Name", KeyKind::Text},
    {"MassPrmElectr_z:Mass", "_Gr",   KeyKind::Number, kSpoGroup},
    {"MassPrmElectr_z:Mass", "_InGr", KeyKind::Number, kSpoGroup},
    {"MassPrmElectr_z:Mass", "_Sym",  KeyKind::Text},
    {"GurnalElectr", "count",  KeyKind::Count, kSpoRows},
    {"GurnalElectr", "Check_", KeyKind::Flag},
    {"MassPrmXML_Mass", "count",          KeyKind::Count,  kSpoRows},
    {"MassPrmXML_Mass", "Name_",          KeyKind::Text},
    {"MassPrmXML_Mass", "Gr_",            KeyKind::Number, kSpoGroup},
    {"MassPrmXML_Mass", "InGr_",          KeyKind::Number, kSpoGroup},
    {"MassPrmXML_Mass", "Sym_",           KeyKind::Text},
    {"MassPrmXML_Mass", "NameSearchPrm_", KeyKind::Text},
    // A status word (the low 16 bits of its ID) and its states.
    {"SlowSostSU", "Count",      KeyKind::Count,  kSpoRows},
    {"SlowSostSU", "ID_",        KeyKind::Number, kFieldU16},
    {"SlowSostSU", "IDGr_",      KeyKind::Number, kSpoGroup},
    {"SlowSostSU", "IDPrm_",     KeyKind::Number, kSpoGroup},
    {"SlowSostSU", "CountRash_", KeyKind::Count,  kSpoRows},
    {"SlowSostSU", "compInst_",  KeyKind::Text},
    {"SlowSostSU:Sost", "CombByte",     KeyKind::Number, kFieldU16},
    {"SlowSostSU:Sost", "CombNamSost0", KeyKind::Text},
    {"SlowSostSU:Sost", "CombNamSost1", KeyKind::Text},
    {"NameSlowSostSU", "Count", KeyKind::Count, kSpoRows},
    {"NameSlowSostSU", "Sost",  KeyKind::Text},
    {"YesReadFileUsr", "YesReadFileUsr_FSF", KeyKind::Flag},
    {"YesReadFileUsr", "YesReadFileUsr_DCU", KeyKind::Flag},
    {"YesReadFileUsr", "YesModbusRTU_TCP",   KeyKind::Flag},
    {"YesReadFileUsr", "YesGPRS",            KeyKind::Flag},
    {"YesReadFileUsr", "YesDinamogr",        KeyKind::Flag},
    {"YesReadFileUsr", "YesDopHead",         KeyKind::Flag},
    {"YesReadFileUsr", "YesZumGrn",          KeyKind::Flag},
};
// clang-format on

constexpr KeyDeclFile kSpoFile{"_SPO.ini", kSpoKeys};

}  // namespace

const KeyDeclFile& troublKeyDecls() { return kTroublFile; }
const KeyDeclFile& asuKeyDecls() { return kAsuFile; }
const KeyDeclFile& trendKeyDecls() { return kTrendFile; }
const KeyDeclFile& spoKeyDecls() { return kSpoFile; }

}  // namespace movra
