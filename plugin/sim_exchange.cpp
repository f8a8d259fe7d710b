// Modbus RTU requests on the simulated drive.
//
// Parameters are addressed two ways, as on the drive:
// - linear: register 0x4000 + i (i < 0x4000) is parameter i of the parameter
//   table, the work-memory word that the image's descriptor i addresses;
// - by group: register r below 0x4000 is the parameter of group r / 128 with
//   number r % 128 in it, looked up in the image's group tables.
// The high word of a 32-bit or float parameter is an entry of its own (the next
// index, and the next number in the group), so a pair takes two consecutive
// registers either way. Setpoints may be written, current values not; a
// one-register setpoint value outside its descriptor's limits (unless both
// are 0: no limits) gets exception 3, and so does a two-register setpoint
// whose value, both halves taken as one, lies outside the limits of its pair.
// Registers from 0x8000 address the whole work memory as 16-bit words from its
// first byte (a debugging window onto it); they may be read and written.
//
// Answered: 0x03 read holding registers, 0x06 write one register, 0x10 write
// registers, 0x2B/0x0E read device identification (the image's
// identification block). Anything else gets exception 1.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sim_files.h"
#include "sim_firmware.h"

namespace simfw {

namespace {

constexpr std::uint32_t kLinearBase = 0x4000;
constexpr std::uint32_t kRawBase = 0x8000;

// The work-memory byte of register r, or null when r names nothing; `param`
// receives the parameter the register belongs to (-1 for the raw window).
std::uint8_t* registerPtr(std::uint32_t r, bool forWrite, std::int64_t* param = nullptr) {
    const Sim& s = sim();
    if (param) *param = -1;
    if (!s.ready) return nullptr;
    if (r >= kRawBase) {
        const std::uint64_t off = std::uint64_t(r - kRawBase) * 2;
        return off + 2 <= s.sizeAllPrm ? s.workMem + off : nullptr;
    }
    const std::int64_t i = r >= kLinearBase ? std::int64_t(r - kLinearBase) : parameterOfCode(r);
    if (i < 0 || i >= std::int64_t(parameterCount())) return nullptr;
    if (forWrite && i >= std::int64_t(setpointCount())) return nullptr;
    if (param) *param = i;
    const std::uint32_t a = descriptorAddress(std::uint32_t(i));
    return wordValid(a, 2) ? wordPtr(a) : nullptr;
}

// Display formats whose value takes two registers; their limits are not
// checked word by word.
bool twoRegisterFormat(std::uint32_t format) {
    switch (format) {
        case 6: case 7: case 8: case 9: case 13: case 15: case 18: return true;
        default: return false;
    }
}

// A drive refuses a setpoint value outside the limits of its descriptor (the
// limit words themselves, or with the "limits from variables" flag the
// work-memory words they address). Signed for the int16 format, else unsigned.
// A one-register parameter only; the high word of a pair (format 0 after a
// two-register one) and the raw window pass.
bool withinLimits(std::int64_t param, std::uint16_t value) {
    if (param < 0) return true;
    const std::uint32_t i = std::uint32_t(param);
    const std::uint32_t flags = descriptorFlags(i);
    const std::uint32_t format = flags & 0x1F;
    if (format == 0 || twoRegisterFormat(format)) return true;
    std::uint16_t low = 0, high = 0;
    // A descriptor whose limits are both 0 has none: a netlist without limits builds it.
    if (!descriptorLimits(i, low, high) || (low == 0 && high == 0)) return true;
    if (flags & 0x40000u) {
        if (!wordValid(low, 2) || !wordValid(high, 2)) return true;
        low = rd16(wordPtr(low));
        high = rd16(wordPtr(high));
    }
    const bool isSigned = format == 3;
    double lo = isSigned ? std::int16_t(low) : low, hi = isSigned ? std::int16_t(high) : high;
    // A based setpoint's register holds its base's units while its limits are
    // image words: they are judged in the register's units.
    lo = registerUnits(i, lo);
    hi = registerUnits(i, hi);
    const double v = isSigned ? double(std::int16_t(value)) : double(value);
    return v >= lo && v <= hi;
}

// A two-register setpoint's value, low word and high word, judged whole
// against the limits of its two descriptors (the low record's limit words
// and its high record's), as the value it makes: a float, a signed 32-bit
// number, else unsigned. Limits of 0 in all four words mean none.
bool pairWithinLimits(std::uint32_t low, std::uint16_t lo, std::uint16_t hi) {
    const std::uint32_t format = descriptorFlags(low) & 0x1F;
    std::uint16_t lowLo = 0, highLo = 0, lowHi = 0, highHi = 0;
    if (!descriptorLimits(low, lowLo, highLo)) return true;
    descriptorLimits(low + 1, lowHi, highHi);
    if (lowLo == 0 && highLo == 0 && lowHi == 0 && highHi == 0) return true;
    if (descriptorFlags(low) & 0x40000u) return true;  // limits from variables: a word each, not a pair
    auto value = [format](std::uint16_t l, std::uint16_t h) -> double {
        const std::uint32_t v = std::uint32_t(l) | std::uint32_t(h) << 16;
        if (format == 6) {
            float f = 0;
            std::memcpy(&f, &v, sizeof f);
            return double(f);
        }
        if (format == 7) return double(std::int32_t(v));
        return double(v);
    };
    const double v = value(lo, hi), a = value(lowLo, lowHi), b = value(highLo, highHi);
    if (std::isnan(v)) return false;
    return v >= a && v <= b;
}

// Whether register `param` is the low or high record of a two-register setpoint.
bool pairLow(std::int64_t param) {
    return param >= 0 && twoRegisterFormat(descriptorFlags(std::uint32_t(param)) & 0x1F) &&
           std::uint32_t(param) + 1 < parameterCount();
}
bool pairHigh(std::int64_t param) {
    return param > 0 && (descriptorFlags(std::uint32_t(param)) & 0x1F) == 0 && pairLow(param - 1);
}

ExchangeHandler& handlerSlot(std::uint8_t function) {
    static ExchangeHandler handlers[256] = {};
    return handlers[function];
}

// A default identification block for an image without one.
std::string defaultIdent() {
    const std::string vendor = "Movra", product = "SIMFW", version = "ver  1.000";
    std::string b = {char(0x2B), char(0x0E), 0x01, 0x01, 0x00, 0x00, 0x03};
    for (const auto& [id, text] : {std::pair{0, vendor}, std::pair{1, product}, std::pair{2, version}}) {
        b += char(id);
        b += char(text.size());
        b += text;
    }
    return b;
}

std::uint8_t readRegisters(std::uint8_t* f, std::uint32_t len) {
    if (len != 8) return exception(f, exValue);
    const std::uint16_t start = be16(f + 2), count = be16(f + 4);
    if (count < 1 || count > 125) return exception(f, exValue);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!registerPtr(start + i, false)) return exception(f, exAddress);
    f[2] = std::uint8_t(count * 2);
    for (std::uint32_t i = 0; i < count; ++i) putBe16(f + 3 + 2 * i, rd16(registerPtr(start + i, false)));
    return finish(f, 3 + count * 2);
}

std::uint8_t writeRegister(std::uint8_t* f, std::uint32_t len) {
    if (len != 8) return exception(f, exValue);
    std::int64_t param = -1;
    std::uint8_t* p = registerPtr(be16(f + 2), true, &param);
    if (!p) return exception(f, exAddress);
    if (!withinLimits(param, be16(f + 4))) return exception(f, exValue);
    // One half of a pair makes a value with the other half the drive holds.
    const std::uint16_t v = be16(f + 4);
    if (pairLow(param)) {
        const std::uint32_t a = descriptorAddress(std::uint32_t(param) + 1);
        if (wordValid(a, 2) && !pairWithinLimits(std::uint32_t(param), v, rd16(wordPtr(a))))
            return exception(f, exValue);
    } else if (pairHigh(param)) {
        const std::uint32_t a = descriptorAddress(std::uint32_t(param) - 1);
        if (wordValid(a, 2) && !pairWithinLimits(std::uint32_t(param) - 1, rd16(wordPtr(a)), v))
            return exception(f, exValue);
    }
    wr16(p, v);
    return finish(f, 6);  // the echo of the request
}

std::uint8_t writeRegisters(std::uint8_t* f, std::uint32_t len) {
    if (len < 9) return exception(f, exValue);
    const std::uint16_t start = be16(f + 2), count = be16(f + 4);
    const std::uint8_t bytes = f[6];
    if (count < 1 || count > 123 || bytes != count * 2 || len != 9u + bytes) return exception(f, exValue);
    std::vector<std::int64_t> params(count, -1);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!registerPtr(start + i, true, &params[i])) return exception(f, exAddress);
        if (!withinLimits(params[i], be16(f + 7 + 2 * i))) return exception(f, exValue);
    }
    // A pair is judged whole: both halves from the request, or one from the
    // request and the other as the drive holds it.
    auto word = [&](std::int64_t param) -> std::optional<std::uint16_t> {
        for (std::uint32_t i = 0; i < count; ++i)
            if (params[i] == param) return be16(f + 7 + 2 * i);
        const std::uint32_t a = descriptorAddress(std::uint32_t(param));
        if (!wordValid(a, 2)) return std::nullopt;
        return rd16(wordPtr(a));
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t low = pairLow(params[i]) ? params[i] : pairHigh(params[i]) ? params[i] - 1 : -1;
        if (low < 0) continue;
        const std::optional<std::uint16_t> lo = word(low), hi = word(low + 1);
        if (lo && hi && !pairWithinLimits(std::uint32_t(low), *lo, *hi)) return exception(f, exValue);
    }
    for (std::uint32_t i = 0; i < count; ++i) wr16(registerPtr(start + i, true), be16(f + 7 + 2 * i));
    return finish(f, 6);
}

