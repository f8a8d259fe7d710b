#include "compiler/key_decl.h"

#include <cstring>
#include <limits>

namespace movra {

namespace {

// A group's call number: any int32 (a negative one is ignored).
constexpr FieldRange kCallNumber{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};

// The attributes the build reads from the parameter, journal-parameter,
// group, journal-record and menu components of the netlist. Ranges are the
// attribute's own; the limits and the default of a 32-bit parameter take
// both of its registers (its reader widens them).
// clang-format off
constexpr KeyDecl kNetlistAttrKeys[] = {
    {"Param", "IDGR",       KeyKind::Number, kFieldU8},
    {"Param", "IDPRM",      KeyKind::Number, kFieldU8},
    {"Param", "ID",         KeyKind::Number, kField32},
    {"Param", "UNITRAZM",   KeyKind::Number, kFieldU16},
    {"Param", "VER",        KeyKind::Number, kFieldU16},
    {"Param", "FLGPRM",     KeyKind::Number, kFieldU32},
    {"Param", "LOWLIM",     KeyKind::Number, kField16},
    {"Param", "HIGHLIM",    KeyKind::Number, kField16},
    {"Param", "DEFAULTSET", KeyKind::Number, kField16},
    {"Param", "OFSHLP",     KeyKind::Text},
    {"Param", "ADDRPAR",    KeyKind::Text},
    {"Param", "SHORTNAME",  KeyKind::Number, kFieldU32},
    // A journal parameter names its journal by the journal's number; 99,
    // spelt so, is "no journal".
    {"JrnParam", "IDJRN",    KeyKind::Number, kFieldU8, RefTarget::Journal, "JRN.NUM"},
    {"JrnParam", "K",        KeyKind::Number},
    {"JrnParam", "IDPRM",    KeyKind::Number, kFieldU8},
    {"JrnParam", "UNITRAZM", KeyKind::Number, kFieldU16},
    {"JrnParam", "FLGPRM",   KeyKind::Number, kFieldU32},
    // A group (GRP, MGRP) and its call number; 0 in FLAGS keeps the default.
    {"Group", "FLAGS",   KeyKind::Number, kFieldU8},
    {"Group", "HELP",    KeyKind::Text},
    {"Group", "VERPO",   KeyKind::Number, kFieldU16},
    {"Group", "NUMFILE", KeyKind::Number, kFieldU16},
    {"Group", "NUM",     KeyKind::Number, kCallNumber},
    // A function block's call number, its place in the firmware's call order.
    {"Function", "NUM", KeyKind::Number, kCallNumber},
    // A journal record (JRN).
    {"Jrn", "HELP",  KeyKind::Text},
    {"Jrn", "FLAGS", KeyKind::Number, kFieldU8},
    // A menu (MENU); LINK and one more character is a linked parameter's
    // code (group * 128 + number, 12771 none), which only the menu table
    // keeps (no output carries it); one naming no parameter is refused.
    {"Menu", "FLAGS", KeyKind::Number, kFieldU8},
    {"Menu", "LEVEL", KeyKind::Number, kFieldU8},
    {"Menu", "HELP",  KeyKind::Text},
    {"Menu", "LINK",  KeyKind::Number, kFieldU16, RefTarget::Parameter},
};
// clang-format on
constexpr KeyDeclFile kNetlistAttrFile{"netlist", kNetlistAttrKeys};

// [Ver] of the project settings: the functional variants' names, one per
// line whatever its key, numbered by their place in the section.
constexpr KeyDecl kVerKeys[] = {
    {"Ver", "", KeyKind::Text},
};
constexpr KeyDeclFile kVerFile{"<project>.ini", kVerKeys};

}  // namespace

const KeyDeclFile& netlistAttrKeyDecls() { return kNetlistAttrFile; }
const KeyDeclFile& variantKeyDecls() { return kVerFile; }
QString variantSection() { return QString::fromLatin1(declaredKey(kVerFile, "Ver", "").section); }

}  // namespace movra
