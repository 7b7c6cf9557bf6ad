// The user list's rules: rank order, badges, pictures, tabs and hints.

#include "UserListRules.h"
#include "IconLegend.h"
#include "Vocabulary.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds a row with face 7, then fills its derived fields, such as Icons, through
// ComputeUserListFields, as the list does.
TUserListItem user(int32_t id, int16_t type, int16_t level, int16_t micMode = 0,
                   bool camera = false, bool banned = false, int16_t weekStar = 0)
{
    TUserListItem u;
    u.UserID = id;
    u.NickName = QStringLiteral("用户%1").arg(id);
    u.UserType = type;
    u.UserLevel = level;
    u.MicMode = micMode;
    u.Camera = camera ? 1 : 0;
    u.ChatBanned = banned ? 1 : 0;
    u.WeekStar = weekStar;
    u.FaceIndex = 7;
    ComputeUserListFields(u);
    return u;
}

// The expected sort key, and whether the name gets a badge, for one type, level and week-star
// value.
struct KeyCase
{
    int type;
    int level;
    int weekStar;
    int key;
    bool badge;
};

class SortKeyAndBadge : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(SortKeyAndBadge, FollowLevelThenWeekStarThenType)
{
    const KeyCase c = GetParam();
    EXPECT_EQ(UserSortKey(c.type, c.level, c.weekStar), c.key);
    EXPECT_EQ(UserNameBadge(c.type, c.level), c.badge);
}

// Larger keys rank higher. Level 2014 with a week star rises to 130, while 2025 keeps its 150. The
// last case, 0x164 (356), is read by its low byte 0x64 as type 100.
INSTANTIATE_TEST_SUITE_P(
    UserList, SortKeyAndBadge,
    ::testing::Values(KeyCase{1, 1010, 0, 60, false},     // blue VIP
                      KeyCase{255, 1010, 0, 40, true},    // site master below him
                      KeyCase{50, 1010, 0, 170, false},   // owner
                      KeyCase{1, 100, 0, 10, false},      // registered user
                      KeyCase{1, 2014, 2016, 130, false}, // a week-star host rises to 130
                      KeyCase{1, 2025, 2016, 150, false}, // above 130 already
                      KeyCase{25, 2500, 0, 68, true},     // agent
                      KeyCase{30, 1050, 0, 230, false},   // no badge for the high levels
                      KeyCase{30, 1010, 0, 60, true},
                      KeyCase{0x164, 1010, 0, 280, false})); // type 100 by its low byte

TEST(UserList, RowsFallByKeyAndEqualKeysKeepTheirArrival)
{
    // A (1010), B (owner), C (1010) arrive in that order: B, A, C.
    QList<int16_t> keys;
    QStringList names;
    for (const auto& [name, key] :
         {std::pair{"A", UserSortKey(1, 1010, 0)}, std::pair{"B", UserSortKey(50, 1010, 0)},
          std::pair{"C", UserSortKey(1, 1010, 0)}}) {
        // UserListInsertRow returns the position after the last key not smaller than the new one.
        // In {280, 60, 60, 10} a new 60 goes to 3 and a 5 goes to the end, 4, so equal keys keep
        // their arrival order.
        const qsizetype row = UserListInsertRow(keys, key);
        keys.insert(row, key);
        names.insert(row, name);
    }
    EXPECT_EQ(names, (QStringList{"B", "A", "C"}));
    EXPECT_EQ(UserListInsertRow({}, 10), 0);
    EXPECT_EQ(UserListInsertRow({280, 60, 60, 10}, 60), 3);
    EXPECT_EQ(UserListInsertRow({280, 60, 60, 10}, 5), 4);
}

