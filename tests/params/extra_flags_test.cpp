// The extra-flag bits without the window, and the constants file of the
// parameter-system window.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/project_model.h"
#include "core/value_format.h"
#include "params/extra_flags.h"
#include "params/param_grid_commands.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Builds a test record: FLGPRM is the format code, optionally ORed with flg:: rights bits, and
// SHORTNAME holds the extra-flag word. FullName is the name plus " full", and the group and number
// are cut to one byte each, so 255 is the largest group that survives unchanged.
TParam rec(const QString& name, std::uint32_t flg, std::uint32_t word = 0, int gr = 0, int num = 0) {
    TParam p;
    p.Name = name;
    p.FullName = name + QStringLiteral(" full");
    p.FLGPRM = flg;
    p.SHORTNAME = word;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    return p;
}

// The plain format with no rights bits, used as the ordinary record in these tests.
constexpr std::uint32_t kInt = int16Frmt;

// Each case gives the record's flags and starting word, the bit to toggle, whether ToggleDopFlag
// reports a change, and the word after it. Bit 0 can be set only when UserView or UserEdit is
// present. Without them a set bit 0 is still cleared (1 becomes 0). Bits 1 to 31 need no right, so
// 0x80000000 toggled at bit 31 gives 0. Second-word records and bit 32 are refused and the word
// stays unchanged.
TEST(ExtraFlags, ToggleKeepsBitZeroForParametersWithUserRights) {
    struct Case {
        const char* what;
        std::uint32_t flg, word;
        int bit;
        bool changed;
        std::uint32_t after;
    } cases[] = {
        {"bit 0 set with user view", kInt | flg::UserView, 0, 0, true, 1},
        {"bit 0 set with user edit", kInt | flg::UserEdit, 0, 0, true, 1},
        {"bit 0 refused without user rights", kInt | flg::MasterView | flg::TechnEdit, 0, 0, false, 0},
        {"bit 0 cleared without user rights", kInt, 1, 0, true, 0},
        {"bit 1 needs no right", kInt, 0, 1, true, 2},
        {"bit 31 set and cleared", kInt, 0x80000000u, 31, true, 0},
        {"second-word record untouched", sec2Frmt | flg::UserView, 0, 0, false, 0},
        {"bit outside the word", kInt, 0, 32, false, 0},
    };
    // A fresh record for each case, so that no toggle carries over into the next case.
    for (const Case& c : cases) {
        TParam p = rec(QStringLiteral("P"), c.flg, c.word);
        EXPECT_EQ(ToggleDopFlag(p, c.bit), c.changed) << c.what;
        EXPECT_EQ(p.SHORTNAME, c.after) << c.what;
    }
}

// setAllAsuWr drives bit 0 of every record and clears it where no user right exists: 0x10 with
// UserEdit becomes 0x11, and 0x11 without rights becomes 0x10. setAllUsbWr makes bit 1 true only
// for names containing "UST": 0x11 becomes 0x13, and "ust_lower" loses the bit 1 it started with
// (2 becomes 0).
TEST(ExtraFlags, AllAsuAndAllUsbActOnEveryRecordByTheirRule) {
    std::vector<TParam> t = {rec(QStringLiteral("UST_A"), kInt | flg::UserEdit, 0x10),
                             rec(QStringLiteral("TEK_B"), kInt, 0x11),
                             rec(QStringLiteral("xUSTy"), sec2Frmt | flg::UserView, 0),
                             rec(QStringLiteral("ust_lower"), kInt, 2)};
    setAllAsuWr(t, true);
    EXPECT_EQ(t[0].SHORTNAME, 0x11u);
    EXPECT_EQ(t[1].SHORTNAME, 0x10u);  // no user right: bit 0 cleared
    EXPECT_EQ(t[2].SHORTNAME, 0x1u);   // second-word records too
    setAllUsbWr(t, true);
    EXPECT_EQ(t[0].SHORTNAME, 0x13u);
    EXPECT_EQ(t[1].SHORTNAME, 0x10u);
    EXPECT_EQ(t[2].SHORTNAME, 0x3u);  // "UST" anywhere in the name
    EXPECT_EQ(t[3].SHORTNAME, 0x0u);  // the test is case-sensitive
    // Switching both off clears bits 0 and 1 everywhere, while the other bits stay, as the 0x10 of
    // t[0] shows.
    setAllAsuWr(t, false);
    setAllUsbWr(t, false);
    for (const TParam& p : t) EXPECT_EQ(p.SHORTNAME & 3u, 0u) << p.Name.toStdString();
    EXPECT_EQ(t[0].SHORTNAME, 0x10u);
}

