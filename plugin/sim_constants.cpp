// The image's constants and formulas, loaded into the work memory at Init as
// a firmware does before its first pass.
//
// The compiler puts the nets that constants drive first in their typed area,
// in the order of their pool: float net i holds float constant i, s32 net i
// 32-bit constant i, s16 net i 16-bit constant i. The formulas follow the
// 16-bit constants: the image's 16-bit constant table ends with one pointer
// per formula (its byte code), and the nets of the formulas follow the 16-bit
// constant nets in the same order.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "sim_firmware.h"

namespace simfw {

namespace {

constexpr std::uint8_t kEnd = 0xFF;
constexpr std::size_t kMaxSteps = 16;

struct Step {
    std::uint8_t a, op, b;
};

// The steps of the formula code at `at`, and the offset where the next code
// may begin (one zero byte pads a code that ends at an odd offset); false
// when no well-formed code stands there.
bool readCode(std::uint32_t at, std::vector<Step>& steps, std::uint32_t& next) {
    const Sim& s = sim();
    steps.clear();
    while (at < s.imageSize && s.image[at] != kEnd) {
        if (steps.size() == kMaxSteps || std::uint64_t(at) + 3 > s.imageSize) return false;
        const Step st{s.image[at], s.image[at + 1], s.image[at + 2]};
        const auto operandOk = [&](std::uint8_t v) { return v < 4 || (v >= 8 && v - 8u < steps.size()); };
        if (st.op < 1 || st.op > 18 || !operandOk(st.a) || !operandOk(st.b)) return false;
        steps.push_back(st);
        at += 3;
    }
    if (at >= s.imageSize || steps.empty()) return false;
    next = at + 1;
    if (next % 2) {
        if (next >= s.imageSize || s.image[next] != 0) return false;
        ++next;
    }
    return true;
}

std::uint32_t pointerAt(std::uint32_t table, std::uint32_t k) {
    const Sim& s = sim();
    return s.adr32 ? rd32(s.image + table + 4 * k) : rd16(s.image + table + 2 * k);
}

// The number of formulas at the end of the 16-bit constant table of `count`
// entries at `table`: the longest run of last entries that point at codes
// lying one after another and ending where the function table begins. (The
// header counts the constants and the formulas together.)
std::uint32_t formulaCount(std::uint32_t table, std::uint32_t count) {
    const Sim& s = sim();
    const std::uint32_t w = s.adr32 ? 4 : 2;
    std::vector<Step> steps;
    for (std::uint32_t n = count; n > 0; --n) {
        const std::uint64_t first = std::uint64_t(table) + 2ull * (count - n);
        if (first + std::uint64_t(w) * n > s.imageSize) continue;
        bool ok = true;
        std::uint32_t end = pointerAt(std::uint32_t(first), 0);
        for (std::uint32_t k = 0; ok && k < n; ++k)
            ok = pointerAt(std::uint32_t(first), k) == end && readCode(end, steps, end);
        if (ok && end == hdr(Hdr::PntFunc)) return n;
    }
    return 0;
}

// A division or remainder by zero gives 0, as the simulation's choice for what
// the target leaves undefined, and the formula goes on with it; `divByZero`
// tells that it happened.
std::int32_t evaluate(const std::vector<Step>& steps, const std::array<std::int32_t, 4>& in, bool& divByZero) {
    std::vector<std::int32_t> r;
    divByZero = false;
    const auto val = [&](std::uint8_t v) { return v < 4 ? in[v] : r[v - 8]; };
    for (const Step& st : steps) {
        const std::int64_t a = val(st.a), b = val(st.b);
        std::int64_t x = 0;
        switch (st.op) {
        case 1: x = a * b; break;
        case 2:
        case 3:
            if (b == 0) {
                divByZero = true;
                x = 0;
            } else {
                x = st.op == 2 ? a / b : a % b;
            }
            break;
        case 4: x = a + b; break;
        case 5: x = a - b; break;
        case 6: x = std::int64_t(std::uint32_t(a) << (b & 31)); break;
        case 7: x = std::int32_t(a) >> (b & 31); break;
        case 8: x = a < b; break;
        case 9: x = a <= b; break;
        case 10: x = a >= b; break;
        case 11: x = a == b; break;
        case 12: x = a != b; break;
        case 13: x = a & b; break;
        case 14: x = a | b; break;
        case 15: x = a ^ b; break;
        case 16: x = a && b; break;
        case 17: x = a || b; break;
        case 18: x = !b; break;  // unary: its operand is the second one
        }
        r.push_back(std::int32_t(std::uint32_t(std::uint64_t(x))));  // 32-bit arithmetic wraps
    }
    return r.back();
}

// The formula as the user wrote it, from its code: every step but the last
// in brackets, so "((A-B)*C)/A" reads back as written.
std::string formulaText(const std::vector<Step>& steps) {
    static const char* const ops[] = {"*", "/", "%", "+", "-", "<<", ">>", "<", "<=", ">=", "==", "!=", "&", "|", "^", "&&", "||", "!"};
    std::vector<std::string> r;
    const auto operand = [&](std::uint8_t v) { return v < 4 ? std::string(1, char('A' + v)) : "(" + r[v - 8] + ")"; };
    for (const Step& st : steps) {
        const std::string op = ops[st.op - 1];
        r.push_back(st.op == 18 ? op + operand(st.b) : operand(st.a) + op + operand(st.b));
    }
    return r.back();
}

// Puts the lines into ErrorText, which a successful Init leaves as its
// warnings, one a line: as many as fit, then how many more there are.
void putWarnings(const std::vector<std::string>& lines) {
    char* text = sim().iface.ErrorText;
    constexpr std::size_t room = sizeof sim().iface.ErrorText - 1;
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string more = "Деление на ноль ещё в формулах: " + std::to_string(lines.size() - k);
        const bool last = k + 1 == lines.size();
        const std::size_t need = out.size() + (out.empty() ? 0 : 1) + lines[k].size();
        if (need > room || (!last && need + 1 + more.size() > room)) {
            if (out.size() + 1 + more.size() <= room) out += (out.empty() ? "" : "\n") + more;
            break;
        }
        out += (out.empty() ? "" : "\n") + lines[k];
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
}

}  // namespace

std::int32_t loadConstants() {
    const Sim& s = sim();
    const std::uint32_t header = s.adr32 ? 180 : 92;
    const auto load = [&](std::uint32_t from, std::uint32_t count, std::uint32_t width, std::uint32_t area) -> std::int32_t {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = std::uint64_t(from) + std::uint64_t(width) * i;
            if (at + width > s.imageSize) return fail("Таблица констант вне образа прошивки!");
            const std::uint32_t a = area + width * i;
            if (!wordValid(a, width)) return fail("Ошибка адреса константы Num = " + std::to_string(tmsOffset(a)));
            if (width == 4)
                wr32(wordPtr(a), rd32(s.image + at));
            else
                wr16(wordPtr(a), rd16(s.image + at));
        }
        return 0;
    };
    const std::uint32_t nFloat = hdr(Hdr::QuantityConstFloat), nS32 = hdr(Hdr::QuantityConstS32);
    if (const std::int32_t st = load(hdr(Hdr::PntConstFloat), nFloat, 4, hdr(Hdr::PntFloat))) return st;
    if (const std::int32_t st = load(hdr(Hdr::PntConstS32), nS32, 4, hdr(Hdr::PntS32))) return st;

