/*
 * Translates the client's QString and plain-struct calls into calls on the room engine, reached
 * through m_engine, a reference to the room's engine pointer that each method reads afresh.
 * Outgoing texts are encoded to GBK and passed as pointers into temporaries. Incoming records are
 * copied field by field into the plain structs. Settings and SaveRoomSettings form a round trip:
 * Settings keeps the raw record bytes next to the decoded values, and SaveRoomSettings starts from
 * those bytes, so fields the client never decodes go back unchanged. With a null engine pointer
 * each action returns without a call and each query returns its default value.
 */
#include "RoomActions.h"

#include "Gbk.h"

#include <cstring>
#include <tuple>

namespace {

// Encodes the text to GBK and hands it to SetFixedText with TRoomNotices::TextSize as the field
// size; all four notice fields are written with that one size.
void copyText(const QString& text, char* field)
{
    SetFixedText(field, TRoomNotices::TextSize, Gbk::encode(text));
}

// Reads a notice field through FixedText at the same size copyText writes with, then decodes it
// from GBK.
QString textOf(const char* field)
{
    return Gbk::decode(FixedText(field, TRoomNotices::TextSize));
}

// Ties references to every decoded field but not to record, so two copies that differ only in
// their raw bytes compare equal; a field added to RoomSettingsCopy must be added here too, or a
// change to it goes unseen.
auto valuesOf(const RoomSettingsCopy& s)
{
    return std::tie(s.roomName, s.masterId, s.viceOwners, s.hasPassword, s.password, s.giftSpeed,
                    s.allowDice, s.freePublicMic, s.freePrivateMic, s.roomClosed,
                    s.allowColourWords, s.allowPublicChat, s.allowPrivateChat, s.allowTempNotice,
                    s.showEnterLeave);
}

} // namespace

// Compares the two tuples member by member: two copies differing only in giftSpeed, 3 against 4,
// are unequal, while two differing only in record are equal.
bool RoomSettingsCopy::sameValues(const RoomSettingsCopy& other) const
{
    return valuesOf(*this) == valuesOf(other);
}

void RoomActions::EnterRoom(const QStringList& servers, const TRoomLoginInfo& login,
                            int32_t entryCount)
{
    // Without an engine the server list is left as it was.
    if (!m_engine)
        return;
    // The list is cleared first so servers from an earlier entry are not kept; AddServer then gets
    // them in the given order.
    m_engine->ClearServers();
    for (const QString& server : servers)
        m_engine->AddServer(static_cast<uint32_t>(server.toLongLong()));
    // Each encode and toLatin1 yields a temporary QByteArray whose data pointer is valid only
    // until this call returns; the last argument is always 0.
    m_engine->EnterRoom(login.RoomID, login.UserID, Gbk::encode(login.RoomPassword).constData(),
                        login.PasswordDigest.toLatin1().constData(), login.Port, login.Hidden,
                        entryCount, 0);
}

void RoomActions::LeaveRoom()
{
    if (m_engine)
        m_engine->LeaveRoom();
}

void RoomActions::SendGift(int32_t toUid, int32_t gift, int32_t count, const QString& message,
                           bool world)
{
    // world goes to the engine as the integer 1 or 0.
    if (m_engine)
        m_engine->SendGift(toUid, gift, count, Gbk::encode(message).constData(), world ? 1 : 0);
}

void RoomActions::SendCheque(int32_t toUid, int32_t gift, int32_t amount, const QString& nickName)
{
    if (m_engine)
        m_engine->SendCheque(toUid, gift, amount, Gbk::encode(nickName).constData());
}

void RoomActions::GiveSeal(int32_t uid, int32_t sealKey, const QString& nickName)
{
    if (m_engine)
        m_engine->GiveSeal(uid, sealKey, Gbk::encode(nickName).constData());
}

void RoomActions::ClearSeal(int32_t uid, const QString& nickName)
{
    if (m_engine)
        m_engine->ClearSeal(uid, Gbk::encode(nickName).constData());
}

void RoomActions::ExchangeScore(int32_t amount)
{
    if (m_engine)
        m_engine->ExchangeScore(amount);
}

void RoomActions::SendLoudspeaker(const QString& chatText, bool world)
{
    if (m_engine)
        m_engine->SendLoudspeaker(Gbk::encode(chatText).constData(), world ? 1 : 0);
}

void RoomActions::SendTempNotice(const QString& chatText)
{
    if (m_engine)
        m_engine->SendTempNotice(Gbk::encode(chatText).constData());
}

void RoomActions::SendSystemNotice(const QString& noticeText)
{
    if (m_engine)
        m_engine->SendSystemNotice(Gbk::encode(noticeText).constData());
}

void RoomActions::SendChat(int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
                           const QString& chatText)
{
    if (m_engine) {
        m_engine->SendChat(toUid, Gbk::encode(toNick).constData(), whisper ? 1 : 0,
                           autoReply ? 1 : 0, Gbk::encode(chatText).constData());
    }
}