TEST(UserList, PicturesOfARow)
{
    const TUserListItem onMic = user(1, 1, 1010, 2);
    EXPECT_EQ(onMic.Icons[0].First, 59); // the blue VIP's four frames
    EXPECT_EQ(onMic.Icons[0].Last, 62);
    EXPECT_EQ(onMic.Icons[1].Current, 43);
    EXPECT_EQ(onMic.Icons[2].Current, 7); // the face
    // Mic mode 2 counts as being on the microphone; a camera alone does not.
    EXPECT_TRUE(CountsOnMicrophone(onMic));

    const TUserListItem camera = user(2, 1, 1010, 0, true);
    EXPECT_EQ(camera.Icons[1].Current, 41);
    EXPECT_FALSE(CountsOnMicrophone(camera));

    EXPECT_EQ(user(3, 1, 1010, 0, false, true).Icons[2].Current, 39); // chat ban
    EXPECT_EQ(user(4, 49, 1010, 0, false, true).Icons[2].First, 123); // not for types 49, 50
    EXPECT_EQ(user(5, 50, 1010, 0, false, true).Icons[2].First, 151);

    // A special user moves the level animation to the face column.
    const TUserListItem rich = user(6, 1, 1050, 0, true);
    EXPECT_TRUE(rich.Icons[0].isNone());
    EXPECT_TRUE(rich.Icons[1].isNone()) << "no camera picture";
    EXPECT_EQ(rich.Icons[2].First, 75);
    EXPECT_EQ(user(7, 255, 1010).Icons[0].First, 139); // the type's picture
    EXPECT_EQ(user(8, 1, 2014, 0, false, false, 2017).Icons[0].First, 107);
    EXPECT_TRUE(user(9, 1, 0).Icons[0].isNone());
    // A face index outside the face pictures makes UserListPictures fall back to picture 0.
    TUserListItem badFace = user(10, 1, 1010);
    badFace.FaceIndex = 40;
    EXPECT_EQ(UserListPictures(badFace)[2].Current, 0);

    // Advance steps from First to Last and then wraps, so from 59 it gives 60, 61, 62 and then 59
    // again.
    TIconAnimation animation = TIconAnimation::frames(59, 62);
    for (const int expected : {60, 61, 62, 59}) {
        animation.Advance();
        EXPECT_EQ(animation.Current, expected);
    }
}

// Builds rows over every listed combination of type, level, week star and mic mode. The camera and
// ban flags are either both off or both on. Every picture above 38 that a row draws must appear in
// the legend; pictures up to 38 are faces and are skipped.
TEST(UserList, TheLegendExplainsEveryIconTheListDraws)
{
    QSet<int> legend;
    for (const LegendEntry& entry : IconLegendEntries())
        legend.insert(entry.picture);
    const int types[] = {0, 1, 10, 25, 49, 50, 60, 70, 80, 100, 200, 235, 255, 256 + 60};
    const int levels[] = {0,    100,  1010, 1020, 1030, 1040, 1050, 1060, 1070,
                          1080, 1090, 1095, 1096, 2010, 2011, 2012, 2013, 2014,
                          2015, 2016, 2020, 2023, 2025, 2030, 2500, 3000};
    int drawn = 0;
    for (const int type : types) {
        for (const int level : levels) {
            for (const int weekStar : {0, 2016}) {
                for (int mic = 0; mic <= 5; ++mic) {
                    for (const bool flag : {false, true}) {
                        const TUserListItem row = user(
                            1, static_cast<int16_t>(type), static_cast<int16_t>(level),
                            static_cast<int16_t>(mic), flag, flag, static_cast<int16_t>(weekStar));
                        for (const TIconAnimation& icon : row.Icons) {
                            if (icon.isNone() || icon.First <= 38)
                                continue; // nothing, or the user's own face
                            ++drawn;
                            EXPECT_TRUE(legend.contains(icon.First))
                                << icon.First << " for type " << type << ", level " << level;
                        }
                    }
                }
            }
        }
    }
    // Makes sure the loop drew something, so that the check above was actually made.
    EXPECT_GT(drawn, 0);
}

TEST(UserList, TabsAndHints)
{
    const TUserListItem plain = user(10001, 1, 1010);
    const TUserListItem agent = user(10014, 25, 2500, 2);
    EXPECT_TRUE(ShownOnTab(plain, UserListTab::Everybody));
    EXPECT_FALSE(ShownOnTab(plain, UserListTab::Managers));
    EXPECT_FALSE(CountsAsManager(plain));
    EXPECT_TRUE(ShownOnTab(agent, UserListTab::Managers));
    EXPECT_TRUE(CountsAsManager(agent));
    EXPECT_TRUE(ShownOnTab(agent, UserListTab::Microphones));

    // Column 0 names the level's title. Column 1 names the mic mode or the camera, and is empty
    // when neither applies. Columns 3 and 4 give the nickname, then a carriage return and the
    // number in brackets.
    EXPECT_EQ(UserListHint(plain, 0), QStringLiteral("蓝色VIP"));
    EXPECT_EQ(UserListHint(plain, 1), QString());
    EXPECT_EQ(UserListHint(agent, 1), GetMicModeName(2));
    EXPECT_EQ(UserListHint(user(2, 1, 1010, 0, true), 1), QStringLiteral("摄像头"));
    EXPECT_EQ(UserListHint(plain, 3), QStringLiteral("用户10001\r(10001)"));
    EXPECT_EQ(UserListHint(plain, 4), UserListHint(plain, 3));
    const TUserListItem rich = user(6, 1, 1050);
    EXPECT_EQ(UserListHint(rich, 0), QString()) << "no hint over a special user's first columns";
    EXPECT_FALSE(UserListHint(rich, 2).isEmpty());
}

} // namespace
