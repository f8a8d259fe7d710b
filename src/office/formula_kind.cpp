/*
 * Turns a spreadsheet formula's text into tokens in postfix order, then works out what kind of
 * value the formula gives. Parser is a recursive descent over the operator levels, from comparison
 * at the loosest through concatenation, addition, multiplication, power and sign down to a single
 * operand, and it emits each operator after its operands. writeTokens and readTokens turn a token
 * list into one text line and back. classify runs the tokens as a stack machine, asking a
 * caller-given callback for the kind of each cell of this sheet. kFunctions serves both lookups:
 * functionGives finds an entry by name for the parser, and functionById finds it by its number in
 * the old binary format.
 */
#include "office/formula_kind.h"

#include <algorithm>
#include <cctype>

namespace movra::formula {
namespace {

// One known function: its upper-case name as matched after prefixes are stripped, what kind of
// value it gives, and, for the old format, its number and its fixed argument count.
struct Function {
    const char* name;
    // Most entries have their own number; IFERROR and IFNA share 0xFFFF, so functionById finds
    // IFERROR first for it.
    unsigned id;  // its number in the old binary format
    Gives gives;
    // -1 means the count varies, so the old format carries it with each call.
    int args = -1;  // the old format writes a function of fixed arguments without their count
};

// The built-in functions whose value is known by kind; any other gives a
// value of no known kind.
constexpr Function kFunctions[] = {
    {"COUNT", 0, Gives::Number},        {"IF", 1, Gives::If},               {"ISNA", 2, Gives::Logical, 1},
    {"ISERROR", 3, Gives::Logical, 1},     {"SUM", 4, Gives::Number},          {"AVERAGE", 5, Gives::Number},
    {"MIN", 6, Gives::Number},          {"MAX", 7, Gives::Number},          {"ROW", 8, Gives::Number},
    {"COLUMN", 9, Gives::Number},       {"STDEV", 12, Gives::Number},       {"DOLLAR", 13, Gives::Text},
    {"FIXED", 14, Gives::Text},         {"SIN", 15, Gives::Number, 1},         {"COS", 16, Gives::Number, 1},
    {"TAN", 17, Gives::Number, 1},         {"ATAN", 18, Gives::Number, 1},        {"PI", 19, Gives::Number, 0},
    {"SQRT", 20, Gives::Number, 1},        {"EXP", 21, Gives::Number, 1},         {"LN", 22, Gives::Number, 1},
    {"LOG10", 23, Gives::Number, 1},       {"ABS", 24, Gives::Number, 1},         {"INT", 25, Gives::Number, 1},
    {"SIGN", 26, Gives::Number, 1},        {"ROUND", 27, Gives::Number, 2},       {"REPT", 30, Gives::Text, 2},
    {"MID", 31, Gives::Text, 3},           {"LEN", 32, Gives::Number, 1},         {"VALUE", 33, Gives::Number, 1},
    {"TRUE", 34, Gives::Logical, 0},       {"FALSE", 35, Gives::Logical, 0},      {"AND", 36, Gives::Logical},
    {"OR", 37, Gives::Logical},         {"NOT", 38, Gives::Logical, 1},        {"MOD", 39, Gives::Number, 2},
    {"TEXT", 48, Gives::Text, 2},          {"MATCH", 64, Gives::Number},       {"DATE", 65, Gives::Number, 3},
    {"TIME", 66, Gives::Number, 3},        {"DAY", 67, Gives::Number, 1},         {"MONTH", 68, Gives::Number, 1},
    {"YEAR", 69, Gives::Number, 1},        {"WEEKDAY", 70, Gives::Number},     {"HOUR", 71, Gives::Number, 1},
    {"MINUTE", 72, Gives::Number, 1},      {"SECOND", 73, Gives::Number, 1},      {"NOW", 74, Gives::Number, 0},
    {"SEARCH", 82, Gives::Number},      {"CHOOSE", 100, Gives::Choose},     {"ISREF", 105, Gives::Logical, 1},
    {"LOG", 109, Gives::Number},        {"CHAR", 111, Gives::Text, 1},         {"LOWER", 112, Gives::Text, 1},
    {"UPPER", 113, Gives::Text, 1},        {"PROPER", 114, Gives::Text, 1},       {"LEFT", 115, Gives::Text},
    {"RIGHT", 116, Gives::Text},        {"EXACT", 117, Gives::Logical, 2},     {"TRIM", 118, Gives::Text, 1},
    {"REPLACE", 119, Gives::Text, 4},      {"SUBSTITUTE", 120, Gives::Text},   {"CODE", 121, Gives::Number, 1},
    {"FIND", 124, Gives::Number},       {"ISERR", 126, Gives::Logical, 1},     {"ISTEXT", 127, Gives::Logical, 1},
    {"ISNUMBER", 128, Gives::Logical, 1},  {"ISBLANK", 129, Gives::Logical, 1},   {"T", 130, Gives::Text, 1},
    {"N", 131, Gives::Number, 1},          {"CLEAN", 162, Gives::Text, 1},        {"COUNTA", 169, Gives::Number},
    {"PRODUCT", 183, Gives::Number},    {"ISNONTEXT", 190, Gives::Logical, 1}, {"TRUNC", 197, Gives::Number},
    {"ISLOGICAL", 198, Gives::Logical, 1}, {"ROUNDUP", 212, Gives::Number, 2},    {"ROUNDDOWN", 213, Gives::Number, 2},
    {"TODAY", 221, Gives::Number, 0},      {"SUMPRODUCT", 228, Gives::Number}, {"FLOOR", 285, Gives::Number},
    {"CEILING", 288, Gives::Number},    {"CONCATENATE", 336, Gives::Text},  {"POWER", 337, Gives::Number, 2},
    {"SUMIF", 345, Gives::Number},      {"COUNTIF", 346, Gives::Number, 2},
    // Not in the old format's list: only by name.
    {"IFERROR", 0xFFFF, Gives::IfError}, {"IFNA", 0xFFFF, Gives::IfError},
};

// ---------------------------------------------------------------- the formula text

class Parser {
public:
    // Tokens are appended to out; parseFormulaText clears out before and after a failed parse.
    Parser(std::string_view s, int row, int col, Tokens& out) : s_(s), row_(row), col_(col), out_(out) {}