void RoomActions::PunishUser(Punishment punishment, int32_t uid)
{
    if (m_engine)
        m_engine->PunishUser(static_cast<int32_t>(punishment), uid);
}

void RoomActions::SetChatBan(int32_t uid, bool ban)
{
    // DayMs is one day in milliseconds (24 × 60 × 60 × 1000); the same duration and RoomBan value
    // are passed whether the ban is set or lifted, and only the last flag differs.
    constexpr int32_t RoomBan = 2;
    constexpr int32_t DayMs = 86400000;
    if (m_engine)
        m_engine->SetChatBan(uid, RoomBan, DayMs, ban ? 1 : 0);
}

void RoomActions::AddTempManager(int32_t uid)
{
    if (m_engine)
        m_engine->AddTempManager(uid);
}

void RoomActions::RemoveTempManager(int32_t uid)
{
    if (m_engine)
        m_engine->RemoveTempManager(uid);
}

void RoomActions::AddRoomManager(int32_t uid)
{
    if (m_engine)
        m_engine->AddRoomManager(uid);
}

void RoomActions::QueryUserIP(int32_t uid)
{
    if (m_engine)
        m_engine->QueryUserIP(uid);
}

void RoomActions::QueryUserDetail(int32_t uid)
{
    if (m_engine)
        m_engine->QueryUserDetail(uid);
}

void RoomActions::UpdateMyInfo(const QString& digest, const QString& nickName,
                               const QString& newDigest, int face)
{
    // Both digests go out through toLatin1, so only Latin-1 characters pass through unchanged; the
    // nickname alone is GBK-encoded.
    if (m_engine)
        m_engine->UpdateMyInfo(digest.toLatin1().constData(), Gbk::encode(nickName).constData(),
                               newDigest.toLatin1().constData(), face);
}

void RoomActions::InviteToMic(int32_t micMode, int32_t uid)
{
    if (m_engine)
        m_engine->InviteToMic(micMode, uid);
}

void RoomActions::DropUserMic(int32_t uid)
{
    if (m_engine)
        m_engine->DropUserMic(uid);
}

void RoomActions::OpenMyMic(int32_t micMode)
{
    if (m_engine)
        m_engine->OpenMyMic(micMode);
}

void RoomActions::CloseMyMic()
{
    if (m_engine)
        m_engine->CloseMyMic();
}

void RoomActions::ConnectPrivateMic(int32_t uid)
{
    if (m_engine)
        m_engine->ConnectPrivateMic(uid);
}

void RoomActions::DisconnectPrivateMic(int32_t uid)
{
    if (m_engine)
        m_engine->DisconnectPrivateMic(uid);
}

void RoomActions::CutMicViewer(int32_t uid)
{
    if (m_engine)
        m_engine->CutMicViewer(uid);
}

void RoomActions::AnswerMicRequest(int32_t uid, bool agree)
{
    if (m_engine)
        m_engine->AnswerMicRequest(uid, agree ? 1 : 0);
}

void RoomActions::ShakeUser(int32_t uid)
{
    if (m_engine)
        m_engine->ShakeUser(uid);
}

void RoomActions::RollDice(int32_t value)
{
    if (m_engine)
        m_engine->RollDice(value);
}

void RoomActions::AddFavourite()
{
    if (m_engine)
        m_engine->AddFavourite();
}

RoomMyInfo RoomActions::MyInfo() const
{
    RoomMyInfo info;
    // A default RoomMyInfo, with zeros, an empty name and chatBanned false, comes back both
    // without an engine and without an own record, so callers see type and level 0 in either case.
    if (!m_engine)
        return info;
    const TMyUserInfo* record = m_engine->GetMyInfo();
    if (!record)
        return info;
    info.userId = record->UserID;
    info.nickName = record->NickName.text();
    info.faceIndex = record->FaceIndex;
    info.userType = record->UserType;
    info.userLevel = record->UserLevel;
    info.micMode = record->MicMode;
    info.chatBanned = record->ChatBanned != 0;
    info.gold = record->Gold;
    info.score = record->Score;
    return info;
}

std::optional<RoomUserInfo> RoomActions::UserInfo(int32_t uid) const
{
    // The engine is asked only when one is held; no engine and a null record for an unknown uid
    // both give nullopt.
    const TRoomUserInfo* record = m_engine ? m_engine->GetUserInfo(uid) : nullptr;
    if (!record)
        return std::nullopt;
    return RoomUserInfo{record->UserID, record->NickName.text(), record->UserType,
                        record->UserLevel, record->WeekStar};
}

bool RoomActions::AllowsPublicChat() const
{
    // The && short-circuits, so without an engine the settings are not read and the answer is
    // false.
    return m_engine && m_engine->GetRoomSettings()->AllowPublicChat != 0;
}

bool RoomActions::AllowsPrivateChat() const
{
    return m_engine && m_engine->GetRoomSettings()->AllowPrivateChat != 0;
}

