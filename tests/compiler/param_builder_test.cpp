// The parameter stage: TblParam from parameter components, the ECO changes,
// second register entries, group/number checks, the parameter order,
// BaseIDNet, the numbering-gap text and the small shared helpers. Format
// words are worked out by hand from the bit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "compiler/component_model.h"
#include "compiler/param_builder.h"
#include "compiler/sort_orders.h"
#include "core/project_model.h"
#include "param_stage_fixture.h"
#include "test_support.h"

namespace movra {
namespace {


// A 32-bit setpoint of prototype UST_4BYTE becomes two table rows. The first row holds the low
// 16-bit halves of its limits and default, and the second row holds the high halves. For example,
// HIGHLIM 131071 (0x1FFFF) splits into 0xFFFF and 1, and DEFAULTSET 70001 (0x11171) splits into
// 4465 and 1.
TEST_F(ParamStage, ThirtyTwoBitSetpointTakesTwoEntries) {
    add(QStringLiteral("UST1"), QStringLiteral("UST_4BYTE"), nettype::S32,
        {{"IDGR", "3"}, {"IDPRM", "4"}, {"LOWLIM", "70000"}, {"HIGHLIM", "131071"}, {"DEFAULTSET", "70001"}, {"ID", "77"}, {"VER", "5"},
         {"SHORTNAME", "3"}, {"OFSHLP", "help"}},
        QStringLiteral(u"Скорость"));
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const auto& t = model().TblParam;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Name, "UST1");
    EXPECT_EQ(t[0].FullName, QStringLiteral(u"Скорость"));
    EXPECT_EQ(t[0].LOWLIM, 4464);  // 70000 - 65536
    EXPECT_EQ(t[1].LOWLIM, 1);
    EXPECT_EQ(t[0].HIGHLIM, 0xFFFF);
    EXPECT_EQ(t[1].HIGHLIM, 1);
    EXPECT_EQ(t[0].DEFAULTSET, 4465);
    EXPECT_EQ(t[1].DEFAULTSET, 1);
    // Format 7 is what UST_4BYTE gives without a FLGPRM attribute, with UstDefault added because
    // it is a setpoint. The same value appears in the table of FormatWordWithoutAttribute.
    EXPECT_EQ(t[0].FLGPRM, 7 | UstDefault);
    EXPECT_EQ(t[0].SHORTNAME, 3u);
    // The second register entry: format 0, the main entry's group and the next number.
    EXPECT_EQ(t[1].Name, "UST1");
    EXPECT_EQ(t[1].Kind, "UST_4BYTE");
    // Only the main row keeps the full name, short name and format word. The second row still
    // repeats the ID and version of the main row, as the two checks below show.
    EXPECT_TRUE(t[1].FullName.isEmpty());
    EXPECT_EQ(t[1].FLGPRM, 0u);
    EXPECT_EQ(t[1].IDGR, 3);
    EXPECT_EQ(t[1].IDPRM, 5);
    EXPECT_EQ(t[1].ID, 77);
    EXPECT_EQ(t[1].VER, 5);
    EXPECT_EQ(t[1].SHORTNAME, 0u);
    // OFSHLP is checked on the main row only.
    EXPECT_EQ(t[0].OFSHLP, "help");
}

// With no FLGPRM attribute, the format word comes from the prototype and the net type of the pin.
// A 16-bit pin gives 3, a float gives 6, an untyped pin gives 0, and a UST_4BYTE or TEK_4BYTE
// gives 7. A plain UST on a 32-bit pin gives 3 with Base1. Setpoints add UstDefault and current
// values add View. UST_LIM and UST_FORMAT_VISIBLE each add further bits of their own.
TEST_F(ParamStage, FormatWordWithoutAttribute) {
    struct Case {
        const char* inst;
        const char* proto;
        std::uint8_t type;
        std::uint32_t flg;
    };
    const Case cases[] = {
        {"UST1", "UST", nettype::S16, 3 | UstDefault},
        {"UST2", "UST", nettype::Float, 6 | UstDefault},
        {"UST3", "UST", nettype::S32, 3 | Base1 | UstDefault},
        {"UST4", "UST_4BYTE", nettype::S32, 7 | UstDefault},  // and its second entry
        {"UST6", "UST_LIM", nettype::S16, 3 | UstDefault | 0x40000},
        {"UST7", "UST_FORMAT_VISIBLE", nettype::S16, 3 | UstDefault | 0x80000 | 0x20000000},
        {"UST8", "UST", nettype::Untyped, 0 | UstDefault},
        {"TEK1", "TEK", nettype::S16, 3 | View},
        {"TEK2", "TEK", nettype::Float, 6 | View},
        {"TEK3", "TEK_4BYTE", nettype::S32, 7 | View},
    };
    for (const Case& c : cases) add(QString::fromLatin1(c.inst), QString::fromLatin1(c.proto), c.type);
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    // All ten components go through one build and are then looked up one by one by instance name.
    for (const Case& c : cases) EXPECT_EQ(param(QString::fromLatin1(c.inst)).FLGPRM, c.flg) << c.inst;
    // Without attributes: no group, no number, nothing to check.
    EXPECT_EQ(param("UST1").IDGR, 99);
    EXPECT_EQ(param("UST1").IDPRM, 99);
}

// A FLGPRM attribute replaces the default word of the prototype. No case gains UstDefault unless
// it is written, and a current value drops it even when written. A format code the net type does
// not allow falls back to the code of the type. For example, 14 on a 16-bit pin gives 3, 6 on a
// 32-bit pin gives 3 with Base1, and 3 on UST_4BYTE gives 7. The bit 0x200000 is kept on a plain
// 32-bit UST, which then gets no Base1. It is dropped on UST_4BYTE and beside code 14.
TEST_F(ParamStage, FormatWordFromAttribute) {
    struct Case {
        const char* inst;
        const char* proto;
        std::uint8_t type;
        std::uint32_t attr;
        std::uint32_t flg;
    };
    const Case cases[] = {
        // A current value loses edit rights, edit type bits 14-15 and non-volatile.
        {"TEK1", "TEK", nettype::S16, 5 | UstDefault | 0x4000, 5 | View},
        // Codes outside the allowed set fall back; the base follows the type.
        {"UST1", "UST", nettype::S16, 14 | 0x300000, 3},
        {"UST2", "UST", nettype::S32, 5, 5 | Base1},
        {"UST3", "UST", nettype::S32, 4 | 0x200000, 4 | 0x200000},
        {"UST4", "UST", nettype::S32, 6, 3 | Base1},
        {"UST5", "UST_4BYTE", nettype::S32, 9 | 0x200000, 9},
        {"UST7", "UST_4BYTE", nettype::S32, 3, 7},
        {"UST9", "UST", nettype::Float, 3 | 0x1800, 6 | 0x1800},
        {"UST10", "UST", nettype::Untyped, 9, 9},
        // The visibility bit follows the prototype only.
        {"UST11", "UST", nettype::S16, 3 | 0x20000000, 3},
        {"UST12", "UST_TEXT", nettype::S16, 3, 1},
    };
    // Numbers rise in steps of two, starting at 2. So the second row of a UST_4BYTE, which takes
    // the next number in group 1, cannot meet the number of the following component.
    int n = 0;
    for (const Case& c : cases)
        add(QString::fromLatin1(c.inst), QString::fromLatin1(c.proto), c.type,
            {{"FLGPRM", QString::number(c.attr)}, {"IDGR", "1"}, {"IDPRM", QString::number(n += 2)}});
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    for (const Case& c : cases) EXPECT_EQ(param(QString::fromLatin1(c.inst)).FLGPRM, c.flg) << c.inst;
}

// UST_B on a Bit pin is refused. Its fatal message replaces the whole list. This removes both the
// line put in before the build and the IDGR 300 fault of UST1, which the field test below shows is
// otherwise reported.
TEST_F(ParamStage, BitOrTextPinIsFatalAndAloneInTheMessages) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "300"}});
    add(QStringLiteral("UST2"), QStringLiteral("UST_B"), nettype::Bit);
    messages << QStringLiteral("earlier");
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"ОШИБКА - В проекте присутствует параметр UST_B c не допустимым типом!")});
    // The letter before "не" is a Latin c.
    EXPECT_TRUE(messages[0].contains(QStringLiteral(" c ")));
}

