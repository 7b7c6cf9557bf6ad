/*
 * Turns the engine's microphone events into signals for the room's views, and keeps the list of
 * users who watch the own private microphone. ShowMicVideo, MicClosed and PrivateMicCut route each
 * event by mode and frame index. MicViewer, UserLeft and EndAll change the viewer list and
 * announce the change through viewersChanged.
 */
#include "RoomMics.h"

#include "NetUtils.h"
#include "UserMenuRules.h"

QString MicAddressText(uint32_t addressA, uint32_t addressB, int loginNetType)
{
    // Example: login network type 1 with B = 0 falls back to A, while type 0 uses A even when B is
    // set.
    return IpToText(loginNetType == 0 || addressB == 0 ? addressA : addressB);
}

void RoomMics::ShowMicVideo(const MicVideo& video)
{
    if (video.isMe)
        emit ownMicState(video.micMode);
    if (video.micMode == 1) {
        if (video.frameIndex >= 0 && video.frameIndex <= 2)
            emit publicMicShown(video);
    } else if (video.micMode > 1) {
        emit privateMicShown(video);
    }
}

void RoomMics::MicClosed(int32_t uid, int16_t frameIndex)
{
    if (frameIndex >= 0 && frameIndex <= 2)
        emit publicMicClosed(frameIndex);
    else if (frameIndex < 0)
        emit privateMicClosed(uid);
}

void RoomMics::PrivateMicCut(int32_t uid)
{
    emit privateMicClosed(uid);
}

void RoomMics::OwnMicMode(int16_t micMode)
{
    if (micMode == -1)
        emit privateMicManagerEnabled(false);
    else if (IsPrivateMicMode(micMode)) // the line's mode 5 is not private
        emit privateMicManagerEnabled(true);
}

void RoomMics::MicViewer(const TMicViewerItem& viewer, int16_t action)
{
    if (action == 0)
        m_viewers.RemoveViewer(viewer.UserID);
    else if (action != 1 || !m_viewers.AddViewer(viewer))
        return;
    emit viewersChanged();
}

void RoomMics::UserLeft(int32_t uid)
{
    m_viewers.RemoveViewer(uid);
    emit userMicsGone(uid);
}

void RoomMics::EndAll()
{
    // No one watches a microphone whose link is gone.
    while (!m_viewers.viewers().isEmpty())
        m_viewers.RemoveViewer(m_viewers.viewers().constFirst().UserID);
    emit viewersChanged();
    emit allMicsClosed();
}
