#pragma once

// "系统公告": a notice of the site's staff for the whole room, sent behind
// the red bold header "【系统通知】：". The font row always shows; Enter
// sends nothing.

#include "TfrmBroadcast.h"

class TfrmSystemNotice : public TfrmBroadcast
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& noticeText)>;

    explicit TfrmSystemNotice(QWidget* parent);

    void SetCallback(Callback callback);
};