TEST_F(ParamStage, UnconnectedPinOneIsReported) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16);
    const int b = add(QStringLiteral("TEK1"), QStringLiteral("TEK"), nettype::S16);
    // Pin 1 of TEK1 is set to an empty net. UST1 stays wired and adds no message of its own, and
    // the failed build keeps no row for either component.
    comp(b).setPinNet(1, QString());
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            u"compInst: TEK1 не определена первая ножка - не возможно выделить память!")});
    EXPECT_TRUE(model().TblParam.empty());
}

// A UST_TEXT parameter takes its value texts from the net on its input text pin, here pin 2 on T1.
// Pin 3 is passive, so the text "0-Чужой" on T2 is not taken. Texts are ordered by the number
// before the dash. The number, the dash and any surrounding spaces are cut off, and a text with no
// number goes last.
TEST_F(ParamStage, ValueTextsOfListParameter) {
    const int u = add(QStringLiteral("UST1"), QStringLiteral("UST_TEXT"), nettype::S16, {{"LOWLIM", "5"}});
    comp(u).CountPin = 3;
    comp(u).setPinNet(2, QStringLiteral("T1"));
    comp(u).setPinNet(3, QStringLiteral("T2"));
    flags[{u, 2}] = 0x04;  // input TXT
    flags[{u, 3}] = 0x24;  // passive: not searched
    addText(QStringLiteral("TEXT1"), QStringLiteral("T1"), QStringLiteral(u"2 - Два"));
    addText(QStringLiteral("TEXT2"), QStringLiteral("T1"), QStringLiteral(u"1-Один "));
    addText(QStringLiteral("TEXT3"), QStringLiteral("T2"), QStringLiteral(u"0-Чужой"));
    addText(QStringLiteral("TEXT4"), QStringLiteral("T1"), QStringLiteral(u"Без номера"));
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const TParam& p = param("UST1");
    EXPECT_EQ(flgFormat(p.FLGPRM), 1);
    EXPECT_EQ(p.TextNet, "T1");
    EXPECT_EQ(p.Texts, (std::vector<QString>{QStringLiteral(u"Один"), QStringLiteral(u"Два"), QStringLiteral(u"Без номера")}));
    EXPECT_EQ(p.HIGHLIM, 2);
    EXPECT_EQ(p.LOWLIM, 0);  // 5 was above the new high limit
}