    // Succeeds only when one whole expression uses up the text: "1+2)" parses "1+2" and then fails
    // on the leftover ")".
    bool run() {
        skip();
        if (!comparison()) return false;
        skip();
        return i_ == s_.size();
    }

private:
    // Only space, newline, carriage return and tab count as blanks between tokens.
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // Skips blanks first, so after a true result s_[i_] is the matched character and callers step
    // past it with ++i_.
    bool at(char c) {
        skip();
        return i_ < s_.size() && s_[i_] == c;
    }
    void put(Token::Type t) {
        Token k;
        k.type = t;
        out_.push_back(k);
    }
    // Comparisons chain left to right: "1<2=TRUE" gives the tokens of 1 and 2, a Compare, then the
    // token of TRUE and another Compare.
    bool comparison() {
        if (!concat()) return false;
        for (;;) {
            skip();
            const std::string_view rest = s_.substr(i_);
            std::size_t n = 0;
            // Two-character operators are tried first, so "<=" is not read as "<" followed by an
            // operand starting with "=".
            if (rest.rfind("<>", 0) == 0 || rest.rfind("<=", 0) == 0 || rest.rfind(">=", 0) == 0) n = 2;
            else if (!rest.empty() && (rest[0] == '=' || rest[0] == '<' || rest[0] == '>')) n = 1;
            if (!n) return true;
            i_ += n;
            if (!concat()) return false;
            put(Token::Compare);
        }
    }
    // Each loop here and below reads one operand, then any number of operator-operand pairs, and
    // emits each operator after its right operand. That keeps the operators left-associative:
    // "1-2-3" becomes 1 2 − 3 −.
    bool concat() {
        if (!additive()) return false;
        while (at('&')) {
            ++i_;
            if (!additive()) return false;
            put(Token::Concat);
        }
        return true;
    }
    bool additive() {
        if (!term()) return false;
        while (at('+') || at('-')) {
            ++i_;
            if (!term()) return false;
            put(Token::Arith);
        }
        return true;
    }
    bool term() {
        if (!power()) return false;
        while (at('*') || at('/')) {
            ++i_;
            if (!power()) return false;
            put(Token::Arith);
        }
        return true;
    }
    // Power binds tighter than * and /, but looser than a sign. So "-2^2" is (−2)^2: unary takes
    // "-2" whole before power sees the "^".
    bool power() {
        if (!unary()) return false;
        while (at('^')) {
            ++i_;
            if (!unary()) return false;
            put(Token::Arith);
        }
        return true;
    }
    // A sign may repeat ("--A1") because unary calls itself; % binds tighter than a sign and may
    // repeat too ("5%%").
    bool unary() {
        if (at('-') || at('+')) {
            const bool minus = s_[i_] == '-';
            ++i_;
            if (!unary()) return false;
            put(minus ? Token::Negate : Token::Plus);
            return true;
        }
        if (!primary()) return false;
        while (at('%')) {
            ++i_;
            put(Token::Percent);
        }
        return true;
    }
    // Bytes of 0x80 and above count as name characters, so the bytes of a non-ASCII name stay
    // inside one word.
    static bool nameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '\\' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    // "A1", "$B$12": a cell of this sheet.
    static bool cellRef(std::string_view w, Token& t) {
        // Up to three column letters, at most 16384 (column XFD): "AB" gives 1*26+2 = 28. A fourth
        // letter stops the loop, and the digit check below then refuses the word.
        std::size_t i = 0;
        t.colAbs = i < w.size() && w[i] == '$';
        if (t.colAbs) ++i;
        int col = 0;
        std::size_t letters = 0;
        while (i < w.size() && std::isalpha(static_cast<unsigned char>(w[i])) && letters < 3) {
            col = col * 26 + (std::toupper(static_cast<unsigned char>(w[i])) - 'A' + 1);
            ++i;
            ++letters;
        }
        // A word of letters only ("A") fails here or at i == w.size(), so it falls through to a
        // name.
        if (!letters || col > 16384) return false;
        t.rowAbs = i < w.size() && w[i] == '$';
        if (t.rowAbs) ++i;
        if (i == w.size()) return false;
        // The row is checked while it is built, so a long run of digits stops at 1048576 instead
        // of overflowing; row 0 is refused.
        long row = 0;
        for (; i < w.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
            row = row * 10 + (w[i] - '0');
            if (row > 1048576) return false;
        }
        if (row < 1) return false;
        t.type = Token::Ref;
        t.row = int(row);
        t.col = col;
        return true;
    }
    // Reads one operand and emits its tokens. Operands whose value cannot be known from this sheet
    // alone (ranges, other sheets, arrays, names) all become OtherRef.
    bool primary() {
        skip();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '(') {
            ++i_;
            if (!comparison() || !at(')')) return false;
            ++i_;
            put(Token::Paren);
            return true;
        }
        if (c == '"') {
            // A doubled quote inside a string is a literal quote and does not end it: "a""b" is
            // one Text token. An unterminated string fails.
            for (++i_; i_ < s_.size(); ++i_) {
                if (s_[i_] != '"') continue;
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    ++i_;
                    continue;
                }
                ++i_;
                put(Token::Text);
                return true;
            }
            return false;
        }
        // Error text ends at the first character that is not a letter, digit or "/", taking one
        // trailing "!" or "?": "#N/A", "#DIV/0!", "#NAME?".
        if (c == '#') {  // an error constant ("#N/A", "#DIV/0!", "#REF!")
            ++i_;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '/')) ++i_;
            if (i_ < s_.size() && (s_[i_] == '!' || s_[i_] == '?')) ++i_;
            put(Token::Error);
            return true;
        }
        if (c == '{') {  // an array constant
            // The array's contents are not parsed, only skipped up to the first "}".
            const std::size_t end = s_.find('}', i_);
            if (end == std::string_view::npos) return false;
            i_ = end + 1;
            put(Token::OtherRef);
            return true;
        }
        if (c == '\'') {  // 'another sheet'!A1
            // The sheet name runs to the next quote, and a "!" must follow it; the reference after
            // it is skipped as name characters and colons.
            const std::size_t end = s_.find('\'', i_ + 1);
            if (end == std::string_view::npos) return false;
            i_ = end + 1;
            if (!at('!')) return false;
            ++i_;
            while (i_ < s_.size() && (nameChar(s_[i_]) || s_[i_] == ':')) ++i_;
            put(Token::OtherRef);
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            // Only its kind counts: the length of "12", "1.5", "2E-3".
            std::size_t n = 0;
            while (i_ + n < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_ + n])) || s_[i_ + n] == '.')) ++n;
            // The exponent is taken only when a digit follows "E" and its optional sign; otherwise
            // the "E" is left unread, and the parse fails later because text remains.
            if (i_ + n < s_.size() && (s_[i_ + n] == 'E' || s_[i_ + n] == 'e')) {
                std::size_t e = n + 1;
                if (i_ + e < s_.size() && (s_[i_ + e] == '+' || s_[i_ + e] == '-')) ++e;
                if (i_ + e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + e]))) {
                    n = e;
                    while (i_ + n < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + n]))) ++n;
                }
            }
            // A row range ("1:3") is a reference.
            if (i_ + n < s_.size() && s_[i_ + n] == ':') {
                // Both the start row and the rest of the range become a single OtherRef.
                i_ += n + 1;
                while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
                put(Token::OtherRef);
                return true;
            }
            i_ += n;
            put(Token::Number);
            return true;
        }
        if (!nameChar(c)) return false;
        const std::size_t start = i_;
        while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        std::string word(s_.substr(start, i_ - start));
        // Only a "(" straight after the name makes a function call; with a blank in between, the
        // word is read as a name.
        if (i_ < s_.size() && s_[i_] == '(') {  // a function
            ++i_;
            std::string name = word;
            for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            // "_XLFN._XLWS." is tried before "_XLFN.", since removing the shorter prefix first
            // would leave "_XLWS." on the name. "_xlfn.IFERROR" thus matches IFERROR.
            for (const char* prefix : {"_XLFN._XLWS.", "_XLFN.", "COM.MICROSOFT."})
                if (name.rfind(prefix, 0) == 0) name.erase(0, std::string_view(prefix).size());
            int argc = 0;
            // "F()" has no arguments; "F(,1)" has two, the first a Missing token.
            if (at(')')) {
                ++i_;
            } else {
                for (;;) {
                    // An empty argument pushes a Missing token so that it still counts toward
                    // argc, and classify pops the right number of values.
                    if (at(',') || at(')')) {
                        put(Token::Missing);
                    } else if (!comparison()) {
                        return false;
                    }
                    ++argc;
                    if (at(',')) {
                        ++i_;
                        continue;
                    }
                    if (!at(')')) return false;
                    ++i_;
                    break;
                }
            }
            // argc is stored in a uint8_t, so more than 255 arguments cannot be held and the parse
            // fails.
            if (argc > 255) return false;
            Token t;
            t.type = Token::Function;
            t.gives = functionGives(name);
            t.argc = std::uint8_t(argc);
            out_.push_back(t);
            return true;
        }
        if (i_ < s_.size() && s_[i_] == '!') {  // Sheet2!A1
            ++i_;
            while (i_ < s_.size() && (nameChar(s_[i_]) || s_[i_] == ':')) ++i_;
            put(Token::OtherRef);
            return true;
        }
        Token t;
        // A cell followed by ":" is a range; its first cell's Ref token is dropped and the whole
        // range becomes one OtherRef.
        if (cellRef(word, t)) {
            if (i_ < s_.size() && s_[i_] == ':') {  // a range
                ++i_;
                while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
                put(Token::OtherRef);
                return true;
            }
            out_.push_back(t);
            return true;
        }
        std::string upper = word;
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // TRUE and FALSE without parentheses are constants; written with "()" they are function
        // calls and were handled above.
        if (upper == "TRUE" || upper == "FALSE") {
            put(Token::Logical);
            return true;
        }
        // A name, a column range ("A:B") or a structured reference.
        if (i_ < s_.size() && (s_[i_] == ':' || s_[i_] == '[')) {
            // After "[", the skip runs to the matching "]"; after ":", only name characters
            // follow.
            const char close = s_[i_] == '[' ? ']' : 0;
            ++i_;
            if (close) {
                const std::size_t end = s_.find(close, i_);
                if (end == std::string_view::npos) return false;
                i_ = end + 1;
            }
            while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        }
        put(Token::OtherRef);
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    [[maybe_unused]] int row_, col_;
    Tokens& out_;
};

