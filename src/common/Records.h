#pragma once

// Records shared by the room parts. The engine-owned records are laid out
// byte for byte as the room engine library writes them (packed,
// little-endian); the client's own records are plain in-memory types.

#include "ShortString.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The engine's record of the logged-in user.
struct TMyUserInfo
{
    int32_t UserID;
    TShortString<99> NickName;
    int16_t FaceIndex;
    int32_t Score;
    int32_t Gold;
    int16_t UserType;
    int16_t UserLevel;
    uint8_t Reserved118[24];
    int16_t MicMode;
    uint8_t Reserved144[3];
    uint8_t ChatBanned;
};

// The engine's record of one user in the room.
struct TRoomUserInfo
{
    int32_t UserID;
    TShortString<37> NickName;
    int16_t UserType;
    int16_t UserLevel;
    int16_t WeekStar;
};

// The engine's record of the room; bytes the client does not read travel
// back unchanged when the owner saves the settings.
struct TRoomSettings
{
    uint8_t Reserved0[4];
    TShortString<50> RoomName;
    int32_t MasterID;
    int32_t ViceOwner1;
    int32_t ViceOwner2;
    int32_t ViceOwner3;
    int32_t ViceOwner4;
    uint8_t HasPassword;
    TShortString<33> Password;
    uint8_t Reserved110[6];
    int32_t GiftSpeed;
    uint8_t Reserved120;
    uint8_t AllowDice;
    uint8_t FreePublicMic;
    uint8_t FreePrivateMic;
    uint8_t RoomClosed;
    uint8_t AllowColourWords;
    uint8_t AllowPublicChat;
    uint8_t AllowPrivateChat;
    uint8_t AllowTempNotice;
    uint8_t ShowEnterLeave;
    uint8_t Reserved130[6];
};

// The engine's block of room texts: four NUL-terminated texts of at most 500 bytes.
struct TRoomNotices
{
    static constexpr int TextSize = 501;
    char Welcome[TextSize];
    char Notice1[TextSize];
    char Notice2[TextSize];
    char Notice3[TextSize];
};

#pragma pack(pop)

static_assert(offsetof(TMyUserInfo, UserID) == 0);
static_assert(offsetof(TMyUserInfo, NickName) == 4);
static_assert(offsetof(TMyUserInfo, FaceIndex) == 104);
static_assert(offsetof(TMyUserInfo, Score) == 106);
static_assert(offsetof(TMyUserInfo, Gold) == 110);
static_assert(offsetof(TMyUserInfo, UserType) == 114);
static_assert(offsetof(TMyUserInfo, UserLevel) == 116);
static_assert(offsetof(TMyUserInfo, MicMode) == 142);
static_assert(offsetof(TMyUserInfo, ChatBanned) == 147);
static_assert(sizeof(TMyUserInfo) == 148);

static_assert(offsetof(TRoomUserInfo, UserID) == 0);
static_assert(offsetof(TRoomUserInfo, NickName) == 4);
static_assert(offsetof(TRoomUserInfo, UserType) == 42);
static_assert(offsetof(TRoomUserInfo, UserLevel) == 44);
static_assert(offsetof(TRoomUserInfo, WeekStar) == 46);
static_assert(sizeof(TRoomUserInfo) == 48);

static_assert(offsetof(TRoomSettings, RoomName) == 4);
static_assert(offsetof(TRoomSettings, MasterID) == 55);
static_assert(offsetof(TRoomSettings, ViceOwner1) == 59);
static_assert(offsetof(TRoomSettings, ViceOwner2) == 63);
static_assert(offsetof(TRoomSettings, ViceOwner3) == 67);
static_assert(offsetof(TRoomSettings, ViceOwner4) == 71);
static_assert(offsetof(TRoomSettings, HasPassword) == 75);
static_assert(offsetof(TRoomSettings, Password) == 76);
static_assert(offsetof(TRoomSettings, Reserved110) == 110);
static_assert(offsetof(TRoomSettings, GiftSpeed) == 116);
static_assert(offsetof(TRoomSettings, Reserved120) == 120);
static_assert(offsetof(TRoomSettings, AllowDice) == 121);
static_assert(offsetof(TRoomSettings, FreePublicMic) == 122);
static_assert(offsetof(TRoomSettings, FreePrivateMic) == 123);
static_assert(offsetof(TRoomSettings, RoomClosed) == 124);
static_assert(offsetof(TRoomSettings, AllowColourWords) == 125);
static_assert(offsetof(TRoomSettings, AllowPublicChat) == 126);
static_assert(offsetof(TRoomSettings, AllowPrivateChat) == 127);
static_assert(offsetof(TRoomSettings, AllowTempNotice) == 128);
static_assert(offsetof(TRoomSettings, ShowEnterLeave) == 129);
static_assert(offsetof(TRoomSettings, Reserved130) == 130);
static_assert(sizeof(TRoomSettings) == 136);

