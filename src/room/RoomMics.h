#pragma once

// The room's microphones as the engine reports them: who speaks on which
// public microphone or on a private one, with the address of the media to
// show, and who watches the user's own private microphone. The video frames
// follow these signals.

#include "TPersonMicManage.h"

#include <QObject>
#include <QString>

struct MicVideo
{
    bool isMe = false;
    int32_t uid = 0;
    QString nickName;
    int16_t userType = 0;
    int16_t userLevel = 0;
    int16_t micMode = 0;
    int16_t frameIndex = 0;
    QString address; // dotted text of the media address
    uint16_t mediaPort = 0;
};

// The media address shown for a microphone: address A for login network
// type 0, otherwise address B (A when B is 0), as dotted text.
QString MicAddressText(uint32_t addressA, uint32_t addressB, int loginNetType);

class RoomMics : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Mode 1 on a public microphone (frame 0-2), modes above 1 on a private
    // one, other modes nothing; for the own microphone the own state first.
    void ShowMicVideo(const MicVideo& video);
    // Frame 0-2: that public frame empties; negative: uid's private frame closes.
    void MicClosed(int32_t uid, int16_t frameIndex);
    void PrivateMicCut(int32_t uid);
    // The own mic mode: -1 disables the private-microphone manager, a private mode enables it.
    void OwnMicMode(int16_t micMode);
    // Action 0 removes the viewer, action 1 adds it (now) unless listed.
    void MicViewer(const TMicViewerItem& viewer, int16_t action);
    // A user left: no longer a viewer, no frame shows them.
    void UserLeft(int32_t uid);
    // The link is gone: every frame empties, no one watches.
    void EndAll();

    const TPersonMicManage& viewers() const { return m_viewers; }

signals:
    void ownMicState(int16_t micMode);
    void publicMicShown(const MicVideo& video);
    void privateMicShown(const MicVideo& video);
    void publicMicClosed(int frameIndex);
    void privateMicClosed(int32_t uid);
    void userMicsGone(int32_t uid);
    void allMicsClosed();
    void privateMicManagerEnabled(bool enabled);
    void viewersChanged();

private:
    TPersonMicManage m_viewers;
};
