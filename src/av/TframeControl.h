#pragma once

// The user control frame under the room's video frames: the own
// microphone's button with its menu of kinds, and the private microphone
// manager's button, which the room window handles.

#include <QFrame>

#include <functional>

class ImageList;
class QMenu;
class QPushButton;

// The skin name of the microphone button for a state: 1-4 their own, -1 and
// 0 "button_mic_state_-1", anything else none.
QString MicButtonSkin(int state);

class TframeControl : public QFrame
{
    Q_OBJECT

public:
    // pictures: the microphone kinds' pictures ("MicroType"), by request code.
    explicit TframeControl(const ImageList& pictures, QWidget* parent = nullptr);

    // The own microphone's kind (0: none) on the button.
    void SetMicState(int state);

    // A menu item's request code: 1 public, 2-4 the private kinds, 0 off.
    std::function<void(int32_t code)> OnMicRequest;

    QPushButton* btnMic;
    QPushButton* btnPersonMicmanager;
    QMenu* popMic;
};
