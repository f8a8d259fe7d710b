// The language section layout: numbers worked out by hand for both targets.
#include "lang/lang_layout.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

class LangLayoutTest : public LangTest {
protected:
    // A language with nPrm parameters, the groups given by kind, nJrn journal
    // records and nMess messages; limits from the project settings.
    TListLang& lang(int nPrm, std::vector<int> groupKinds, int nJrn, int nMess) {
        TListLang r;
        const TProjectNastr& n = model().ProjectNastr;
        r.LenPrmName = r.LenName = n.LengthName;
        r.CountPrm = nPrm;
        r.PrmUni.resize(std::size_t(nPrm));
        r.CountGrp = int(groupKinds.size());
        for (std::size_t g = 0; g < groupKinds.size(); ++g) {
            TGroupUni u;
            u.Gr = std::uint8_t(g + 1);
            u.IsMenu = std::uint8_t(groupKinds[g]);
            u.Parent = groupKinds[g] ? -1 : int(g);
            u.Help = QStringLiteral("help");
            r.GrpUni.push_back(u);
        }
        r.CountJrn = nJrn;
        r.JrnUni.resize(std::size_t(nJrn));
        r.CountMess = nMess;
        r.MessPult.Count = std::uint8_t(nMess);
        r.MessPult.Items.resize(std::size_t(nMess));
        langTables().ListLang.push_back(r);
        return langTables().ListLang.back();
    }
};

TEST(RoundHalfEven, Ties) {
    EXPECT_EQ(roundHalfEven(242, 4), 60u);
    EXPECT_EQ(roundHalfEven(254, 4), 64u);
    EXPECT_EQ(roundHalfEven(166, 2), 83u);
    EXPECT_EQ(roundHalfEven(203, 2), 102u);
    EXPECT_EQ(roundHalfEven(211, 2), 106u);
    EXPECT_EQ(roundHalfEven(301, 4), 75u);
    EXPECT_EQ(roundHalfEven(303, 4), 76u);
    std::int32_t v = 129;
    AlignUp4(v);
    EXPECT_EQ(v, 132);
}

TEST_F(LangLayoutTest, DefaultSettingsGenericTarget) {
    TListLang& r = lang(2, {0}, 0, 0);
    r.PageHead.NameLang = QStringLiteral("English");
    r.PageHead.NameNative = S(u"русский");
    LayoutLangSections(LangTargetGeneric);
    const THeadOfLanguage& h = r.SectionLang.Head;
    EXPECT_EQ(h.PntTxtPrm, 83u);  // (88 + 60 + 18) / 2
    EXPECT_EQ(r.SectPntPrm[0].Text, 0u);
    EXPECT_EQ(r.SectPntPrm[1].Text, 8u);
    EXPECT_EQ(h.PntTxtGrp, 99u);
    EXPECT_EQ(h.PntTxtMGrp, 107u);
    EXPECT_EQ(h.PntTxtHelp, 107u);
    ASSERT_EQ(h.PntHelpMass.size(), 3u);
    EXPECT_EQ(h.PntHelpMass[0].Pnt, 0u);
    EXPECT_EQ(h.PntHelpMass[1].Pnt, 64u);
    EXPECT_EQ(h.PntHelpMass[2].Pnt, 128u);
    EXPECT_EQ(h.PntHelpMass[2].Len, 4);
    EXPECT_EQ(r.SectHelpGrp[0], 2);
    // 166 + 2*16 + 16 + 3*128 = 598 bytes.
    EXPECT_EQ(h.PntTxtTxt, 299u);
    EXPECT_EQ(h.PntTextNameEventUL, 299u);
    EXPECT_EQ(h.SectSize, 299u);
    EXPECT_EQ(h.LengthPntHelpMass, 3);
    EXPECT_EQ(h.HelpMassTag, 5);
    EXPECT_EQ(h.Name, QStringLiteral("English"));
    EXPECT_EQ(h.NameLocal, S(u"Русский"));
    EXPECT_EQ(r.PageHead.NameNative, S(u"Русский"));
    EXPECT_EQ(FindGroupTextPnt(1, 0, false), 2);
    EXPECT_EQ(FindGroupTextPnt32(1, 0, 0, false), 0);
}

