#include "RoomUsers.h"

#include "RoomSeals.h"
#include "UserRights.h"

#include <algorithm>

RoomUsers::RoomUsers(SealCatalogue& seals, ImageList& sealPictures, QObject* parent)
    : QObject(parent), m_seals(seals), m_sealPictures(sealPictures)
{
}

void RoomUsers::SetOwner(int32_t ownId, int32_t roomOwnerId)
{
    m_ownId = ownId;
    m_roomOwnerId = roomOwnerId;
}

bool RoomUsers::UserEnter(TUserListItem user, int32_t sealKey, const Viewer& viewer)
{
    if (user.Hidden && !MaySeeHiddenUser(viewer.userType, viewer.userLevel, user.UserType))
        return false;
    user.SealImage = SealPictureIndex(sealKey, m_seals, m_sealPictures);
    const int32_t uid = user.UserID;
    if (TUserListItem* listed = findMutable(uid))
        *listed = std::move(user);
    else
        m_users.append(std::move(user));
    emit userAdded(uid);
    return true;
}

void RoomUsers::UserLeave(int32_t uid)
{
    m_users.removeIf([uid](const TUserListItem& user) { return user.UserID == uid; });
    emit userLeft(uid);
}

template <typename Change> void RoomUsers::change(int32_t uid, Change&& apply)
{
    if (TUserListItem* user = findMutable(uid)) {
        apply(*user);
        emit userChanged(uid);
    }
}

void RoomUsers::SetMicMode(int32_t uid, int16_t micMode)
{
    change(uid, [micMode](TUserListItem& user) { user.MicMode = micMode; });
}

void RoomUsers::SetUserType(int32_t uid, int16_t userType)
{
    change(uid, [userType](TUserListItem& user) { user.UserType = userType; });
}

void RoomUsers::SetNickName(int32_t uid, const QString& nickName, int16_t face)
{
    change(uid, [&](TUserListItem& user) {
        user.setNickName(nickName);
        user.FaceIndex = face;
    });
    emit nickNameChanged(uid, nickName);
}

void RoomUsers::SetChatBanned(int32_t uid, bool banned)
{
    change(uid, [banned](TUserListItem& user) { user.ChatBanned = banned ? 1 : 0; });
}

void RoomUsers::SetSeal(int32_t uid, int32_t sealKey)
{
    change(uid, [&](TUserListItem& user) {
        user.SealImage = SealPictureIndex(sealKey, m_seals, m_sealPictures);
    });
}

void RoomUsers::ResetTitles()
{
    for (TUserListItem& user : m_users) {
        if (user.UserType == 100 || user.UserType == 200) {
            user.UserType = static_cast<int16_t>(user.UserLevel / 100);
            emit userChanged(user.UserID);
        }
    }
}

void RoomUsers::UserDetail(int32_t uid, int32_t giftScore, int32_t goldScore,
                           const QString& address)
{
    emit userDetail(uid, giftScore, goldScore, address);
}

void RoomUsers::Clear()
{
    m_users.clear();
    emit cleared();
}

const TUserListItem* RoomUsers::find(int32_t uid) const
{
    const auto it = std::find_if(m_users.cbegin(), m_users.cend(),
                                 [uid](const TUserListItem& user) { return user.UserID == uid; });
    return it == m_users.cend() ? nullptr : &*it;
}

TUserListItem* RoomUsers::findMutable(int32_t uid)
{
    return const_cast<TUserListItem*>(std::as_const(*this).find(uid));
}
