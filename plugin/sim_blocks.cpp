// The function table of the simulated firmware and the function blocks it runs.
//
// Besides the blocks, the table describes every kind of component a netlist
// may hold (parameters, constants, formulas, type markers, texts, groups,
// menus, journals), so that the net compiler can type their nets. Several
// names are overloaded: the same name with the same pin count and other pin
// types (the compiler picks the candidate by the types of the connected nets).
#include <cmath>
#include <cstring>
#include <string>

#include "sim_firmware.h"

namespace simfw {

namespace {

// Pin descriptor characters.
constexpr unsigned char F = MOVRA_PIN_FLOAT, L = MOVRA_PIN_S32, W = MOVRA_PIN_S16, B = MOVRA_PIN_BIT,
                        T = MOVRA_PIN_TXT;
constexpr unsigned char O = MOVRA_PIN_OUTPUT, P = MOVRA_PIN_PASSIVE, R = MOVRA_PIN_READY;

const unsigned char pOutW[] = {O | W}, pOutF[] = {O | F}, pOutL[] = {O | L}, pOutB[] = {O | B};
const unsigned char pInW[] = {W}, pInF[] = {F}, pInL[] = {L}, pInB[] = {B};
const unsigned char pUstText[] = {O | W, T}, pTekText[] = {W, T};
const unsigned char pUstLim[] = {O | W, W, W};
const unsigned char pText[] = {P | T}, pTwoText[] = {P | T, P | T};
const unsigned char pLogic2[] = {B, B, O | B}, pNot[] = {B, O | B};
const unsigned char pArithW[] = {W, W, O | W}, pArithF[] = {F, F, O | F};
const unsigned char pCmpW[] = {W, W, O | B}, pCmpF[] = {F, F, O | B};
const unsigned char pTon[] = {B, W, O | B, O | W};
const unsigned char pPi[] = {F, F, F, F, F, O | F};
const unsigned char pCounter[] = {B, B, O | L};
const unsigned char pDelay[] = {W, R | O | W};
const unsigned char pI2F[] = {W, O | F}, pF2I[] = {F, O | W};
const unsigned char pScaleW[] = {W, W, O | W}, pScaleF[] = {W, F, O | W};
const unsigned char pMsg[] = {B, T};
const unsigned char pEvents[31] = {B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B,
                                   B, B, B, B, B, B, B, B, B, B, B, B, B, B, B};
// An event group of alarm words: each pin takes the net of a word-typed list
// parameter (TEK_TEXT), whose value texts are the alarms of that word. This is
// what a console project's event list and troubleshooting tree are made from.
const unsigned char pEventWords[31] = {W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W,
                                       W, W, W, W, W, W, W, W, W, W, W, W, W, W, W};
// A trend block: the constants on pins 1..32 give the addresses (group * 128
// + number) of the parameters it records, those on pins 65..96 the event
// states (event number * 256 + value index) that start it. The console
// stores those parameters with the events; the firmware runs nothing.
constexpr unsigned char pTrend[96] = {
    W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W,
    W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W,
    W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W};

enum Fn : std::uint32_t {
    fUstW, fUstF, fUstL, fUst4, fUstText, fUstLim, fTekW, fTekF, fTekL, fTek4, fTekText,
    fConstF, fConstL, fConstW, fConstB, fFrmW, fFrmF, fTypeF, fTypeL, fTypeW, fTypeB,
    fText, fGrp, fMgrp, fMenu, fJrn, fJprmW, fJprmF,
    fAnd, fOr, fXor, fNot, fAddW, fAddF, fSub, fMul, fDiv, fGtW, fGtF, fTon, fPi, fCounter, fDelay,
    fEvents, fI2F, fF2I, fScaleW, fScaleF, fMsg,
    fUst4F, fTek4F, fEventWords, fTrend,
    fCount
};

#define ENTRY(name, text, pins, ram, nv, block) \
    {name, text, pins, 0, std::uint16_t(sizeof pins), ram, nv, block, 0}

}  // namespace

OpisFuncMicroProg_type functionTable[] = {
    ENTRY("UST", "Уставка", pOutW, 0, 0, 0),
    ENTRY("UST", "Уставка", pOutF, 0, 0, 0),
    ENTRY("UST", "Уставка", pOutL, 0, 0, 0),
    ENTRY("UST_4BYTE", "Уставка 32 бита", pOutL, 0, 0, 0),
    ENTRY("UST_TEXT", "Уставка со списком", pUstText, 0, 0, 0),
    ENTRY("UST_LIM", "Уставка с пределами", pUstLim, 0, 0, 0),
    ENTRY("TEK", "Текущий параметр", pInW, 0, 0, 0),
    ENTRY("TEK", "Текущий параметр", pInF, 0, 0, 0),
    ENTRY("TEK", "Текущий параметр", pInL, 0, 0, 0),
    ENTRY("TEK_4BYTE", "Текущий параметр 32 бита", pInL, 0, 0, 0),
    ENTRY("TEK_TEXT", "Текущий параметр со списком", pTekText, 0, 0, 0),
    ENTRY("CONST", "Константа", pOutF, 0, 0, 0),
    ENTRY("CONST", "Константа", pOutL, 0, 0, 0),
    ENTRY("CONST", "Константа", pOutW, 0, 0, 0),
    ENTRY("CONST", "Константа", pOutB, 0, 0, 0),
    ENTRY("FRM", "Формула", pOutW, 0, 0, 0),
    ENTRY("FRM", "Формула", pOutF, 0, 0, 0),
    ENTRY("TYPE_FLOAT", "Тип цепи", pInF, 0, 0, 0),
    ENTRY("TYPE_S32", "Тип цепи", pInL, 0, 0, 0),
    ENTRY("TYPE_S16", "Тип цепи", pInW, 0, 0, 0),
    ENTRY("TYPE_BIT", "Тип цепи", pInB, 0, 0, 0),
    ENTRY("TEXT", "Текст", pText, 0, 0, 0),
    ENTRY("GRP", "Группа", pTwoText, 0, 0, 0),
    ENTRY("MGRP", "Группа меню", pTwoText, 0, 0, 0),
    ENTRY("MENU", "Меню", pText, 0, 0, 0),
    ENTRY("JRN", "Журнал", pText, 0, 0, 0),
    ENTRY("JPRM", "Параметр журнала", pInW, 0, 0, 0),
    ENTRY("JPRM", "Параметр журнала", pInF, 0, 0, 0),
    ENTRY("AND2", "И", pLogic2, 0, 0, 1),
    ENTRY("OR2", "ИЛИ", pLogic2, 0, 0, 1),
    ENTRY("XOR2", "Исключающее ИЛИ", pLogic2, 0, 0, 1),
    ENTRY("NOT", "НЕ", pNot, 0, 0, 1),
    ENTRY("ADD", "Сумма", pArithW, 0, 0, 1),
    ENTRY("ADD", "Сумма", pArithF, 0, 0, 1),
    ENTRY("SUB", "Разность", pArithF, 0, 0, 1),
    ENTRY("MUL", "Произведение", pArithF, 0, 0, 1),
    ENTRY("DIV", "Частное", pArithF, 0, 0, 1),
    ENTRY("CMP_GT", "Больше", pCmpW, 0, 0, 1),
    ENTRY("CMP_GT", "Больше", pCmpF, 0, 0, 1),
    ENTRY("TON", "Задержка включения", pTon, 4, 0, 1),
    ENTRY("PI", "ПИ-регулятор", pPi, 8, 0, 1),
    ENTRY("COUNTER", "Счётчик", pCounter, 4, 4, 1),
    ENTRY("Z1", "Задержка на такт", pDelay, 4, 0, 1),
    ENTRY("EVENTS", "Группа событий", pEvents, 0, 0, 1),
    ENTRY("I2F", "Целое в вещественное", pI2F, 0, 0, 1),
    ENTRY("F2I", "Вещественное в целое", pF2I, 0, 0, 1),
    ENTRY("SCALE", "Масштаб", pScaleW, 0, 0, 1),
    ENTRY("SCALE", "Масштаб", pScaleF, 0, 0, 1),
    ENTRY("MSG", "Сообщение", pMsg, 0, 0, 1),
    // Later additions go to the end, so that the index of every older entry
    // (written into images already built) stays as it was.
    // A float parameter is 32 bits wide and takes two registers like a 4-byte
    // integer: the 4-byte prototypes have a FLOAT overload for it.
    ENTRY("UST_4BYTE", "Уставка 32 бита", pOutF, 0, 0, 0),
    ENTRY("TEK_4BYTE", "Текущий параметр 32 бита", pInF, 0, 0, 0),
    ENTRY("EVENTS", "Группа событий", pEventWords, 0, 0, 1),
    ENTRY("TREND", "Тренд журнала", pTrend, 0, 0, 1),
};
#undef ENTRY

const std::uint32_t functionCount = sizeof functionTable / sizeof functionTable[0];
static_assert(sizeof functionTable / sizeof functionTable[0] == fCount, "function table and Fn disagree");

namespace {

// The pins of one block call, read from its entry in the image.
class Call {
public:
    Call(std::uint32_t k, const std::uint8_t* entry) : fn_(functionTable[k]), entry_(entry) {}