// dopFlagShownBits is one past the highest bit that has a non-empty name, and 0 when no bit has a
// name.
TEST(ExtraFlags, ShownBitsAndColumnWidths) {
    DopFlagNameList names;
    EXPECT_EQ(dopFlagShownBits(names), 0);
    names[0] = QStringLiteral("ASU_Wr");
    names[1] = QStringLiteral("USB_Wr");
    // The table shows five fixed columns, then one column for each shown bit.
    EXPECT_EQ(dopFlagShownBits(names), 2);  // 7 columns
    names[20] = QStringLiteral("X");
    EXPECT_EQ(dopFlagShownBits(names), 21);  // bit columns up to 20
    // 2 bits, 515 pixels: u = (515 - 35) / 24 = 20.
    EXPECT_EQ(dopFlagColumnWidths(515, 2), (std::vector<int>{40, 60, 180, 80, 80, 20, 20}));
    // 21 bits, 900 pixels: u = 865 / 43 = 20 (rounded down).
    const std::vector<int> w = dopFlagColumnWidths(900, 21);
    // The widths are 2u, 3u, 9u, 4u and 4u, then u for each bit, where u = (width - 35) / (22 +
    // bits). With 21 bits this gives 26 columns: w[2] = 9 * 20 and w[25] = 20.
    EXPECT_EQ(w.size(), 26u);
    EXPECT_EQ(w[2], 180);
    EXPECT_EQ(w[25], 20);
    // v = (530 - 10) / 52 = 10.
    EXPECT_EQ(dopFlagNameColumnWidths(530), (std::vector<int>{30, 490}));
    // The name table's widths are 3v and 49v, with v = (width - 10) / 52. At 20 pixels v is 0, so
    // both columns are 0.
    EXPECT_EQ(dopFlagNameColumnWidths(20), (std::vector<int>{0, 0}));
}

TEST(ExtraFlags, CellAndInformationTexts) {
    const std::vector<TParam> t = {rec(QStringLiteral("UST_A"), kInt, 0xABCDEF01u, 3, 5),
                                   rec(QStringLiteral("hi"), sec2Frmt, 7, 3, 6)};
    // The address text is "group(number) = " followed by group * 128 + number: 3 * 128 + 5 = 389,
    // or 0x185 padded to eight upper-case hex digits. The mask text is SHORTNAME in decimal or as
    // eight hex digits.
    EXPECT_EQ(dopFlagAddressText(t[0], false), QStringLiteral("3(5) = 389"));
    EXPECT_EQ(dopFlagAddressText(t[0], true), QStringLiteral("3(5) = 00000185"));
    EXPECT_EQ(dopFlagMaskText(t[0], false), QStringLiteral("2882400001"));
    EXPECT_EQ(dopFlagMaskText(t[0], true), QStringLiteral("ABCDEF01"));
    // A second-word record shows no address and no mask.
    EXPECT_EQ(dopFlagAddressText(t[1], false), QString());
    EXPECT_EQ(dopFlagMaskText(t[1], true), QString());
    DopFlagNameList names;
    names[2] = QStringLiteral("Flag2");
    // The info text is the row, two spaces, "(Name) FullName". A bit column, counted from
    // DopFlagFirstBitColumn, appends the bit number and that bit's name.
    EXPECT_EQ(dopFlagInfoText(t, names, 0, 2, false), QStringLiteral("0  (UST_A) UST_A full"));
    EXPECT_EQ(dopFlagInfoText(t, names, 0, DopFlagFirstBitColumn + 2, false),
              QStringLiteral(u"0  (UST_A) UST_A full ---   2бит   Flag2"));
    // Unlike the first row, this second-word row, with the last argument true, has two spaces
    // before "---".
    EXPECT_EQ(dopFlagInfoText(t, names, 1, DopFlagFirstBitColumn + 2, true),
              QStringLiteral(u"1  (hi) hi full  ---   2бит   Flag2"));
}

