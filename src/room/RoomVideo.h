#pragma once

// The room's video frames: the three public ones, each showing the public
// microphone of its position, and the floating frames of private
// microphones. Frames empty when their microphone closes, their user leaves
// or the link goes, and follow a nickname change. The frame of the user's
// own microphone is "my current frame", which leaving the microphone takes
// down; when the engine ends the own microphone there is none any more.

#include "TPriMicMng.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class RoomActions;
class RoomMics;
class TframeAVShow;
struct MicVideo;

class RoomVideo : public QObject
{
    Q_OBJECT

public:
    // makeFrame: a floating frame for a user's private microphone, with the
    // room's handlers but its close, on window (the client area the frames
    // float over).
    RoomVideo(RoomMics& mics, std::array<TframeAVShow*, 3> frames, RoomActions& actions,
              std::function<int32_t()> ownId, QWidget* window,
              std::function<TframeAVShow*(int32_t uid)> makeFrame, QObject* parent = nullptr);

    void NickChanged(int32_t uid, const QString& nickName);
    // The control frame's request: above 0 asks the engine for that kind; 0
    // leaves the own microphone and takes its frame down.
    void RequestMyMic(int32_t mode);
    // A private frame's close button: the own microphone is left; another
    // user's frame closes and the engine stops sending it.
    void CloseVideo(int32_t uid);

    const TPriMicMng& privateFrames() const { return m_private; }
    TframeAVShow* currentFrame() const { return m_current; }

signals:
    // The own microphone's kind for the control frame's button (0: none).
    void micStateChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPublic(const MicVideo& video);
    void showPrivate(const MicVideo& video);
    void publicClosed(int frameIndex);
    void privateClosed(int32_t uid);
    void userGone(int32_t uid);
    void closeAll();
    void ownMicEnded();

    std::array<TframeAVShow*, 3> m_frames;
    RoomActions& m_actions;
    std::function<int32_t()> m_ownId;
    QWidget* m_window;
    std::function<TframeAVShow*(int32_t uid)> m_makeFrame;
    TPriMicMng m_private;
    QPointer<TframeAVShow> m_current;
};