// The written high limit of 1 is kept because the three texts, numbered 0 to 2, reach past it.
// LOWLIM 1 is not above it, so it stays as well.
TEST_F(ParamStage, ListHighLimitKeptWhenInsideTheTexts) {
    const int u = add(QStringLiteral("TEK1"), QStringLiteral("TEK_TEXT"), nettype::S16, {{"HIGHLIM", "1"}, {"LOWLIM", "1"}});
    comp(u).CountPin = 2;
    comp(u).setPinNet(2, QStringLiteral("T1"));
    flags[{u, 1}] = 0x02;
    flags[{u, 2}] = 0x04;
    // The three texts on T1 are "0-t", "1-t" and "2-t".
    for (int k = 0; k < 3; ++k) addText(QStringLiteral("TEXT%1").arg(k), QStringLiteral("T1"), QStringLiteral("%1-t").arg(k));
    ASSERT_TRUE(build());
    EXPECT_EQ(param("TEK1").HIGHLIM, 1);
    EXPECT_EQ(param("TEK1").LOWLIM, 1);
    EXPECT_EQ(param("TEK1").Texts.size(), 3u);
}

TEST_F(ParamStage, GroupAndNumberChecks) {
    // Code 14 survives only where the type keeps it: an untyped pin.
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "5"}, {"IDPRM", "7"}});
    add(QStringLiteral("UST2"), QStringLiteral("UST"), nettype::Untyped, {{"IDGR", "5"}, {"IDPRM", "7"}, {"FLGPRM", "14"}});
    ASSERT_TRUE(build()) << "one entry of format 14 may share its group and number";
    // Both the netlist and prm are cleared, so the second build sees only the components added
    // below.
    resetNetlist();
    prm.clear();
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::Untyped, {{"IDGR", "5"}, {"IDPRM", "7"}, {"FLGPRM", "14"}});
    add(QStringLiteral("UST2"), QStringLiteral("UST"), nettype::Untyped, {{"IDGR", "5"}, {"IDPRM", "7"}, {"FLGPRM", "14"}});
    add(QStringLiteral("UST3"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "120"}, {"IDPRM", "1"}});
    add(QStringLiteral("UST4"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "100"}});
    add(QStringLiteral("UST5"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "2"}});
    add(QStringLiteral("TEK5"), QStringLiteral("TEK"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "2"}});
    add(QStringLiteral("TEK6"), QStringLiteral("TEK"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "2"}});
    // Messages come in the order the components were added. Each duplicate is reported when its
    // later holder is met, and it names the first holder. So TEK5 and TEK6 are each set against
    // UST5, never against each other. Groups and numbers above 99 fail even though they still fit
    // the 8-bit field.
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, (QStringList{
                            QStringLiteral(u"У параметров UST2 и UST1 повторяются группа/номер - 5/7!"),
                            QStringLiteral(u"У параметра UST3 не корректный номер группы IDGR 120 (допустимо 0..99)!"),
                            QStringLiteral(u"У параметра UST4 не корректный номер в группе IDPRM 100 (допустимо 0..99)!"),
                            QStringLiteral(u"У параметров TEK5 и UST5 повторяются группа/номер - 1/2!"),
                            QStringLiteral(u"У параметров TEK6 и UST5 повторяются группа/номер - 1/2!"),
                        }));
    EXPECT_TRUE(model().TblParam.empty());
}

// Field size is checked before the 0..99 group range, so the IDGR of 300 on UST1 gives only the
// 0..255 message. UNITRAZM and VER are 16-bit fields, and -1 is refused as below the range of an
// unsigned field.
TEST_F(ParamStage, AttributeValuesThatDoNotFitTheirFieldAreReported) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "300"}, {"IDPRM", "1"}});
    add(QStringLiteral("UST2"), QStringLiteral("UST"), nettype::S16, {{"UNITRAZM", "70000"}});
    add(QStringLiteral("UST3"), QStringLiteral("UST"), nettype::S16, {{"VER", "-1"}});
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, (QStringList{
                            QStringLiteral(u"компонент UST1, атрибут IDGR = \"300\": вне пределов поля (допустимо 0..255)"),
                            QStringLiteral(u"компонент UST2, атрибут UNITRAZM = \"70000\": вне пределов поля (допустимо 0..65535)"),
                            QStringLiteral(u"компонент UST3, атрибут VER = \"-1\": вне пределов поля (допустимо 0..65535)"),
                        }));
}

