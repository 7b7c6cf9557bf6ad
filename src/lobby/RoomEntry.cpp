#include "RoomEntry.h"

#include "HallRules.h"

RoomEntry::Result RoomEntry::Follow(const QString& address, const RoomEntryAccount& account,
                                    const QList<int32_t>& openRooms)
{
    m_roomPassword.clear();
    Result result;
    if (!IsRoomLink(address)) {
        result.outcome = Outcome::NotARoom;
        return result;
    }
    const std::optional<RoomLink> link = ParseRoomLink(address);
    if (!link)
        return result;
    if (openRooms.contains(link->roomNumber)) {
        result.outcome = Outcome::RaiseOpen;
        result.login.RoomID = link->roomNumber;
        return result;
    }
    const int type = account.userType;
    const int level = account.userLevel;
    if (!MayOpenAnotherRoom(type, level, static_cast<int>(openRooms.size()))) {
        m_dialogs.RoomLimitReached(RoomLimitMessage(type));
        result.outcome = Outcome::Refused;
        return result;
    }
    m_hidden = false;
    if (link->hasHiddenField) {
        m_hidden = link->hidden;
    } else if (MayEnterHidden(type, level)) {
        if (m_skipHiddenQuestion) {
            m_hidden = true;
        } else {
            const HiddenEntryAnswer answer = m_dialogs.AskHiddenEntry();
            m_hidden = answer.hidden;
            if (answer.hidden && answer.skipQuestion)
                m_skipHiddenQuestion = true;
        }
    }
    if (link->locked && !SkipsRoomPassword(type, level)) {
        const std::optional<QString> password = m_dialogs.AskRoomPassword();
        if (!password || password->isEmpty()) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        m_roomPassword = *password;
    }
    result.outcome = Outcome::Open;
    TRoomLoginInfo& login = result.login;
    login.RoomID = link->roomNumber;
    login.UserID = account.number;
    login.RoomPassword = m_roomPassword;
    login.PasswordDigest = account.passwordDigest;
    login.Port = link->port;
    login.Hidden = m_hidden ? 1 : 0;
    login.RoomServers = account.roomServers;
    login.ReconnectInterval = static_cast<int>(account.roomServers.size()) * ReconnectStepMs;
    return result;
}

TRoomLoginInfo RoomEntry::DebugEntry(int32_t room, uint32_t serverAddress,
                                     const RoomEntryAccount& account) const
{
    TRoomLoginInfo login;
    login.RoomID = room;
    login.UserID = account.number;
    login.RoomPassword = m_roomPassword;
    login.PasswordDigest = account.passwordDigest;
    login.Port = DebugRoomPort;
    login.Hidden = m_hidden ? 1 : 0;
    login.RoomServers = {serverAddress};
    return login;
}
