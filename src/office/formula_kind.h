#pragma once
// What kind of value a formula gives, decided from its expression alone, the
// same way for both workbook formats: the `.xlsx` formula text and the old
// `.xls` parsed expression are each turned into one small list of tokens (in
// reverse Polish order), and one classifier reads that list. The kind a file
// records beside a formula's result is not trusted: LibreOffice writes a
// comparison in a cell shown as text as a number, and keeps a text result
// there in an `.xls` as the number 0.
//
// Standard C++ only: the `.xls` reading tool builds it too.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace movra::formula {

enum class Kind : std::uint8_t { Number, Text, Logical, Unknown };

// What a built-in function gives: always one kind, the kind of some of its
// arguments (IF: the second and third; CHOOSE: the second on; IFERROR: the
// first two), or nothing known (a look-up, a reference, a function not listed).
enum class Gives : std::uint8_t { Number, Text, Logical, If, Choose, IfError, Unknown };

struct Token {
    enum Type : std::uint8_t {
        Number,    // a number constant
        Text,      // a text constant
        Logical,   // TRUE or FALSE
        Error,     // an error constant
        Missing,   // an argument left out
        Ref,       // one cell of the same sheet: row, col (from 1) below
        OtherRef,  // a range, a cell of another sheet, a name, an array
        Negate,    // unary minus
        Plus,      // unary plus
        Percent,   // x%
        Arith,     // + - * / ^
        Concat,    // &
        Compare,   // = <> < <= > >=
        RefOp,     // a range, union or intersection operator
        Paren,     // brackets: the value inside stands
        Function,  // gives, argc below
        Unread,    // a token of no kind read here
    } type = Unread;
    Gives gives = Gives::Unknown;
    std::uint8_t argc = 0;
    // Ref: the cell; rowAbs/colAbs: written with "$" (kept when a shared
    // formula's expression is moved to another cell of its range).
    int row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
};
using Tokens = std::vector<Token>;

// What a built-in function gives, by its name (upper case, "_xlfn." left
// off); and by its number in the old binary format, with the count of its
// arguments when it takes a fixed number (-1 when it takes any): false for a
// function not listed.
Gives functionGives(std::string_view name);
bool functionById(unsigned id, Gives& gives, int& fixedArgs);

// The tokens of an `.xlsx` formula's text (A1 references, "," between
// arguments) standing in cell (row, col); false when the text is no formula
// read here (its kind is then unknown).
bool parseFormulaText(std::string_view text, int row, int col, Tokens& out);

// The expression moved by (dr, dc), as a shared formula's is to another cell
// of its range: references without "$" move.
Tokens movedTokens(const Tokens& tokens, int dr, int dc);

// The tokens as one line of the `.xls` tool's output, and back; false when the
// line is none.
std::string writeTokens(const Tokens& tokens);
bool readTokens(std::string_view line, Tokens& out);

// The kind of value the expression gives. `cellKind` tells the kind of a
// cell a reference names (Unknown when it cannot be known: outside what is
// read, empty, itself unknown).
Kind classify(const Tokens& tokens, const std::function<Kind(int row, int col)>& cellKind);

}  // namespace movra::formula
