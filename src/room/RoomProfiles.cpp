/*
 * Opens the room's profile windows and ties the own-profile save to the service's answer.
 * ModifyMyInfo records the nickname and face it sent and has the connection keep the new digest
 * pending. The nickNameChanged handler confirms that digest only when the own user's new nickname
 * and the current face match the record, then clears the record. Detail answers from RoomUsers
 * fill one details window, made when the first answer arrives.
 */
#include "RoomProfiles.h"

#include "RoomConnection.h"
#include "RoomUsers.h"
#include "TfrmIcoInfo.h"
#include "TfrmMyInfoSet.h"
#include "TfrmUserInfo.h"
#include "TgSkarn.h"

RoomProfiles::RoomProfiles(TgSkarn& data, RoomUsers& users, RoomConnection& connection,
                           QWidget* room)
    : QObject(room), m_data(data), m_users(users), m_connection(connection), m_room(room)
{
    connect(&m_users, &RoomUsers::userDetail, this,
            [this](int32_t uid, int32_t score, int32_t gold, const QString& address) {
                if (!m_userInfo)
                    m_userInfo = new TfrmUserInfo(m_data.FaceList, m_room);
                m_userInfo->ShowUserInfo(uid, score, gold, address, m_users.FindUser(uid));
            });
    // The service's answer to this room's save: its new password counts
    // from now. A change saved elsewhere confirms nothing here.
    connect(&m_users, &RoomUsers::nickNameChanged, this,
            [this](int32_t uid, const QString& nickName) {
                if (uid != m_users.ownId() || nickName != m_savedNickName ||
                    m_connection.actions().MyInfo().faceIndex != m_savedFace)
                    return;
                m_connection.ConfirmPendingDigest();
                // Clearing the record makes a repeated notice with the same nickname confirm
                // nothing.
                m_savedNickName.clear();
                m_savedFace = -1;
            });
}

void RoomProfiles::ModifyMyInfo()
{
    const RoomMyInfo me = m_connection.actions().MyInfo();
    auto* dialog = new TfrmMyInfoSet(m_data, m_room);
    dialog->OnSaveProfile = [this](const QString& digest, const QString& nickName,
                                   const QString& newDigest, int face) {
        // Every save replaces what an earlier, unanswered one left pending.
        m_connection.KeepPendingDigest(newDigest);
        m_savedNickName = nickName;
        m_savedFace = face;
        m_connection.actions().UpdateMyInfo(digest, nickName, newDigest, face);
    };
    dialog->ShowProfile(me.userId, me.faceIndex, me.nickName, m_connection.sessionDigest());
}

void RoomProfiles::ShowIconLegend()
{
    (new TfrmIcoInfo(m_data.resources(), m_room))->open();
}
