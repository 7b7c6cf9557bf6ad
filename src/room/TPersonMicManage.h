#pragma once

// The users watching the logged-in user's own private microphone, in
// arrival order, each listed once.

#include "Records.h"

#include <QList>

class TPersonMicManage
{
public:
    // Adds a copy unless the user is already listed; true when added.
    bool AddViewer(const TMicViewerItem& viewer);
    void RemoveViewer(int32_t uid);
    bool contains(int32_t uid) const;
    const QList<TMicViewerItem>& viewers() const { return m_viewers; }

private:
    QList<TMicViewerItem> m_viewers;
};
