#include "EngineRecords.h"

#include <cstring>

using namespace RoomProtocol;

namespace {

void copyText(const std::string& text, char* target, size_t size)
{
    // At most size - 1 bytes, cut on a character boundary, NUL-terminated.
    const QByteArray cut =
        Gbk::cut(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                 static_cast<int>(size - 1));
    std::memset(target, 0, size);
    std::memcpy(target, cut.constData(), static_cast<size_t>(cut.size()));
}

} // namespace

void FillUserRecord(const User& user, TRoomUserInfo& record)
{
    std::memset(&record, 0, sizeof record);
    record.UserID = user.id();
    record.NickName.setBytes(bytesOf(user.nick()));
    record.UserType = static_cast<int16_t>(user.type());
    record.UserLevel = static_cast<int16_t>(user.level());
    record.WeekStar = static_cast<int16_t>(user.week_star());
}

void FillMyRecord(const User& user, int32_t gold, int32_t score, TMyUserInfo& record)
{
    std::memset(&record, 0, sizeof record);
    record.UserID = user.id();
    record.NickName.setBytes(bytesOf(user.nick()));
    record.FaceIndex = static_cast<int16_t>(user.face());
    record.Score = score;
    record.Gold = gold;
    record.UserType = static_cast<int16_t>(user.type());
    record.UserLevel = static_cast<int16_t>(user.level());
    record.MicMode = static_cast<int16_t>(user.mic_mode());
    record.ChatBanned = user.chat_banned() ? 1 : 0;
}

void FillRoomSettings(const RoomSettings& settings, TRoomSettings& record)
{
    std::memset(&record, 0, sizeof record);
    static_assert(sizeof record.Reserved0 + sizeof record.Reserved110 + sizeof record.Reserved120 +
                      sizeof record.Reserved130 ==
                  ReservedSettingsBytes);
    // The kept bytes in record order; a shorter field leaves zeros.
    const std::string& reserved = settings.reserved();
    size_t next = 0;
    const auto take = [&] {
        const uint8_t byte = next < reserved.size() ? static_cast<uint8_t>(reserved[next]) : 0;
        ++next;
        return byte;
    };
    for (uint8_t& byte : record.Reserved0)
        byte = take();
    for (uint8_t& byte : record.Reserved110)
        byte = take();
    record.Reserved120 = take();
    for (uint8_t& byte : record.Reserved130)
        byte = take();

    record.RoomName.setBytes(bytesOf(settings.name()));
    record.MasterID = settings.master();
    const auto vice = [&settings](int i) {
        return i < settings.vice_owners_size() ? settings.vice_owners(i) : 0;
    };
    record.ViceOwner1 = vice(0);
    record.ViceOwner2 = vice(1);
    record.ViceOwner3 = vice(2);
    record.ViceOwner4 = vice(3);
    record.HasPassword = settings.has_password() ? 1 : 0;
    record.Password.setBytes(bytesOf(settings.password()));
    record.GiftSpeed = settings.gift_speed();
    record.AllowDice = settings.allow_dice();
    record.FreePublicMic = settings.free_public_mic();
    record.FreePrivateMic = settings.free_private_mic();
    record.RoomClosed = settings.closed();
    record.AllowColourWords = settings.allow_colour_words();
    record.AllowPublicChat = settings.allow_public_chat();
    record.AllowPrivateChat = settings.allow_private_chat();
    record.AllowTempNotice = settings.allow_temp_notice();
    record.ShowEnterLeave = settings.show_enter_leave();
}

void FillRoomNotices(const RoomNotices& notices, TRoomNotices& record)
{
    copyText(notices.welcome(), record.Welcome, TRoomNotices::TextSize);
    char* texts[] = {record.Notice1, record.Notice2, record.Notice3};
    for (int i = 0; i < 3; ++i)
        copyText(i < notices.notices_size() ? notices.notices(i) : std::string(), texts[i],
                 TRoomNotices::TextSize);
}

ChatParty PartyOf(const User& user)
{
    ChatParty party;
    party.id = user.id();
    party.nickName = Gbk::decode(bytesOf(user.nick()));
    party.userType = user.type();
    party.userLevel = user.level();
    party.sealNumber = user.seal_key() > 0 ? user.seal_key() : -1;
    return party;
}