// IndexProj 3 gives every BaseIDNet row the variant mask 8, which is 1 shifted left by 3. Each
// item in the order list is name/format. UST2 (group 1) comes before UST1 (group 4), and both come
// before the unnumbered UST4. Then come the 32-bit setpoint UST3 with its second row and then the
// current values. UST5 comes last despite group 0, because its format is 14.
TEST_F(ParamStage, ParameterOrderAndBaseIdList) {
    model().ProjectNastr.IndexProj = 3;
    add(QStringLiteral("TEK2"), QStringLiteral("TEK_4BYTE"), nettype::S32, {{"IDGR", "3"}, {"IDPRM", "1"}, {"ID", "40"}});
    add(QStringLiteral("TEK1"), QStringLiteral("TEK"), nettype::S16, {{"IDGR", "2"}, {"IDPRM", "1"}});
    add(QStringLiteral("TEK3"), QStringLiteral("TEK"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "9"}});
    add(QStringLiteral("UST3"), QStringLiteral("UST_4BYTE"), nettype::S32, {{"IDGR", "0"}, {"IDPRM", "1"}});
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "4"}, {"IDPRM", "1"}, {"FLGPRM", "3"}});
    add(QStringLiteral("UST2"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "1"}},
        QStringLiteral(u"Вторая"));
    add(QStringLiteral("UST5"), QStringLiteral("UST"), nettype::Untyped, {{"IDGR", "0"}, {"IDPRM", "0"}, {"FLGPRM", "14"}});
    add(QStringLiteral("UST4"), QStringLiteral("UST"), nettype::S16);  // unnumbered
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    // Setpoints, 32-bit setpoints, current values, 32-bit current values,
    // format 14 last; then group, then number. Second entries follow theirs.
    EXPECT_EQ(order(), (QStringList{"UST2/3", "UST1/3", "UST4/3", "UST3/7", "UST3/0", "TEK3/3", "TEK1/3", "TEK2/7",
                                    "TEK2/0", "UST5/14"}));
    // BaseIDNet holds one row per TblParam row, in the same order. Flags comes from FLGPRM, Min
    // and Max from the limits, Mask from SHORTNAME and Name from FullName, so second rows get an
    // empty name.
    const auto& b = baseID().BaseIDNet;
    ASSERT_EQ(b.size(), model().TblParam.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const TParam& p = model().TblParam[i];
        EXPECT_EQ(b[i].ID, p.ID);
        EXPECT_EQ(b[i].Flags, p.FLGPRM);
        EXPECT_EQ(b[i].Min, p.LOWLIM);
        EXPECT_EQ(b[i].Max, p.HIGHLIM);
        EXPECT_EQ(b[i].Mask, p.SHORTNAME);
        EXPECT_EQ(b[i].Version, p.VER);
        EXPECT_EQ(b[i].Name, p.FullName);
        EXPECT_EQ(b[i].VariantMask, 8u);
    }
    // "Вторая" is the full name of UST2, which sorts first.
    EXPECT_EQ(b[0].Name, QStringLiteral(u"Вторая"));
    // Rows 7 and 8 are TEK2 and its second row, which repeats the ID 40.
    EXPECT_EQ(b[7].ID, 40);
    EXPECT_EQ(b[8].ID, 40);
}

