// Values as texts over one language's parameter records and text lists,
// worked out by hand from the format rules.
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_tables.h"
#include "lang/lang_value_format.h"
#include "platform/workstation.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace movra {
namespace {

TParamUni toUni(const TParam& p) {
    TParamUni u;
    ParamToParamUni(p, u);
    return u;
}

// Builds a format word by adding the decimal count and then the base number to the code, so F(12,
// 1) is code 12 with one decimal and no base.
std::uint32_t F(int code, int decimals = 0, int base = 0) {
    return flgWithBase(flgWithDecimals(std::uint32_t(code), decimals), base);
}

class ValueFormatTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown means no test sees the model, language tables or
    // workstation left behind by another.
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        model().reset();
        langTables().reset();
        setWorkstation(Workstation::pinned());
    }

    // Appends a record; the drive's decimal power defaults to the format word's.
    static int add(std::uint32_t flgprm, std::vector<QString> texts = {}, int drivePow = -1, int group = 1,
                   int number = -1) {
        ProjectModel& m = model();
        TParam p;
        p.FLGPRM = flgprm;
        p.Texts = std::move(texts);
        p.IDGR = std::uint8_t(group);
        // Without an explicit number, IDPRM is the record's index, so a record's number matches
        // its position.
        p.IDPRM = std::uint8_t(number < 0 ? int(m.TblParam.size()) : number);
        m.TblParam.push_back(p);
        // TblPrmUnitPow grows in step with TblParam, so the drive power for record k sits at index
        // k.
        m.TblPrmUnitPow.push_back({drivePow < 0 ? flgDecimals(flgprm) : drivePow, 0});
        return int(m.TblParam.size()) - 1;
    }

    // Replaces every base name, calling them Base1, Base2 and so on in the order of the
    // coefficients given.
    static void setBases(std::vector<std::int32_t> coefficients) {
        model().BaseNames.clear();
        int n = 1;
        for (std::int32_t c : coefficients)
            model().BaseNames.push_back({QStringLiteral("Base%1").arg(n++), c});
    }
};

// ---------------------------------------------------------------------------
// Language variants.

class LangValueFormatTest : public ValueFormatTest {
protected:
    void SetUp() override {
        ValueFormatTest::SetUp();
        // The list record has two value texts. The numeric record's format word has one decimal,
        // but its drive power is 2.
        listPrm = add(F(1), {QStringLiteral("Выкл"), QStringLiteral("Вкл")});
        numPrm = add(F(12, 1), {}, 2);
        TListLang en;
        en.PageHead.Abbrev = QStringLiteral("ENU");
        // Copying every record keeps PrmUni indices equal to TblParam indices, so listPrm and
        // numPrm address both tables.
        for (const TParam& p : model().TblParam) en.PrmUni.push_back(toUni(p));
        en.PrmUni[size_t(listPrm)].TextNet = QStringLiteral("NetMode");
        en.PrmUni[size_t(numPrm)].FLGPRM = F(12, 3);  // the language's own format word
        // A list with a different name comes first, then two lists named NetMode with one and two
        // texts, so the two variants can pick different lists.
        en.ListTextUni.MListUni.push_back({QStringLiteral("NetOther"), {QStringLiteral("x"), QStringLiteral("y")}});
        en.ListTextUni.MListUni.push_back({QStringLiteral("NetMode"), {QStringLiteral("Off")}});
        en.ListTextUni.MListUni.push_back({QStringLiteral("NetMode"), {QStringLiteral("Off"), QStringLiteral("On")}});
        langTables().ListLang.push_back(en);
    }
    int listPrm = 0;
    int numPrm = 0;
};

TEST_F(LangValueFormatTest, ListTextsComeFromTheLanguagesLists) {
    QString s;
    // The first list of that name long enough for the value.
    EXPECT_TRUE(PrmValueToStrLang(s, 0, 1, 0, listPrm, false));
    EXPECT_EQ(s, QStringLiteral("On"));
    GetLangListText(s, 0, listPrm, 1);
    EXPECT_EQ(s, QStringLiteral("On"));
    // Bounded by the record's own value texts.
    s = QStringLiteral("stale");
    // The record has only two value texts, so value 2 fails and also clears the stale text.
    EXPECT_FALSE(PrmValueToStrLang(s, 0, 2, 0, listPrm, false));
    EXPECT_TRUE(s.isEmpty());
    // The second variant takes the first list of that name, whatever its length.
    EXPECT_TRUE(PrmValueToStrLang2(s, 0, 0, 0, listPrm, false, false));
    EXPECT_EQ(s, QStringLiteral("Off"));
    s = QStringLiteral("stale");
    // The first NetMode list has one text, so value 1 is past its end: the result is empty but
    // still true.
    EXPECT_TRUE(PrmValueToStrLang2(s, 0, 1, 0, listPrm, false, false));
    EXPECT_TRUE(s.isEmpty());

    // No list of that name: an empty text, still True.
    langTables().ListLang[0].PrmUni[size_t(listPrm)].TextNet = QStringLiteral("NetNone");
    s = QStringLiteral("stale");
    EXPECT_TRUE(PrmValueToStrLang(s, 0, 1, 0, listPrm, false));
    EXPECT_TRUE(s.isEmpty());
    GetLangListText(s, 0, listPrm, 0);
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(LangValueFormatTest, NumbersUseTheLanguagesFormatWordOrTheDrivesPower) {
    QString s;
    // The language's format word has three decimals, so 1234 reads as 1,234. The second variant
    // uses the drive power of 2 and gives 12,34.
    EXPECT_TRUE(PrmValueToStrLang(s, 0, 1234, 0, numPrm, false));
    EXPECT_EQ(s, QStringLiteral("1,234"));
    EXPECT_TRUE(PrmValueToStrLang2(s, 0, 1234, 0, numPrm, false, false));
    EXPECT_EQ(s, QStringLiteral("12,34"));
    // A language or index that does not exist.
    EXPECT_FALSE(PrmValueToStrLang(s, 1, 1234, 0, numPrm, false));
    EXPECT_FALSE(PrmValueToStrLang(s, -1, 1234, 0, numPrm, false));
    // Record 5 does not exist; the failure leaves the text empty.
    EXPECT_FALSE(PrmValueToStrLang2(s, 0, 1234, 0, 5, false, false));
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(LangValueFormatTest, SecondVariantScalesByTheDriveWithoutTheProductRule) {
    // The four coefficients become Base1 to Base4, and k4's format word asks for base 4.
    setBases({2048, 5000, 20000, 8192});
    model().BaseSpoValue[1] = 100;
    model().BaseSpoValue[2] = 4096;
    model().BaseSpoValue[3] = 1024;
    const int k4 = add(F(3, 0, 4));
    langTables().ListLang[0].PrmUni.push_back(toUni(model().TblParam[size_t(k4)]));
    QString s;
    // The last argument alone changes the result here, 1024 against 8192. The first variant gives
    // 8192 for the same input.
    EXPECT_TRUE(PrmValueToStrLang2(s, 0, 4096, 0, k4, true, true));
    EXPECT_EQ(s, QStringLiteral("1024"));
    EXPECT_TRUE(PrmValueToStrLang2(s, 0, 4096, 0, k4, true, false));
    EXPECT_EQ(s, QStringLiteral("8192"));
    EXPECT_TRUE(PrmValueToStrLang(s, 0, 4096, 0, k4, true));
    EXPECT_EQ(s, QStringLiteral("8192"));
}

}  // namespace
}  // namespace movra
