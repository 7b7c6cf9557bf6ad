/*
 * Keeps the room's users as owned entries in arrival order, with a number-to-entry index beside
 * them and the tab counters. Entries are held through unique_ptr, so the pointers in the index and
 * in the signals stay put as the vector grows. Each entry is freed only after userRemoving or
 * cleared has gone out. Every change that can move a user between counters subtracts the user,
 * applies the change and adds the user again.
 */
#include "RoomUsers.h"

#include "RoomSeals.h"
#include "UserListRules.h"
#include "UserRights.h"

#include <algorithm>

RoomUsers::RoomUsers(SealCatalogue& seals, ImageList& sealPictures, QObject* parent)
    : QObject(parent), m_seals(seals), m_sealPictures(sealPictures)
{
}

RoomUsers::~RoomUsers() = default;

void RoomUsers::SetOwner(int32_t ownId, int32_t roomOwnerId)
{
    m_ownId = ownId;
    m_roomOwnerId = roomOwnerId;
}

bool RoomUsers::UserEnter(TUserListItem user, int32_t sealKey, const Viewer& viewer)
{
    // The own row is always listed, however the user entered.
    if (user.Hidden && user.UserID != m_ownId &&
        !MaySeeHiddenUser(viewer.userType, viewer.userLevel, user.UserType))
        return false;
    // The seal key becomes a picture index only for users that pass the hidden check.
    user.SealImage = SealPictureIndex(sealKey, m_seals, m_sealPictures);
    AddUser(std::move(user));
    return true;
}

bool RoomUsers::AddUser(TUserListItem user)
{
    const int32_t uid = user.UserID;
    // A number already listed keeps its entry unchanged and raises only userArrived, so arrival
    // listeners hear of it either way.
    if (m_byId.contains(uid)) {
        emit userArrived(uid);
        return false;
    }
    // Passing the nickname back through the setter cuts it the same way every later rename is cut.
    user.setNickName(user.NickName);
    ComputeUserListFields(user);
    m_users.push_back(std::make_unique<TUserListItem>(std::move(user)));
    TUserListItem* listed = m_users.back().get();
    m_byId.insert(listed->UserID, listed);
    count(*listed, 1);
    emit userAdded(listed);
    emit countersChanged(m_counters);
    emit userArrived(uid);
    return true;
}

void RoomUsers::RemoveUser(int32_t uid)
{
    if (TUserListItem* user = FindUser(uid)) {
        // Subtracted while the entry still holds its state; userRemoving goes out before the erase
        // frees the entry.
        count(*user, -1);
        emit userRemoving(user);
        m_byId.remove(uid);
        m_users.erase(std::find_if(m_users.begin(), m_users.end(),
                                   [user](const auto& listed) { return listed.get() == user; }));
        emit countersChanged(m_counters);
    }
    // Raised even for a number that is not listed.
    emit userLeft(uid);
}

void RoomUsers::count(const TUserListItem& user, int sign)
{
    // Numbers of 0 or below are listed but never counted in all.
    m_counters.all += user.UserID > 0 ? sign : 0;
    m_counters.managers += CountsAsManager(user) ? sign : 0;
    m_counters.mics += CountsOnMicrophone(user) ? sign : 0;
}

void RoomUsers::SetMicMode(int32_t uid, int16_t micMode)
{
    TUserListItem* user = FindUser(uid);
    if (!user)
        return;
    // Take out, change, put back. For example, a user moving from mic mode 3 to 0 is subtracted
    // from mics and not added again, so that tab's count drops by one.
    count(*user, -1);
    user->MicMode = micMode;
    count(*user, 1);
    // Only the microphone picture is recomputed; the sort place stays, so a repaint is enough.
    user->Icons[1] = UserListPictures(*user)[1];
    emit userRepainted(user);
    emit countersChanged(m_counters);
}

void RoomUsers::SetUserType(int32_t uid, int16_t userType)
{
    TUserListItem* user = FindUser(uid);
    if (!user)
        return;
    count(*user, -1);
    user->UserType = userType;
    count(*user, 1);
    ComputeUserListFields(*user);
    emit userMoved(user);
    emit countersChanged(m_counters);
}

void RoomUsers::SetNickAndFace(int32_t uid, const QString& nickName, int16_t face)
{
    if (TUserListItem* user = FindUser(uid)) {
        user->setNickName(nickName);
        user->FaceIndex = face;
        ComputeUserListFields(*user);
        emit userMoved(user);
    }
    emit nickNameChanged(uid, nickName);
}

void RoomUsers::SetChatBan(int32_t uid, bool banned)
{
    if (TUserListItem* user = FindUser(uid)) {
        user->ChatBanned = banned ? 1 : 0;
        ComputeUserListFields(*user);
        emit userMoved(user);
    }
}

void RoomUsers::SetSeal(int32_t uid, int32_t sealKey)
{
    if (TUserListItem* user = FindUser(uid)) {
        user->SealImage = SealPictureIndex(sealKey, m_seals, m_sealPictures);
        emit userRepainted(user);
    }
}

void RoomUsers::ResetTitles()
{
    for (const auto& user : m_users) {
        // Integer division: a type-100 user of level 350 gets type 3. SetUserType changes the
        // entry but not the vector being walked.
        if (user->UserType == 100 || user->UserType == 200)
            SetUserType(user->UserID, static_cast<int16_t>(user->UserLevel / 100));
    }
}

void RoomUsers::Clear()
{
    // Told first: no one may hold an entry once it is freed.
    emit cleared();
    m_byId.clear();
    m_users.clear();
    m_counters = {};
    emit countersChanged(m_counters);
}

void RoomUsers::UserDetail(int32_t uid, int32_t giftScore, int32_t goldScore,
                           const QString& address)
{
    emit userDetail(uid, giftScore, goldScore, address);
}

TUserListItem* RoomUsers::FindUser(int32_t uid) const
{
    // An unknown number gives the hash's default, a null pointer, which every setter here treats
    // as nothing to change.
    return m_byId.value(uid);
}
