#pragma once

// The room's side of seals: "盖章" opens the seal dialog (made once) for the
// menu's user and stamps through the engine; "清除印章" asks its price
// modally and, on "确定", clears the seal of that user if still present,
// under the nickname the user list holds now.

#include <QObject>

#include <cstdint>

class QWidget;
class RoomActions;
class RoomUsers;
class TfrmClearSeal;
class TfrmSeal;
class TgSkarn;

class RoomSealShop : public QObject
{
    Q_OBJECT

public:
    RoomSealShop(TgSkarn& data, RoomUsers& users, RoomActions& actions, QWidget* window);

    void ShowSeals(int32_t uid, const QString& nickName);
    void ClearSeal(int32_t uid);
    TfrmSeal* seals() const { return m_seals; }
    TfrmClearSeal* clearSeal() const { return m_clearSeal; }

private:
    TgSkarn& m_data;
    RoomUsers& m_users;
    RoomActions& m_actions;
    QWidget* m_window;
    TfrmSeal* m_seals = nullptr;
    TfrmClearSeal* m_clearSeal = nullptr;
};
