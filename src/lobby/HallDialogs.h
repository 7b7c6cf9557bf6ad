#pragma once

// The hall's small windows: the exit question, the hidden-entry question
// and the room-creation hint.

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QLabel;
class QPushButton;

// Leave the program, or log in with another account.
class TfrmExitMsg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ChangeAccount = 6;
    static constexpr int Exit = 1;

    explicit TfrmExitMsg(QWidget* parent = nullptr);

    QPushButton* btnChangeAccount;
    QPushButton* btnExit;
};

// "Enter this room hidden?" for users with that right.
class TfrmHideLogon : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmHideLogon(QWidget* parent = nullptr);

    QCheckBox* ckSkip; // "下次不提示，直接隐身进入房间"
    QPushButton* btnYes;
    QPushButton* btnNo;
};

// "正在创建房间..." while a room window connects; after 15 s without the room
// being entered it reports the failure and closes that room window.
class TfrmLoginHint : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 15000;

    TfrmLoginHint(const QPixmap& background, QWidget* owner);

    void setRoom(QWidget* room);
    QWidget* room() const { return m_room; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_owner;
    QPointer<QWidget> m_room;
    QTimer m_timer;
};
