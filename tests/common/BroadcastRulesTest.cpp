#include "BroadcastRules.h"

#include <gtest/gtest.h>

namespace {

TEST(BroadcastRules, TheLoudspeakerIsForVipLevelsButNotTheGuests)
{
    const std::pair<int, BroadcastRefusal> cases[] = {
        {100, BroadcastRefusal::NotVip},  {1009, BroadcastRefusal::NotVip},
        {1010, BroadcastRefusal::None},   {1070, BroadcastRefusal::None},
        {1080, BroadcastRefusal::NotVip}, {1096, BroadcastRefusal::None},
    };
    for (const auto& [level, refusal] : cases)
        EXPECT_EQ(CheckLoudspeaker(level), refusal) << level;
}

TEST(BroadcastRules, TemporaryNoticesByRankAndTheRoomsSwitch)
{
    struct Case
    {
        int type;
        bool roomAllows;
        BroadcastRefusal refusal;
    };
    const Case cases[] = {
        {29, true, BroadcastRefusal::NoNoticeRight},
        {29, false, BroadcastRefusal::NoNoticeRight},
        {30, true, BroadcastRefusal::None},
        {30, false, BroadcastRefusal::NoticesForbidden},
        {50, true, BroadcastRefusal::None},
        {50, false, BroadcastRefusal::NoticesForbidden},
        {234, true, BroadcastRefusal::None},
        {234, false, BroadcastRefusal::NoticesForbidden},
        {235, true, BroadcastRefusal::None},
        {235, false, BroadcastRefusal::None},
        {0x011D, false, BroadcastRefusal::None}, // compared whole: 285
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTempNotice(c.type, c.roomAllows), c.refusal)
            << c.type << "/" << c.roomAllows;
}

TEST(BroadcastRules, SiteStaffSendSystemNoticesAndFromTwoThirtySixGetTheMenu)
{
    EXPECT_EQ(CheckSystemNotice(234), BroadcastRefusal::NoSystemRight);
    EXPECT_EQ(CheckSystemNotice(235), BroadcastRefusal::None);
    EXPECT_EQ(CheckSystemNotice(255), BroadcastRefusal::None);
    EXPECT_FALSE(OpensNotifyMenu(235));
    EXPECT_TRUE(OpensNotifyMenu(236));
    EXPECT_TRUE(OpensNotifyMenu(255));
}

TEST(BroadcastRules, ARelayIsRefusedInWordsOfItsOwn)
{
    EXPECT_EQ(BroadcastRefusalText(BroadcastRefusal::NoNoticeRight),
              QStringLiteral("您没有发送临时公告的权限。"));
    EXPECT_EQ(BroadcastRefusalText(BroadcastRefusal::NoNoticeRight, true),
              QStringLiteral("您没有发送临时公告的权限，不能转播"));
    EXPECT_EQ(BroadcastRefusalText(BroadcastRefusal::NoticesForbidden),
              QStringLiteral("本房间目前不允许发送临时公告。"));
    EXPECT_EQ(BroadcastRefusalText(BroadcastRefusal::NoticesForbidden, true),
              QStringLiteral("本房间目前不允许发送临时公告，不能转播"));
}

TEST(BroadcastRules, TheLabelNamesThePriceTheServiceCharges)
{
    EXPECT_EQ(LoudspeakerPriceLabel(), QStringLiteral("发送小喇叭，每条将扣除2000金币"));
    EXPECT_EQ(LoudspeakerPrice, 2000);
}

} // namespace
