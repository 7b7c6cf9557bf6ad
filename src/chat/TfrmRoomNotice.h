#pragma once

// "临时公告": a room manager's temporary notice for the whole room, also the
// dialog that relays a line of the public view.

#include "TfrmBroadcast.h"

class TfrmRoomNotice : public TfrmBroadcast
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& chatText)>;

    explicit TfrmRoomNotice(QWidget* parent);

    void SetCallback(Callback callback);
    // Puts the text into the editor as plain text and sends as "发送公告"
    // does; a relay that does not go leaves the editor as it was.
    void Relay(const QString& text);
};
