#include <gtest/gtest.h>

#include "core/project_model.h"

namespace movra {
namespace {

class ProjectModelTest : public ::testing::Test {
protected:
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
    m.BaseSpoValue[4] = 77;
    m.MassBaseSpo[0].Values = {1, 2};
    m.ProjectNastr.IndexProj = 5;
    m.ProjectNastr.YesVelmar = 1;
    m.reset();
    EXPECT_TRUE(m.TblParam.empty());
    EXPECT_TRUE(m.TblGroup.empty());
    EXPECT_EQ(m.BaseSpoValue[4], 0);
    EXPECT_TRUE(m.MassBaseSpo[0].Values.empty());
    EXPECT_EQ(m.ProjectNastr, TProjectNastr{});
}

}  // namespace
}  // namespace movra