// Gives the kind two values share, or Unknown when they differ: Number and Number give Number,
// Number and Text give Unknown.
Kind both(Kind a, Kind b) { return a == b ? a : Kind::Unknown; }

}  // namespace

// The match is exact and case-sensitive, so callers pass the upper-case name with prefixes
// stripped; a name not in kFunctions gives Gives::Unknown.
Gives functionGives(std::string_view name) {
    for (const Function& f : kFunctions)
        if (name == f.name) return f.gives;
    return Gives::Unknown;
}

// On a miss, gives and fixedArgs are left unchanged and the result is false.
bool functionById(unsigned id, Gives& gives, int& fixedArgs) {
    for (const Function& f : kFunctions)
        if (f.id == id) {
            gives = f.gives;
            fixedArgs = f.args;
            return true;
        }
    return false;
}

// The 8192-byte limit is checked before any parsing. On failure out is emptied, so a caller never
// sees part of a formula's tokens.
bool parseFormulaText(std::string_view text, int row, int col, Tokens& out) {
    out.clear();
    // A formula of a megabyte is none a book of the program holds.
    if (text.size() > 8192) return false;
    Parser p(text, row, col, out);
    if (p.run()) return true;
    out.clear();
    return false;
}

// Only relative parts move: "$A1" moved by (dr 2, dc 3) stays in column 1 and goes to row 1+2 = 3.
Tokens movedTokens(const Tokens& tokens, int dr, int dc) {
    Tokens moved = tokens;
    for (Token& t : moved) {
        if (t.type != Token::Ref) continue;
        if (!t.rowAbs) t.row += dr;
        if (!t.colAbs) t.col += dc;
        // A reference moved above row 1 or left of column 1 is kept as OtherRef, so classify
        // treats its kind as unknown.
        if (t.row < 1 || t.col < 1) t.type = Token::OtherRef;
    }
    return moved;
}

