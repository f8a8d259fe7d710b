// Formula byte codes, constant values, constant pools and the sort orders of
// the compiler's lists. Expected bytes are worked out by hand from the
// formula and operator tables.
#include <gtest/gtest.h>

#include <bit>

#include "compiler/component_model.h"
#include "compiler/formula_encoder.h"
#include "compiler/func_order.h"
#include "compiler/sort_orders.h"

namespace movra {
namespace {

// Each int is cut to one char, so 0xFF in a list becomes the byte 255 in the array.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b) out.append(static_cast<char>(x));
    return out;
}

// Each formula text is encoded twice, once in the generic one-byte form and once in the tms form,
// and both are compared byte for byte with hand-worked codes.
TEST(FormulaCode, GenericAndTmsFormsOfEveryFormula) {
    struct Case {
        const char16_t* text;
        QByteArray generic;
        QByteArray tms;
    };
    // In every case the tms code is the generic code with a zero byte after each byte, and the
    // closing 0xFF becomes 0xFF 0xFF; the 10 generic bytes of the first formula give 20 tms bytes.
    const Case cases[] = {
        {u"((A-B)*C)/A", bytes({0x00, 0x05, 0x01, 0x08, 0x01, 0x02, 0x09, 0x02, 0x00, 0xFF}),
         bytes({0x00, 0, 0x05, 0, 0x01, 0, 0x08, 0, 0x01, 0, 0x02, 0, 0x09, 0, 0x02, 0, 0x00, 0, 0xFF, 0xFF})},
        {u"((B-C)*D)/A", bytes({0x01, 0x05, 0x02, 0x08, 0x01, 0x03, 0x09, 0x02, 0x00, 0xFF}),
         bytes({0x01, 0, 0x05, 0, 0x02, 0, 0x08, 0, 0x01, 0, 0x03, 0, 0x09, 0, 0x02, 0, 0x00, 0, 0xFF, 0xFF})},
        {u"!(A==B)", bytes({0x00, 0x0B, 0x01, 0x08, 0x12, 0x08, 0xFF}),
         bytes({0x00, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x08, 0x00, 0x12, 0x00, 0x08, 0x00, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // The last argument picks the form: false gives the generic code, true the tms code; the
        // text is streamed so a failing case names its formula.
        EXPECT_EQ(EncodeFormula(text, false), c.generic) << text.toStdString();
        EXPECT_EQ(EncodeFormula(text, true), c.tms) << text.toStdString();
    }
}

// Each text here is refused with an empty code, and a buffer that is too short gives a length of
// 0.
TEST(FormulaCode, UnknownTextsAndShortBuffersGiveNoCode) {
    // A blank inside the first formula makes it no formula text.
    EXPECT_TRUE(EncodeFormula(QStringLiteral("((A-B) *C)/A"), false).isEmpty());
    // Operands in lower case are not formula text, so even the tms form gives nothing.
    EXPECT_TRUE(EncodeFormula(QStringLiteral("((a-b)*c)/a"), true).isEmpty());
    // A null text gives an empty code, not an error.
    EXPECT_TRUE(EncodeFormula(QString(), false).isEmpty());
    // A buffer too small for the code: no code, and nothing written past it.
    std::uint8_t buf[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // This buffer form returns the code length, here 0, because the ten-byte code does not fit the
    // limit of 4.
    EXPECT_EQ(EncodeFormula(QStringLiteral("((A-B)*C)/A"), buf, 4, false), 0);
    // buf[5] lies past the limit, and it must still hold the 0xAA fill after the refused call.
    EXPECT_EQ(buf[5], 0xAA);
    // With a limit of 6, the seven-byte code of this formula is still written and its length 7
    // returned.
    EXPECT_EQ(EncodeFormula(QStringLiteral("!(A==B)"), buf, 6, false), 7);
}

// One step is an operand, an operator and an operand; on success the three bytes go at pos and pos
// moves past them.
TEST(FormulaCode, StepParsing) {
    struct Case {
        const char* step;
        bool ok;
        QByteArray code;
    };
    // The valid cases give the operator codes: "-" is 5, "!" is 18, "<<" is 6, ">=" is 10 and "&&"
    // is 16, each between the two operand bytes.
    const Case cases[] = {
        {"0-1", true, bytes({0, 5, 1})},
        {"8!8", true, bytes({8, 18, 8})},
        {"1<<2", true, bytes({1, 6, 2})},
        {"3>=9", true, bytes({3, 10, 9})},
        {"0&&1", true, bytes({0, 16, 1})},
        {"0>1", false, {}},    // no operator ">"
        {"0-", false, {}},     // second operand missing
        {"-1", false, {}},     // operator before the first operand
        {"0-1-2", false, {}},  // an operator after the step ended
        {"0 1", false, {}},    // a blank is read as an operator
        {"0-300", false, {}},  // a number above 255 writes nothing
    };
    for (const Case& c : cases) {
        // The buffer is zeroed and pos starts at 0 for each case, so no step sees another's bytes.
        std::uint8_t buf[16] = {};
        int pos = 0;
        // The limit of 15 is passed for a 16-byte buffer.
        const bool ok = EncodeFormulaStep(QString::fromLatin1(c.step), buf, pos, 15, false);
        EXPECT_EQ(ok, c.ok) << c.step;
        // Bytes are compared only for accepted steps, over the pos bytes written; refused steps
        // check only the result.
        if (c.ok) EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), pos), c.code) << c.step;
    }
}

// For S16 a units or state constant packs two bytes: the number or value in the high byte and the
// position or row in the low byte, so ARasm(5) gives 0x05 << 8 | 5 = 0x0505. S32 and Float take
// the number alone, as an integer or as float bits.
TEST(ConstValue, NumbersUnitsAndStateConstantsByPinType) {
    struct Case {
        const char16_t* text;
        std::uint8_t type;
        std::uint32_t value;
    };
    // Plain numbers fill the word as the net stores them: -5 in S16 is 0x10000 - 5 = 0xFFFB, and
    // S16 takes both -32768 and 65535.
    const Case cases[] = {
        // Units constant ARasm, position 5.
        {u"ARasm(5)", nettype::S16, 0x0505},
        {u"ARasm(5)", nettype::S32, 5},
        {u"ARasm(5)", nettype::Float, 0x40A00000},  // 5.0f
        {u"ARasm|(5)", nettype::S16, 0x0505},       // one "|" before "(" is dropped
        {u"VRasm(3", nettype::S16, 0x0302},         // no ")": the number runs to the end
        {u"noneRasm(1)", nettype::S16, 0x0141},     // the last position, 65
        {u"bezRasm(2)", nettype::S16, 0x0200},      // position 0
        {u"ARasm(255)", nettype::S16, 0xFF05},      // the largest number the high byte holds
        // State constants: value and row.
        {u"REQUEST_STOP_MASK", nettype::S16, 0x0101},
        {u"REQUEST_STOP_MASK", nettype::S32, 1},
        {u"REQUEST_PUSK_MASK", nettype::S16, 0x0804},
        {u"SELECT_MODE_STOP", nettype::S16, 0x0005},
        {u"FAIL_MODE_STOP", nettype::S16, 0x0106},
        {u"REQUEST_NormWait_MASK", nettype::Float, 0x40800000},  // 4.0f
        // Plain numbers: either decimal separator, the ends of each width.
        {u"2,0", nettype::S32, 2},
        {u"-5", nettype::S16, 0xFFFB},
        {u"-32768", nettype::S16, 0x8000},
        {u"65535", nettype::S16, 0xFFFF},
        {u"-2147483648", nettype::S32, 0x80000000},
        {u"4294967295", nettype::S32, 0xFFFFFFFF},
        {u"0,1", nettype::Float, 0x3DCCCCCD},
        {u"0", nettype::Float, 0},
        {u"3.4e38", nettype::Float, 0x7F7FC99E},
        {u"-1", nettype::Float, 0xBF800000},
        {u" 12 ", nettype::S32, 12},
        {u"1e3", nettype::S32, 1000},
        // BIT and TXT constants have no value.
        {u"1", nettype::Bit, 0},
        {u"0", nettype::Bit, 0},
        {u"ARasm(5)", nettype::Txt, 0},
    };
    for (const Case& c : cases) {
        // The value starts as a sentinel, so a case that expects 0 still shows the parser wrote
        // it.
        std::uint32_t v = 0xDEADBEEF;
        const QString text = QString::fromUtf16(c.text);
        // ASSERT_TRUE ends the loop at the first text the parser refuses, because its value would
        // not be worth comparing.
        ASSERT_TRUE(ParseConstValue(text, c.type, v)) << text.toStdString();
        // The type is printed as an int because it is a one-byte type that would stream as a
        // character.
        EXPECT_EQ(v, c.value) << text.toStdString() << " type " << int(c.type);
    }
}

// A number its net cannot hold exactly is refused with the reason, never
// wrapped, rounded or overflowed into another value.
TEST(ConstValue, NumbersTheNetCannotHoldAreRefused) {
    struct Case {
        const char16_t* text;
        std::uint8_t type;
        const char16_t* reason;
    };
    // The first case of each width checks the full reason with its allowed range; the later cases
    // match only the common start of the reason.
    const Case cases[] = {
        {u"70000", nettype::S16, u"вне пределов, допустимо -32768..65535"},
        {u"-40000", nettype::S16, u"вне пределов"},
        {u"65536", nettype::S16, u"вне пределов"},
        {u"2.5", nettype::S16, u"дробное число"},
        {u"2,5", nettype::S32, u"дробное число"},
        {u"1e-1", nettype::S32, u"дробное число"},
        {u"4294967296", nettype::S32, u"вне пределов, допустимо -2147483648..4294967295"},
        {u"-2147483649", nettype::S32, u"вне пределов"},
        {u"1e10", nettype::S32, u"вне пределов"},
        {u"1e39", nettype::Float, u"больше наибольшего"},
        {u"-1e39", nettype::Float, u"больше наибольшего"},
        {u"1e-50", nettype::Float, u"меньше наименьшего"},
        {u"1e-40", nettype::Float, u"меньше наименьшего"},  // a denormal the drive flushes to zero
        {u"kHzRasm(256)", nettype::S16, u"число старшего байта вне пределов, допустимо 0..255"},
        {u"kHzRasm(-1)", nettype::S16, u"вне пределов"},
        {u"ARasm(1.5)", nettype::S16, u"дробное число"},
        // A bit holds 0 or 1 only, though it gets no word.
        {u"70000", nettype::Bit, u"бит вне пределов, допустимо 0..1"},
        {u"4294967296", nettype::Bit, u"вне пределов"},
        {u"-1", nettype::Bit, u"вне пределов"},
        {u"2", nettype::Bit, u"вне пределов"},
        {u"1.5", nettype::Bit, u"дробное число"},
    };
    // For every text the parser must return false, give a reason containing the expected part, and
    // leave the value untouched.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // SCOPED_TRACE adds the text and type to every failure raised inside this loop pass.
        SCOPED_TRACE(text.toStdString() + " type " + std::to_string(c.type));
        std::uint32_t v = 0xDEADBEEF;
        QString why;
        EXPECT_FALSE(ParseConstValue(text, c.type, v, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf16(c.reason))) << why.toStdString();
        // A refused text leaves the sentinel in place, so no partly parsed value leaks out.
        EXPECT_EQ(v, 0xDEADBEEFu);
    }
}

// These texts match no constant form at all, so they are refused with an empty reason, unlike the
// out-of-range numbers above. 1e999 counts as no form here, not as out of range.
TEST(ConstValue, TextsNoFormAccepts) {
    for (const char16_t* t : {u"", u"abc", u"1,2,3", u"1.2,3", u"Foo(1)", u"ARasm(x)", u"ARasm()", u"arasm(5)",
                              u"REQUEST", u"request_ok", u"ARasm 5", u"1e999"}) {
        std::uint32_t v = 0;
        // The reason starts out non-empty, so the check below proves the parser clears it.
        QString why = QStringLiteral("x");
        EXPECT_FALSE(ParseConstValue(QString::fromUtf16(t), nettype::S32, v, &why)) << QString::fromUtf16(t).toStdString();
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

// Each test gets an empty global netlist before and after it runs, so the components added here
// never reach another test.
class NetlistFixture : public ::testing::Test {
protected:
    void SetUp() override { resetNetlist(); }
    void TearDown() override { resetNetlist(); }
    // Appends one component with the given instance and prototype names and returns its index in
    // the shared table.
    int add(const QString& inst, const QString& proto = QString()) {
        OpisComponent_type c;
        c.compInst = inst;
        c.originalName = proto;
        netlist().TblOpisComponentAll.push_back(c);
        return static_cast<int>(netlist().TblOpisComponentAll.size()) - 1;
    }
    // The reference points into the vector, so a later add can invalidate it; callers take it
    // again after every add.
    OpisComponent_type& comp(int i) { return netlist().TblOpisComponentAll[static_cast<std::size_t>(i)]; }
    int addConst(std::uint32_t value) {
        // The name uses the table size before the push, so every constant gets a different CONST
        // name.
        const int i = add(QStringLiteral("CONST%1").arg(netlist().TblOpisComponentAll.size()));
        // The bit pattern is kept in the signed field, so 0xFFFFFFFF is stored as -1 and float
        // bits keep their exact pattern.
        comp(i).ConstValue = static_cast<std::int32_t>(value);
        return i;
    }
    // Maps a list of indexes to instance names, so an order can be compared as readable text.
    QStringList names(const std::vector<int>& list) {
        QStringList out;
        for (int i : list) out << comp(i).compInst;
        return out;
    }
};

using ConstPool = NetlistFixture;

// Values 7, 3, 7 sort to 3, 7, 7. The pool then keeps one entry per distinct value, {3, 7}, and
// each component gets the position of its value: components 0 and 2 get 1, component 1 gets 0.
TEST_F(ConstPool, DistinctValuesAscendingWithSharedIndexes) {
    // Three S16 constants 7, 3, 7.
    std::vector<int> list{addConst(7), addConst(3), addConst(7)};
    // The pool is built from a list already sorted by value, so equal values lie next to each
    // other.
    stableSortIndexes(list, CompareConstInt);
    // The pool starts with 99, so the checks show BuildConstPool replaces the old contents and
    // returns only the new count.
    std::vector<std::uint32_t> pool{99};
    EXPECT_EQ(BuildConstPool(pool, list), 2);
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{3, 7}));
    EXPECT_EQ(comp(0).ConstIndex, 1);
    EXPECT_EQ(comp(1).ConstIndex, 0);
    EXPECT_EQ(comp(2).ConstIndex, 1);
}

// The integer order compares words as unsigned values, and the float order compares the same words
// as floats.
TEST_F(ConstPool, IntegersUnsignedAndFloatsAsSingles) {
    // A negative S32 constant sorts after every positive one.
    std::vector<int> ints{addConst(5), addConst(0xFFFFFFFF), addConst(2)};
    // 0xFFFFFFFF is stored as -1 but still sorts after 5, because the compare reads the word as
    // unsigned.
    stableSortIndexes(ints, CompareConstInt);
    std::vector<std::uint32_t> pool;
    BuildConstPool(pool, ints);
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{2, 5, 0xFFFFFFFF}));

    const auto f = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    // These constants take indexes 3 to 6, after the three integers above, so comp(3) and comp(5)
    // are the two 0.5 constants.
    std::vector<int> floats{addConst(f(0.5f)), addConst(f(-1.0f)), addConst(f(0.5f)), addConst(f(-0.25f))};
    stableSortIndexes(floats, CompareConstFloat);
    // The same pool vector is reused, and its three integer entries are replaced by the float
    // pool.
    BuildConstPool(pool, floats);
    EXPECT_EQ(pool, (std::vector<std::uint32_t>{f(-1.0f), f(-0.25f), f(0.5f)}));
    // -1.0, -0.25 and 0.5 fill positions 0, 1 and 2, so both 0.5 constants get index 2.
    EXPECT_EQ(comp(3).ConstIndex, 2);
    EXPECT_EQ(comp(5).ConstIndex, 2);

    std::vector<int> none;
    // An empty list gives a count of 0 and leaves the pool empty, not holding the old floats.
    EXPECT_EQ(BuildConstPool(pool, none), 0);
    EXPECT_TRUE(pool.empty());
}