std::uint8_t deviceIdent(std::uint8_t* f, std::uint32_t len) {
    if (len != 7 || f[2] != 0x0E) return exception(f, exFunction);
    if (f[3] != 0x01) return exception(f, exValue);  // the basic category only
    const Sim& s = sim();
    std::string block;
    const std::uint32_t pnt = hdr(Hdr::PntIdent), n = hdr(Hdr::LengthIdent);
    if (s.image && n >= 7 && n <= 250 && std::uint64_t(pnt) + n <= s.imageSize)
        block.assign(reinterpret_cast<const char*>(s.image + pnt), n);
    else
        block = defaultIdent();
    std::memcpy(f + 1, block.data(), block.size());
    return finish(f, 1 + std::uint32_t(block.size()));
}

}  // namespace

std::uint8_t answerFrame(std::uint8_t* f, std::uint32_t n) {
    const std::uint16_t crc = modbusCrc(f, n);
    f[n] = std::uint8_t(crc);
    f[n + 1] = std::uint8_t(crc >> 8);
    return std::uint8_t(n + 2);
}

std::uint8_t exceptionFrame(std::uint8_t* f, std::uint8_t code) {
    f[1] = std::uint8_t(f[1] | 0x80);
    f[2] = code;
    return answerFrame(f, 3);
}