// The class rank decides before group and number. The order is UST, then UST_4BYTE, then TEK, then
// TEK_4BYTE, then format 14, so 9/9 sorts ahead of 0/0 in a later class. An unlisted kind, "X",
// sorts ahead of UST. UST_LIM ranks with UST and TEK_TEXT ranks with TEK. Within a class, group
// and then number decide and the format is not compared, so TEK 1/5 of format 3 against TEK_TEXT
// 1/5 of format 1 gives 0.
TEST(ComparePrmOrder, ClassGroupNumber) {
    auto make = [](const char* kind, int gr, int num, int fmt) {
        TParam p;
        p.Kind = QString::fromLatin1(kind);
        p.IDGR = static_cast<std::uint8_t>(gr);
        p.IDPRM = static_cast<std::uint8_t>(num);
        p.FLGPRM = static_cast<std::uint32_t>(fmt);
        return p;
    };
    struct Case {
        TParam a, b;
        int r;
    };
    const Case cases[] = {
        {make("UST", 9, 9, 3), make("UST_4BYTE", 0, 0, 7), -1},
        {make("UST_4BYTE", 9, 9, 7), make("TEK", 0, 0, 3), -1},
        {make("TEK", 9, 9, 3), make("TEK_4BYTE", 0, 0, 7), -1},
        {make("TEK_4BYTE", 9, 9, 7), make("UST", 0, 0, 14), -1},
        {make("X", 9, 9, 3), make("UST", 0, 0, 3), -1},
        {make("UST", 1, 5, 3), make("UST_LIM", 2, 0, 3), -1},
        {make("UST", 1, 5, 3), make("UST", 1, 4, 3), 1},
        {make("TEK", 1, 5, 3), make("TEK_TEXT", 1, 5, 1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComparePrm(c.a, c.b), c.r) << c.a.Kind.toStdString() << " " << c.b.Kind.toStdString();
        // Swapping the arguments must negate the result, and this holds for the tie too.
        EXPECT_EQ(ComparePrm(c.b, c.a), -c.r);
    }
}

// Each format-0 row after the first takes the group of the row before it and that row's number
// plus one. So a run of format-0 rows counts on from 2/8 with numbers 9, 10 and 11. A format-0 row
// at index 0 has no row before it and keeps 4/4.
TEST(SecondEntries, NumberedFromTheEntryBefore) {
    std::vector<TParam> t(5);
    t[0].FLGPRM = 0;  // entry 0 keeps its own numbers
    t[0].IDGR = 4;
    t[0].IDPRM = 4;
    t[1].FLGPRM = 3;
    t[1].IDGR = 2;
    t[1].IDPRM = 8;
    t[2].FLGPRM = 0;
    t[3].FLGPRM = 0;  // chained: follows entry 2
    t[4].FLGPRM = 0;
    t[3].IDGR = 1;
    NumberSecondEntries(t);
    EXPECT_EQ(t[0].IDPRM, 4);
    EXPECT_EQ(t[2].IDGR, 2);
    EXPECT_EQ(t[2].IDPRM, 9);
    EXPECT_EQ(t[3].IDPRM, 10);
    EXPECT_EQ(t[4].IDPRM, 11);

    // A second row after an unnumbered row at 99/99 also gets 99/99, not number 100. Its own IDPRM
    // of 5 is overwritten.
    std::vector<TParam> u(2);
    u[0].FLGPRM = 3;  // unnumbered: 99/99
    u[1].FLGPRM = 0;
    u[1].IDPRM = 5;
    NumberSecondEntries(u);
    EXPECT_EQ(u[1].IDGR, 99);
    EXPECT_EQ(u[1].IDPRM, 99);
}

// ---------------------------------------------------------------------------

// Which list a name goes to and what is left of it: the first mark found of
// USTD, TEKD, UST, TEK in that order, anywhere in the name, and the name's
// first 4 or 3 characters dropped, whatever they are.
TEST_F(ParamStage, NumberingSplitsNamesByTheirMark) {
    // USTD is looked for before TEK. So "TEKUSTD1" goes to the UST list as "STD1" once four
    // characters are dropped. "TEKDUST" holds no USTD, so TEKD puts it in the TEK list as "UST".
    // The lower-case "ustd1" matches no mark.
    struct Case {
        const char* name;
        const char* ust;  // nullptr: not in the list
        const char* tek;
    };
    const Case cases[] = {
        {"USTD12", "12", nullptr}, {"TEKD3", nullptr, "3"},   {"UST5", "5", nullptr},
        {"TEK7", nullptr, "7"},    {"xTEKD9", nullptr, "D9"}, {"UST_TEK", "_TEK", nullptr},
        {"TEKUSTD1", "STD1", nullptr}, {"TEK1UST", "1UST", nullptr}, {"USTD", "", nullptr},
        {"UST", "", nullptr},      {"TE", nullptr, nullptr},  {"US", nullptr, nullptr},
        {"ABTEK", nullptr, "EK"},  {"ustd1", nullptr, nullptr}, {"TEKDUST", nullptr, "UST"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty netlist, so the lists hold only that one name.
        resetNetlist();
        // The AND2 prototype and Bit type show that the split looks only at the name.
        add(QString::fromLatin1(c.name), QStringLiteral("AND2"), nettype::Bit);
        QStringList ust, tek;
        SplitPrmNumbers(ust, tek);
        const auto expect = [](const char* e) { return e ? QStringList{QString::fromLatin1(e)} : QStringList{}; };
        EXPECT_EQ(ust, expect(c.ust)) << c.name;
        EXPECT_EQ(tek, expect(c.tek)) << c.name;
    }
}

// USTD5 numbers the UST list, as the split above shows, so the UST gaps run up to 5 and are 2 and
// 4. Numbering starts at 1, so a 0 fills nothing and leaves nothing missing. TEK2 leaves TEK1
// missing, and U1 adds to neither list.
TEST_F(ParamStage, NumberingGapText) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16);
    add(QStringLiteral("UST3"), QStringLiteral("UST"), nettype::S16);
    add(QStringLiteral("USTD5"), QStringLiteral("UST"), nettype::S16);
    add(QStringLiteral("TEK2"), QStringLiteral("TEK"), nettype::S16);
    add(QStringLiteral("USTx"), QStringLiteral("UST"), nettype::S16);  // counts as 0
    add(QStringLiteral("U1"), QStringLiteral("AND2"), nettype::Bit);   // neither
    // UST gaps come before TEK gaps, each in rising order.
    EXPECT_EQ(GetPrmNumGapsText(), QStringLiteral("UST2, UST4, TEK1"));

    resetNetlist();
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16);
    // A single UST1, with nothing missing, gives an empty string.
    EXPECT_EQ(GetPrmNumGapsText(), QString());
    // A huge number: the long run of missing numbers is one item, short runs
    // are spelled out, as the function gaps are.
    add(QStringLiteral("UST2000000000"), QStringLiteral("UST"), nettype::S16);
    add(QStringLiteral("TEK150"), QStringLiteral("TEK"), nettype::S16);
    add(QStringLiteral("TEK148"), QStringLiteral("TEK"), nettype::S16);
    // TEK1 to TEK147 is a run of 147 and becomes one range item. The run of 100 tested below is
    // still listed one by one, so the cut-off lies between the two.
    EXPECT_EQ(GetPrmNumGapsText(), QStringLiteral("UST2-UST1999999999, TEK1-TEK147, TEK149"));
    resetNetlist();
    add(QStringLiteral("TEK102"), QStringLiteral("TEK"), nettype::S16);
    add(QStringLiteral("TEK1"), QStringLiteral("TEK"), nettype::S16);
    QStringList expected;
    for (int n = 2; n <= 101; ++n) expected << QStringLiteral("TEK%1").arg(n);  // a run of 100 is spelled out
    EXPECT_EQ(GetPrmNumGapsText(), expected.join(QStringLiteral(", ")));
    // Many separate gaps are still bounded.
    resetNetlist();
    // Adding UST2, UST4 and so on leaves every odd number missing, which makes MaxPrmGapsListed +
    // 10 single gaps. The text stops after MaxPrmGapsListed items and ends with one "...".
    for (int n = 2; n <= 2 * (MaxPrmGapsListed + 10); n += 2) add(QStringLiteral("UST%1").arg(n), QStringLiteral("UST"), nettype::S16);
    const QStringList items = GetPrmNumGapsText().split(QStringLiteral(", "));
    EXPECT_EQ(items.size(), MaxPrmGapsListed + 1);
    EXPECT_EQ(items.front(), "UST1");
    EXPECT_EQ(items.back(), "...");
}