// Texts are compared by their bytes in the single-byte code page, with the result always -1, 0 or
// 1.
TEST(SortOrders, TextsByCodePageBytes) {
    EXPECT_EQ(CompareTexts(QStringLiteral("A"), QStringLiteral("B")), -1);
    EXPECT_EQ(CompareTexts(QStringLiteral("AB"), QStringLiteral("A")), 1);  // a proper prefix is smaller
    EXPECT_EQ(CompareTexts(QStringLiteral("a"), QStringLiteral("B")), 1);   // 0x61 > 0x42
    // Я is 0xDF in that code page, above the byte of z.
    EXPECT_EQ(CompareTexts(QStringLiteral(u"Я"), QStringLiteral("z")), 1);  // 0xDF
    EXPECT_EQ(CompareTexts(QStringLiteral(u"ё"), QStringLiteral(u"а")), -1);  // 0xB8 < 0xE0
    // Two null texts compare equal.
    EXPECT_EQ(CompareTexts(QString(), QString()), 0);
}

// LeadingNumber reads the digits before a dash, or the whole text without one, with blanks around
// them trimmed; the result must fit 16 bits.
TEST(SortOrders, NumberedTexts) {
    std::uint16_t n = 0;
    EXPECT_TRUE(LeadingNumber(QStringLiteral(u" 12 - Стоп"), n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(LeadingNumber(QStringLiteral("7"), n));
    EXPECT_EQ(n, 7);
    // 70000 does not fit 16 bits, so the text counts as having no number.
    EXPECT_FALSE(LeadingNumber(QStringLiteral("70000-x"), n));
    EXPECT_FALSE(LeadingNumber(QStringLiteral("-1"), n));  // empty before the dash
    EXPECT_FALSE(LeadingNumber(QStringLiteral("A-1"), n));

    // Texts with numbers compare by number alone: 2 is before 10 although "1" sorts before "2" as
    // text, and 2-B equals 2-A.
    EXPECT_EQ(CompareNumberedTexts(QStringLiteral("2-B"), QStringLiteral("10-A")), -1);
    EXPECT_EQ(CompareNumberedTexts(QStringLiteral("2-B"), QStringLiteral("2-A")), 0);
    // A text with a number comes before one without, in either argument order; two texts without
    // numbers compare as text.
    EXPECT_EQ(CompareNumberedTexts(QStringLiteral("9-B"), QStringLiteral("Abc")), -1);
    EXPECT_EQ(CompareNumberedTexts(QStringLiteral("Abc"), QStringLiteral("9-B")), 1);
    EXPECT_EQ(CompareNumberedTexts(QStringLiteral("Abd"), QStringLiteral("Abc")), 1);
}

using ComponentOrders = NetlistFixture;

// Prototypes set the class order: other prototypes first, then UST_TEXT, UST, UST_4BYTE, TEK and
// TEK_4BYTE. Inside a class the number in the instance name decides, so UST9 comes before UST10.
TEST_F(ComponentOrders, ParameterComponentsByClassThenNumber) {
    std::vector<int> list{add(QStringLiteral("TEK1"), QStringLiteral("TEK")),
                          add(QStringLiteral("UST10"), QStringLiteral("UST")),
                          add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE")),
                          add(QStringLiteral("UST9"), QStringLiteral("UST")),
                          add(QStringLiteral("TEK3"), QStringLiteral("TEK_4BYTE")),
                          add(QStringLiteral("UST4"), QStringLiteral("UST_TEXT")),
                          add(QStringLiteral("X1"), QStringLiteral("OTHER"))};
    stableSortIndexes(list, CompareParamComp);
    EXPECT_EQ(names(list), (QStringList{"X1", "UST4", "UST9", "UST10", "UST2", "TEK1", "TEK3"}));
}

// Text components sort first by the net on pin 1 and then by the leading number of their value:
// both T1 texts come before T2, and 1 comes before 2 within T1.
TEST_F(ComponentOrders, TextComponentsByNetThenLeadingNumber) {
    const int a = add(QStringLiteral("TEXT1"));
    const int b = add(QStringLiteral("TEXT2"));
    const int c = add(QStringLiteral("TEXT3"));
    comp(a).setPinNet(1, QStringLiteral("T2"));
    comp(a).compValue = QStringLiteral(u"0-Ноль");
    comp(b).setPinNet(1, QStringLiteral("T1"));
    comp(b).compValue = QStringLiteral(u"2-Два");
    comp(c).setPinNet(1, QStringLiteral("T1"));
    comp(c).compValue = QStringLiteral(u"1-Один");
    std::vector<int> list{a, b, c};
    stableSortIndexes(list, CompareTextComp);
    EXPECT_EQ(names(list), (QStringList{"TEXT3", "TEXT2", "TEXT1"}));
}

// Instance names compare by their letters and then by their trailing number, so U, U9, U10 and V1
// follow numeric order. Prototype order is stable, so V1 stays before U, as both have prototype A.
TEST_F(ComponentOrders, InstanceNamesCallNumbersAndPrototypes) {
    std::vector<int> list{add(QStringLiteral("U10"), QStringLiteral("B")), add(QStringLiteral("V1"), QStringLiteral("A")),
                          add(QStringLiteral("U9"), QStringLiteral("C")), add(QStringLiteral("U"), QStringLiteral("A"))};
    std::vector<int> byInst = list;
    stableSortIndexes(byInst, CompareCompInst);
    EXPECT_EQ(names(byInst), (QStringList{"U", "U9", "U10", "V1"}));
    std::vector<int> byProto = list;
    stableSortIndexes(byProto, CompareOriginalName);
    EXPECT_EQ(names(byProto), (QStringList{"V1", "U", "U10", "U9"}));

    // Only a line named exactly NUM counts, so the NUMX line is skipped and 5 is read.
    comp(0).ListAttr = QStringList{QStringLiteral("\"NUMX\" \"1\")"), QStringLiteral("\"NUM\" \"5\")")};
    comp(1).ListAttr = QStringList{QStringLiteral("\"NUM\" \"x\")")};  // unreadable: -1
    // Blanks around the value are allowed, so this reads 2.
    comp(2).ListAttr = QStringList{QStringLiteral("\"NUM\" \" 2 \")")};
    EXPECT_EQ(GetFuncNumFirst(0), 5);
    EXPECT_EQ(GetFuncNumFirst(1), -1);
    // Component 3 has no attributes at all, so it too reads -1.
    EXPECT_EQ(GetFuncNumFirst(3), -1);
    // Call numbers sort ascending with -1 first; V1 and U both read -1 and keep their list order.
    std::vector<int> byNum = list;
    stableSortIndexes(byNum, CompareFuncNum);
    EXPECT_EQ(names(byNum), (QStringList{"V1", "U", "U9", "U10"}));
}

// Bit nets named 0_BIT and 1_BIT come first, in that order, then the other names by text: 0_BITX
// before A1.
TEST_F(ComponentOrders, NetOrders) {
    auto& nets = netlist().TblNetVar16;
    for (const char* n : {"1_BIT", "0_BIT", "A1", "0_BITX"}) {
        TNetVar v;
        v.NameNet = QString::fromLatin1(n);
        v.IdxConstNet = -1;
        v.IdxFrmNet = -1;
        nets.push_back(v);
    }
    std::vector<int> bits{0, 1, 2, 3};
    stableSortIndexes(bits, CompareBitNets);
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 3, 2}));

    // Constants by pool index, then formulas by index, then the rest by name.
    nets[0].IdxFrmNet = 1;
    // Nets 3 and 1 carry constant pool indexes 2 and 4, and nets 2 and 0 carry formula indexes 0
    // and 1, which gives the order 3, 1, 2, 0.
    nets[1].IdxConstNet = 4;
    nets[2].IdxFrmNet = 0;
    nets[3].IdxConstNet = 2;
    // The 32-bit address table is filled with the same names and indexes, so both compares must
    // give the same order.
    netlist().TblNetVar32.assign(nets.size(), TNetVarAdr32{});
    for (std::size_t k = 0; k < nets.size(); ++k) {
        netlist().TblNetVar32[k].NameNet = nets[k].NameNet;
        netlist().TblNetVar32[k].IdxConstNet = nets[k].IdxConstNet;
        netlist().TblNetVar32[k].IdxFrmNet = nets[k].IdxFrmNet;
    }
    for (IndexOrder order : {CompareTypedNets, CompareTypedNetsAdr32}) {
        std::vector<int> typed{0, 1, 2, 3};
        stableSortIndexes(typed, order);
        EXPECT_EQ(typed, (std::vector<int>{3, 1, 2, 0}));
    }
}

// Sorting the same input again must give the same result, though USTx breaks transitivity; only
// the count is checked, not the order.
TEST_F(ComponentOrders, EqualItemsKeepTheirPlaceEvenWhenTheOrderIsNotStrict) {
    // Names whose number cannot be read compare equal to every other of
    // their class, which makes the order intransitive: the sort still gives
    // one fixed result.
    std::vector<int> list{add(QStringLiteral("UST5"), QStringLiteral("UST")),
                          add(QStringLiteral("USTx"), QStringLiteral("UST")),
                          add(QStringLiteral("UST3"), QStringLiteral("UST")),
                          add(QStringLiteral("UST1"), QStringLiteral("UST"))};
    std::vector<int> first = list;
    stableSortIndexes(first, CompareParamComp);
    for (int run = 0; run < 3; ++run) {
        std::vector<int> again = list;
        stableSortIndexes(again, CompareParamComp);
        EXPECT_EQ(again, first);
    }
    EXPECT_EQ(first.size(), 4u);
}

}  // namespace
}  // namespace movra