// One word a token: n s l e _ x - + % a & c o ( ? as the type, r<row>,<col>
// for a cell, f<gives>/<argc> for a function.
std::string writeTokens(const Tokens& tokens) {
    std::string line;
    for (const Token& t : tokens) {
        if (!line.empty()) line += ' ';
        // A token's letter is its Type's index in this string, so the string must follow the
        // enum's order. readTokens uses the same string.
        static const char kTypes[] = "nsle_rx-+%a&co(f?";
        switch (t.type) {
            // A cell writes its row then its column, "B3" as "r3,2". A function writes its Gives
            // as a number and its argument count, SUM of two arguments as "f<gives>/2".
            case Token::Ref: line += 'r' + std::to_string(t.row) + ',' + std::to_string(t.col); break;
            case Token::Function: line += 'f' + std::to_string(int(t.gives)) + '/' + std::to_string(int(t.argc)); break;
            default: line += kTypes[t.type]; break;
        }
    }
    return line;
}

// Each word is a single type letter, an "r" word or an "f" word. A word of any other form, or an
// empty word from a doubled or leading space, fails the whole line.
bool readTokens(std::string_view line, Tokens& out) {
    out.clear();
    static const std::string_view kTypes = "nsle_rx-+%a&co(f?";
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        const std::string word(line.substr(i, end - i));
        i = end + 1;
        if (word.empty()) return false;
        Token t;
        // Two whole numbers after the token's letter, split by `sep`.
        int x = 0, y = 0;
        // Each number takes at most 8 digits, so an int cannot overflow. The separator must come
        // between the two numbers, and nothing may follow the second: "r3,2x" fails.
        const auto pair = [&](char sep) {
            std::size_t k = 1;
            const auto whole = [&](int& v) {
                const std::size_t from = k;
                v = 0;
                while (k < word.size() && std::isdigit(static_cast<unsigned char>(word[k])) && k - from < 8)
                    v = v * 10 + (word[k++] - '0');
                return k > from;
            };
            if (!whole(x) || k >= word.size() || word[k++] != sep || !whole(y)) return false;
            return k == word.size();
        };
        if (word[0] == 'r') {
            // Row and column must both be at least 1, the same rule cellRef and movedTokens keep.
            if (!pair(',') || x < 1 || y < 1) return false;
            t.type = Token::Ref;
            t.row = x;
            t.col = y;
        } else if (word[0] == 'f') {
            // The Gives number may not exceed Gives::Unknown's value, and the argument count may
            // not exceed 255, the most a uint8_t holds.
            if (!pair('/') || x > int(Gives::Unknown) || y > 255) return false;
            t.type = Token::Function;
            t.gives = Gives(x);
            t.argc = std::uint8_t(y);
        } else {
            const std::size_t k = kTypes.find(word[0]);
            if (word.size() != 1 || k == std::string_view::npos) return false;
            t.type = Token::Type(k);
        }
        out.push_back(t);
    }
    return true;
}