// Two characters go into each 16-bit word, the first in the high byte, so "AB" is 0x4142. A short
// text is padded with 0x0000 words up to the count, and an odd last character gets a zero low
// byte. A text longer than the count is written whole, with a trailing ", ". Each character takes
// one byte, so Я gives 0xDF. A count of 0 with no text gives an empty string.
TEST(WordsToHexLine, PaddingAndOverflow) {
    EXPECT_EQ(WordsToHexLine(QStringLiteral("AB"), 3), QStringLiteral("0x4142, 0x0000, 0x0000"));
    EXPECT_EQ(WordsToHexLine(QStringLiteral("ABC"), 2), QStringLiteral("0x4142, 0x4300"));
    EXPECT_EQ(WordsToHexLine(QStringLiteral("ABCDE"), 2), QStringLiteral("0x4142, 0x4344, 0x4500, "));
    EXPECT_EQ(WordsToHexLine(QStringLiteral(u"Яa"), 1), QStringLiteral("0xDF61"));
    EXPECT_EQ(WordsToHexLine(QString(), 2), QStringLiteral("0x0000, 0x0000"));
    EXPECT_EQ(WordsToHexLine(QString(), 0), QString());
}

// JrnKeyExists looks only in TblJrnRec when YesPoliLang is 0, and only in TblJrnRecN when it is 1.
// model() is reset first and last, so these records and the mode do not carry into other tests.
TEST(JrnKey, SearchesTheTableOfTheLanguageMode) {
    model().reset();
    model().TblJrnRec.resize(1);
    model().TblJrnRec[0].Num = 7;
    model().TblJrnRecN.resize(1);
    model().TblJrnRecN[0].Num = 9;
    EXPECT_TRUE(JrnKeyExists(7));
    EXPECT_FALSE(JrnKeyExists(9));
    model().ProjectNastr.YesPoliLang = 1;
    EXPECT_TRUE(JrnKeyExists(9));
    EXPECT_FALSE(JrnKeyExists(7));
    model().reset();
}

// ---------------------------------------------------------------------------
// Damaged attribute values, mutated in turn from good parameters.


// The good parameters every mutation starts from: a 16-bit setpoint with
// every attribute the stage reads, and a 32-bit one.

TEST_F(ParamStage, GoodParametersBuild) {
    // kUst1 and kUst2 come from the fixture. The build gives three rows: one for UST1 and two for
    // the 32-bit UST2, whose default of 70000 splits into 4464 and 1.
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, kUst1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, kUst2);
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const auto& t = model().TblParam;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].HIGHLIM, 1500);
    EXPECT_EQ(t[0].UNITRAZM, 2);
    EXPECT_EQ(t[0].VER, 3);
    EXPECT_EQ(t[0].SHORTNAME, 4u);
    EXPECT_EQ(t[1].DEFAULTSET, 70000 - 65536);
    EXPECT_EQ(t[2].DEFAULTSET, 1);
}

