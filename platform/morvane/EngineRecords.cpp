/*
 * Copies room protocol messages into the engine's fixed-layout records and back, and builds chat
 * parties from users. Each Fill function zeroes its record before setting fields, so anything
 * unset is zero. SettingsOf and NoticesOf go the other way. The reserved settings bytes travel as
 * one string in record order, so a record read with SettingsOf and written with FillRoomSettings
 * keeps them.
 */
#include "EngineRecords.h"

#include <cstring>

using namespace RoomProtocol;

namespace {

// Every notice text, the welcome included, is written with TRoomNotices::TextSize as its field
// size.
void copyText(const std::string& text, char* field)
{
    SetFixedText(field, TRoomNotices::TextSize, bytesOf(text));
}

} // namespace

void FillUserRecord(const User& user, TRoomUserInfo& record)
{
    // Zeroing the record first leaves the padding and the fields not set here at zero.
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
    // The four reserved fields must add up to ReservedSettingsBytes, so take() consumes exactly
    // that many bytes. A changed record layout stops the build.
    static_assert(sizeof record.Reserved0 + sizeof record.Reserved110 + sizeof record.Reserved120 +
                      sizeof record.Reserved130 ==
                  ReservedSettingsBytes);
    // The kept bytes in record order; a shorter field leaves zeros.
    const std::string& reserved = settings.reserved();
    size_t next = 0;
    // Gives the next kept byte, or 0 past the string's end. Extra bytes are ignored. A 5-byte
    // string fills Reserved0's four bytes and Reserved110[0], and leaves the other 12 bytes zero.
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
    // Missing vice owners become 0, and any after the fourth are ignored.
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
    copyText(notices.welcome(), record.Welcome);
    // Three notice slots. A slot with no notice gets an empty text, and notices beyond the third
    // are dropped.
    char* texts[] = {record.Notice1, record.Notice2, record.Notice3};
    for (int i = 0; i < 3; ++i)
        copyText(i < notices.notices_size() ? notices.notices(i) : std::string(), texts[i]);
}

RoomSettings SettingsOf(const TRoomSettings& record)
{
    RoomSettings settings;
    std::string reserved;
    // The bytes are rebuilt in the same order that FillRoomSettings reads them, always 17 in all.
    reserved.append(reinterpret_cast<const char*>(record.Reserved0), sizeof record.Reserved0);
    reserved.append(reinterpret_cast<const char*>(record.Reserved110), sizeof record.Reserved110);
    reserved.push_back(static_cast<char>(record.Reserved120));
    reserved.append(reinterpret_cast<const char*>(record.Reserved130), sizeof record.Reserved130);
    settings.set_reserved(reserved);
    settings.set_name(fieldOf(record.RoomName.bytes()));
    settings.set_master(record.MasterID);
    // All four are added, zeros included, so settings with fewer owners come back with zero
    // entries.
    for (const int32_t vice :
         {record.ViceOwner1, record.ViceOwner2, record.ViceOwner3, record.ViceOwner4})
        settings.add_vice_owners(vice);
    settings.set_has_password(record.HasPassword != 0);
    settings.set_password(fieldOf(record.Password.bytes()));
    settings.set_gift_speed(record.GiftSpeed);
    settings.set_allow_dice(record.AllowDice != 0);
    settings.set_free_public_mic(record.FreePublicMic != 0);
    settings.set_free_private_mic(record.FreePrivateMic != 0);
    settings.set_closed(record.RoomClosed != 0);
    settings.set_allow_colour_words(record.AllowColourWords != 0);
    settings.set_allow_public_chat(record.AllowPublicChat != 0);
    settings.set_allow_private_chat(record.AllowPrivateChat != 0);
    settings.set_allow_temp_notice(record.AllowTempNotice != 0);
    settings.set_show_enter_leave(record.ShowEnterLeave != 0);
    return settings;
}

RoomNotices NoticesOf(const TRoomNotices& record)
{
    // Each text up to its NUL, within its field.
    const auto text = [](const char* field) {
        // The text is read only within the field's TextSize bytes.
        return fieldOf(FixedText(field, TRoomNotices::TextSize));
    };
    RoomNotices notices;
    notices.set_welcome(text(record.Welcome));
    // Always three notices, empty ones included.
    for (const char* notice : {record.Notice1, record.Notice2, record.Notice3})
        notices.add_notices(text(notice));
    return notices;
}

ChatParty PartyOf(const User& user)
{
    ChatParty party;
    party.id = user.id();
    // The nick's bytes are decoded as GBK.
    party.nickName = Gbk::decode(bytesOf(user.nick()));
    party.userType = user.type();
    party.userLevel = user.level();
    // A seal key of 0 or less becomes -1.
    party.sealNumber = user.seal_key() > 0 ? user.seal_key() : -1;
    return party;
}
