#pragma once

// "正在创建房间..." while a room window connects; after 15 s without the room
// being entered it reports the failure and closes that room window.

#include <QPointer>
#include <QTimer>
#include <QWidget>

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