    // Reads the entry's items; 0 or a failure status.
    std::int32_t parse() {
        const Sim& s = sim();
        const std::uint32_t w = s.adr32 ? 4 : 2;
        const std::uint8_t* end = s.image + s.imageSize;
        const std::uint8_t* p = entry_ + w;
        auto item = [&](std::uint32_t& out) {
            if (p + w > end) return false;
            out = s.adr32 ? rd32(p) : rd16(p);
            p += w;
            return true;
        };
        if (fn_.SizeRamFunc && !item(adrRam_)) return fail("Запись функции вне образа!");
        if (fn_.SizeNVFunc && !item(adrNV_)) return fail("Запись функции вне образа!");
        for (std::uint32_t i = 0; i < fn_.CountPinFunc && i < kMaxPins; ++i) {
            const unsigned type = fn_.PinDesc[i] & MOVRA_PIN_TYPE_MASK;
            if (type > MOVRA_PIN_BIT) continue;  // texts have no variable
            std::uint32_t v = 0;
            if (!item(v)) return fail("Запись функции вне образа!");
            pin_[i] = v;
        }
        next_ = p;
        if (fn_.SizeRamFunc && !wordValid(adrRam_, fn_.SizeRamFunc))
            return fail("Ошибка адреса состояния функции Num = " + std::to_string(tmsOffset(adrRam_)));
        if (fn_.SizeNVFunc && std::uint64_t(adrNV_) + fn_.SizeNVFunc > sim().nv.size())
            return fail("Ошибка адреса энергонезависимых данных функции");
        return 0;
    }

