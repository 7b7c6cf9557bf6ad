// The user menu's rules: every own type and the level rights over one
// target, and the cases where the order of the rules decides.

#include "UserMenuRules.h"
#include "UserRights.h"

#include <gtest/gtest.h>

namespace {

using E = UserMenuEntry;

constexpr int32_t Me = 10000;
constexpr int32_t Other = 20000;

// The menu as one text, an entry per letter in the menu's order, with bars
// where the menu has separators: E shown and enabled, d shown and disabled,
// h hidden but enabled, - hidden and disabled.
std::string pattern(const UserMenuState& menu)
{
    std::string text;
    for (int i = 0; i < UserMenuEntryCount; ++i) {
        const auto entry = static_cast<E>(i);
        if (entry == E::SelectGiveUser || entry == E::BanChat)
            text += '|';
        const UserMenuItem& item = menu[entry];
        text += item.visible ? (item.enabled ? 'E' : 'd') : (item.enabled ? 'h' : '-');
    }
    return text;
}

UserMenuViewer viewer(int type, int level)
{
    UserMenuViewer v;
    v.userType = type;
    v.userLevel = level;
    v.userId = Me;
    v.masterId = 30000;
    return v;
}

UserMenuTarget registeredUser()
{
    UserMenuTarget t;
    t.userId = Other;
    t.userType = 1;
    return t;
}

struct RankCase
{
    int type;
    int level;
    const char* menu;
};

class MenuByRank : public ::testing::TestWithParam<RankCase>
{
};

TEST_P(MenuByRank, OffersWhatTheRankAllows)
{
    const RankCase& c = GetParam();
    EXPECT_EQ(pattern(UserMenuFor(viewer(c.type, c.level), registeredUser(), QString())), c.menu)
        << "type " << c.type << ", level " << c.level;
}

//                                  management |gifts, seals, chat|ban, VIP mic
INSTANTIATE_TEST_SUITE_P(
    Table, MenuByRank,
    ::testing::Values(
        RankCase{0, 100, "---------h|EEhEdEd|--"},      // no type
        RankCase{1, 100, "---------h|EEhEdEd|--"},      // registered
        RankCase{10, 100, "---------h|EEhEdEd|--"},     //
        RankCase{25, 2500, "---------h|EEhEdEd|--"},    // agent
        RankCase{29, 100, "ddddEdd-dh|EEhEdEd|Ed"},     // temporary manager
        RankCase{0x011D, 100, "ddddEdd-dh|EEhEdEd|Ed"}, // by the low byte
        RankCase{30, 100, "EdEdEdd-dh|EEhEdEd|Ed"},     // room manager
        RankCase{49, 100, "EEEdEEEhdh|EEhEdEd|EE"},     // vice owner
        RankCase{50, 100, "EEEEEEEhdh|EEhEdEd|EE"},     // owner
        RankCase{60, 100, "EdEEEEEhdh|EEhEdEd|EE"},     // 区长
        RankCase{100, 100, "EdEEEEEhdh|EEhEdEd|EE"},    // 城主
        RankCase{200, 100, "EdEEEEEhdh|EEhEdEd|EE"},    // 城后
        RankCase{70, 100, "EdEEEEEEdh|EEhEdEd|EE"},     // patrol
        RankCase{80, 100, "EdEEEEEEdh|EEhEdEd|EE"},     // operations
        RankCase{235, 100, "EEEEEEEEdE|EEhEdEd|EE"},    // customer service
        RankCase{255, 100, "EEEEEEEEdE|EEhEdEd|EE"},    // site master
        RankCase{1, 1050, "---h-----h|EEhEdEd|--"}, RankCase{1, 1060, "---h-hh-hh|EEhEdEd|-h"},
        // The guest level lies in the range and holds no right.
        RankCase{1, 1080, "---------h|EEhEdEd|--"},
        // Seen alone and enabled last: kick and ban the address.
        RankCase{1, 1096, "---h-hhEhh|EEhEdEd|-h"}, RankCase{30, 1060, "EdEEEEE-Eh|EEhEdEd|EE"},
        RankCase{30, 1080, "EdEdEdd-dh|EEhEdEd|Ed"}, // a guest: no level right
        RankCase{49, 1050, "EEEEEEEhdh|EEhEdEd|EE"}, RankCase{49, 1096, "EEEEEEEEEh|EEhEdEd|EE"}));

TEST(UserMenu, AViceOwnerOfTypeOneMayAppointManagersFromAHiddenEntry)
{
    UserMenuViewer v = viewer(1, 100);
    v.viceOwners = {0, Me, 0, 0};
    EXPECT_EQ(pattern(UserMenuFor(v, registeredUser(), QString())), "-h-------h|EEhEdEd|--");
    v.viceOwners = {};
    v.masterId = Me;
    EXPECT_EQ(pattern(UserMenuFor(v, registeredUser(), QString())), "-h-------h|EEhEdEd|--");
}

TEST(UserMenu, OnOneselfTheQueriesAndSealsStayAndTheLevelRightsComeBack)
{
    UserMenuTarget self = registeredUser();
    self.userId = Me;
    EXPECT_EQ(pattern(UserMenuFor(viewer(1, 1060), self, QString())), "---h-hh-hh|ddhEddd|-h");
    EXPECT_EQ(pattern(UserMenuFor(viewer(255, 100), self, QString())), "dEdEddddd"
                                                                       "E|ddhEddd|dd");
}

TEST(UserMenu, TheTemporaryManagerEntryFollowsTheTarget)
{
    UserMenuTarget target = registeredUser();
    const UserMenuViewer owner = viewer(50, 100);
    EXPECT_EQ(UserMenuFor(owner, target, QString())[E::AddTmpManager].caption,
              QStringLiteral("任命临时管理员"));
    target.userType = 29;
    const UserMenuItem remove = UserMenuFor(owner, target, QString())[E::AddTmpManager];
    EXPECT_EQ(remove.caption, QStringLiteral("取消临时管理员"));
    EXPECT_TRUE(remove.enabled);
    // Above 29: disabled, and the caption of the previous opening stays.
    target.userType = 30;
    const UserMenuItem kept = UserMenuFor(owner, target, remove.caption)[E::AddTmpManager];
    EXPECT_FALSE(kept.enabled);
    EXPECT_EQ(kept.caption, QStringLiteral("取消临时管理员"));
    EXPECT_EQ(UserMenuFor(owner, target, QString())[E::AddTmpManager].caption,
              QStringLiteral("任命临时管理员"));
}

struct TargetCase
{
    int micMode;
    bool chatBanned;
    int sealImage;
    const char* menu;
    const char* micCaption;
    const char* banCaption;
};

class MenuByTarget : public ::testing::TestWithParam<TargetCase>
{
};

TEST_P(MenuByTarget, FollowsMicrophoneBanAndSeal)
{
    const TargetCase& c = GetParam();
    UserMenuTarget target = registeredUser();
    target.micMode = c.micMode;
    target.chatBanned = c.chatBanned;
    target.sealImage = c.sealImage;
    const UserMenuState menu = UserMenuFor(viewer(50, 100), target, QString());
    EXPECT_EQ(pattern(menu), c.menu);
    EXPECT_EQ(menu[E::AddMic].caption, QString::fromUtf8(c.micCaption));
    EXPECT_EQ(menu[E::BanChat].caption, QString::fromUtf8(c.banCaption));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuByTarget,
    ::testing::Values(
        TargetCase{0, false, -1, "EEEEEEEhdh|EEhEdEd|EE", "邀请主持节目", "添加房间禁言"},
        TargetCase{1, false, -1, "EEEEEEEhdh|EEhEdEd|EE", "取消主持节目", "添加房间禁言"},
        TargetCase{3, false, -1, "EEEEEEEhEh|EEhEdEE|EE", "邀请主持节目", "添加房间禁言"},
        // Waiting for a public microphone is no private one.
        TargetCase{5, false, -1, "EEEEEEEhdh|EEhEdEd|EE", "邀请主持节目", "添加房间禁言"},
        TargetCase{0, true, -1, "EEEEEEEhdh|EEhEdEd|EE", "邀请主持节目", "取消房间禁言"},
        TargetCase{0, false, 2, "EEEEEEEhdh|EEhdEEd|EE", "邀请主持节目", "添加房间禁言"}));

TEST(UserMenu, TheDetailsQueryHasItsOwnRule)
{
    for (const int type : {235, 255, 50})
        EXPECT_TRUE(MayQueryUserDetail(type, 100)) << type;
    for (const int level : {2025, 1060, 1099})
        EXPECT_TRUE(MayQueryUserDetail(1, level)) << level;
    for (const int level : {100, 1050, 1080, 2024})
        EXPECT_FALSE(MayQueryUserDetail(1, level)) << level;
    EXPECT_FALSE(MayQueryUserDetail(49, 100));
}

struct RankOrder
{
    int senderType;
    int senderLevel;
    int targetType;
    int targetLevel;
    bool outranks;
};

class Outranking : public ::testing::TestWithParam<RankOrder>
{
};

TEST_P(Outranking, HigherTypeOrHigherLevelRightAmongEquals)
{
    const RankOrder& c = GetParam();
    EXPECT_EQ(Outranks(c.senderType, c.senderLevel, c.targetType, c.targetLevel), c.outranks)
        << c.senderType << "/" << c.senderLevel << " over " << c.targetType << "/" << c.targetLevel;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Outranking,
    ::testing::Values(RankOrder{30, 100, 29, 1096, true}, RankOrder{29, 100, 255, 100, false},
                      RankOrder{30, 1096, 30, 100, false}, RankOrder{29, 1096, 29, 100, false},
                      RankOrder{1, 1096, 1, 1060, true}, RankOrder{1, 1060, 1, 1050, true},
                      RankOrder{1, 1050, 1, 1049, true}, RankOrder{1, 1080, 1, 100, false},
                      RankOrder{1, 1060, 1, 1080, true}, RankOrder{1, 2025, 1, 100, false},
                      RankOrder{0x011D, 100, 1, 100, true}, RankOrder{255, 100, 255, 100, false}));

TEST(UserRights, GuestsAreNoVips)
{
    EXPECT_FALSE(IsVip(100));
    EXPECT_FALSE(IsVip(1009));
    EXPECT_TRUE(IsVip(1010));
    EXPECT_FALSE(IsVip(1080));
    EXPECT_TRUE(IsVip(1096));
    EXPECT_TRUE(IsVip(2025));
}

} // namespace
