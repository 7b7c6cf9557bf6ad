#include "UserRights.h"

#include <gtest/gtest.h>

namespace {

struct HiddenCase
{
    int viewerType;
    int viewerLevel;
    int hiddenType;
    bool sees;
};

class HiddenUsers : public ::testing::TestWithParam<HiddenCase>
{
};

TEST_P(HiddenUsers, AreShownToEntitledViewersOnly)
{
    const HiddenCase& c = GetParam();
    EXPECT_EQ(MaySeeHiddenUser(c.viewerType, c.viewerLevel, c.hiddenType), c.sees)
        << c.viewerType << "/" << c.viewerLevel << " sees " << c.hiddenType;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HiddenUsers,
    ::testing::Values(HiddenCase{1, 100, 30, false}, HiddenCase{50, 100, 30, true},
                      HiddenCase{1, 1090, 30, true}, HiddenCase{1, 1095, 10, true},
                      HiddenCase{1, 1096, 10, true}, HiddenCase{1, 1094, 10, false},
                      HiddenCase{49, 100, 10, false}, HiddenCase{80, 100, 10, false},
                      HiddenCase{50, 100, 235, false}, HiddenCase{1, 1090, 70, false},
                      HiddenCase{70, 100, 235, true}, HiddenCase{235, 100, 255, true},
                      HiddenCase{255, 100, 70, true}));

TEST(UserRights, SiteStaffTypes)
{
    for (const int type : {255, 70, 235, 80})
        EXPECT_TRUE(IsSiteStaff(type)) << type;
    for (const int type : {0, 1, 10, 25, 49, 50, 100, 200})
        EXPECT_FALSE(IsSiteStaff(type)) << type;
    EXPECT_TRUE(IsSiteStaff(0x100 | 70)) << "the low byte decides";
}

} // namespace
