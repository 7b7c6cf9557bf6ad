/*
 * Keeps the viewer list unique by user number: AddViewer asks contains first and appends, so
 * arrival order is kept, and RemoveViewer drops every entry with the number.
 */
#include "TPersonMicManage.h"

#include <algorithm>

bool TPersonMicManage::AddViewer(const TMicViewerItem& viewer)
{
    if (contains(viewer.UserID))
        return false;
    m_viewers.append(viewer);
    return true;
}

void TPersonMicManage::RemoveViewer(int32_t uid)
{
    m_viewers.removeIf([uid](const TMicViewerItem& viewer) { return viewer.UserID == uid; });
}

bool TPersonMicManage::contains(int32_t uid) const
{
    return std::any_of(m_viewers.cbegin(), m_viewers.cend(),
                       [uid](const TMicViewerItem& viewer) { return viewer.UserID == uid; });
}
