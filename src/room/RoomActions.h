#pragma once

// The room engine's operations in the client's own types: texts as QString
// (GBK only here, at the boundary), records copied into plain structs. It
// reads the engine through the room's engine variable, so it always reaches
// the engine the room holds now, also after a reconnection replaced it; with
// no engine held every operation does nothing and every query gives an empty
// answer.

#include "IClientEngine.h"
#include "Records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

struct RoomMyInfo
{
    int32_t userId = 0;
    QString nickName;
    int16_t faceIndex = 0;
    int16_t userType = 0;
    int16_t userLevel = 0;
    int16_t micMode = 0;
    bool chatBanned = false;
    int32_t gold = 0;
    int32_t score = 0;
};

// Another user in the room as the engine knows it.
struct RoomUserInfo
{
    int32_t userId = 0;
    QString nickName;
    int16_t userType = 0;
    int16_t userLevel = 0;
    int16_t weekStar = 0;
};

// The room's owners as its settings name them.
struct RoomOwners
{
    int32_t masterId = 0;
    std::array<int32_t, 4> viceOwners{};
};

// The room record as plain values. The bytes the client does not read stay
// in the record copy and travel back as they were.
struct RoomSettingsCopy
{
    QByteArray record; // the engine's record as read
    QString roomName;
    int32_t masterId = 0;
    std::array<int32_t, 4> viceOwners{};
    bool hasPassword = false;
    QString password;
    int32_t giftSpeed = 0;
    bool allowDice = false;
    bool freePublicMic = false;
    bool freePrivateMic = false;
    bool roomClosed = false;
    bool allowColourWords = false;
    bool allowPublicChat = false;
    bool allowPrivateChat = false;
    bool allowTempNotice = false;
    bool showEnterLeave = false;

    // The values; the record's unread bytes are no part of a change.
    bool sameValues(const RoomSettingsCopy& other) const;
};

// The room texts as plain values.
struct RoomTextsCopy
{
    QString welcome;
    std::array<QString, 3> notices;

    bool operator==(const RoomTextsCopy&) const = default;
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

    // A gift (with a message, or to the whole platform) for a user; the
    // room service prices, checks and charges it.
    void SendGift(int32_t toUid, int32_t gift, int32_t count, const QString& message, bool world);
    // A cheque of amount 万 (10,000 gold) on the cheque gift.
    void SendCheque(int32_t toUid, int32_t gift, int32_t amount, const QString& nickName);
    // A seal stamped on a user, a user's seal cleared, score traded for gold;
    // the room service checks and charges.
    void GiveSeal(int32_t uid, int32_t sealKey, const QString& nickName);
    void ClearSeal(int32_t uid, const QString& nickName);
    void ExchangeScore(int32_t amount);
    // Broadcasts to the whole room; the room service checks and charges.
    void SendLoudspeaker(const QString& chatText, bool world);
    void SendTempNotice(const QString& chatText);
    void SendSystemNotice(const QString& noticeText);

    // Room management on one user; the room service decides.
    void PunishUser(Punishment punishment, int32_t uid);
    // A day's room chat ban, or its end.
    void SetChatBan(int32_t uid, bool ban);
    void AddTempManager(int32_t uid);
    void RemoveTempManager(int32_t uid);
    void AddRoomManager(int32_t uid);
    void QueryUserIP(int32_t uid);
    void QueryUserDetail(int32_t uid);
    // The own profile: the current digest, the nickname (plain text), the
    // new password's digest (empty: unchanged) and the face.
    void UpdateMyInfo(const QString& digest, const QString& nickName, const QString& newDigest,
                      int face);
    void InviteToMic(int32_t micMode, int32_t uid);
    void DropUserMic(int32_t uid);
    // Private microphones: watching one and no longer, a viewer of the own
    // cut off, the answer to a viewer asking to watch.
    void ConnectPrivateMic(int32_t uid);
    void DisconnectPrivateMic(int32_t uid);
    void CutMicViewer(int32_t uid);
    void AnswerMicRequest(int32_t uid, bool agree);
    // The own microphone: mode 1 a public one (or the line), 2-4 a private kind.
    void OpenMyMic(int32_t micMode);
    void CloseMyMic();

    void ShakeUser(int32_t uid);
    void RollDice(int32_t value);
    void AddFavourite();

    RoomMyInfo MyInfo() const;
    // A user the engine knows in the room; nullopt for anyone else.
    std::optional<RoomUserInfo> UserInfo(int32_t uid) const;
    // MasterID of the room settings; 0 without an engine.
    int32_t RoomOwner() const;
    RoomOwners Owners() const;
    RoomSettingsCopy Settings() const;
    RoomTextsCopy Texts() const;
    // The owner's save: the copies written into records of the engine's form.
    void SaveRoomSettings(const RoomSettingsCopy& settings, bool settingsChanged,
                          const RoomTextsCopy& texts, bool textsChanged);
    // Whether the room allows public and private chat.
    bool AllowsPublicChat() const;
    bool AllowsPrivateChat() const;
    // Whether the room lets coloured words through.
    bool AllowsColourWords() const;
    // Whether the room lets temporary notices through.
    bool AllowsTempNotice() const;

private:
    IClientEngine* const& m_engine;
};
