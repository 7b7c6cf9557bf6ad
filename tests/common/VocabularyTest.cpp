#include "Vocabulary.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase
{
    int type;
    int level;
    int star;
    const char* expected;
};

class UserTitle : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(UserTitle, ComposesLevelRoleAndStar)
{
    const TitleCase& c = GetParam();
    EXPECT_EQ(GetUserTitle(c.type, c.level, c.star), QString::fromUtf8(c.expected))
        << "type " << c.type << " level " << c.level << " star " << c.star;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserTitle,
    ::testing::Values(TitleCase{30, 1010, 0, "蓝色VIP"}, TitleCase{30, 0, 0, "房间管理员"},
                      TitleCase{50, 1010, 2016, "室主(鲜花之星)"},
                      TitleCase{0, 0, 2020, "啤酒之星"},
                      // The four owner types replace the level title.
                      TitleCase{49, 1096, 0, "副室主"}, TitleCase{100, 1010, 0, "城主"},
                      TitleCase{200, 2030, 2023, "城后(飞机之星)"},
                      // Other types show only when the level title is empty.
                      TitleCase{255, 1010, 0, "蓝色VIP"}, TitleCase{0, 0, 0, ""},
                      // A type name standing in for the title takes no star.
                      TitleCase{30, 0, 2016, "房间管理员"},
                      // Only the low byte of the type counts.
                      TitleCase{256 + 50, 1010, 0, "室主"},
                      // Week-star codes never name a level.
                      TitleCase{1, 2016, 0, "注册用户"}, TitleCase{0, 2015, 2024, "最佳MC"}));

TEST(Vocabulary, UnknownCodesGiveEmptyText)
{
    EXPECT_TRUE(GetUserTypeName(2).isEmpty());
    EXPECT_TRUE(GetUserLevelName(1011).isEmpty());
    EXPECT_TRUE(GetUserLevelName(2016).isEmpty());
    EXPECT_TRUE(GetWeekStarName(2015).isEmpty());
    EXPECT_TRUE(GetWeekStarName(2024).isEmpty());
    EXPECT_EQ(GetUserLevelName(GuestLevel), QStringLiteral("游客"));
    EXPECT_EQ(GetUserLevelName(1095), QStringLiteral("Ostra靓号"));
}

TEST(Vocabulary, MicModeNames)
{
    EXPECT_EQ(GetMicModeName(1), QStringLiteral("公麦"));
    EXPECT_EQ(GetMicModeName(3), QStringLiteral("私麦(仅VIP可连接麦)"));
    for (int other : {0, 5, -1, 20})
        EXPECT_EQ(GetMicModeName(other), QStringLiteral("不在麦")) << other;
}

TEST(Vocabulary, SpecialUsers)
{
    for (int level : {1050, 1060, 1070, 1090, 1095, 1096})
        EXPECT_TRUE(IsSpecialUser(1, level)) << level;
    for (int type : {100, 200})
        EXPECT_TRUE(IsSpecialUser(type, 100)) << type;
    for (int level : {100, 1010, 1040, 1080, 2030})
        EXPECT_FALSE(IsSpecialUser(255, level)) << level;
}

} // namespace