bool RoomActions::AllowsColourWords() const
{
    return m_engine && m_engine->GetRoomSettings()->AllowColourWords != 0;
}

bool RoomActions::AllowsTempNotice() const
{
    return m_engine && m_engine->GetRoomSettings()->AllowTempNotice != 0;
}

int32_t RoomActions::RoomOwner() const
{
    return m_engine ? m_engine->GetRoomSettings()->MasterID : 0;
}

RoomOwners RoomActions::Owners() const
{
    RoomOwners owners;
    if (!m_engine)
        return owners;
    const TRoomSettings* settings = m_engine->GetRoomSettings();
    owners.masterId = settings->MasterID;
    // The four separate vice-owner fields become one array in order 1 to 4, the order
    // SaveRoomSettings writes them back by index.
    owners.viceOwners = {settings->ViceOwner1, settings->ViceOwner2, settings->ViceOwner3,
                         settings->ViceOwner4};
    return owners;
}

RoomSettingsCopy RoomActions::Settings() const
{
    RoomSettingsCopy copy;
    if (!m_engine)
        return copy;
    const TRoomSettings& r = *m_engine->GetRoomSettings();
    // The whole record is kept as sizeof TRoomSettings bytes; SaveRoomSettings reuses them only
    // when the length still matches.
    copy.record = QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    copy.roomName = r.RoomName.text();
    copy.masterId = r.MasterID;
    copy.viceOwners = {r.ViceOwner1, r.ViceOwner2, r.ViceOwner3, r.ViceOwner4};
    copy.hasPassword = r.HasPassword != 0;
    copy.password = r.Password.text();
    copy.giftSpeed = r.GiftSpeed;
    copy.allowDice = r.AllowDice != 0;
    copy.freePublicMic = r.FreePublicMic != 0;
    copy.freePrivateMic = r.FreePrivateMic != 0;
    copy.roomClosed = r.RoomClosed != 0;
    copy.allowColourWords = r.AllowColourWords != 0;
    copy.allowPublicChat = r.AllowPublicChat != 0;
    copy.allowPrivateChat = r.AllowPrivateChat != 0;
    copy.allowTempNotice = r.AllowTempNotice != 0;
    copy.showEnterLeave = r.ShowEnterLeave != 0;
    return copy;
}

RoomTextsCopy RoomActions::Texts() const
{
    RoomTextsCopy copy;
    if (!m_engine)
        return copy;
    const TRoomNotices& r = *m_engine->GetRoomNotices();
    copy.welcome = textOf(r.Welcome);
    // Notice1 to Notice3 go to indices 0 to 2, the order SaveRoomSettings writes back.
    copy.notices = {textOf(r.Notice1), textOf(r.Notice2), textOf(r.Notice3)};
    return copy;
}

void RoomActions::SaveRoomSettings(const RoomSettingsCopy& settings, bool settingsChanged,
                                   const RoomTextsCopy& texts, bool textsChanged)
{
    if (!m_engine)
        return;
    // The record is zero-initialised, so when record is empty or of another size, as in a copy
    // made without an engine, every field not set below is 0.
    TRoomSettings r{};
    if (settings.record.size() == sizeof r)
        std::memcpy(&r, settings.record.constData(), sizeof r);
    // Every decoded field is written over the copied bytes, so the copy's values take the place of
    // what the record held.
    r.RoomName.setText(settings.roomName);
    r.MasterID = settings.masterId;
    r.ViceOwner1 = settings.viceOwners[0];
    r.ViceOwner2 = settings.viceOwners[1];
    r.ViceOwner3 = settings.viceOwners[2];
    r.ViceOwner4 = settings.viceOwners[3];
    r.HasPassword = settings.hasPassword ? 1 : 0;
    r.Password.setText(settings.password);
    r.GiftSpeed = settings.giftSpeed;
    // Each bool converts to 0 or 1 on assignment.
    r.AllowDice = settings.allowDice;
    r.FreePublicMic = settings.freePublicMic;
    r.FreePrivateMic = settings.freePrivateMic;
    r.RoomClosed = settings.roomClosed;
    r.AllowColourWords = settings.allowColourWords;
    r.AllowPublicChat = settings.allowPublicChat;
    r.AllowPrivateChat = settings.allowPrivateChat;
    r.AllowTempNotice = settings.allowTempNotice;
    r.ShowEnterLeave = settings.showEnterLeave;
    // Unlike the settings, the notice record is built from zero each time and only its four texts
    // are filled.
    TRoomNotices n{};
    copyText(texts.welcome, n.Welcome);
    copyText(texts.notices[0], n.Notice1);
    copyText(texts.notices[1], n.Notice2);
    copyText(texts.notices[2], n.Notice3);
    // Both records are passed even when a changed flag is 0; the flags go as 1 or 0.
    m_engine->SaveRoomSettings(&r, settingsChanged ? 1 : 0, &n, textsChanged ? 1 : 0);
}
