#pragma once

// The room engine's operations in the client's own types: texts as QString
// (GBK only here, at the boundary), records copied into plain structs. It
// reads the engine through the room's engine variable, so it always reaches
// the engine the room holds now, also after a reconnection replaced it; with
// no engine held every operation does nothing and every query gives an empty
// answer.

#include "IClientEngine.h"
#include "Records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct RoomMyInfo
{
    int32_t userId = 0;
    QString nickName;
    int16_t faceIndex = 0;
    int16_t userType = 0;
    int16_t userLevel = 0;
    int16_t micMode = 0;
    bool chatBanned = false;
};

// The room's owners as its settings name them.
struct RoomOwners
{
    int32_t masterId = 0;
    std::array<int32_t, 4> viceOwners{};
};

// What PunishUser does to a user.
enum class Punishment : int32_t
{
    Kick = 1,
    KickAndBlacklist = 2,
    KickAndBanAddress = 3,
    Blacklist = 4,
};

class RoomActions
{
public:
    explicit RoomActions(IClientEngine* const& engine) : m_engine(engine) {}

    bool hasEngine() const { return m_engine != nullptr; }

    // ClearServers, AddServer for each address text (read as a 64-bit number,
    // its low 32 bits passed) in order, then EnterRoom with the login info.
    void EnterRoom(const QStringList& servers, const TRoomLoginInfo& login, int32_t entryCount);
    void LeaveRoom();
    // A chat text to everybody (uid 0) or to one user, whispered or not.
    void SendChat(int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
                  const QString& chatText);

    // Room management on one user; the room service decides.
    void PunishUser(Punishment punishment, int32_t uid);
    // A day's room chat ban, or its end.
    void SetChatBan(int32_t uid, bool ban);
    void AddTempManager(int32_t uid);
    void RemoveTempManager(int32_t uid);
    void AddRoomManager(int32_t uid);
    void QueryUserIP(int32_t uid);
    void QueryUserDetail(int32_t uid);
    void InviteToMic(int32_t micMode, int32_t uid);
    void DropUserMic(int32_t uid);
    void ConnectPrivateMic(int32_t uid);

    void ShakeUser(int32_t uid);
    void RollDice(int32_t value);
    void AddFavourite();

    RoomMyInfo MyInfo() const;
    // MasterID of the room settings; 0 without an engine.
    int32_t RoomOwner() const;
    RoomOwners Owners() const;
    // Whether the room allows public and private chat.
    bool AllowsPublicChat() const;
    bool AllowsPrivateChat() const;
    // Whether the room lets coloured words through.
    bool AllowsColourWords() const;

private:
    IClientEngine* const& m_engine;
};