bool registerExchangeHandler(std::uint8_t function, ExchangeHandler handler) {
    handlerSlot(function) = handler;
    return true;
}

}  // namespace simfw

using namespace simfw;

extern "C" std::int32_t simfwExchange(std::uint8_t* frame, std::uint8_t length, std::uint8_t unit,
                                      std::uint8_t* answerLength) {
    *answerLength = 0;
    std::int32_t status = 0;
    if (forcedFailure("MOVRA_SIMFW_EXCHANGE_FAIL", "Ошибка обмена", status)) return status;
    // A frame too short, with a bad CRC or for another unit gets no answer.
    if (length < 4 || modbusCrc(frame, length - 2u) != rd16(frame + length - 2)) return 0;
    const std::uint8_t to = frame[0];
    logCall("Exchange " + std::to_string(frame[1]));
    if (to != unit && to != 0) return 0;
    const std::uint32_t len = length;
    std::uint8_t n = forcedException(frame);  // an exception answer asked for by a switch
    if (n) {
    } else if (!sim().ready && frame[1] != 0x2B && !handlerSlot(frame[1])) {
        n = exception(frame, exFailure);
    } else {
        switch (frame[1]) {
        case 0x03: n = readRegisters(frame, len); break;
        case 0x06: n = writeRegister(frame, len); break;
        case 0x10: n = writeRegisters(frame, len); break;
        case 0x2B: n = deviceIdent(frame, len); break;
        default: {
            const ExchangeHandler h = handlerSlot(frame[1]);
            n = h ? h(frame, len) : exception(frame, exFunction);
            break;
        }
        }
    }
    if (to == 0) return 0;  // broadcast: carried out, not answered
    frame[0] = unit;
    *answerLength = n;
    return 0;
}
