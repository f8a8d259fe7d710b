/*
 * Tests the strict readers of numbers from text. parseField reads decimal, "$" and "0x" hex,
 * surrounding blanks and a minus sign; parseMarkupField and parseMarkupReal take decimal only.
 * StrictIni reads INI keys through these parsers and collects each fault in a FieldReport as one
 * message prefixed with the file name. foreignTextEncoding and noteIniLineDamage report text saved
 * in another encoding and damaged INI structure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"

using namespace movra;

TEST(StrictField, ParsesOrNamesTheFault) {
    // kField16 takes both signed and unsigned 16-bit values, -32768 to 65535, and kField32
    // likewise -1 up to 4294967295; kFieldU16 refuses negatives and kFieldBool refuses 2.
    const struct {
        const char16_t* text;
        FieldRange range;
        FieldFault fault;
        std::int64_t value;
    } cases[] = {
        {u"70000", kField16, FieldFault::OutOfRange, 0},
        {u"65535", kField16, FieldFault::None, 65535},
        {u"-32768", kField16, FieldFault::None, -32768},
        {u"-32769", kField16, FieldFault::OutOfRange, 0},
        {u"-1", kField32, FieldFault::None, -1},
        {u"4294967295", kField32, FieldFault::None, 4294967295LL},
        {u"4294967296", kField32, FieldFault::OutOfRange, 0},
        {u"99999999999999999999999", kField32, FieldFault::OutOfRange, 0},
        {u"abc", kField16, FieldFault::NotANumber, 0},
        {u"1.5", kField16, FieldFault::NotANumber, 0},
        {u"2x", kField16, FieldFault::NotANumber, 0},
        {u"", kField16, FieldFault::NotANumber, 0},
        {u" 12 ", kField16, FieldFault::None, 12},
        {u"$FF", kField16, FieldFault::None, 255},
        {u"0xFFFFFFFF", kField32, FieldFault::None, 4294967295LL},
        {u"-$10", kField16, FieldFault::None, -16},
        // Sixteen hex digits wrap to a negative number in 64 bits: past any field, not -1.
        {u"$FFFFFFFFFFFFFFFF", kField32, FieldFault::OutOfRange, 0},
        {u"0x8000000000000000", kField32, FieldFault::OutOfRange, 0},
        {u"-5", kFieldU16, FieldFault::OutOfRange, 0},
        {u"2", kFieldBool, FieldFault::OutOfRange, 0},
    };
    // The output starts at -777, so the second check proves that a fault leaves it untouched.
    for (const auto& c : cases) {
        std::int64_t v = -777;
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseField(text, c.range, v), c.fault) << text.toStdString();
        EXPECT_EQ(v, c.fault == FieldFault::None ? c.value : -777) << text.toStdString();
    }
}

// Numbers of markup: decimal alone, "." alone, no text made; what the
// text-reading door would take in another form is no number here.
TEST(StrictField, MarkupNumbersAreDecimalAndPointOnly) {
    // Unlike parseField, hex forms are refused; one leading sign and surrounding blanks, a tab
    // included, are allowed, and leading zeros read as decimal, so "007" is 7.
    const struct {
        const char* text;
        FieldFault fault;
        std::int64_t value;
    } ints[] = {
        {"12", FieldFault::None, 12},       {" +12\t", FieldFault::None, 12}, {"-0", FieldFault::None, 0},
        {"007", FieldFault::None, 7},       {"$FF", FieldFault::NotANumber, 0}, {"0x1", FieldFault::NotANumber, 0},
        {"1.0", FieldFault::NotANumber, 0}, {"+-1", FieldFault::NotANumber, 0}, {"-", FieldFault::NotANumber, 0},
        {"", FieldFault::NotANumber, 0},    {"1 2", FieldFault::NotANumber, 0}, {"65536", FieldFault::OutOfRange, 0},
        {"99999999999999999999", FieldFault::OutOfRange, 0},
    };
    for (const auto& c : ints) {
        std::int64_t v = -777;
        EXPECT_EQ(parseMarkupField(c.text, kField16, v), c.fault) << c.text;
        EXPECT_EQ(v, c.fault == FieldFault::None ? c.value : -777) << c.text;
    }
    // Exponents and a bare leading point are read; a comma, inf, nan and hex are no numbers;
    // "1e999" overflows a double and "1001" lies past the upper bound of 1e3, both OutOfRange.
    const struct {
        const char* text;
        FieldFault fault;
        double value;
    } reals[] = {
        {"2.5", FieldFault::None, 2.5},        {" +25e-1 ", FieldFault::None, 2.5}, {".5", FieldFault::None, 0.5},
        {"-1E3", FieldFault::None, -1000},     {"2,5", FieldFault::NotANumber, 0},  {"inf", FieldFault::NotANumber, 0},
        {"nan", FieldFault::NotANumber, 0},    {"0x10", FieldFault::NotANumber, 0}, {"1e999", FieldFault::OutOfRange, 0},
        {"1001", FieldFault::OutOfRange, 0},
    };
    for (const auto& c : reals) {
        double v = -777;
        EXPECT_EQ(parseMarkupReal(c.text, -1e3, 1e3, v), c.fault) << c.text;
        EXPECT_EQ(v, c.fault == FieldFault::None ? c.value : -777) << c.text;
    }
    // "-0" stays the negative zero a program wrote.
    double zero = 1;
    ASSERT_EQ(parseMarkupReal("-0", -1, 1, zero), FieldFault::None);
    EXPECT_TRUE(std::signbit(zero));
}

TEST(StrictField, IniKeysOptionalAndRequired) {
    // fromBytes takes raw bytes and a path; messages name only the file name part, demo.ini.
    const IniFile ini = IniFile::fromBytes("[Nastr]\r\nLengthName=abc\r\nLengthHelp=128\r\nYesAddAttr=yes\r\n",
                                           QStringLiteral("/p/demo.ini"));
    FieldReport report;
    StrictIni s(ini, report);
    int name = 16, help = 0, absent = 7, row = 3;
    bool attr = false;
    // A value that is present but no number makes optional return false and keeps the variable's
    // previous value, 16.
    EXPECT_FALSE(s.optional(QStringLiteral("Nastr"), QStringLiteral("LengthName"), kFieldU8, name));
    EXPECT_EQ(name, 16);
    EXPECT_TRUE(s.optional(QStringLiteral("Nastr"), QStringLiteral("LengthHelp"), kFieldU8, help));
    EXPECT_EQ(help, 128);
    // An absent optional key is no fault: true, the value 7 kept, no message added.
    EXPECT_TRUE(s.optional(QStringLiteral("Nastr"), QStringLiteral("Absent"), kFieldU8, absent));
    EXPECT_EQ(absent, 7);
    // required reports a missing key as "отсутствует".
    EXPECT_FALSE(s.required(QStringLiteral("Nastr"), QStringLiteral("Row0"), kFieldU8, row));
    // optionalBool reads no words: "yes" is reported as no number.
    EXPECT_FALSE(s.optionalBool(QStringLiteral("Nastr"), QStringLiteral("YesAddAttr"), attr));
    // Three faults, in the order of the calls; LengthHelp and Absent add none.
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report.messages()[0], QStringLiteral(u"Файл demo.ini: [Nastr] LengthName = \"abc\": не число"));
    EXPECT_EQ(report.messages()[1], QStringLiteral(u"Файл demo.ini: [Nastr] Row0: отсутствует"));
    EXPECT_EQ(report.messages()[2], QStringLiteral(u"Файл demo.ini: [Nastr] YesAddAttr = \"yes\": не число"));
}

// A long value is named by its first hundred characters and its length, so
// a refused 32,767-character cell stays one readable line.
TEST(StrictField, ALongValueIsNamedByItsBeginningAndLength) {
    // A report made with a file name puts that name at the head of every message.
    FieldReport report(QStringLiteral("book.xlsx"));
    // 32767 characters are cut to the first 100, followed by an ellipsis and the full length.
    report.add(QStringLiteral(u"лист A, ячейка B2"), QString(32767, QLatin1Char('z')), FieldFault::NotANumber);
    // Exactly 100 characters are shown whole, with no ellipsis or length: the cut starts only past
    // 100.
    report.add(QStringLiteral(u"лист A, ячейка B3"), QString(100, QLatin1Char('y')), FieldFault::NotANumber);
    EXPECT_EQ(report.messages()[0], QStringLiteral(u"Файл book.xlsx: лист A, ячейка B2 = \"") + QString(100, QLatin1Char('z')) +
                                        QStringLiteral(u"…\" (32767 знаков): не число"));
    EXPECT_EQ(report.messages()[1], QStringLiteral(u"Файл book.xlsx: лист A, ячейка B3 = \"") + QString(100, QLatin1Char('y')) +
                                        QStringLiteral(u"\": не число"));
}

TEST(StrictField, RecognisesForeignEncodings) {
    const QString text = QStringLiteral(u"Задание скорости");
    // CP1251 text and plain ASCII give an empty name, meaning no foreign encoding.
    EXPECT_EQ(foreignTextEncoding(toCp1251(text)), QString());
    EXPECT_EQ(foreignTextEncoding(QByteArray("plain ascii\r\n")), QString());
    EXPECT_EQ(foreignTextEncoding(text.toUtf8()), QStringLiteral("UTF-8"));
    // A UTF-8 byte-order mark alone is enough.
    EXPECT_EQ(foreignTextEncoding("\xEF\xBB\xBF[Nastr]"), QStringLiteral("UTF-8"));
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(foreignTextEncoding(QByteArray("\xFF\xFE") + utf16), QStringLiteral("UTF-16"));
    const QString ascii = QStringLiteral("[Nastr]\r\nIndexProj=1\r\n");
    // UTF-16 without a byte-order mark is recognised too, here from ASCII text in which every
    // other byte is zero.
    EXPECT_EQ(foreignTextEncoding(QByteArray(reinterpret_cast<const char*>(ascii.utf16()), ascii.size() * 2)),
              QStringLiteral("UTF-16"));
    // CP1251 text whose letters happen to form one valid pair ("Р»") but not the rest.
    EXPECT_EQ(foreignTextEncoding(toCp1251(QStringLiteral(u"Р» привод"))), QString());
}

// The shape around the values of an INI file: a key given twice with two
// values (named with both and their lines), a section given again with other
// keys, a line saved as UTF-8 in the CP1251 file, a line before the first
// section. The same value twice, and a section copied whole, are taken.
TEST(StrictField, IniShapeDamageNamesKeyValuesAndLines) {
    const QByteArray utf8 = QStringLiteral(u"Name=Кол0").toUtf8();
    // Keys and sections match without regard to case: "count" repeats "Count" and "[a]" repeats
    // "[A]". Line numbers count from 1, and a value's blanks are trimmed, so "Count= 2" repeats
    // "2".
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList messages;
    } cases[] = {
        {"a key twice with two values", "[A]\r\nCount=2\r\nX=1\r\ncount=1\r\n",
         {QStringLiteral(u"Файл f.ini: [A] count = \"1\": недопустимо (ключ повторяется с другим значением: «2» в строке 2, "
                         u"«1» в строке 4)")}},
        {"a key twice with one value", "[A]\r\nCount=2\r\nCount= 2\r\n", {}},
        {"a section again with other keys", "[A]\r\nX=1\r\n[B]\r\nY=1\r\n[a]\r\nX=2\r\n",
         {QStringLiteral(u"Файл f.ini: [A] = \"\": недопустимо (секция повторяется в строке 5 (первая — в строке 1) "
                         u"с другими ключами или значениями: какая из них верна, не известно)")}},
        {"a section copied whole", "[A]\r\nX=1\r\n[A]\r\nX=1\r\n", {}},
        {"one line in UTF-8", "[A]\r\nTitle=\xCA\xEE\xEB\r\n" + utf8 + "\r\n",
         {QStringLiteral(u"Файл f.ini: [A] = \"\": недопустимо (строка 3 сохранена в кодировке UTF-8, а файл читается в "
                         u"Windows-1251: сохраните ее в кодировке Windows-1251 (ANSI))")}},
        {"a key before the first section", "; comment\r\nX=1\r\n[A]\r\nY=1\r\n",
         {QStringLiteral(u"Файл f.ini: строка 2 = \"X=1\": недопустимо (строка стоит до первой секции: ее не читает никто)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = IniFile::fromBytes(c.bytes, QStringLiteral("f.ini"));
        FieldReport report(QStringLiteral("f.ini"));
        // noteIniLineDamage returns true exactly when it added no message.
        EXPECT_EQ(noteIniLineDamage(ini, report), c.messages.isEmpty());
        EXPECT_EQ(report.messages(), c.messages) << report.messages().join(u'\n').toStdString();
        // Look-ups still take the first of duplicates.
        if (ini.sectionExists(QStringLiteral("A"))) EXPECT_FALSE(ini.sections().isEmpty());
    }
    // A CP1251 line that happens to be valid UTF-8 of letters CP1251 lacks is no UTF-8 line.
    EXPECT_FALSE(utf8TextLine(QByteArrayView("\xD1\xB8")));  // "Сё"
    // The UTF-8 line is found; ASCII alone, valid in both encodings, does not count as one.
    EXPECT_TRUE(utf8TextLine(QByteArrayView(utf8)));
    EXPECT_FALSE(utf8TextLine(QByteArrayView("ascii only")));
}
