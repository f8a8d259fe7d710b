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

}  // namespace

const KeyDeclFile& troublKeyDecls() { return kTroublFile; }
const KeyDeclFile& asuKeyDecls() { return kAsuFile; }
const KeyDeclFile& trendKeyDecls() { return kTrendFile; }

}  // namespace movra
