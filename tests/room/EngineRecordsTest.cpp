// The engine's records as the client reads them: every field at its offset,
// texts cut on character boundaries, and the settings bytes the client does
// not read kept as the service sent them.

#include "EngineRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace RoomProtocol;

namespace {

template <typename Record, typename Value> Value at(const Record& record, size_t offset)
{
    Value value;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
    return value;
}

template <typename Record> uint8_t byteAt(const Record& record, size_t offset)
{
    return at<Record, uint8_t>(record, offset);
}

User sampleUser()
{
    User user;
    user.set_id(10002);
    user.set_nick(fieldOf(Gbk::encode(QStringLiteral("演示用户二"))));
    user.set_face(7);
    user.set_type(49);
    user.set_level(1010);
    user.set_week_star(2022);
    user.set_mic_mode(2);
    user.set_chat_banned(true);
    return user;
}

TEST(EngineRecords, UserRecordsAtTheirOffsets)
{
    TRoomUserInfo record;
    FillUserRecord(sampleUser(), record);
    EXPECT_EQ((at<TRoomUserInfo, int32_t>(record, 0)), 10002);
    EXPECT_EQ(byteAt(record, 4), 10); // five GBK characters
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record) + 5, 10),
              Gbk::encode(QStringLiteral("演示用户二")));
    EXPECT_EQ((at<TRoomUserInfo, int16_t>(record, 42)), 49);
    EXPECT_EQ((at<TRoomUserInfo, int16_t>(record, 44)), 1010);
    EXPECT_EQ((at<TRoomUserInfo, int16_t>(record, 46)), 2022);

    TMyUserInfo me;
    FillMyRecord(sampleUser(), 123456, 789, me);
    EXPECT_EQ((at<TMyUserInfo, int32_t>(me, 0)), 10002);
    EXPECT_EQ(me.NickName.text(), QStringLiteral("演示用户二"));
    EXPECT_EQ((at<TMyUserInfo, int16_t>(me, 104)), 7);
    EXPECT_EQ((at<TMyUserInfo, int32_t>(me, 106)), 789);
    EXPECT_EQ((at<TMyUserInfo, int32_t>(me, 110)), 123456);
    EXPECT_EQ((at<TMyUserInfo, int16_t>(me, 114)), 49);
    EXPECT_EQ((at<TMyUserInfo, int16_t>(me, 116)), 1010);
    EXPECT_EQ((at<TMyUserInfo, int16_t>(me, 142)), 2);
    EXPECT_EQ(byteAt(me, 147), 1);
}

TEST(EngineRecords, LongNicknamesAreCutOnCharacterBoundaries)
{
    User user = sampleUser();
    user.set_nick(fieldOf(Gbk::encode(QString(40, QChar(0x4E2D))))); // 80 bytes
    TRoomUserInfo record;
    FillUserRecord(user, record);
    EXPECT_EQ(record.NickName.Length, 36) << "37 bytes hold 18 whole characters";
    EXPECT_EQ(record.NickName.text(), QString(18, QChar(0x4E2D)));
}

TEST(EngineRecords, RoomSettingsKeepTheBytesTheClientDoesNotRead)
{
    RoomSettings settings;
    std::string reserved;
    for (int i = 1; i <= ReservedSettingsBytes; ++i)
        reserved.push_back(static_cast<char>(0xA0 + i));
    settings.set_reserved(reserved);
    settings.set_name(fieldOf(Gbk::encode(QStringLiteral("演示房间"))));
    settings.set_master(10003);
    for (const int32_t vice : {11, 12, 13, 14})
        settings.add_vice_owners(vice);
    settings.set_has_password(true);
    settings.set_password("1234");
    settings.set_gift_speed(66);
    settings.set_allow_dice(true);
    settings.set_closed(true);
    settings.set_allow_private_chat(true);
    settings.set_show_enter_leave(true);

    TRoomSettings record;
    FillRoomSettings(settings, record);
    static_assert(sizeof record == 136);
    const size_t reservedOffsets[] = {0,   1,   2,   3,   110, 111, 112, 113, 114,
                                      115, 120, 130, 131, 132, 133, 134, 135};
    static_assert(std::size(reservedOffsets) == ReservedSettingsBytes);
    for (size_t i = 0; i < std::size(reservedOffsets); ++i)
        EXPECT_EQ(byteAt(record, reservedOffsets[i]), 0xA1 + i) << "offset " << reservedOffsets[i];

    EXPECT_EQ(byteAt(record, 4), 8);
    EXPECT_EQ(record.RoomName.text(), QStringLiteral("演示房间"));
    EXPECT_EQ((at<TRoomSettings, int32_t>(record, 55)), 10003);
    EXPECT_EQ((at<TRoomSettings, int32_t>(record, 59)), 11);
    EXPECT_EQ((at<TRoomSettings, int32_t>(record, 71)), 14);
    EXPECT_EQ(byteAt(record, 75), 1);
    EXPECT_EQ(byteAt(record, 76), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record) + 77, 4), QByteArray("1234"));
    EXPECT_EQ((at<TRoomSettings, int32_t>(record, 116)), 66);
    const uint8_t switches[] = {1, 0, 0, 1, 0, 0, 1, 0, 1}; // offsets 121-129
    for (size_t i = 0; i < std::size(switches); ++i)
        EXPECT_EQ(byteAt(record, 121 + i), switches[i]) << "offset " << 121 + i;

    // A save sends the record back as it stands, the kept bytes byte for byte.
    const RoomSettings back = SettingsOf(record);
    EXPECT_EQ(back.reserved(), reserved);
    EXPECT_EQ(back.SerializeAsString(), settings.SerializeAsString());

    // A short reserved field from an older service reads as zeros, not as garbage.
    settings.set_reserved("\x01");
    FillRoomSettings(settings, record);
    EXPECT_EQ(byteAt(record, 0), 1);
    EXPECT_EQ(byteAt(record, 1), 0);
    EXPECT_EQ(byteAt(record, 135), 0);
}

TEST(EngineRecords, NoticesAreTerminatedAndCut)
{
    RoomNotices notices;
    notices.set_welcome(fieldOf(Gbk::encode(QString(300, QChar(0x6B22))))); // 600 bytes
    notices.add_notices("first");
    notices.add_notices("second");
    TRoomNotices record;
    std::memset(&record, 0x55, sizeof record);
    FillRoomNotices(notices, record);
    static_assert(sizeof record == 2004);
    EXPECT_EQ(std::strlen(record.Welcome), 500u);
    EXPECT_EQ(Gbk::decode(QByteArrayView(record.Welcome)), QString(250, QChar(0x6B22)));
    EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 501, "first");
    EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 1002, "second");
    EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 1503, "");

    // Sent back as the fields hold them, each up to its NUL.
    const RoomNotices back = NoticesOf(record);
    EXPECT_EQ(Gbk::decode(bytesOf(back.welcome())), QString(250, QChar(0x6B22)));
    ASSERT_EQ(back.notices_size(), 3);
    EXPECT_EQ(back.notices(0), "first");
    EXPECT_EQ(back.notices(2), "");
}

} // namespace