TEST_F(LangLayoutTest, TmsTargetRoundsHalvesToEven) {
    model().ProjectNastr.YesUnicod = 1;
    lang(1, {}, 0, 0);  // 176 + 60 + 6 = 242
    lang(1, {}, 0, 2);  // 176 + 60 + 18 = 254
    LayoutLangSections(LangTargetTms);
    EXPECT_EQ(langTables().ListLang[0].SectionLang.Head.PntTxtPrm, 60u);
    EXPECT_EQ(langTables().ListLang[1].SectionLang.Head.PntTxtPrm, 64u);
}

TEST_F(LangLayoutTest, OddHelpLengthRoundsOnlyGroupHelps) {
    model().ProjectNastr.LengthHelp = 5;
    TListLang& r = lang(1, {0}, 1, 0);
    LayoutLangSections(LangTargetGeneric);
    const THeadOfLanguage& h = r.SectionLang.Head;
    // 166, +16 name, +16 group name = 198; helps of 5, 8 and 5 bytes.
    EXPECT_EQ(h.PntTxtHelp, 99u);
    EXPECT_EQ(h.PntHelpMass[0].Pnt, 0u);
    EXPECT_EQ(h.PntHelpMass[1].Pnt, 3u);  // 203 / 2 = 101.5 -> 102
    EXPECT_EQ(h.PntHelpMass[2].Pnt, 7u);  // 211 / 2 = 105.5 -> 106
    EXPECT_EQ(h.PntTxtTxt, 108u);
}

TEST_F(LangLayoutTest, PaddingOfBothTargets) {
    model().ProjectNastr.LengthHelp = 131;  // 154 + 16 + 131 = 301, 4k + 1
    lang(1, {}, 0, 0);
    LayoutLangSections(LangTargetTms);
    EXPECT_EQ(langTables().ListLang[0].SectionLang.Head.SectSize, 76u);  // 303 / 4
    LayoutLangSections(LangTargetGeneric);
    EXPECT_EQ(langTables().ListLang[0].SectionLang.Head.SectSize, 151u);  // 302 / 2
}

TEST_F(LangLayoutTest, ListsThatNoParameterCarriesAreNotLaidOut) {
    TListLang& r = lang(3, {}, 0, 0);
    r.PrmUni[0].TextNet = QStringLiteral("Z");
    r.PrmUni[1].TextNet = QStringLiteral("X");
    r.PrmUni[2].TextNet = QStringLiteral("X");
    r.ListTextUni.MListUni = {{QStringLiteral("X"), {QStringLiteral("a"), QStringLiteral("b")}, {}, 0, 0},
                              {QStringLiteral("Y"), {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}, {}, 0, 0},
                              {QStringLiteral("Z"), {QStringLiteral("f")}, {}, 0, 0}};
    LayoutLangSections(LangTargetGeneric);
    EXPECT_EQ(r.SectPntPrm[1].List, 0u);
    EXPECT_EQ(r.SectPntPrm[2].List, 0u);
    EXPECT_EQ(r.SectPntPrm[0].List, 16u);  // after X's two 16-byte slots
    ASSERT_EQ(r.SectionLang.TxtTxt.size(), 6u);
    EXPECT_EQ(r.SectionLang.TxtTxt[2], QStringLiteral("f"));
    const THeadOfLanguage& h = r.SectionLang.Head;
    EXPECT_EQ(h.PntTxtEdIzm - h.PntTxtTxt, 24u);
}

TEST_F(LangLayoutTest, GroupLookUps) {
    EXPECT_EQ(FindGroupTextPnt(1, 0, false), 0xFFFF);  // no language
    EXPECT_EQ(FindGroupTextPnt32(1, 0, 0, false), -1);
    TListLang& r = lang(0, {0, 1, 0}, 0, 0);
    r.GrpUni[2].Parent = 5;
    LayoutLangSections(LangTargetGeneric);
    EXPECT_EQ(FindGroupTextPnt(2, 0, true), 1);
    EXPECT_EQ(FindGroupTextPnt(3, 0, true), 0xFFFF);  // number in group 5: no megagroup
    EXPECT_EQ(FindGroupTextPnt(3, 5, false), 2);
    EXPECT_EQ(FindGroupTextPnt32(2, 0, 1, true), 0);
    EXPECT_EQ(FindGroupTextPnt32(2, 0, 0, true), -1);  // present only with another kind
    EXPECT_EQ(FindGroupTextPnt32(3, 5, 0, false), 8);
}

TEST_F(LangLayoutTest, EmptyTableChangesNothing) {
    LayoutLangSections(LangTargetGeneric);
    EXPECT_TRUE(langTables().ListLang.empty());
}

}  // namespace
}  // namespace movra::test