static_assert(offsetof(TRoomNotices, Welcome) == 0);
static_assert(offsetof(TRoomNotices, Notice1) == 501);
static_assert(offsetof(TRoomNotices, Notice2) == 1002);
static_assert(offsetof(TRoomNotices, Notice3) == 1503);
static_assert(sizeof(TRoomNotices) == 2004);

// The parameters with which a room window enters (and re-enters) its room.
struct TRoomLoginInfo
{
    int32_t RoomID = 0;
    int32_t UserID = 0;
    QString RoomPassword;
    QString PasswordDigest; // MD5 of the login password, 32 lower-case hex digits
    uint16_t Port = 0;
    uint8_t Hidden = 0; // 1 = enter invisibly
    // What the hall hands over with them: the room servers (IPv4, network
    // byte order) in the order to try, and the reconnection interval in
    // milliseconds (0: none).
    QList<uint32_t> RoomServers;
    int ReconnectInterval = 0;
};

// One animated list picture: indexes into the user-order image list; -1 in
// all three means no picture, First == Last a still one.
struct TIconAnimation
{
    int16_t First = -1;
    int16_t Last = -1;
    int16_t Current = -1;

    static TIconAnimation still(int16_t index) { return {index, index, index}; }
    static TIconAnimation frames(int16_t first, int16_t last) { return {first, last, first}; }
    bool isNone() const { return First < 0 && Last < 0 && Current < 0; }
    // One step: the next frame, back to the first after the last.
    void Advance() { Current = Current == Last ? First : static_cast<int16_t>(Current + 1); }
};

// One user in the room as the user list keeps it.
struct TUserListItem
{
    static constexpr int NickNameBytes = 30;

    int32_t UserID = 0;
    QString NickName; // at most NickNameBytes GBK bytes
    int16_t UserType = 0;
    int16_t UserLevel = 0;
    int16_t WeekStar = 0;
    int16_t MicMode = 0;
    int16_t SortKey = 0;
    int16_t FaceIndex = 0;
    uint8_t Camera = 0;
    uint8_t Hidden = 0;
    uint8_t ChatBanned = 0;
    int32_t SealImage = -1;
    uint8_t NameBadge = 0;
    std::array<TIconAnimation, 3> Icons;

    void setNickName(const QString& nick) { NickName = Gbk::cutToBytes(nick, NickNameBytes); }
};

// One user watching the logged-in user's private microphone.
struct TMicViewerItem
{
    static constexpr int NickNameBytes = 31;

    int32_t UserID = 0;
    QString NickName; // at most NickNameBytes GBK bytes
    int16_t UserLevel = 0;
    int16_t Extra = 0;
    QDateTime Since;

    void setNickName(const QString& nick) { NickName = Gbk::cutToBytes(nick, NickNameBytes); }
};

// One line of the gift statistics.
struct TGiftStatItem
{
    static constexpr int PeerNickBytes = 31;
    static constexpr int GiftNameBytes = 30;

    int32_t PeerID = 0;
    QString PeerNick;
    int32_t GiftID = 0;
    int32_t GiftType = 0;
    QString GiftName;
    // Sums over every gift of the line: 64-bit, as many gifts pass 32 bits.
    int64_t Count = 0;
    int64_t Cost = 0;
    int64_t Earned = 0;

    void setPeerNick(const QString& nick) { PeerNick = Gbk::cutToBytes(nick, PeerNickBytes); }
    void setGiftName(const QString& name) { GiftName = Gbk::cutToBytes(name, GiftNameBytes); }
};

// One entry of the seal catalogue.
struct TSealItem
{
    static constexpr int NameBytes = 20;

    int32_t Key = 0; // SealType * 1000 + SealID
    int16_t PngIndex = -1;
    int32_t SealID = 0;
    int16_t SealType = 0;
    QString Name;
    int32_t Value = 0;
    int32_t Time = 0;
};
