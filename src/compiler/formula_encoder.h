#pragma once
// Formula byte codes, constant values and the constant pools of the net
// compiler, and (through sort_orders.h) the sort orders of its lists.
//
// A formula component's value text names one of a fixed set of formulas; each
// is a sequence of steps "operand operator operand" that the firmware
// interprets from a byte code. A constant component's value text is a number,
// a units constant with a number ("ARasm(5)") or a state constant
// ("REQUEST_STOP_MASK"); it becomes a 32-bit value by the type of its pin 1.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "compiler/sort_orders.h"

namespace movra {

// One formula the firmware knows: its text and its steps, ";"-separated, each
// operand (0..3 the inputs A..D, 8 and 9 the results of steps one and two),
// operator, operand.
struct FormulaRow {
    const char16_t* text;
    const char16_t* steps;
};
inline constexpr int FormulaRowCount = 3;
extern const FormulaRow FormulaTable[FormulaRowCount];

// Operator codes: 1 "*", 2 "/", 3 "%", 4 "+", 5 "-", 6 "<<", 7 ">>", 8 "<",
// 9 "<=", 10 ">=", 11 "==", 12 "!=", 13 "&", 14 "|", 15 "^", 16 "&&", 17 "||",
// 18 "!". 0 for any other text.
int FormulaOperatorCode(QStringView op);

// Encodes a formula text into buf[0..lastIndex]: per step three code bytes,
// then 0xFF. Wide (the TMS320 form) follows every code byte by a 0 byte and
// ends with 0xFF 0xFF. Returns the bytes produced; 0 when the text is no known
// formula or a step cannot be parsed. Nothing is written beyond lastIndex.
int EncodeFormula(const QString& text, std::uint8_t* buf, int lastIndex, bool wide);
// One step into buf from pos (advanced past what it wrote). False when the
// step is not operand, operator, operand.
bool EncodeFormulaStep(QStringView step, std::uint8_t* buf, int& pos, int lastIndex, bool wide);
// The code as a byte array of exactly its length; empty for an unknown formula.
QByteArray EncodeFormula(const QString& text, bool wide);

// Named constants a constant text may use: the units constants (EdIzmConst,
// by position) and the state constants.
struct StateConst {
    const char16_t* name;
    std::int32_t value;
};
inline constexpr int StateConstCount = 7;
extern const StateConst StateConstTable[StateConstCount];

// The 32-bit value of a constant text for the net type of its pin 1:
//  - a decimal number ("." or "," as the separator);
//  - a units constant name, an optional "|", "(" and a decimal number, up to
//    ")" (units constant position kept);
//  - a state constant name (its value; its row kept).
// FLOAT: the number's IEEE single bits; S32: the number; S16: the number's
// low 16 bits, or with a named constant the number shifted left by 8 plus the
// position. BIT, TXT and untyped: true with the value 0 (such constants feed
// no pool). False when no form accepts the text, and false with `refusal` set
// when the net cannot hold the number exactly: a fraction on an integer net,
// a number past the net's width (-32768..65535, -2^31..2^32-1, 0..255 for a
// named constant's byte), a FLOAT overflow or a nonzero number below the
// smallest normal single.
bool ParseConstValue(const QString& text, std::uint8_t pinType, std::uint32_t& value, QString* refusal = nullptr);

// Walks a sorted list of constant components: a value that differs from the
// last pool item (or the first) is appended; each component's ConstIndex is
// the position of the last pool item. Returns the pool length.
int BuildConstPool(std::vector<std::uint32_t>& pool, const std::vector<int>& sortedConsts);

}  // namespace movra