// Each numeric attribute mutated in turn: not a number, a fraction, past its
// field, negative where the field is unsigned. The stage fails with one line
// that names the component, the attribute and the value, and leaves no table.
TEST_F(ParamStage, EveryMutatedAttributeFailsTheStageNamingIt) {
    // Each case reruns SetUp() and clears prm, so no message or row from the case before remains.
    // The source path is set, so messages begin with the file name alone, demo.net, without its
    // directory. The fault is matched as a prefix, so the message may go on after it. Widths
    // differ: HIGHLIM of UST1 fails at 70000 as a 16-bit field, but that of UST2 fails only at
    // 4294967296 (2 to the 32nd). LOWLIM -32769 falls below the signed 16-bit range.
    struct Case {
        const char* comp;
        const char* attr;
        const char* value;
        const char* fault;
    };
    const Case cases[] = {
        {"UST1", "IDGR", "abc", "не число"},          {"UST1", "IDGR", "1.5", "не число"},
        {"UST1", "IDGR", "256", "вне пределов поля"}, {"UST1", "IDGR", "-1", "вне пределов поля"},
        {"UST1", "IDPRM", "1x", "не число"},          {"UST1", "IDPRM", "300", "вне пределов поля"},
        {"UST1", "IDPRM", "-5", "вне пределов поля"}, {"UST1", "ID", "abc", "не число"},
        {"UST1", "ID", "2.5", "не число"},            {"UST1", "ID", "4294967296", "вне пределов поля"},
        {"UST1", "UNITRAZM", "abc", "не число"},      {"UST1", "UNITRAZM", "65536", "вне пределов поля"},
        {"UST1", "UNITRAZM", "-1", "вне пределов поля"}, {"UST1", "VER", "1,5", "не число"},
        {"UST1", "VER", "70000", "вне пределов поля"}, {"UST1", "VER", "-2", "вне пределов поля"},
        {"UST1", "FLGPRM", "abc", "не число"},        {"UST1", "FLGPRM", "4294967296", "вне пределов поля"},
        {"UST1", "FLGPRM", "-1", "вне пределов поля"}, {"UST1", "SHORTNAME", "three", "не число"},
        {"UST1", "SHORTNAME", "-1", "вне пределов поля"},
        {"UST1", "SHORTNAME", "99999999999", "вне пределов поля"},
        {"UST1", "HIGHLIM", "abc", "не число"},       {"UST1", "HIGHLIM", "1.5", "не число"},
        {"UST1", "HIGHLIM", "70000", "вне пределов поля"},
        {"UST1", "HIGHLIM", "4294967296", "вне пределов поля"},
        {"UST1", "LOWLIM", "-32769", "вне пределов поля"}, {"UST1", "DEFAULTSET", "abc", "не число"},
        {"UST1", "DEFAULTSET", "99999999999", "вне пределов поля"},
        {"UST2", "HIGHLIM", "4294967296", "вне пределов поля"}, {"UST2", "LOWLIM", "0.5", "не число"},
        {"UST2", "DEFAULTSET", "99999999999", "вне пределов поля"},
        {"UST2", "DEFAULTSET", "-2147483649", "вне пределов поля"},
        // An attribute written empty is no number, never the default.
        {"UST1", "DEFAULTSET", "", "не число (пустое значение)"}, {"UST1", "VER", "", "не число"},
        {"UST2", "HIGHLIM", "", "не число"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.comp) + " " + k.attr + " " + k.value);
        SetUp();
        prm.clear();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
        // Only the named component gets the mutated value, and the other keeps its good
        // attributes. So the single expected message can come only from the mutated component.
        const bool first = QLatin1StringView(k.comp) == QLatin1StringView("UST1");
        add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16,
            first ? with(kUst1, QString::fromLatin1(k.attr), QString::fromLatin1(k.value)) : kUst1);
        add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32,
            first ? kUst2 : with(kUst2, QString::fromLatin1(k.attr), QString::fromLatin1(k.value)));
        EXPECT_FALSE(build());
        EXPECT_TRUE(model().TblParam.empty());
        const QString want = QStringLiteral(u"Файл demo.net: компонент %1, атрибут %2 = \"%3\": %4")
                                 .arg(QString::fromLatin1(k.comp), QString::fromLatin1(k.attr),
                                      QString::fromLatin1(k.value), QString::fromUtf8(k.fault));
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(want)) << messages[0].toStdString();
    }
}

// Values in their fields that are still valid: a signed 16-bit limit, the
// top of a 32-bit field, an attribute left out.
TEST_F(ParamStage, SignedAndAbsentValuesStayValid) {
    // -100 is stored in 16 bits as 65536 - 100 = 65436 = 0xFF9C, and -50 as 0xFFCE. VER is removed
    // from the attributes and reads 0. On the 32-bit UST2, -1 fills the LOWLIM of both rows with
    // 0xFFFF, and ID accepts -7.
    Attrs ust1 = with(with(kUst1, "LOWLIM", "-100"), "DEFAULTSET", "-50");
    std::erase_if(ust1, [](const auto& a) { return a.first == QLatin1String("VER"); });
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, ust1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32,
        with(with(kUst2, "LOWLIM", "-1"), "ID", "-7"));
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    const auto& t = model().TblParam;
    EXPECT_EQ(t[0].LOWLIM, 0xFF9C);
    EXPECT_EQ(t[0].DEFAULTSET, 0xFFCE);
    EXPECT_EQ(t[0].VER, 0);
    EXPECT_EQ(t[1].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[2].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[1].ID, -7);
}

