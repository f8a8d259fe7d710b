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

TEST(AlignToUnit, UpToTheNextBoundary) {
    EXPECT_EQ(alignToUnit(242, 4), 244);
    EXPECT_EQ(alignToUnit(244, 4), 244);
    EXPECT_EQ(alignToUnit(301, 4), 304);
    EXPECT_EQ(alignToUnit(203, 2), 204);
    EXPECT_EQ(alignToUnit(0, 4), 0);
    EXPECT_EQ(langPointerUnit(LangTargetGeneric), 2);
    EXPECT_EQ(langPointerUnit(LangTargetTms), 4);
}

// Target 2 with an odd number of help and message entries: the header ends
// 2 bytes off a unit, the texts start 2 bytes later, where PntTxtPrm names.
TEST_F(LangLayoutTest, TmsTargetPadsTheHeaderToAUnit) {
    model().ProjectNastr.YesUnicod = 1;
    lang(1, {}, 0, 0);  // 176 + 60 + 6 = 242, texts from 244
    lang(1, {}, 0, 2);  // 176 + 60 + 18 = 254, texts from 256
    LayoutLangSections(LangTargetTms);
    const THeadOfLanguage& h0 = langTables().ListLang[0].SectionLang.Head;
    EXPECT_EQ(h0.PntTxtPrm, 61u);
    EXPECT_EQ(h0.PntTxtHelp, 69u);  // 244 + 32
    EXPECT_EQ(h0.SectSize, 133u);   // 276 + 256 = 532
    EXPECT_EQ(langTables().ListLang[1].SectionLang.Head.PntTxtPrm, 64u);
    LayoutLangSections(LangTargetGeneric);  // both even: no padding
    EXPECT_EQ(h0.PntTxtPrm, 121u);
    EXPECT_EQ(langTables().ListLang[1].SectionLang.Head.PntTxtPrm, 127u);
}

// An odd LengthHelp with 8-bit texts: every help text starts on a unit, the
// group help slots are also rounded up to 4 bytes.
TEST_F(LangLayoutTest, OddHelpLengthPadsEveryHelpToAUnit) {
    model().ProjectNastr.LengthHelp = 5;
    TListLang& r = lang(1, {0}, 1, 0);
    struct Case {
        int target;
        std::uint32_t prm, help, p1, p2, txt, size;
    };
    // Target 1: 166, +16 name, +16 group name = 198; helps at 198, 204 (5 -> 6)
    // and 212 (8), ending at 217; the list texts from 218; the journal name to 250.
    // Target 2: 166 -> 168, 184, 200; helps at 200, 208, 216, ending at 221;
    // the list texts from 224; the journal name to 256.
    for (const Case& c : {Case{1, 83, 99, 3, 7, 109, 125}, Case{2, 42, 50, 2, 4, 56, 64}}) {
        SCOPED_TRACE(c.target);
        LayoutLangSections(c.target);
        const THeadOfLanguage& h = r.SectionLang.Head;
        EXPECT_EQ(h.PntTxtPrm, c.prm);
        EXPECT_EQ(h.PntTxtHelp, c.help);
        ASSERT_EQ(h.PntHelpMass.size(), 3u);
        EXPECT_EQ(h.PntHelpMass[0].Pnt, 0u);
        EXPECT_EQ(h.PntHelpMass[1].Pnt, c.p1);
        EXPECT_EQ(h.PntHelpMass[2].Pnt, c.p2);
        EXPECT_EQ(h.PntTxtTxt, c.txt);
        EXPECT_EQ(h.PntTxtJrn, c.txt);
        EXPECT_EQ(h.SectSize, c.size);
    }
}

// Names of an odd width: each name with a pointer of its own starts on a
// unit, and so does each list; list values and units, found by their index,
// stay packed.
TEST_F(LangLayoutTest, OddNameWidthPadsPointedTextsOnly) {
    TProjectNastr& n = model().ProjectNastr;
    n.LengthName = 5;
    n.LengthEdIzm = 3;
    TListLang& r = lang(2, {0}, 0, 0);
    r.PrmUni[0].TextNet = QStringLiteral("X");
    r.PrmUni[1].TextNet = QStringLiteral("Y");
    r.ListTextUni.MListUni = {{QStringLiteral("X"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {}, 0, 0},
                              {QStringLiteral("Y"), {QStringLiteral("d")}, {}, 0, 0}};
    r.EdIzmText = {QStringLiteral("V"), QStringLiteral("A")};
    struct Case {
        int target;
        std::uint32_t prm, name1, grp, mgrp, txt, list2, edIzm, jrn;
    };
    // Target 1: header 166; names at 166 and 172 (5 -> 6), group name at 178,
    // helps from 184 (3 x 128); lists at 568 and 584 (3 x 5 = 15 -> 16); units
    // from 590, 2 x 3 = 6 bytes; then 596, already a unit.
    // Target 2: header 166 -> 168; names at 168 and 176; group name at 184;
    // helps from 192; lists at 576 and 592; units from 600 to 606 -> 608.
    for (const Case& c : {Case{1, 83, 3, 89, 92, 284, 8, 295, 298}, Case{2, 42, 2, 46, 48, 144, 4, 150, 152}}) {
        SCOPED_TRACE(c.target);
        LayoutLangSections(c.target);
        const THeadOfLanguage& h = r.SectionLang.Head;
        EXPECT_EQ(h.PntTxtPrm, c.prm);
        EXPECT_EQ(r.SectPntPrm[0].Text, 0u);
        EXPECT_EQ(r.SectPntPrm[1].Text, c.name1);
        EXPECT_EQ(h.PntTxtGrp, c.grp);
        EXPECT_EQ(h.PntTxtMGrp, c.mgrp);
        EXPECT_EQ(h.PntTxtHelp, c.mgrp);
        EXPECT_EQ(h.PntTxtTxt, c.txt);
        EXPECT_EQ(r.SectPntPrm[0].List, 0u);
        EXPECT_EQ(r.SectPntPrm[1].List, c.list2);
        EXPECT_EQ(h.PntTxtEdIzm, c.edIzm);
        EXPECT_EQ(h.PntTxtJrn, c.jrn);
        EXPECT_EQ(h.SectSize, c.jrn);
    }
}

// The section ends on a unit whatever its length: for target 2 a length of
// 4k + 1 or 4k + 3 grows to the next multiple of 4.
TEST_F(LangLayoutTest, PaddingOfBothTargets) {
    lang(1, {}, 0, 0);
    struct Case {
        int lengthHelp, target;
        std::uint32_t size;
    };
    // Target 1: 154 + 16 = 170, then the help slot; target 2: 154 -> 156, + 16 = 172.
    for (const Case& c : {Case{129, 2, 76},    // 301 -> 304
                          Case{131, 2, 76},    // 303 -> 304
                          Case{133, 2, 77},    // 305 -> 308
                          Case{129, 1, 150},   // 299 -> 300
                          Case{131, 1, 151}}) {  // 301 -> 302
        SCOPED_TRACE(testing::Message() << c.lengthHelp << " on target " << c.target);
        model().ProjectNastr.LengthHelp = c.lengthHelp;
        LayoutLangSections(c.target);
        EXPECT_EQ(langTables().ListLang[0].SectionLang.Head.SectSize, c.size);
    }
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
