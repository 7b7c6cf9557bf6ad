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
    // The service's answer to the own save: its new password counts from now.
    connect(&m_users, &RoomUsers::nickNameChanged, this, [this](int32_t uid) {
        if (uid == m_users.ownId())
            m_connection.ConfirmPendingDigest();
    });
}

void RoomProfiles::ModifyMyInfo()
{
    const RoomMyInfo me = m_connection.actions().MyInfo();
    auto* dialog = new TfrmMyInfoSet(m_data, m_room);
    dialog->OnSaveProfile = [this](const QString& digest, const QString& nickName,
                                   const QString& newDigest, int face) {
        if (!newDigest.isEmpty())
            m_connection.KeepPendingDigest(newDigest);
        m_connection.actions().UpdateMyInfo(digest, nickName, newDigest, face);
    };
    dialog->ShowProfile(me.userId, me.faceIndex, me.nickName, m_connection.sessionDigest());
}

void RoomProfiles::ShowIconLegend()
{
    (new TfrmIcoInfo(m_data.resources(), m_room))->open();
}
