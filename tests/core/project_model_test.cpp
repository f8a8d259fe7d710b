/*
 * Checks the project model that model() hands out: its empty tables and default settings, the two
 * levels of reset (reset and clearBuildTables) and what each one keeps, and the defaults of
 * freshly built records. The helpers that read and write the fields of the packed parameter flag
 * word are checked against a hand-computed word, in both directions. Free helpers are tested on
 * local records: a 32-bit value split across two neighbouring parameter records, cutting texts to
 * a length, copying a record into its wide twin, resetting the special-parameter blocks, and
 * running the registered console releases.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/project_model.h"

namespace movra {
namespace {

class ProjectModelTest : public ::testing::Test {
protected:
    // model() returns one shared instance, so resetting it both before and after each test keeps a
    // value set in one test out of the next, whatever order the tests run in.
    void SetUp() override { model().reset(); }
    void TearDown() override { model().reset(); }
};

TEST_F(ProjectModelTest, StartsEmptyWithSettingsDefaults) {
    ProjectModel& m = model();
    EXPECT_TRUE(m.TblParam.empty());
    EXPECT_TRUE(m.TblParamRes.empty());
    EXPECT_TRUE(m.TblGroup.empty());
    EXPECT_TRUE(m.TblJrnPrm.empty());
    EXPECT_TRUE(m.BaseNames.empty());
    EXPECT_EQ(m.BaseViewMode, 0);
    const TProjectNastr& n = m.ProjectNastr;
    EXPECT_EQ(n.LengthName, 16);
    EXPECT_EQ(n.LengthName2, 16);
    EXPECT_EQ(n.LengthMess, 32);
    EXPECT_EQ(n.LengthEdIzm, 8);
    EXPECT_EQ(n.LengthHelp, 128);
    EXPECT_EQ(n.LengthName3, 16);
    EXPECT_EQ(n.LengthPrmName, 50);
    EXPECT_EQ(n.LengthPrmText, 128);
    EXPECT_EQ(n.IndexProj, 0);
    EXPECT_EQ(n.YesPoliLang, 0);
    EXPECT_EQ(n.YesSPO_Zuro07, 0);
    EXPECT_EQ(n.CodAdrShbln, 0);
}

TEST_F(ProjectModelTest, ResetEmptiesTablesAndRestoresSettings) {
    ProjectModel& m = model();
    m.TblParam.resize(3);
    m.TblGroup.resize(2);
    // Besides the tables, a plain value array and a list nested in a record are set too, so the
    // test shows that reset also returns these to zero or empty.
    m.BaseSpoValue[4] = 77;
    m.MassBaseSpo[0].Values = {1, 2};
    m.ProjectNastr.IndexProj = 5;
    m.ProjectNastr.YesVelmar = 1;
    m.reset();
    EXPECT_TRUE(m.TblParam.empty());
    EXPECT_TRUE(m.TblGroup.empty());
    EXPECT_EQ(m.BaseSpoValue[4], 0);
    EXPECT_TRUE(m.MassBaseSpo[0].Values.empty());
    // Comparing with a default-built TProjectNastr checks every setting at once, not only the two
    // changed above.
    EXPECT_EQ(m.ProjectNastr, TProjectNastr{});
}


TEST_F(ProjectModelTest, ResetNastrKeepsTheTwoConsoleSoftwareFlags) {
    TProjectNastr n;
    n.LengthName = 40;
    n.IndexProj = 6;
    n.VerForZuro07 = 1;
    n.YesPoliLang = 1;
    n.CodAdrShbln = 1;
    n.YesSPO_Zuro07 = 1;
    n.YesVelmar = 1;
    // resetNastr returns every setting to its default except YesSPO_Zuro07 and YesVelmar. So the
    // expected record is a default one with only those two set to 1, and VerForZuro07 is cleared
    // with the rest.
    resetNastr(n);
    TProjectNastr expected;
    expected.YesSPO_Zuro07 = 1;
    expected.YesVelmar = 1;
    EXPECT_EQ(n, expected);
}

TEST_F(ProjectModelTest, ClearBuildTablesKeepsSettingsAndSpecialParameters) {
    ProjectModel& m = model();
    m.TblParam.resize(2);
    m.TblParamRes.resize(2);
    m.TblPrmUnitPow.resize(2);
    m.TblJrnPrm.resize(1);
    m.TblJrnRec.resize(1);
    m.TblEdIzm.resize(3);
    m.BaseNames.push_back({QStringLiteral(u"Base1"), 100});
    m.ProjectNastr.IndexProj = 3;
    m.SpezPrmRV57.ADR_STAT1 = 5;
    // clearBuildTables empties the tables the build fills, BaseNames included, but leaves
    // TblJrnRec, ProjectNastr and SpezPrmRV57 as they were.
    m.clearBuildTables();
    EXPECT_TRUE(m.TblParam.empty());
    EXPECT_TRUE(m.TblParamRes.empty());
    EXPECT_TRUE(m.TblPrmUnitPow.empty());
    EXPECT_TRUE(m.TblJrnPrm.empty());
    EXPECT_TRUE(m.TblEdIzm.empty());
    EXPECT_TRUE(m.BaseNames.empty());
    EXPECT_EQ(m.TblJrnRec.size(), 1u);
    EXPECT_EQ(m.ProjectNastr.IndexProj, 3);
    EXPECT_EQ(m.SpezPrmRV57.ADR_STAT1, 5);
}

TEST(RecordDefaultsTest, FreshRecordsCarryTheBuildersDefaults) {
    const TParam p;
    EXPECT_EQ(p.IDGR, 99);
    EXPECT_EQ(p.IDPRM, 99);
    // A fresh parameter's group and parameter ids, both 99, combine to NoPrmCode.
    EXPECT_EQ(prmCode(p.IDGR, p.IDPRM), NoPrmCode);
    const TGroup g;
    EXPECT_EQ(g.Flags, 15);
    EXPECT_EQ(g.Parent, -1);
    EXPECT_EQ(g.CompIndex, -1);
    const TJrnRec r;
    EXPECT_EQ(r.Flags, 0x37);
    EXPECT_EQ(r.Group, 0);
    EXPECT_TRUE(r.Prms.empty());
    const TJrnPrm j;
    EXPECT_EQ(j.IDJRN, 99);
    EXPECT_EQ(j.IDPRM, 99);
    EXPECT_EQ(j.FLGPRM, 0x10000003u);
    // Journal record flags from an attribute: bits 3-5 always hold the kind 4.
    EXPECT_EQ(jrnRecFlags(0xFF), 0xE7);
    EXPECT_EQ(jrnRecFlags(0x00), 0x20);
    // 0x18 sets only bits 3 and 4, both inside the kind field, so the result is the kind alone,
    // 0x20, the same as for 0x00.
    EXPECT_EQ(jrnRecFlags(0x18), 0x20);
}

TEST(FlgPrmTest, FieldsOfHandComputedWords) {
    // Format 3, Master view and edit, User view, 2 decimals, edit type 3,
    // non-volatile, base 4, function 10, variable visibility.
    const std::uint32_t w = 0x2A42D263u;
    EXPECT_EQ(flgFormat(w), 3);
    EXPECT_TRUE(flgMasterView(w));
    EXPECT_TRUE(flgMasterEdit(w));
    EXPECT_FALSE(flgTechnView(w));
    EXPECT_FALSE(flgTechnEdit(w));
    EXPECT_TRUE(flgUserView(w));
    EXPECT_FALSE(flgUserEdit(w));
    EXPECT_EQ(flgDecimals(w), 2);
    EXPECT_EQ(flgEditType(w), 3);
    EXPECT_TRUE(flgNonVolatile(w));
    EXPECT_FALSE(flgVarLimits(w));
    EXPECT_FALSE(flgVarPowUnit(w));
    EXPECT_EQ(flgBase(w), 4);
    EXPECT_EQ(flgFunc(w), 10);
    EXPECT_FALSE(flgJournal(w));
    EXPECT_TRUE(flgVarVisible(w));

    // Building the same word from zero with the setters checks that the getters and setters agree
    // on the position of every field.
    std::uint32_t b = 0;
    b = flgWithFormat(b, 3);
    b = flgWithBit(b, flg::MasterView | flg::MasterEdit | flg::UserView, true);
    b = flgWithDecimals(b, 2);
    b = flgWithEditType(b, 3);
    b = flgWithBit(b, flg::NonVolatile, true);
    b = flgWithBase(b, 4);
    b = flgWithFunc(b, 10);
    b = flgWithBit(b, flg::VarVisible, true);
    EXPECT_EQ(b, w);

    // Edit type 4 is bit 16 alone, apart from the non-volatile bit 17.
    EXPECT_EQ(flgEditType(0x00010000u), 4);
    EXPECT_FALSE(flgNonVolatile(0x00010000u));
    // 0x18000 sets bits 15 and 16 and reads as 6, so the edit type is three bits wide and starts
    // at bit 14.
    EXPECT_EQ(flgEditType(0x00018000u), 6);
    EXPECT_TRUE(flgVarLimits(0x00040000u));
    EXPECT_TRUE(flgVarPowUnit(0x00080000u));
    EXPECT_TRUE(flgJournal(0x10000000u));
    EXPECT_TRUE(flgTechnView(0x80u));
    EXPECT_TRUE(flgTechnEdit(0x100u));
    EXPECT_TRUE(flgUserEdit(0x400u));

    const std::uint32_t all = 0xFFFFFFFFu;
    // An all-ones word shows each field's width: five bits of format, three of decimals and of
    // edit type, and four of base and of function.
    EXPECT_EQ(flgFormat(all), 31);
    EXPECT_EQ(flgDecimals(all), 7);
    EXPECT_EQ(flgEditType(all), 7);
    EXPECT_EQ(flgBase(all), 15);
    EXPECT_EQ(flgFunc(all), 15);
    // A setter never spills into its neighbours.
    EXPECT_EQ(flgWithDecimals(0, 9), 0x00000800u);
    // Base 0 in an all-ones word clears exactly bits 20-23, and format 0 clears exactly bits 0-4.
    EXPECT_EQ(flgWithBase(all, 0), 0xFF0FFFFFu);
    EXPECT_EQ(flgWithFormat(all, 0), 0xFFFFFFE0u);
    // What a current value loses: bits 6, 8, 10, 14, 15 and 17.
    EXPECT_EQ(flg::TekClearMask, 0x0002C540u);

    EXPECT_EQ(editTypeText(0), QStringLiteral(u"Не редактир"));
    EXPECT_EQ(editTypeText(3), QStringLiteral(u"Ред в остан без авар"));
    // An edit type that has no text, here 4, gives an empty string.
    EXPECT_TRUE(editTypeText(4).isEmpty());
}

TEST(ParamRecordTest, ThirtyTwoBitParameterTakesTwoRecords) {
    std::vector<TParam> tbl(3);
    tbl[1].Kind = QStringLiteral(u"UST_4BYTE");
    tbl[1].FLGPRM = 6;
    tbl[2].FLGPRM = 0;
    // setParam32 writes the low 16 bits into the given record and the high 16 bits into the next
    // one: 0x12345678 puts 0x5678 into tbl[1] and 0x1234 into tbl[2].
    ASSERT_TRUE(setParam32(tbl, 1, &TParam::LOWLIM, 0x12345678u));
    ASSERT_TRUE(setParam32(tbl, 1, &TParam::ValDrive, 0xFFFF0001u));
    EXPECT_EQ(tbl[1].LOWLIM, 0x5678);
    EXPECT_EQ(tbl[2].LOWLIM, 0x1234);
    EXPECT_EQ(tbl[1].ValDrive, 0x0001);
    EXPECT_EQ(tbl[2].ValDrive, 0xFFFF);
    EXPECT_EQ(getParam32(tbl, 1, &TParam::LOWLIM), 0x12345678u);
    EXPECT_EQ(tbl[0].LOWLIM, 0);
    EXPECT_FALSE(setParam32(tbl, 2, &TParam::HIGHLIM, 1u));  // no record for the high word
    EXPECT_EQ(tbl[2].HIGHLIM, 0);
    // On the last record getParam32 returns that record's own word, 0x1234, while an index past
    // the end throws std::out_of_range.
    EXPECT_EQ(getParam32(tbl, 2, &TParam::LOWLIM), 0x1234u);
    EXPECT_THROW(getParam32(tbl, 3, &TParam::LOWLIM), std::out_of_range);

    EXPECT_TRUE(is4ByteKind(tbl[1].Kind));
    EXPECT_TRUE(isUstKind(tbl[1].Kind));
    EXPECT_FALSE(isTekKind(tbl[1].Kind));
    // TEK_TEXT counts both as a text kind and as a TEK kind, while UST_4BYTE counts as a UST kind
    // and a 4-byte kind.
    EXPECT_TRUE(isTextKind(QStringLiteral(u"TEK_TEXT")));
    EXPECT_TRUE(isTekKind(QStringLiteral(u"TEK_TEXT")));
}

TEST(ParamRecordTest, ShortTextsAreCut) {
    EXPECT_EQ(shortText(QStringLiteral(u"ABCDE"), 3), QStringLiteral(u"ABC"));
    EXPECT_EQ(shortText(QStringLiteral(u"Уставка"), 50), QStringLiteral(u"Уставка"));
    // A 200-character text is cut to AddrParLen, which gives 128 characters. A text shorter than
    // the limit comes back whole, and a limit of 0 gives an empty text.
    EXPECT_EQ(shortText(QString(200, QChar(u'Ж')), AddrParLen).size(), 128);
    EXPECT_TRUE(shortText(QStringLiteral(u"X"), 0).isEmpty());
}

TEST(ParamRecordTest, WideTwinCopiesEverythingButID) {
    TParam p;
    p.Name = QStringLiteral(u"P1");
    p.Kind = QStringLiteral(u"UST_TEXT");
    p.FullName = QStringLiteral(u"Режим");
    p.ID = 1234;
    p.SHORTNAME = 3;
    p.CompIndex = 7;
    p.TextNet = QStringLiteral(u"N$1");
    p.IDGR = 2;
    p.IDPRM = 5;
    p.UNITRAZM = 4;
    p.FLGPRM = 0x2A42D263u;
    p.LOWLIM = 1;
    p.HIGHLIM = 2;
    p.Texts = {QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск")};
    p.DEFAULTSET = 1;
    p.OFSHLP = QStringLiteral(u"help");
    p.ValDrive = 9;
    p.Changed = 1;
    p.ValNew = 8;
    p.ValFile = 6;
    p.VER = 0xFF;
    p.AdrVisible = 1;
    p.ADDRPAR = QStringLiteral(u"40001");
    TParamUni u;
    // ParamToParamUni fills every field of the wide record from the parameter but leaves the
    // target's ID as it was: 0 for a fresh target, and 77 for the reused one below.
    ParamToParamUni(p, u);
    EXPECT_EQ(u.ID, 0);
    TParam whole = p;  // every other field arrives, whatever fields the record gains
    whole.ID = 0;
    EXPECT_EQ(u, whole);
    TParamUni reused;
    reused.ID = 77;
    ParamToParamUni(p, reused);
    EXPECT_EQ(reused.ID, 77);
    EXPECT_EQ(u.Name, p.Name);
    EXPECT_EQ(u.Texts, p.Texts);
    EXPECT_EQ(u.FLGPRM, p.FLGPRM);
    EXPECT_EQ(u.ValFile, p.ValFile);
    EXPECT_EQ(u.ADDRPAR, p.ADDRPAR);
    EXPECT_EQ(u.AdrVisible, p.AdrVisible);
    EXPECT_EQ(u.TextNet, p.TextNet);
    EXPECT_EQ(u.SHORTNAME, p.SHORTNAME);

    TGroup g;
    g.Name = QStringLiteral(u"Группа");
    g.Gr = 4;
    g.Order = 2;
    // A TGroupUni is built straight from a TGroup, and Parent, which is not set here, arrives as
    // the group default of -1.
    const TGroupUni gu = g;
    EXPECT_EQ(gu.Name, g.Name);
    EXPECT_EQ(gu.Gr, 4);
    EXPECT_EQ(gu.Order, 2);
    EXPECT_EQ(gu.Parent, -1);

    TJrnRecN r;
    r.Num = 3;
    r.Help = QStringLiteral(u"ЖЗ");
    // Flags is not set on r, yet arrives in the wide copy as 0x37.
    const TJrnRecNUni ru = r;
    EXPECT_EQ(ru.Num, 3);
    EXPECT_EQ(ru.Help, r.Help);
    EXPECT_EQ(ru.Flags, 0x37);
}

TEST(SpezPrmTest, ResetMarksEveryCodeAsNone) {
    TSpezPrmU07 u;
    u.RECORDTYPELIST = 1;
    u.TRANSFORMERRATIO = 2;
    u.CountWork = 3;
    u.ADR_WORK = {4, 5, 6};
    // resetSpezPrm sets every code field to the same value, 12771, and CountWork to 0, but does
    // not resize ADR_WORK.
    resetSpezPrm(u);
    EXPECT_EQ(u.RECORDTYPELIST, 12771);
    EXPECT_EQ(u.TRANSFORMERRATIO, 12771);
    EXPECT_EQ(u.STATUSZURO, 12771);
    EXPECT_EQ(u.CountWork, 0);
    EXPECT_EQ(u.ADR_WORK.size(), 3u);  // the list keeps its length until it is sized again

    TSpezPrmRV57 r;
    r.ADR_STAT1 = 1;
    r.ADR_STATLOG = 2;
    r.ADR_ErrorFict = 3;
    r.RecovNab2 = 4;
    r.CountWork = 2;
    r.ADR_WORK = {7, 8};
    r.YesPass = 1;
    r.YesWork = 1;
    r.SwapDan = 1;
    r.KodBeginEndLog5 = 9;
    // The RV57 reset clears its codes, CountWork and the YesPass and YesWork flags.
    resetSpezPrm(r);
    for (std::uint16_t code : {r.ADR_STAT1, r.ADR_STAT2, r.ADR_STATLOG, r.ADR_PassUser, r.ADR_EPassUser,
                               r.ADR_PassTexn, r.ADR_EPassTexn, r.ADR_PassMaster, r.ADR_EPassMaster, r.ADR_Multilang,
                               r.ADR_ErrorTek, r.ADR_ErrorFict, r.NabParam, r.SaveNab1, r.SaveNab2, r.RecovNab1,
                               r.RecovNab2})
        EXPECT_EQ(code, 12771);
    EXPECT_EQ(r.CountWork, 0);
    EXPECT_EQ(r.YesPass, 0);
    EXPECT_EQ(r.YesWork, 0);
    EXPECT_EQ(r.ADR_WORK.size(), 2u);
    // The words of [SpezPrm] belong to the settings reader.
    EXPECT_EQ(r.SwapDan, 1);
    EXPECT_EQ(r.KodBeginEndLog5, 9);
}

TEST(FreeConsoleDataTest, RunsEveryReleaseAndSwallowsFailures) {
    FreeConsoleData();  // nothing registered for these tables yet: nothing happens
    // The lambdas capture nothing, so the counter is static to be reachable from them; it is
    // zeroed first so that only this test's releases count.
    static int released = 0;
    released = 0;
    registerConsoleRelease([] { ++released; });
    registerConsoleRelease([] { throw std::runtime_error("broken table"); });
    registerConsoleRelease([] { released += 10; });
    // The second release throws; FreeConsoleData swallows the failure and still runs the third
    // release, so the count is 1 + 10 = 11.
    EXPECT_NO_THROW(FreeConsoleData());
    EXPECT_EQ(released, 11);
}

}  // namespace
}  // namespace movra
