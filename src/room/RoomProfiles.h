#pragma once

// The room's profile windows: the own profile ("修改资料"), made anew at
// each click and saved through the engine, its new password's digest
// waiting for the service's answer; another user's details from the
// service's answer, in one window per room; the icon legend.

#include <QObject>

class RoomConnection;
class RoomUsers;
class TfrmUserInfo;
class TgSkarn;
class QWidget;

class RoomProfiles : public QObject
{
public:
    RoomProfiles(TgSkarn& data, RoomUsers& users, RoomConnection& connection, QWidget* room);

    void ModifyMyInfo();
    void ShowIconLegend();
    // The details window; nullptr before the first answer.
    TfrmUserInfo* userInfo() const { return m_userInfo; }

private:
    TgSkarn& m_data;
    RoomUsers& m_users;
    RoomConnection& m_connection;
    QWidget* m_room;
    TfrmUserInfo* m_userInfo = nullptr;
    // What this room's last save asked for; its answer confirms the digest.
    QString m_savedNickName;
    int m_savedFace = -1;
};