TEST_F(ParamStage, LimitsAndDefaultMustAgree) {
    struct Case {
        const char* comp;
        Attrs attrs;
        const char16_t* message;
    };
    // The 32-bit checks use the whole value rebuilt from both rows. HIGHLIM 65536 has a low half
    // of 0 but a high half of 1, so the pair is not 0..0 and 65537 falls outside it. The limits of
    // UST2 run 0..100000, as its message shows.
    const Case cases[] = {
        {"UST1", with(kUst1, "DEFAULTSET", "3000"),
         u"У параметра UST1 значение по умолчанию DEFAULTSET 3000 вне пределов 0..1500!"},
        {"UST1", with(kUst1, "LOWLIM", "2000"), u"У параметра UST1 нижний предел LOWLIM 2000 больше верхнего HIGHLIM 1500!"},
        // A signed format: 65436 is -100, below the default.
        {"UST1", with(with(kUst1, "LOWLIM", "65436"), "DEFAULTSET", "-101"),
         u"У параметра UST1 значение по умолчанию DEFAULTSET -101 вне пределов -100..1500!"},
        {"UST2", with(kUst2, "DEFAULTSET", "100001"),
         u"У параметра UST2 значение по умолчанию DEFAULTSET 100001 вне пределов 0..100000!"},
        {"UST2", with(kUst2, "LOWLIM", "-1"), nullptr},  // signed 32-bit: -1 below the default
        // Limits of 0..0 are no limits: any default stands.
        {"UST1", with(with(with(kUst1, "LOWLIM", "0"), "HIGHLIM", "0"), "DEFAULTSET", "12"), nullptr},
        {"UST2", with(with(with(kUst2, "LOWLIM", "0"), "HIGHLIM", "0"), "DEFAULTSET", "-5"), nullptr},
        // Only the whole 32-bit pair at 0..0 is none: 0..65536 is a limit.
        {"UST2", with(with(kUst2, "HIGHLIM", "65536"), "DEFAULTSET", "65537"),
         u"У параметра UST2 значение по умолчанию DEFAULTSET 65537 вне пределов 0..65536!"},
    };
    // Each case reruns SetUp() and sets the file path, as in the mutation test. A null message
    // marks a case that must build, and the whole message list is compared otherwise.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message ? QString::fromUtf16(k.message).toStdString() : std::string("valid"));
        SetUp();
        prm.clear();
        netlist().SourcePath = QStringLiteral("/x/demo.net");
        const bool first = QLatin1StringView(k.comp) == QLatin1StringView("UST1");
        add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, first ? k.attrs : kUst1);
        add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, first ? kUst2 : k.attrs);
        if (!k.message) {
            EXPECT_TRUE(build()) << messages.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(build());
        // The refusal names the netlist and the component the values came from.
        EXPECT_EQ(messages, QStringList{QStringLiteral(u"Файл demo.net: компонент %1: ").arg(QLatin1StringView(k.comp)) +
                                        QString::fromUtf16(k.message)});
    }
}

// A float limit whose bits are no number (NaN) orders nothing: refused
// naming it, where the range check would pass it. A default written below
// an unsigned field's range is said as written.
TEST_F(ParamStage, ANanLimitAndAWrappedDefaultAreNamed) {
    // 2143289344 is 0x7FC00000, whose float bits form a NaN, as the "(nan)" in the message shows.
    // With a float pin the limit is read as a float. The default of 0 is not what gets refused.
    netlist().SourcePath = QStringLiteral("/x/demo.net");
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::Float,
        with(with(kUst2, "HIGHLIM", "2143289344"), "DEFAULTSET", "0"));
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"Файл demo.net: компонент UST2: У параметра UST2 значение HIGHLIM "
                                                   u"2143289344 (nan) не число (NaN)!")});
    SetUp();
    prm.clear();
    netlist().SourcePath = QStringLiteral("/x/demo.net");
    // FLGPRM 2097164: an unsigned 16-bit format, where -1 is stored as 65535.
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16,
        with(with(kUst1, "FLGPRM", "2097164"), "DEFAULTSET", "-1"));
    // 2097164 is 0x200000 + 12. The message gives both the written -1 and the stored 65535, and
    // the range 0..1500 is shown as unsigned.
    EXPECT_FALSE(build());
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"Файл demo.net: компонент UST1: У параметра UST1 значение по "
                                                   u"умолчанию DEFAULTSET -1 (65535) вне пределов 0..1500!")});
}

// Variable limits come from the variables on the component's pins: the
// attributes hold no range to check a default against.
TEST_F(ParamStage, VariableLimitsTakeAnyDefault) {
    // A UST_LIM build goes through in both cases. UST3 has no range at all. UST4 has a low limit
    // of 5 above its high limit of 1, with a default of 9.
    add(QStringLiteral("UST3"), QStringLiteral("UST_LIM"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "3"}, {"DEFAULTSET", "12"}});
    add(QStringLiteral("UST4"), QStringLiteral("UST_LIM"), nettype::S16,
        {{"IDGR", "1"}, {"IDPRM", "4"}, {"LOWLIM", "5"}, {"HIGHLIM", "1"}, {"DEFAULTSET", "9"}});
    ASSERT_TRUE(build()) << messages.join('\n').toStdString();
    // Row 0 is UST3, because group 1 number 3 sorts before number 4.
    EXPECT_EQ(model().TblParam.at(0).DEFAULTSET, 12);
}

// kUst1 carries ID 101, as the message shows, so UST2 with the same ID is reported once, naming
// both. UST3 and UST4 have no ID attribute.
TEST_F(ParamStage, TwoParametersOfOneIdAreReported) {
    add(QStringLiteral("UST1"), QStringLiteral("UST"), nettype::S16, kUst1);
    add(QStringLiteral("UST2"), QStringLiteral("UST_4BYTE"), nettype::S32, with(kUst2, "ID", "101"));
    add(QStringLiteral("UST3"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "5"}});
    add(QStringLiteral("UST4"), QStringLiteral("UST"), nettype::S16, {{"IDGR", "1"}, {"IDPRM", "6"}});
    EXPECT_FALSE(build());
    // ID 0 (none yet) is shared freely; the second entry of UST2 is not a parameter of its own.
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"У параметров UST1 и UST2 одинаковый ID 101!")});
}

}  // namespace
}  // namespace movra
