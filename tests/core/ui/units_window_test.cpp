/*
 * Checks the table of unit constants and the window that lists it. Every constant's name and unit
 * text is compared with an expected table indexed by value. The window is then shown and its lines
 * are checked by count, layout and order. The test also checks the title, the memo's font, and
 * that showing the window again does not add lines.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "core/ui/units_window.h"
#include "core/units_constants.h"

namespace movra::test {
namespace {

// One expected row. value is the index into EdIzmConst, and name and unit are the texts expected
// at that index.
struct Expected {
    int value;
    const char16_t* name;
    const char16_t* unit;
};

// The constants as the drives define them.
const Expected kUnits[] = {
        {0, u"bezRasm", u" "},
        {1, u"mVRasm", u"мВ"},
        {2, u"VRasm", u"В"},
        {3, u"kVRasm", u"кВ"},
        {4, u"mARasm", u"мА"},
        {5, u"ARasm", u"А"},
        {6, u"kARasm", u"кА"},
        {7, u"HzRasm", u"Гц"},
        {8, u"kHzRasm", u"кГц"},
        {9, u"VARasm", u"ВА"},
        {10, u"kVARasm", u"кВА"},
        {11, u"WRasm", u"Вт"},
        {12, u"kWRasm", u"кВт"},
        {13, u"mOmRasm", u"мОм"},
        {14, u"OmRasm", u"Ом"},
        {15, u"kOmRasm", u"кОм"},
        {16, u"MGOmRasm", u"МOм"},
        {17, u"mkHLRasm", u"мкГн"},
        {18, u"mHLRasm", u"мГн"},
        {19, u"mkSRasm", u"мкс"},
        {20, u"mSRasm", u"мс"},
        {21, u"SRasm", u"сек"},
        {22, u"minRasm", u"мин"},
        {23, u"HourRasm", u"ч"},
        {24, u"mmRasm", u"мм"},
        {25, u"cmRasm", u"см"},
        {26, u"dmRasm", u"дм"},
        {27, u"mRasm", u"м"},
        {28, u"obMinRsm", u"об/мин"},
        {29, u"CelsRasm", u"°С"},
        {30, u"ProcRasm", u"%"},
        {31, u"mKvRasm", u"м2"},
        {32, u"mKubRasm", u"м3"},
        {33, u"mKubPminRasm", u"м2/мин"},
        {34, u"mKubPhRasm", u"м3/ч"},
        {35, u"opisRasm", u"опис"},
        {36, u"atmRasm", u"атм"},
        {37, u"litrRasm", u"л"},
        {38, u"gRasm", u"g"},
        {39, u"HzSRasm", u"Гц/с"},
        {40, u"VSRasm", u"В/с"},
        {41, u"ProcSRasm", u"%/с"},
        {42, u"kmRasm", u"км"},
        {43, u"m_S2Rasm", u"м/с2"},
        {44, u"kPaRasm", u"кПа"},
        {45, u"MPaRasm", u"МПа"},
        {46, u"kg_cm2Rasm", u"кГс/см2"},
        {47, u"psiRasm", u"psi"},
        {48, u"FarengRasm", u"°F"},
        {49, u"kubSecRasm", u"куб/с"},
        {50, u"kW_hRasm", u"кВт*ч"},
        {51, u"MW_hRasm", u"МВт*ч"},
        {52, u"VpKm_hRasm", u"В/км"},
        {53, u"MWar_hRasm", u"МВАр*ч"},
        {54, u"rad_hRasm", u"рад"},
        {55, u"rad_sec_hRasm", u"рад/с"},
        {56, u"rad_sec2_hRasm", u"рад/с2"},
        {57, u"kg_m2_hRasm", u"кг*м2"},
        {58, u"Vb_hRasm", u"Вб"},
        {59, u"Nm_hRasm", u"Н*м"},
        {60, u"grad_hRasm", u"град"},
        {61, u"Hn_hRasm", u"Гн"},
        {62, u"_1_sec_hRasm", u"1/с"},
        {63, u"kg_hRasm", u"кг"},
        {64, u"KWar_hRasm", u"кВАр "},
        {65, u"noneRasm", u" "},
};

TEST(UnitsConstantsTest, TableHoldsEveryConstantExactly) {
    // The size is asserted first, so that EdIzmConst[e.value] below cannot run past the table when
    // the counts differ. With values 0 to 65, each listed once, every constant is compared exactly
    // once.
    ASSERT_EQ(std::size(kUnits), static_cast<std::size_t>(EdIzmConstCount));
    for (const auto& e : kUnits) {
        // The char16_t pointers are wrapped in QString, so texts are compared by content rather
        // than by address. The streamed value names the failing constant.
        EXPECT_EQ(QString::fromUtf16(EdIzmConst[e.value].name), QString::fromUtf16(e.name)) << e.value;
        EXPECT_EQ(QString::fromUtf16(EdIzmConst[e.value].unit), QString::fromUtf16(e.unit)) << e.value;
    }
    // The Latin "O" of 16 and the trailing blank of 64 are part of the texts.
    EXPECT_EQ(QString::fromUtf16(EdIzmConst[16].unit).at(1), QLatin1Char('O'));
    EXPECT_EQ(QString::fromUtf16(EdIzmConst[64].unit), QStringLiteral(u"кВАр "));
}

TEST(UnitsWindowTest, ShowsOneLinePerConstantInValueOrder) {
    UnitsWindow w;
    w.show();
    const QStringList lines = w.lines();
    ASSERT_EQ(lines.size(), EdIzmConstCount);
    // In each line the name is padded to 20 columns, followed by "= value;", four blanks, "//" and
    // the unit. For example, "bezRasm" (7 characters) gets 13 blanks, and its unit, a single
    // blank, makes the trailing "// ".
    EXPECT_EQ(lines[0], QStringLiteral("bezRasm             = 0;    // "));
    EXPECT_EQ(lines[28], QStringLiteral(u"obMinRsm            = 28;    //об/мин"));
    EXPECT_EQ(lines[56], QStringLiteral(u"rad_sec2_hRasm      = 56;    //рад/с2"));
    EXPECT_EQ(lines[65], QStringLiteral("noneRasm            = 65;    // "));
    EXPECT_EQ(w.windowTitle(), QStringLiteral(u"Константы единиц измерения физических величин"));
    // Asserted non-null so that the font checks below never dereference a missing memo.
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->font().bold());
    EXPECT_TRUE(memo->font().fixedPitch());
    // Shown again: the memo is filled anew, not appended to.
    w.hide();
    w.show();
    EXPECT_EQ(w.lines().size(), EdIzmConstCount);
}

}  // namespace
}  // namespace movra::test