// Each operand pushes its kind and each operator pops its operands. A stack that runs short, or
// that ends with other than exactly one value, gives Unknown.
Kind classify(const Tokens& tokens, const std::function<Kind(int row, int col)>& cellKind) {
    std::vector<Kind> stack;
    const auto pop = [&](Kind& k) {
        if (stack.empty()) return false;
        k = stack.back();
        stack.pop_back();
        return true;
    };
    for (const Token& t : tokens) {
        Kind a = Kind::Unknown, b = Kind::Unknown;
        switch (t.type) {
            case Token::Number: stack.push_back(Kind::Number); break;
            case Token::Text: stack.push_back(Kind::Text); break;
            case Token::Logical: stack.push_back(Kind::Logical); break;
            case Token::Error:
            case Token::Missing:
            case Token::OtherRef: stack.push_back(Kind::Unknown); break;
            // An empty cellKind callback leaves every cell's kind unknown.
            case Token::Ref: stack.push_back(cellKind ? cellKind(t.row, t.col) : Kind::Unknown); break;
            // A sign keeps a logical a logical (a spreadsheet shows -(1=1)
            // and --(1=1) as TRUE); a number stays a number; a sign over a
            // text gives a number or an error, which is not known here.
            case Token::Negate:
            case Token::Percent:
                if (!pop(a)) return Kind::Unknown;
                stack.push_back(a == Kind::Number || a == Kind::Logical ? a : Kind::Unknown);
                break;
            case Token::Plus:
            case Token::Paren:
                if (!pop(a)) return Kind::Unknown;
                stack.push_back(a);
                break;
            case Token::Arith:
            case Token::Concat:
            case Token::Compare:
            case Token::RefOp:
                // b is the right operand and is popped first. The result depends only on the
                // operator: arithmetic always gives a number, & gives text and a comparison gives
                // a logical.
                if (!pop(b) || !pop(a)) return Kind::Unknown;
                stack.push_back(t.type == Token::Arith     ? Kind::Number
                                : t.type == Token::Concat  ? Kind::Text
                                : t.type == Token::Compare ? Kind::Logical
                                                           : Kind::Unknown);
                break;
            case Token::Function: {
                // The last argc kinds on the stack are this call's arguments, with args[0] as the
                // first argument.
                if (stack.size() < t.argc) return Kind::Unknown;
                const std::vector<Kind> args(stack.end() - t.argc, stack.end());
                stack.resize(stack.size() - t.argc);
                Kind k = Kind::Unknown;
                switch (t.gives) {
                    case Gives::Number: k = Kind::Number; break;
                    case Gives::Text: k = Kind::Text; break;
                    case Gives::Logical: k = Kind::Logical; break;
                    // IF(c, x) gives FALSE when c does not hold.
                    case Gives::If:
                        if (args.size() == 2) k = both(args[1], Kind::Logical);
                        else if (args.size() == 3) k = both(args[1], args[2]);
                        break;
                    case Gives::Choose:
                        // args[0] is the index; the result is known only when every choice after
                        // it has the same kind.
                        if (args.size() >= 2) {
                            k = args[1];
                            for (std::size_t i = 2; i < args.size(); ++i) k = both(k, args[i]);
                        }
                        break;
                    case Gives::IfError:
                        // Both the value and its fallback must have the same kind: IFERROR(1,"x")
                        // gives Unknown.
                        if (args.size() == 2) k = both(args[0], args[1]);
                        break;
                    case Gives::Unknown: break;
                }
                stack.push_back(k);
                break;
            }
            // An Unread token means the formula was not fully read, so its kind is never guessed.
            case Token::Unread: return Kind::Unknown;
        }
    }
    return stack.size() == 1 ? stack.back() : Kind::Unknown;
}

}  // namespace movra::formula
