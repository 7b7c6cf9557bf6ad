#pragma once

// The people in a room as the engine reports them, in arrival order: who
// entered (after the hidden-user rule), left, or changed type, nickname,
// face, microphone mode, chat ban or seal, with each entry's sort key,
// badge and pictures kept up to date, and the counters of the list's tabs.
// The user list shows this; every change goes out as a signal. An event
// about a number the room does not hold changes nothing here.

#include "ImageList.h"
#include "Records.h"
#include "SealCatalogue.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

struct UserCounters
{
    int all = 0;      // users with a number above 0
    int managers = 0; // types above 24
    int mics = 0;     // mic modes 1-20
};

class RoomUsers : public QObject
{
    Q_OBJECT

public:
    // The viewer of the list: the logged-in user's own type and level.
    struct Viewer
    {
        int userType = 0;
        int userLevel = 0;
    };

    RoomUsers(SealCatalogue& seals, ImageList& sealPictures, QObject* parent = nullptr);
    ~RoomUsers() override;

    // At entry: the own number and the room owner's.
    void SetOwner(int32_t ownId, int32_t roomOwnerId);
    int32_t ownId() const { return m_ownId; }
    int32_t roomOwnerId() const { return m_roomOwnerId; }

    // The engine's entry: dropped when the viewer may not see a hidden
    // user other than the viewer; the seal key becomes the seal picture
    // index. True when listed.
    bool UserEnter(TUserListItem user, int32_t sealKey, const Viewer& viewer);
    // Lists a user not listed yet (nickname cut, sort key, badge and
    // pictures computed); a number already listed changes nothing.
    bool AddUser(TUserListItem user);
    void RemoveUser(int32_t uid);
    void SetMicMode(int32_t uid, int16_t micMode);
    void SetUserType(int32_t uid, int16_t userType);
    void SetNickAndFace(int32_t uid, const QString& nickName, int16_t face);
    void SetChatBan(int32_t uid, bool banned);
    void SetSeal(int32_t uid, int32_t sealKey);
    // Every user of type 100 or 200 takes the type level / 100.
    void ResetTitles();
    void Clear();
    // The engine's answer to a details query, passed on to the details window.
    void UserDetail(int32_t uid, int32_t giftScore, int32_t goldScore, const QString& address);

    TUserListItem* FindUser(int32_t uid) const;
    // Every listed user, in arrival order.
    const std::vector<std::unique_ptr<TUserListItem>>& users() const { return m_users; }
    const UserCounters& counters() const { return m_counters; }

signals:
    void userAdded(TUserListItem* user);
    // Every AddUser, new or already listed.
    void userArrived(int32_t uid);
    // Raised before the entry goes.
    void userRemoving(TUserListItem* user);
    // Raised for every leave, listed or not: the chat targets, gift
    // receivers and microphone frames forget the user too.
    void userLeft(int32_t uid);
    // Its place in the list may have changed (type, nickname, chat ban).
    void userMoved(TUserListItem* user);
    // Only its pictures changed (microphone, seal).
    void userRepainted(TUserListItem* user);
    // Raised for every nickname change, listed or not.
    void nickNameChanged(int32_t uid, const QString& nickName);
    void countersChanged(const UserCounters& counters);
    // Raised before the entries go.
    void cleared();
    void userDetail(int32_t uid, int32_t giftScore, int32_t goldScore, const QString& address);

private:
    void count(const TUserListItem& user, int sign);

    SealCatalogue& m_seals;
    ImageList& m_sealPictures;
    std::vector<std::unique_ptr<TUserListItem>> m_users; // arrival order
    QHash<int32_t, TUserListItem*> m_byId;
    UserCounters m_counters;
    int32_t m_ownId = 0;
    int32_t m_roomOwnerId = 0;
};
