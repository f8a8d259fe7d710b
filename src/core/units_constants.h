#pragma once
// The constants of the units of measure that netlist attributes may name: the
// constant's value is its index, the text is what the drive shows.
#include <QString>
#include <QStringList>

#include <array>

namespace movra {

struct EdIzmConstEntry {
    const char16_t* name;  // constant name as used in attributes
    const char16_t* unit;  // display text, never empty
};

constexpr int EdIzmConstCount = 66;
extern const std::array<EdIzmConstEntry, EdIzmConstCount> EdIzmConst;

// One line of the units-constant window: the name padded with blanks to at
// least 20 characters (when the unit text is not empty), "= ", the value,
// ";    //" and the unit text.
QString edIzmConstLine(int value);
// All lines in value order.
QStringList edIzmConstLines();

}  // namespace movra