TEST(ExtraFlags, NamesGoToAnExistingProjectIniOnly) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    DopFlagNameList names;
    names[0] = QStringLiteral("ASU_Wr");
    names[31] = QStringLiteral(u"Последний");
    // With no file at the path, the save returns false and creates nothing.
    EXPECT_FALSE(SaveDopFlagNames(ini, names));
    EXPECT_FALSE(QFile::exists(ini));

    writeAll(ini, "[Nastr]\r\nA=1\r\n[NameDopFlag]\r\nold=x\r\nName_0=y\r\n[Tail]\r\nB=2\r\n");
    // On an existing file only [NameDopFlag] is rewritten. The user's key old=x stays, count=32 is
    // written, and Name_0 through Name_31 are all written, so the section holds 34 keys. [Nastr]
    // and [Tail] keep their values.
    ASSERT_TRUE(SaveDopFlagNames(ini, names));
    IniFile back(ini);
    // A key of the user's stays as it stood.
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("old"), {}), QStringLiteral("x"));
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("count"), {}), QStringLiteral("32"));
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_0"), {}), QStringLiteral("ASU_Wr"));
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_31"), {}), QStringLiteral(u"Последний"));
    // Empty names are written as empty values.
    EXPECT_TRUE(back.valueExists(QStringLiteral("NameDopFlag"), QStringLiteral("Name_7")));
    EXPECT_EQ(back.readSection(QStringLiteral("NameDopFlag")).size(), 34);
    EXPECT_EQ(back.readString(QStringLiteral("Tail"), QStringLiteral("B"), {}), QStringLiteral("2"));
}

// `count=3`: one name typed writes that name alone, the count stays 3; a
// name past it raises the count to it, and no more; no section: as many as
// the names set reach.
TEST(ExtraFlags, ASaveKeepsTheFilesCountOfNames) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Drive.ini"));
    const QByteArray file = "[NameDopFlag]\r\ncount=3\r\nName_0=A\r\nName_1=B\r\nName_2=C\r\n[Tail]\r\nB=2\r\n";
    writeAll(ini, file);
    // ReadDopFlagNames fills the global list DopFlagNames(), which the save then writes back.
    ASSERT_TRUE(ReadDopFlagNames(ini));
    DopFlagNames()[2] = QStringLiteral("D");
    ASSERT_TRUE(SaveDopFlagNames(ini, DopFlagNames()));
    QByteArray expected = file;
    expected.replace("Name_2=C", "Name_2=D");
    // A name inside the file's count of 3 rewrites only its own line, and the rest of the file
    // stays byte for byte.
    EXPECT_EQ(readAll(ini), expected);
    ASSERT_TRUE(ReadDopFlagNames(ini));
    DopFlagNames()[4] = QStringLiteral("E");
    ASSERT_TRUE(SaveDopFlagNames(ini, DopFlagNames()));
    IniFile back(ini);
    // A name at bit 4 lies past count=3, so the count rises to 5 (highest named bit + 1). The
    // section then holds count plus Name_0 through Name_4, six keys.
    EXPECT_EQ(back.readString(QStringLiteral("NameDopFlag"), QStringLiteral("count"), {}), QStringLiteral("5"));
    EXPECT_EQ(back.readSection(QStringLiteral("NameDopFlag")).size(), 6);
    // A file that gives no names: one typed for bit 2 writes three, not 32
    // with 29 empty ones.
    writeAll(ini, "[Nastr]\r\nA=1\r\n");
    ASSERT_TRUE(ReadDopFlagNames(ini));
    DopFlagNames()[2] = QStringLiteral("Pump");
    ASSERT_TRUE(SaveDopFlagNames(ini, DopFlagNames()));
    IniFile made(ini);
    // With no section in the file, the count is set by the highest named bit, here 2, so count=3
    // and three names are written.
    EXPECT_EQ(made.readString(QStringLiteral("NameDopFlag"), QStringLiteral("count"), {}), QStringLiteral("3"));
    EXPECT_EQ(made.readSection(QStringLiteral("NameDopFlag")).size(), 4);
    EXPECT_EQ(made.readString(QStringLiteral("NameDopFlag"), QStringLiteral("Name_2"), {}), QStringLiteral("Pump"));
    // The names are global state, so the built-in list is restored for later tests.
    resetDopFlagNames();
}

