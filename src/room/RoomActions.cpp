#include "RoomActions.h"

#include "Gbk.h"

void RoomActions::EnterRoom(const QStringList& servers, const TRoomLoginInfo& login,
                            int32_t entryCount)
{
    if (!m_engine)
        return;
    m_engine->ClearServers();
    for (const QString& server : servers)
        m_engine->AddServer(static_cast<uint32_t>(server.toLongLong()));
    m_engine->EnterRoom(login.RoomID, login.UserID, Gbk::encode(login.RoomPassword).constData(),
                        login.PasswordDigest.toLatin1().constData(), login.Port, login.Hidden,
                        entryCount, 0);
}

void RoomActions::LeaveRoom()
{
    if (m_engine)
        m_engine->LeaveRoom();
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

void RoomActions::ConnectPrivateMic(int32_t uid)
{
    if (m_engine)
        m_engine->ConnectPrivateMic(uid);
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
    return info;
}

bool RoomActions::AllowsPublicChat() const
{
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
    owners.viceOwners = {settings->ViceOwner1, settings->ViceOwner2, settings->ViceOwner3,
                         settings->ViceOwner4};
    return owners;
}
