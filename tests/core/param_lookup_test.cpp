/*
 * Checks the parameter lookups over the shared model's TblParam table and MassBaseSpo slots, and
 * the word and bit helpers. Each fixture resets the global model in SetUp and TearDown, so no test
 * sees another's table. Lookups by group and number or by ID are run through the free functions
 * and through a ParamIndexSnapshot built from the same table, and both must agree. That includes
 * the first-match rule on duplicates and the miss results: -1, an empty string, 0 or 255. The
 * word-array cases trace how a bit number maps to a word counted downward from a base.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/param_lookup.h"

namespace movra {
namespace {

// Group and number are narrowed to uint8_t here, so the callers pass values in 0..255; the full
// name defaults to empty for records that only need a short name.
TParam prm(int gr, int num, std::int32_t id, const char16_t* name, const char16_t* full = u"") {
    TParam p;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.ID = id;
    p.Name = QString::fromUtf16(name);
    p.FullName = QString::fromUtf16(full);
    return p;
}

class ParamLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Table order is the point: (1,3) appears at index 1 and again at index 4, and (99,99) at
        // 2 and 3, so every lookup must return the earlier record.
        model().reset();
        model().TblParam = {
            prm(1, 1, 11, u"A", u"Альфа"),
            prm(1, 3, 13, u"B", u"Бета"),
            prm(99, 99, 50, u"NoGr1", u"Без группы 1"),
            prm(99, 99, 51, u"NoGr2", u"Без группы 2"),
            prm(1, 3, 13, u"Dup", u"Дубль"),
            prm(2, 0, 20, u"C", u"Це"),
        };
    }
    void TearDown() override { model().reset(); }
};

TEST_F(ParamLookupTest, IndexByGroupAndNumberTakesFirstMatch) {
    // index is the record's position in TblParam; for example (99,99) gives 2, not 3, because the
    // scan stops at the first match.
    struct Case { int gr, num, index; };
    const Case cases[] = {
        {1, 1, 0}, {1, 3, 1}, {99, 99, 2}, {2, 0, 5},
        {1, 2, -1}, {3, 3, -1},
        {257, 1, -1}, {1, 259, -1}, {-1, 1, -1}, {1, -253, -1},  // never wrapped into a byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gr << "/" << c.num);
        EXPECT_EQ(IndexPrmGrNum(c.gr, c.num), c.index);
        // The snapshot is rebuilt from the current table on each case and must give the same index
        // as IndexPrmGrNum.
        const ParamIndexSnapshot snapshot(model().TblParam);
        EXPECT_EQ(snapshot.indexGrNum(c.gr, c.num), c.index);
    }
}

TEST_F(ParamLookupTest, TextsAndIDByGroupAndNumber) {
    QString s = QStringLiteral(u"old");
    // The Name getter yields the short name, the Text getter the FullName; for (99,99) the first
    // of the two records answers.
    GetNamePrmGrNum(1, 3, s);
    EXPECT_EQ(s, QStringLiteral(u"B"));
    GetTextPrmGrNum(99, 99, s);
    EXPECT_EQ(s, QStringLiteral(u"Без группы 1"));
    EXPECT_EQ(GetIDPrmGrNum(2, 0), 20);
    EXPECT_EQ(GetIDPrmGrNum2(1, 1), 11);

    // Each miss clears the out-string instead of leaving "old" in it, and both ID getters return
    // 0.
    s = QStringLiteral(u"old");
    GetNamePrmGrNum(7, 7, s);
    EXPECT_TRUE(s.isEmpty());
    s = QStringLiteral(u"old");
    GetTextPrmGrNum(7, 7, s);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(GetNamePrmGrNum(7, 7).isEmpty());
    EXPECT_EQ(GetIDPrmGrNum(7, 7), 0);
    EXPECT_EQ(GetIDPrmGrNum2(7, 7), 0);
}

TEST_F(ParamLookupTest, LookupsByID) {
    // ID 13 is held by records 1 and 4; every by-ID lookup answers from record 1, and indexID
    // returns 1.
    EXPECT_EQ(GetNamePrmID(13), QStringLiteral(u"B"));
    EXPECT_EQ(GetTextPrmID(51), QStringLiteral(u"Без группы 2"));
    EXPECT_EQ(GetGrPrmID(20), 2);
    EXPECT_EQ(GetNumPrmID(13), 3);
    EXPECT_EQ(ParamIndexSnapshot(model().TblParam).indexID(13), 1);

    QString s = QStringLiteral(u"old");
    GetNamePrmID(999, s);
    EXPECT_TRUE(s.isEmpty());
    s = QStringLiteral(u"old");
    GetTextPrmID(999, s);
    EXPECT_TRUE(s.isEmpty());
    // 255 as a byte, never -1.
    const std::uint8_t gr = GetGrPrmID(999);
    EXPECT_EQ(int(gr), 255);
    // The number getter follows the group getter: a missing ID gives 255 in both.
    EXPECT_EQ(int(GetNumPrmID(999)), 255);
    EXPECT_EQ(ParamIndexSnapshot(model().TblParam).indexID(999), -1);
}

// The lookups read the live table on each call, so an edit made in place through model() is seen
// at once, with no index to rebuild.
TEST_F(ParamLookupTest, LookupsFollowInPlaceEdits) {
    ASSERT_EQ(IndexPrmGrNum(1, 3), 1);
    model().TblParam[1].IDPRM = 4;
    // With record 1 moved to (1,4), the duplicate at index 4 is now the first (1,3).
    EXPECT_EQ(IndexPrmGrNum(1, 3), 4);
    EXPECT_EQ(IndexPrmGrNum(1, 4), 1);
    // Records 0 and 5 now share ID 20; record 0 wins because it comes first.
    model().TblParam[0].ID = 20;
    EXPECT_EQ(GetNamePrmID(20), QStringLiteral(u"A"));
}

TEST(GetMaxNumInGrTest, StopsAtFirstForeignRecordAfterANumber) {
    model().reset();
    // With true the scan walks the table in order: for group 1 it sees numbers 0 and 5, then meets
    // (2,7) and stops, so 5; for group 4 it has seen only number 0 at (5,1), so it goes on to
    // (4,6) and gives 6.
    model().TblParam = {prm(1, 0, 0, u"a"), prm(1, 5, 0, u"b"), prm(2, 7, 0, u"c"), prm(1, 9, 0, u"d"),
                        prm(4, 0, 0, u"e"), prm(5, 1, 0, u"f"), prm(4, 6, 0, u"g")};
    EXPECT_EQ(GetMaxNumInGr(1, true), 5);   // (1,9) lies after the foreign (2,7)
    EXPECT_EQ(GetMaxNumInGr(2, true), 7);
    EXPECT_EQ(GetMaxNumInGr(4, true), 6);   // only number 0 before the foreign record: the scan goes on
    EXPECT_EQ(GetMaxNumInGr(3, true), 0);
    // With false the answer is 99 whatever the table holds.
    EXPECT_EQ(GetMaxNumInGr(1, false), 99);
    model().reset();
    // An empty table gives 0 for a group that is looked for with true.
    EXPECT_EQ(GetMaxNumInGr(1, true), 0);
}

// The value is first limited to the maximum, then raised to the minimum: 7 with (5,3) becomes 3,
// then 5.
TEST(ClampSpinEditTest, MaximumFirstThenMinimum) {
    EXPECT_EQ(ClampSpinEdit(5, 0, 10), 5);
    EXPECT_EQ(ClampSpinEdit(11, 0, 10), 10);
    EXPECT_EQ(ClampSpinEdit(-1, 0, 10), 0);
    EXPECT_EQ(ClampSpinEdit(7, 5, 3), 5);  // an empty range ends at the minimum
}

class BaseSlotTest : public ::testing::Test {
protected:
    // Parameters (10,1) and (10,2) sit in slots 0 and 2, (10,4) in slot 5, (10,5) in slot 6, and
    // slot 8 names (20,1), which has no record.
    void SetUp() override {
        model().reset();
        ProjectModel& m = model();
        TParam list = prm(10, 1, 1, u"List");
        // Three value texts and ValDrive 1 make slot 0's answer Values[1], that is 200.
        list.Texts = {QStringLiteral(u"x"), QStringLiteral(u"y"), QStringLiteral(u"z")};
        list.ValDrive = 1;
        TParam plain = prm(10, 2, 2, u"Plain");
        plain.ValDrive = 4321;
        TParam kind4 = prm(10, 3, 3, u"Kind4");
        // kind4 and slotted4 carry the same flags; only slotted4 is bound to a slot (5), which the
        // IsSpecPrmKind4 test relies on.
        kind4.FLGPRM = flgWithBase(3, 4);
        TParam slotted4 = prm(10, 4, 4, u"Slotted4");
        slotted4.FLGPRM = flgWithBase(3, 4);
        m.TblParam = {list, plain, kind4, slotted4, prm(10, 5, 5, u"Other")};

        m.MassBaseSpo[0].AdrPrm = std::uint16_t(prmCode(10, 1));
        m.MassBaseSpo[0].Count = 3;
        m.MassBaseSpo[0].Values = {100, 200, 300};
        m.MassBaseSpo[2].AdrPrm = std::uint16_t(prmCode(10, 2));
        m.MassBaseSpo[5].AdrPrm = std::uint16_t(prmCode(10, 4));
        m.MassBaseSpo[6].AdrPrm = std::uint16_t(prmCode(10, 5));
        m.MassBaseSpo[8].AdrPrm = std::uint16_t(prmCode(20, 1));  // its parameter is missing
        // After this loop every slot holds either a parameter code or NoPrmCode.
        for (auto& s : m.MassBaseSpo)
            if (s.AdrPrm == 0) s.AdrPrm = NoPrmCode;
    }
    void TearDown() override { model().reset(); }
};

TEST_F(BaseSlotTest, GetSpecPrmValue) {
    // The sentinels 7 and -5 show that a failed call writes neither output.
    std::uint32_t value = 7;
    int slot = -5;
    // (10,1) is in slot 0 and has a value list, so ValDrive 1 picks Values[1]=200 and slot becomes
    // 0.
    EXPECT_TRUE(GetSpecPrmValue(10, 1, value, slot));
    EXPECT_EQ(value, 200u);
    EXPECT_EQ(slot, 0);

    EXPECT_TRUE(GetSpecPrmValue(10, 2, value, slot));  // slot 2 without a list: the value itself
    EXPECT_EQ(value, 4321u);
    EXPECT_EQ(slot, 2);

    value = 7;
    slot = -5;
    EXPECT_FALSE(GetSpecPrmValue(10, 5, value, slot));  // slot 6 without a list
    EXPECT_FALSE(GetSpecPrmValue(10, 3, value, slot));  // in no slot
    EXPECT_FALSE(GetSpecPrmValue(20, 1, value, slot));  // slot but no parameter
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(slot, -5);
}

// ValDrive 3 equals the number of texts, so the index falls outside the list and the call fails at
// slot 0 instead of trying the later slot 2.
TEST_F(BaseSlotTest, GetSpecPrmValueStopsAtItsSlotWhenTheValueIsOutOfList) {
    ProjectModel& m = model();
    // A later slot 2 with the same code would answer if the scan went on.
    m.MassBaseSpo[2].AdrPrm = std::uint16_t(prmCode(10, 1));
    m.TblParam[0].ValDrive = 3;  // not below its three value texts
    std::uint32_t value = 7;
    int slot = -5;
    EXPECT_FALSE(GetSpecPrmValue(10, 1, value, slot));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(slot, -5);

    // ValDrive 2 is within the three texts, but Values now has only two entries, so index 2 is
    // refused as well.
    m.TblParam[0].ValDrive = 2;
    m.MassBaseSpo[0].Values.resize(2);  // list shorter than its count
    EXPECT_FALSE(GetSpecPrmValue(10, 1, value, slot));
}

TEST_F(BaseSlotTest, SetSpecPrmValue) {
    ProjectModel& m = model();
    // Slot 0 has a list: the third argument is an index, so 2 stores Values[2]=300 into
    // BaseSpoValue[0].
    SetSpecPrmValue(10, 1, 2);  // slot 0: a list index
    EXPECT_EQ(m.BaseSpoValue[0], 300);
    SetSpecPrmValue(10, 1, 3);  // beyond the list: unchanged
    EXPECT_EQ(m.BaseSpoValue[0], 300);
    SetSpecPrmValue(10, 4, 1234);  // slot 5: the value itself
    EXPECT_EQ(m.BaseSpoValue[5], 1234);
    // The whole array is compared, so the last two calls must write no slot at all.
    const auto before = m.BaseSpoValue;
    SetSpecPrmValue(10, 3, 55);  // in no slot
    SetSpecPrmValue(20, 1, 55);  // slot but no parameter
    EXPECT_EQ(m.BaseSpoValue, before);
}

TEST_F(BaseSlotTest, IsSpecPrmKind4) {
    // Only a parameter whose flags give base 4 and which is not itself a slot's parameter counts.
    EXPECT_TRUE(IsSpecPrmKind4(10, 3));
    EXPECT_FALSE(IsSpecPrmKind4(10, 4));  // base 4 but itself a slot's parameter
    EXPECT_FALSE(IsSpecPrmKind4(10, 2));  // base 0
    EXPECT_FALSE(IsSpecPrmKind4(30, 3));  // missing
}

TEST(WordHelpersTest, SwapWord) {
    // SwapWord exchanges the two bytes of a 16-bit word; words of equal bytes map to themselves.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0x1234, 0x3412}, {0x00FF, 0xFF00}, {0xFF00, 0x00FF}, {0x0000, 0x0000}, {0xFFFF, 0xFFFF}, {0x0102, 0x0201}};
    for (const auto& [in, out] : cases) EXPECT_EQ(SwapWord(in), out) << std::hex << in;
}

TEST(WordHelpersTest, SwapWordsBytes) {
    // The bytes swap inside each 16-bit half while the halves keep their places: 0x12345678 gives
    // 0x34127856.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0xB3B2B1B0u, 0xB2B3B0B1u}, {0x12345678u, 0x34127856u}, {0x000000FFu, 0x0000FF00u}, {0xFF000000u, 0x00FF0000u}};
    for (const auto& [in, out] : cases) EXPECT_EQ(SwapWordsBytes(in), out) << std::hex << in;
}

TEST(WordHelpersTest, WordBits) {
    std::uint16_t w = 0;
    SetWordBit(w, 0);
    SetWordBit(w, 15);
    EXPECT_EQ(w, 0x8001);
    EXPECT_TRUE(TestWordBit(w, 15));
    EXPECT_FALSE(TestWordBit(w, 14));
    // Bits run 0..15; testing bit 16 gives false, setting 16 or -1 throws out_of_range and leaves
    // w unchanged, and clearing 16 does nothing.
    EXPECT_FALSE(TestWordBit(w, 16));
    EXPECT_THROW(SetWordBit(w, 16), std::out_of_range);
    EXPECT_THROW(SetWordBit(w, -1), std::out_of_range);
    EXPECT_EQ(w, 0x8001);
    ClearWordBit(w, 16);
    EXPECT_EQ(w, 0x8001);
    ClearWordBit(w, 15);
    EXPECT_EQ(w, 0x0001);
}

TEST(WordHelpersTest, BitsInWordArrayGrowDownward) {
    std::uint16_t words[4] = {0, 0, 0, 0};
    // p points at the last word; bit n lands in the word n/16 places before it, at bit n%16: 17
    // goes to words[3-1]=words[2] with mask 0x0002, 63 to words[0] with 0x8000.
    std::uint16_t* p = &words[3];
    struct Case { int n; int word; std::uint16_t mask; };
    const Case cases[] = {{0, 3, 0x0001}, {15, 3, 0x8000}, {16, 2, 0x0001}, {17, 2, 0x0002}, {31, 2, 0x8000},
                          {32, 1, 0x0001}, {63, 0, 0x8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SetBitInWordArray(c.n, true, p);
        EXPECT_EQ(words[c.word], c.mask);
        EXPECT_EQ(GetBitInWordArray(c.n, p), 1);
        // With every other bit of the word set, reading must still give 0, and clearing with all
        // bits set must leave the other fifteen alone.
        words[c.word] = std::uint16_t(~c.mask);
        EXPECT_EQ(GetBitInWordArray(c.n, p), 0);
        words[c.word] = 0xFFFF;
        SetBitInWordArray(c.n, false, p);
        EXPECT_EQ(words[c.word], std::uint16_t(~c.mask));
        words[c.word] = 0;
    }
}

TEST(WordHelpersTest, CheckedBitsInWordArrayStayInside) {
    std::vector<std::uint16_t> words(4, 0);
    // The span form takes the base index: base 3 and bit 17 reach words[2]; bit 64 would need
    // index -1 and base 4 lies past the end, so both return false and write nothing.
    EXPECT_TRUE(SetBitInWordArray(17, true, std::span<std::uint16_t>(words), 3));
    EXPECT_EQ(words[2], 0x0002);
    EXPECT_EQ(GetBitInWordArray(17, std::span<const std::uint16_t>(words), 3), 1);
    EXPECT_FALSE(SetBitInWordArray(64, true, std::span<std::uint16_t>(words), 3));  // one word below the array
    EXPECT_FALSE(SetBitInWordArray(0, true, std::span<std::uint16_t>(words), 4));   // base beyond the array
    EXPECT_EQ(GetBitInWordArray(64, std::span<const std::uint16_t>(words), 3), 0);
    // Only the one in-range write is left in the array.
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0, 0, 2, 0}));
}

}  // namespace
}  // namespace movra
