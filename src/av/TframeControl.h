#pragma once

// The user control frame under the room's video frames: the own
// microphone's button with its menu of kinds, the private microphone
// manager's button, which the room window handles, and the sending and
// receiving volumes with their mute toggles on the sound mixer.

#include "TAudioSet.h"

#include <QFrame>

#include <functional>

class ImageList;
class QMenu;
class QPushButton;
class QSlider;

// The skin name of the microphone button for a state: 1-4 their own, -1 and
// 0 "button_mic_state_-1", anything else none.
QString MicButtonSkin(int state);

class TframeControl : public QFrame
{
    Q_OBJECT

public:
    // pictures: the microphone kinds' pictures ("MicroType"), by request
    // code; mixer: the sound mixer the volumes work on.
    TframeControl(const ImageList& pictures, Mixer::Backend& mixer, QWidget* parent = nullptr);

    // The own microphone's kind (0: none) on the button.
    void SetMicState(int state);

    // A menu item's request code: 1 public, 2-4 the private kinds, 0 off.
    std::function<void(int32_t code)> OnMicRequest;

    QPushButton* btnMic;
    QPushButton* btnPersonMicmanager;
    // "高级设置": handled by the room window.
    QPushButton* btnAdvanceSet;
    QMenu* popMic;
    // Pressed: muted. Sending: the recording and playback microphone lines;
    // receiving: the playback master.
    QPushButton* btnSendMute;
    QSlider* tbSendVolume;
    QPushButton* btnReceiveMute;
    QSlider* tbReceiveVolume;

private:
    TAudioSet m_audio;
};
