#include "HallRules.h"
#include "NavigationModel.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase
{
    const char* address;
    bool room;
    int32_t number;
    uint16_t port;
    bool locked;
    bool hasHidden;
    bool hidden;
};

class RoomLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(RoomLinks, Fields)
{
    const LinkCase& c = GetParam();
    const auto link = ParseRoomLink(QString::fromUtf8(c.address));
    ASSERT_EQ(link.has_value(), c.room) << c.address;
    if (!link)
        return;
    EXPECT_EQ(link->roomNumber, c.number);
    EXPECT_EQ(link->port, c.port);
    EXPECT_EQ(link->locked, c.locked);
    EXPECT_EQ(link->hasHiddenField, c.hasHidden);
    EXPECT_EQ(link->hidden, c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomLinks,
    ::testing::Values(
        LinkCase{"room:1234,x,8000,0", true, 1234, 8000, false, false, false},
        LinkCase{"room:1234,x,,1", true, 1234, 10086, true, false, false}, // port missing
        LinkCase{"room:1234,x,abc,1,1", true, 1234, 10086, true, true, true},
        LinkCase{"room:77,x,9000,0,0", true, 77, 9000, false, true, false},
        LinkCase{"room:abc,x,9000,0", true, 0, 9000, false, false, false},
        LinkCase{"room:1234,x,8000", false, 0, 0, false, false, false}, // three fields
        LinkCase{"room:-5,x,8000,0", false, 0, 0, false, false, false},
        LinkCase{"Room:1234,x,8000,0", false, 0, 0, false, false, false}, // other case
        LinkCase{"http://127.0.0.1/room:1,2,3,4", false, 0, 0, false, false, false}));

TEST(HallRules, RoomLinksNeverNavigate)
{
    EXPECT_TRUE(IsRoomLink("room:1,2"));
    EXPECT_FALSE(IsRoomLink("Room:1,2,3,4"));
    EXPECT_FALSE(IsRoomLink("rooms:1,2,3,4"));
}

struct LimitCase
{
    int type;
    int level;
    int limit;
};

class RoomLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(RoomLimits, Table)
{
    const LimitCase& c = GetParam();
    EXPECT_EQ(RoomLimit(c.type, c.level), c.limit) << c.type << "/" << c.level;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomLimits,
    ::testing::Values(LimitCase{1, 100, 1}, LimitCase{1, 1010, 2}, LimitCase{1, 1020, 2},
                      LimitCase{1, 2012, 2}, LimitCase{1, 1030, 3}, LimitCase{1, 1040, 3},
                      LimitCase{1, 2013, 3}, LimitCase{1, 2023, 3}, LimitCase{1, 1050, -1},
                      LimitCase{1, 1080, -1}, // the guest level lies in 1050-1096
                      LimitCase{1, 1096, -1}, LimitCase{1, 2025, -1}, LimitCase{1, 2030, -1},
                      LimitCase{1, 2500, 1}, LimitCase{60, 100, -1}, LimitCase{70, 100, -1},
                      LimitCase{80, 100, -1}, LimitCase{100, 100, -1}, LimitCase{200, 100, -1},
                      LimitCase{235, 100, -1}, LimitCase{255, 100, -1}, LimitCase{50, 100, 1}));

TEST(HallRules, LimitMessagesAndRights)
{
    EXPECT_TRUE(MayOpenAnotherRoom(1, 1010, 1));
    EXPECT_FALSE(MayOpenAnotherRoom(1, 1010, 2));
    EXPECT_TRUE(MayOpenAnotherRoom(255, 100, 200));
    EXPECT_EQ(RoomLimitMessage(1),
              QStringLiteral("不能进入更多的房间了！\n\r如需进入更多房间，请购买会员."));
    EXPECT_EQ(RoomLimitMessage(30), QStringLiteral("不能进入更多的房间了！请提升您的用户等级."));
    EXPECT_TRUE(MayEnterHidden(70, 100));
    EXPECT_TRUE(MayEnterHidden(10, 1050));
    EXPECT_FALSE(MayEnterHidden(10, 1040));
    EXPECT_FALSE(MayEnterHidden(1, 1096));
    EXPECT_TRUE(SkipsRoomPassword(235, 0));
    EXPECT_TRUE(SkipsRoomPassword(10, 1096));
    EXPECT_FALSE(SkipsRoomPassword(10, 1095));
    EXPECT_EQ(NavigationAddress("http://h/area?id=1", 10001, "abc"),
              QStringLiteral("http://h/area?id=1&UserID=10001&UserPass=abc"));
    EXPECT_EQ(NavigationAddress("http://h/area", 10001, "abc"),
              QStringLiteral("http://h/area?UserID=10001&UserPass=abc"));
}

NavigationEntry entry(int id, const QString& name, int image, int count)
{
    return NavigationEntry{id, name, 0, image, count, QStringLiteral("http://h/%1").arg(id)};
}

TEST(Navigation, ParsesTheResponseCall)
{
    const auto data =
        ParseNavigation("response({\"total\":\"12\",\"area\":[{\"%itemid%\":\"1\",\"%name%\":"
                        "\"热门\",\"%kindid%\":\"2\","
                        "\"%imgid%\":\"3\",\"%count%\":\"-1\",\"%url%\":\"http://h/a\"},"
                        "{\"%itemid%\":\"x\",\"%name%\":\"bad\",\"%kindid%\":\"1\",\"%imgid%\":"
                        "\"1\",\"%count%\":\"1\"}]})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->total, "12");
    ASSERT_EQ(data->entries.size(), 1); // the entry with a non-decimal number is skipped
    EXPECT_EQ(data->entries[0].itemId, 1);
    EXPECT_EQ(data->entries[0].name, QStringLiteral("热门"));
    EXPECT_EQ(data->entries[0].image, 3);
    EXPECT_EQ(data->entries[0].caption(), QString());
    EXPECT_FALSE(ParseNavigation("callback({})"));
    EXPECT_FALSE(ParseNavigation("response(not json)"));
    EXPECT_FALSE(ParseNavigation(""));
}

TEST(Navigation, MergeAddsUpdatesAndRemoves)
{
    NavigationModel model;
    model.merge({entry(1, "a", 1, -1), entry(2, "b", 2, 3)});
    ASSERT_EQ(model.entries().size(), 2);
    EXPECT_EQ(model.entries()[0].caption(), QString());
    // Count -1 then 5; a new area appended at the end; area 2 gone.
    model.merge({entry(3, "c", 3, 0), entry(1, "A", 4, 5)});
    ASSERT_EQ(model.entries().size(), 2);
    EXPECT_EQ(model.entries()[0].itemId, 1);
    EXPECT_EQ(model.entries()[0].name, "A");
    EXPECT_EQ(model.entries()[0].image, 4);
    EXPECT_EQ(model.entries()[0].caption(), QStringLiteral("当前在线人数:5"));
    EXPECT_EQ(model.entries()[1].itemId, 3);
    model.merge({});
    EXPECT_TRUE(model.entries().isEmpty());
}

} // namespace
