// The registry runs resets by their order keys, not by the order units
// register in, and refuses a key or a name used twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project_session.h"

namespace movra::test {
namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> v;
    return v;
}

// Keys far above the program's own, registered out of order on purpose.
const ProjectStateRegistrar kLate{"test.late", 90020, [] { calls().push_back("late"); }};
const ProjectStateRegistrar kEarly{"test.early", 90010, [] { calls().push_back("early"); }, [] { return true; }};

TEST(ProjectSession, ResetsRunInKeyOrder) {
    calls().clear();
    resetProjectSession();
    EXPECT_EQ(calls(), (std::vector<std::string>{"early", "late"}));
    // The program's own units come first (lower keys) and are all there too.
    const std::vector<ProjectStateUnit> units = projectStateUnits();
    ASSERT_GE(units.size(), 3u);
    EXPECT_EQ(units.back().name, std::string("test.late"));
    EXPECT_EQ(units[units.size() - 2].name, std::string("test.early"));
}

TEST(ProjectSessionDeathTest, KeyOrNameUsedTwiceStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(registerProjectState("test.other", 90010, [] {}), "order key");
    EXPECT_DEATH(registerProjectState("test.early", 90030, [] {}), "name");
}

}  // namespace
}  // namespace movra::test