    // The 16-bit table follows the other two directly, also when it holds
    // formula pointers only (its offset field is then 0).
    const std::uint32_t table = hdr(Hdr::PntConstS16) ? hdr(Hdr::PntConstS16) : header + 4 * (nFloat + nS32);
    const std::uint32_t count = hdr(Hdr::QuantityConstS16);
    const std::uint32_t formulas = formulaCount(table, count);
    const std::uint32_t words = count - formulas;
    const std::uint32_t area = hdr(Hdr::PntS16);
    if (const std::int32_t st = load(table, words, 2, area)) return st;

    // A formula's inputs A to D are the first four 16-bit constants (0 when
    // there are fewer); it is computed in 32 bits and its net takes the low
    // 16 bits of the result. A division by zero does not stop the start: the
    // formula takes 0 and a warning names it with its inputs.
    std::array<std::int32_t, 4> in{};
    for (std::uint32_t i = 0; i < 4 && i < words; ++i) in[i] = std::int16_t(rd16(s.image + table + 2 * i));
    const std::uint32_t pointers = table + 2 * words;
    std::vector<Step> steps;
    std::vector<std::string> warnings;
    for (std::uint32_t k = 0; k < formulas; ++k) {
        std::uint32_t next = 0;
        readCode(pointerAt(pointers, k), steps, next);
        const std::uint32_t a = area + 2 * (words + k);
        if (!wordValid(a, 2)) return fail("Ошибка адреса формулы Num = " + std::to_string(tmsOffset(a)));
        bool divByZero = false;
        const std::int32_t v = evaluate(steps, in, divByZero);
        if (divByZero)
            warnings.push_back("Деление на ноль в формуле " + formulaText(steps) + " при A=" + std::to_string(in[0]) +
                               ", B=" + std::to_string(in[1]) + ", C=" + std::to_string(in[2]) + ", D=" +
                               std::to_string(in[3]) + ", её значение " + std::to_string(std::int16_t(v)) +
                               ":Num = " + std::to_string(tmsOffset(a)));
        wr16(wordPtr(a), std::uint16_t(v));
    }
    putWarnings(warnings);
    return 0;
}

}  // namespace simfw