    bool ok() const { return status_ == 0; }
    // The first byte after the entry: where the next block of the table begins.
    const std::uint8_t* next() const { return next_; }
    std::int32_t status() const { return status_; }

    // Pin values, pins numbered from 1.
    float f(int pin) { return readWord<float>(pin); }
    std::int32_t l(int pin) { return readWord<std::int32_t>(pin); }
    std::int16_t w(int pin) { return readWord<std::int16_t>(pin); }
    bool b(int pin) {
        const std::uint32_t bit = bitOf(pin);
        return ok() ? getBit(bit) : false;
    }
    void setF(int pin, float v) { writeWord(pin, v); }
    void setL(int pin, std::int32_t v) { writeWord(pin, v); }
    void setW(int pin, std::int16_t v) { writeWord(pin, v); }
    void setB(int pin, bool v) {
        const std::uint32_t bit = bitOf(pin);
        if (ok()) setBit(bit, v);
    }

    // The block's work-memory and non-volatile state.
    std::uint8_t* ram() { return wordPtr(adrRam_); }
    std::uint8_t* nv() { return sim().nv.data() + adrNV_; }

    // Fails naming the variable on a pin (its TMS320 offset).
    void failOn(int pin, const std::string& what) {
        if (ok()) status_ = fail(what + " Num = " + std::to_string(tmsOffset(pin_[pin - 1])));
    }

private:
    static constexpr std::uint32_t kMaxPins = 64;

    std::uint32_t bitOf(int pin) {
        const std::uint32_t mark = sim().adr32 ? 0x80000000u : 0x8000u;
        const std::uint32_t v = pin_[pin - 1];
        if (!(v & mark) || !bitValid(v & ~mark)) {
            if (ok()) status_ = fail("Ошибка номера бита " + std::to_string(v & ~mark));
            return 0;
        }
        return v & ~mark;
    }

    template <class V>
    V readWord(int pin) {
        V v{};
        const std::uint32_t a = pin_[pin - 1];
        if (!wordValid(a, sizeof(V))) {
            failOn(pin, "Ошибка адреса переменной");
            return v;
        }
        if (ok()) std::memcpy(&v, wordPtr(a), sizeof(V));
        return v;
    }

    template <class V>
    void writeWord(int pin, V v) {
        const std::uint32_t a = pin_[pin - 1];
        if (!wordValid(a, sizeof(V))) {
            failOn(pin, "Ошибка адреса переменной");
            return;
        }
        if (ok()) std::memcpy(wordPtr(a), &v, sizeof(V));
    }

