#include "compiler/formula_encoder.h"

#include <QRegularExpression>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "compiler/component_model.h"
#include "core/units_constants.h"
#include "platform/strict_field.h"

namespace movra {

const FormulaRow FormulaTable[FormulaRowCount] = {
    {u"((A-B)*C)/A", u"0-1;8*2;9/0"},
    {u"((B-C)*D)/A", u"1-2;8*3;9/0"},
    {u"!(A==B)", u"0==1;8!8"},
};

const StateConst StateConstTable[StateConstCount] = {
    {u"REQUEST_OK", 0},
    {u"REQUEST_STOP_MASK", 1},
    {u"REQUEST_APV_MASK", 2},
    {u"REQUEST_NormWait_MASK", 4},
    {u"REQUEST_PUSK_MASK", 8},
    {u"SELECT_MODE_STOP", 0},
    {u"FAIL_MODE_STOP", 1},
};

namespace {

const char16_t* const kOperators[] = {
    u"*", u"/", u"%", u"+", u"-", u"<<", u">>", u"<", u"<=", u">=", u"==", u"!=", u"&", u"|", u"^", u"&&", u"||", u"!",
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Writes one code byte (and its high byte in the wide form) at pos.
void put(std::uint8_t* buf, int& pos, int lastIndex, std::uint8_t b, bool wide) {
    if (pos <= lastIndex) buf[pos] = b;
    ++pos;
    if (wide) {
        if (pos <= lastIndex) buf[pos] = 0;
        ++pos;
    }
}

// A decimal number as the user may write it: an optional sign, digits with
// one "." or "," between or before them, an optional exponent. Blanks around
// it are allowed.
bool parseDecimal(const QString& text, double& out) {
    static const QRegularExpression re(QStringLiteral(u"^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    constexpr double most = std::numeric_limits<double>::max();
    return parseRealField(t, -most, most, out) == FieldFault::None;
}

int edIzmConstPosition(const QString& name) {
    for (int k = 0; k < EdIzmConstCount; ++k)
        if (name == QStringView(EdIzmConst[static_cast<std::size_t>(k)].name)) return k;
    return -1;
}

int stateConstPosition(const QString& name) {
    for (int k = 0; k < StateConstCount; ++k)
        if (name == QStringView(StateConstTable[k].name)) return k;
    return -1;
}

}  // namespace

int FormulaOperatorCode(QStringView op) {
    for (int k = 0; k < int(std::size(kOperators)); ++k)
        if (op == QStringView(kOperators[k])) return k + 1;
    return 0;
}

bool EncodeFormulaStep(QStringView step, std::uint8_t* buf, int& pos, int lastIndex, bool wide) {
    int state = 1;  // 1 first operand, 2 operator, 3 second operand, 4 done
    qsizetype k = 0;
    while (k < step.size()) {
        if (isDigit(step[k])) {
            // A run of digits; its value saturates so a long run cannot overflow.
            int value = 0;
            while (k < step.size() && isDigit(step[k])) {
                value = std::min(value * 10 + (step[k].unicode() - u'0'), 1000);
                ++k;
            }
            if (value > 255) continue;  // writes nothing, state unchanged
            if (state != 1 && state != 3) return false;
            put(buf, pos, lastIndex, static_cast<std::uint8_t>(value), wide);
            ++state;
            continue;
        }
        if (state != 2) return false;
        qsizetype len = 1;
        if (k + 1 < step.size() && !isDigit(step[k + 1])) len = 2;
        const int code = FormulaOperatorCode(step.mid(k, len));
        if (code == 0) return false;
        put(buf, pos, lastIndex, static_cast<std::uint8_t>(code), wide);
        state = 3;
        k += len;
    }
    return state == 4;
}

int EncodeFormula(const QString& text, std::uint8_t* buf, int lastIndex, bool wide) {
    const FormulaRow* row = nullptr;
    for (const FormulaRow& r : FormulaTable)
        if (text == QStringView(r.text)) row = &r;
    if (!row) return 0;
    int pos = 0;
    const QString steps = QString::fromUtf16(row->steps);
    for (const QString& step : steps.split(u';')) {
        if (!EncodeFormulaStep(step, buf, pos, lastIndex, wide)) return 0;
    }
    put(buf, pos, lastIndex, 0xFF, false);
    if (wide) put(buf, pos, lastIndex, 0xFF, false);
    // A code that did not fit the buffer is no code.
    return pos <= lastIndex + 1 ? pos : 0;
}

QByteArray EncodeFormula(const QString& text, bool wide) {
    std::uint8_t buf[255];
    const int n = EncodeFormula(text, buf, int(sizeof buf) - 1, wide);
    return QByteArray(reinterpret_cast<const char*>(buf), n);
}

bool ParseConstValue(const QString& text, std::uint8_t pinType, std::uint32_t& value, QString* refusal) {
    if (refusal) refusal->clear();
    double number = 0;
    int position = -1;  // table position of a named constant
    if (parseDecimal(text, number)) {
        // a plain number
    } else if (const qsizetype open = text.indexOf(u'('); open >= 0) {
        QString name = text.left(open);
        if (name.endsWith(u'|')) name.chop(1);
        const qsizetype close = text.indexOf(u')', open + 1);
        const QString digits = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
        if (!parseDecimal(digits, number)) return false;
        position = edIzmConstPosition(name);
        if (position < 0) return false;
    } else {
        position = stateConstPosition(text);
        if (position < 0) return false;
        number = StateConstTable[position].value;
    }

    // A value the net cannot hold exactly is refused with the reason, never
    // wrapped, rounded or overflowed into another one.
    const auto refuse = [&](const QString& why) {
        if (refusal) *refusal = why;
        return false;
    };
    const auto integer = [&](FieldRange range, const QString& what) -> std::optional<std::int64_t> {
        if (number != std::trunc(number)) {
            refuse(QStringLiteral(u"дробное число в целой цепи"));
            return std::nullopt;
        }
        if (number < double(range.min) || number > double(range.max)) {
            refuse(QStringLiteral(u"%1 вне пределов, %2").arg(what, fieldRangeText(range)));
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    };
    switch (pinType) {
    case nettype::Float: {
        const float f = static_cast<float>(number);
        if (!std::isfinite(f))
            return refuse(QStringLiteral(u"по модулю больше наибольшего числа FLOAT (%1)").arg(double(FLT_MAX), 0, 'g', 9));
        // A denormal is flushed to zero by the drive's floating-point unit.
        if (number != 0 && std::fabs(f) < FLT_MIN)
            return refuse(QStringLiteral(u"по модулю меньше наименьшего числа FLOAT (%1)").arg(double(FLT_MIN), 0, 'g', 9));
        value = std::bit_cast<std::uint32_t>(f);
        return true;
    }
    case nettype::S32: {
        const auto v = integer(kField32, QStringLiteral(u"число"));
        if (!v) return false;
        value = static_cast<std::uint32_t>(*v);
        return true;
    }
    case nettype::S16: {
        // A named constant's number goes into the high byte of the word, its
        // table position into the low one.
        const auto v = position < 0 ? integer(kField16, QStringLiteral(u"число"))
                                    : integer(kFieldU8, QStringLiteral(u"число старшего байта"));
        if (!v) return false;
        const std::uint32_t low = static_cast<std::uint32_t>(*v) & 0xFFFFu;
        value = position < 0 ? low : (low << 8) + static_cast<std::uint32_t>(position);
        return true;
    }
    case nettype::Bit: {
        // A bit net gets no word: the value is only checked, as on a word
        // net, so that a constant saying something no bit can hold is named.
        if (!integer(FieldRange{0, 1}, QStringLiteral(u"бит"))) return false;
        value = 0;
        return true;
    }
    default:
        value = 0;
        return true;
    }
}

int BuildConstPool(std::vector<std::uint32_t>& pool, const std::vector<int>& sortedConsts) {
    auto& comps = netlist().TblOpisComponentAll;
    pool.clear();
    for (int c : sortedConsts) {
        auto& k = comps[static_cast<std::size_t>(c)];
        const auto v = static_cast<std::uint32_t>(k.ConstValue);
        if (pool.empty() || pool.back() != v) pool.push_back(v);
        k.ConstIndex = static_cast<std::int32_t>(pool.size()) - 1;
    }
    return static_cast<int>(pool.size());
}

}  // namespace movra
