#pragma once

// "正在创建房间..." and the room window's progress while it connects; after
// 15 s without the room being entered it reports the failure and closes that
// room window.

#include "RoomCreationHint.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class TfrmLoginHint : public QWidget, public RoomCreationHint
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 15000;

    TfrmLoginHint(const QPixmap& background, QWidget* owner);

    void setRoom(QWidget* room);
    QWidget* room() const { return m_room; }
    QString text() const;

    // RoomCreationHint: shown centred on the owner.
    void ShowHint(const QString& text) override;
    void HideHint() override { hide(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_owner;
    QLabel* m_text;
    QPointer<QWidget> m_room;
    QTimer m_timer;
};