    const OpisFuncMicroProg_type& fn_;
    const std::uint8_t* entry_;
    const std::uint8_t* next_ = nullptr;
    std::uint32_t adrRam_ = 0, adrNV_ = 0;
    std::uint32_t pin_[kMaxPins] = {};
    std::int32_t status_ = 0;
};

std::int16_t sat16(std::int32_t v) { return std::int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

}  // namespace

std::int32_t runBlock(std::uint32_t k, const std::uint8_t* entry, std::int32_t& result) {
    Call c(k, entry);
    if (const std::int32_t st = c.parse()) return st;
    result = 0;
    switch (k) {
    case fAnd: c.setB(3, c.b(1) && c.b(2)); break;
    case fOr: c.setB(3, c.b(1) || c.b(2)); break;
    case fXor: c.setB(3, c.b(1) != c.b(2)); break;
    case fNot: c.setB(2, !c.b(1)); break;
    case fAddW: c.setW(3, sat16(std::int32_t(c.w(1)) + c.w(2))); break;
    case fAddF: c.setF(3, c.f(1) + c.f(2)); break;
    case fSub: c.setF(3, c.f(1) - c.f(2)); break;
    case fMul: c.setF(3, c.f(1) * c.f(2)); break;
    case fDiv: {
        const float d = c.f(2);
        if (c.ok() && d == 0.0f) {
            c.failOn(2, "Деление на ноль");
            break;
        }
        c.setF(3, c.f(1) / d);
        break;
    }
    case fGtW: c.setB(3, c.w(1) > c.w(2)); break;
    case fGtF: c.setB(3, c.f(1) > c.f(2)); break;
    case fTon: {
        // State: the number of calls the input has been on.
        std::uint8_t* st = c.ram();
        std::int32_t n = std::int32_t(rd32(st));
        const std::int16_t preset = c.w(2);
        n = c.b(1) ? (n < preset ? n + 1 : preset) : 0;
        wr32(st, std::uint32_t(n));
        c.setB(3, c.b(1) && n >= preset);
        c.setW(4, std::int16_t(n));
        break;
    }
    case fPi: {
        // out = Kp * e + integral, integral += Ki * e, both held within ±limit.
        std::uint8_t* st = c.ram();
        float integral;
        std::memcpy(&integral, st, sizeof integral);
        const float e = c.f(1) - c.f(2), kp = c.f(3), ki = c.f(4), lim = std::fabs(c.f(5));
        integral = std::fmax(-lim, std::fmin(lim, integral + ki * e));
        std::memcpy(st, &integral, sizeof integral);
        c.setF(6, std::fmax(-lim, std::fmin(lim, kp * e + integral)));
        break;
    }
    case fCounter: {
        // Counts rising edges of pin 1; pin 2 resets. The count is non-volatile.
        std::uint8_t* st = c.ram();
        std::uint8_t* nv = c.nv();
        const bool in = c.b(1), prev = rd32(st) != 0;
        std::int32_t n = std::int32_t(rd32(nv));
        if (c.b(2))
            n = 0;
        else if (in && !prev)
            ++n;
        wr32(st, in ? 1 : 0);
        wr32(nv, std::uint32_t(n));
        c.setL(3, n);
        break;
    }
    case fDelay: {
        std::uint8_t* st = c.ram();
        const std::int16_t prev = std::int16_t(rd16(st));
        wr16(st, std::uint16_t(c.w(1)));
        c.setW(2, prev);
        break;
    }
    case fEvents:
    case fEventWords: break;  // the console reads the event bits and words itself
    case fTrend: break;       // the console records the trend itself
    case fI2F: c.setF(2, float(c.w(1))); break;
    case fF2I: {
        const float v = c.f(1);
        c.setW(2, sat16(std::int32_t(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, v))))));
        break;
    }
    case fScaleW: c.setW(3, sat16(std::int32_t(c.w(1)) * c.w(2))); break;
    case fScaleF: {
        const float v = float(c.w(1)) * c.f(2);
        c.setW(3, sat16(std::int32_t(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, v))))));
        break;
    }
    case fMsg: break;  // the console shows the text while the bit is set
    default:
        // Parameters, constants and the other non-block components are
        // handled by the firmware's own tables, never called as blocks.
        return fail(std::string("Функция ") + functionTable[k].NameFunc + " не является блоком!");
    }
    // Like the firmware's blocks, every block returns the address of the block
    // that follows it in the table, here as its offset from the image's start.
    result = std::int32_t(c.next() - sim().image);
    return c.status();
}

}  // namespace simfw
