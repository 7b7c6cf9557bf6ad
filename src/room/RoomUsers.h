#pragma once

// The people in a room as the engine reports them: who entered (after the
// hidden-user rule), left, or changed type, nickname, face, microphone mode,
// chat ban or seal. The user list shows this; every change goes out as a
// signal. An event about a number the room does not hold changes nothing
// here.

#include "ImageList.h"
#include "Records.h"
#include "SealCatalogue.h"

#include <QList>
#include <QObject>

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

    // At entry: the own number and the room owner's.
    void SetOwner(int32_t ownId, int32_t roomOwnerId);
    int32_t ownId() const { return m_ownId; }
    int32_t roomOwnerId() const { return m_roomOwnerId; }

    // Adds the user (replacing an entry of the same number) unless the
    // viewer may not see a hidden entry; the seal key becomes the seal
    // picture index. True when added.
    bool UserEnter(TUserListItem user, int32_t sealKey, const Viewer& viewer);
    void UserLeave(int32_t uid);
    void SetMicMode(int32_t uid, int16_t micMode);
    void SetUserType(int32_t uid, int16_t userType);
    void SetNickName(int32_t uid, const QString& nickName, int16_t face);
    void SetChatBanned(int32_t uid, bool banned);
    void SetSeal(int32_t uid, int32_t sealKey);
    // Every user of type 100 or 200 takes the type level / 100.
    void ResetTitles();
    // The engine's answer to a details query, passed on to the details window.
    void UserDetail(int32_t uid, int32_t giftScore, int32_t goldScore, const QString& address);
    void Clear();

    const TUserListItem* find(int32_t uid) const;
    const QList<TUserListItem>& users() const { return m_users; }

signals:
    void userAdded(int32_t uid);
    // Raised for every leave, listed or not: the chat targets, gift
    // receivers and microphone frames forget the user too.
    void userLeft(int32_t uid);
    void userChanged(int32_t uid);
    // Raised for every nickname change, listed or not.
    void nickNameChanged(int32_t uid, const QString& nickName);
    void cleared();
    void userDetail(int32_t uid, int32_t giftScore, int32_t goldScore, const QString& address);

private:
    TUserListItem* findMutable(int32_t uid);
    template <typename Change> void change(int32_t uid, Change&& apply);

    SealCatalogue& m_seals;
    ImageList& m_sealPictures;
    QList<TUserListItem> m_users; // in arrival order
    int32_t m_ownId = 0;
    int32_t m_roomOwnerId = 0;
};