TEST(ExtraFlags, BuiltInNamesUntilChanged) {
    // Reset first, because another test may have left its names in the global list.
    resetDopFlagNames();
    EXPECT_EQ(DopFlagNames()[0], QStringLiteral("ASU Wr"));
    EXPECT_EQ(DopFlagNames()[1], QStringLiteral("USB Wr"));
    EXPECT_EQ(DopFlagNames()[2], QString());
}

// WriteConstDR replaces the whole file with CP1251 text and CR LF line ends. It writes a header
// comment, a blank line and "const", then one "DRggpp = index;" line per record. The group and
// number are padded to two digits each, so group 255 and number 99 give DR25599.
TEST(ConstantsFile, EveryRecordWithItsIndexInCp1251AndCrLf) {
    // Record 1 is the second word of record 0 and keeps its own number.
    const std::vector<TParam> t = {rec(QStringLiteral("A"), int32Frmt, 0, 3, 5), rec(QStringLiteral("A"), sec2Frmt, 0, 3, 6),
                                   rec(QStringLiteral("B"), kInt, 0, 12, 0), rec(QStringLiteral("C"), kInt, 0, 255, 99)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ConstDR.pas"));
    writeAll(path, QByteArray(200, 'x'));  // replaced whole
    ASSERT_TRUE(WriteConstDR(path, t));
    const QByteArray want =
        "// - DR, 2 \xF1\xE8\xEC\xE2\xEE\xEB\xE0 - \xB9 \xE3\xF0\xF3\xEF\xEF\xFB, 2 \xF1\xE8\xEC\xE2\xEE\xEB\xE0 - \xB9 "
        "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xE0\r\n"
        "\r\n"
        "const\r\n"
        "  DR0305 = 0;\r\n"
        "  DR0306 = 1;\r\n"
        "  DR1200 = 2;\r\n"
        "  DR25599 = 3;\r\n";
    EXPECT_EQ(readAll(path), want);
    EXPECT_TRUE(constDrPath().endsWith(QStringLiteral("/ConstDR.pas")));
    QString why;
    // A path in a missing directory fails and puts a reason in the last argument.
    EXPECT_FALSE(WriteConstDR(dir.filePath(QStringLiteral("none/ConstDR.pas")), t, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(RoundRecords, SkipsListTimeReferenceAndSecondWordRecords) {
    // Here FLGPRM is the bare format code. Only the five listed codes are skipped, and every other
    // code below DisplayFormatCount is rounded.
    for (int f = 0; f < DisplayFormatCount; ++f) {
        const bool skip = f == sec2Frmt || f == NtxtFrmt || f == UTimeFrmt || f == adrFrmt || f == refJrnFmt;
        EXPECT_EQ(roundSkipsRecord(rec(QStringLiteral("P"), std::uint32_t(f))), skip) << f;
    }
}

}  // namespace
}  // namespace movra::test
