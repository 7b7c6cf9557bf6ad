/*
 * Turns the microphone events of RoomMics into frame changes. Public microphones land by index in
 * one of the three fixed frames; private ones go into floating frames made on demand and kept by
 * TPriMicMng. Closes, leaves and a full reset empty the matching frames. m_current tracks the own
 * microphone's frame, and when the own microphone ends it is dropped and micStateChanged(0) goes
 * out. Resizes of the window are watched so floating frames are pulled back inside it.
 */
#include "RoomVideo.h"

#include "RoomActions.h"
#include "RoomMics.h"
#include "TframeAVShow.h"

#include <QEvent>

namespace {

// Passed on to OpenStream, as the control expects.
constexpr int32_t StreamValue = 100;
constexpr int PrivateMicKind = 2; // kinds from here are private

void showUser(TframeAVShow* frame, const MicVideo& video)
{
    frame->ShowUser(video.isMe, video.uid, video.nickName, video.userType, video.userLevel,
                    video.micMode, video.address, video.mediaPort, StreamValue, video.isMe ? 1 : 0);
}

} // namespace

RoomVideo::RoomVideo(RoomMics& mics, std::array<TframeAVShow*, 3> frames, RoomActions& actions,
                     std::function<int32_t()> ownId, QWidget* window,
                     std::function<TframeAVShow*(int32_t uid)> makeFrame, QObject* parent)
    : QObject(parent), m_frames(frames), m_actions(actions), m_ownId(std::move(ownId)),
      m_window(window), m_makeFrame(std::move(makeFrame)), m_private(frames[0]->size())
{
    connect(&mics, &RoomMics::ownMicState, this, &RoomVideo::micStateChanged);
    connect(&mics, &RoomMics::publicMicShown, this, &RoomVideo::showPublic);
    connect(&mics, &RoomMics::privateMicShown, this, &RoomVideo::showPrivate);
    connect(&mics, &RoomMics::publicMicClosed, this, &RoomVideo::publicClosed);
    connect(&mics, &RoomMics::privateMicClosed, this, &RoomVideo::privateClosed);
    connect(&mics, &RoomMics::userMicsGone, this, &RoomVideo::userGone);
    connect(&mics, &RoomMics::allMicsClosed, this, &RoomVideo::closeAll);
    if (m_window)
        m_window->installEventFilter(this);
}

void RoomVideo::showPublic(const MicVideo& video)
{
    // An index outside the three frames is ignored.
    if (video.frameIndex < 0 || video.frameIndex >= static_cast<int>(m_frames.size()))
        return;
    TframeAVShow* frame = m_frames[static_cast<size_t>(video.frameIndex)];
    showUser(frame, video);
    if (video.isMe)
        m_current = frame;
}

void RoomVideo::showPrivate(const MicVideo& video)
{
    // A place first: a frame that would be refused is never made. Refused,
    // nothing is left streaming unseen: the own microphone is left, another
    // user's is no longer watched.
    const int place = m_private.FreePlace(video.uid);
    if (place < 0 || !m_makeFrame) {
        if (m_private.frame(video.uid))
            return; // shown already
        if (video.isMe)
            RequestMyMic(0);
        else
            m_actions.DisconnectPrivateMic(video.uid);
        return;
    }
    TframeAVShow* frame = m_makeFrame(video.uid);
    // The frame is kept only if the manager puts it at the place FreePlace gave; otherwise it is
    // deleted before it is ever shown.
    if (m_private.AddFrame(video.uid, frame) != place) {
        delete frame;
        return;
    }
    // This is the close handler the factory leaves out: the button leads to CloseVideo.
    frame->OnCloseVideo = [this](int32_t uid) { CloseVideo(uid); };
    const QRect wanted(QPoint(m_private.PlaceLeft(place), m_private.PlaceTop(place)),
                       frame->size());
    // With no window, the frame goes exactly to its place; with one, its rectangle is clamped into
    // the client area.
    frame->move(m_window ? ClampIntoClient(wanted, m_window->size()) : wanted.topLeft());
    frame->show();
    frame->raise();
    showUser(frame, video);
    if (video.isMe)
        m_current = frame;
}

void RoomVideo::publicClosed(int frameIndex)
{
    if (frameIndex < 0 || frameIndex >= static_cast<int>(m_frames.size()))
        return;
    TframeAVShow* frame = m_frames[static_cast<size_t>(frameIndex)];
    // Decided before CloseUser runs. A frame whose user is 0 is never taken as the own one, even
    // when ownId returns 0.
    const bool own = frame->UserID != 0 && frame->UserID == m_ownId();
    frame->CloseUser();
    if (own)
        ownMicEnded();
}

void RoomVideo::privateClosed(int32_t uid)
{
    m_private.CloseFrame(uid);
    if (uid == m_ownId())
        ownMicEnded();
}

void RoomVideo::userGone(int32_t uid)
{
    // A leaving user's public and private frames close, but m_current and the microphone state are
    // not touched here.
    for (TframeAVShow* frame : m_frames) {
        if (frame->UserID == uid)
            frame->CloseUser();
    }
    m_private.CloseFrame(uid);
}

void RoomVideo::closeAll()
{
    for (TframeAVShow* frame : m_frames) {
        if (frame->UserID != 0)
            frame->CloseUser();
    }
    m_private.CloseAll();
    // Raised even when the own microphone was not on.
    ownMicEnded();
}

void RoomVideo::ownMicEnded()
{
    m_current = nullptr;
    emit micStateChanged(0);
}

void RoomVideo::NickChanged(int32_t uid, const QString& nickName)
{
    for (TframeAVShow* frame : m_frames) {
        if (frame->UserID == uid)
            frame->Rename(nickName);
    }
    m_private.RenameFrame(uid, nickName);
}

void RoomVideo::RequestMyMic(int32_t mode)
{
    // A positive mode only asks the engine. The button state changes later, when RoomMics reports
    // ownMicState, which is forwarded as micStateChanged.
    if (mode > 0) {
        m_actions.OpenMyMic(mode);
        return;
    }
    m_actions.CloseMyMic();
    if (m_current) {
        // Kinds below PrivateMicKind sit in a public frame, which is emptied in place; a private
        // frame is closed by the own number.
        if (m_current->MicKind < PrivateMicKind)
            m_current->CloseUser();
        else
            m_private.CloseFrame(m_ownId());
    }
    m_current = nullptr;
    // Here mode is 0, so the button shows no microphone.
    emit micStateChanged(mode);
}

void RoomVideo::CloseVideo(int32_t uid)
{
    // The own frame's close button means leaving the microphone, not only hiding the frame.
    if (uid == m_ownId()) {
        RequestMyMic(0);
        return;
    }
    m_private.CloseFrame(uid);
    m_actions.DisconnectPrivateMic(uid);
}

bool RoomVideo::eventFilter(QObject* watched, QEvent* event)
{
    // Frames stay where they can be seen and closed.
    if (watched == m_window && event->type() == QEvent::Resize) {
        // Each floating frame is clamped into the new client size, so a shrinking window leaves
        // none outside.
        m_private.forEach([this](TframeAVShow* frame) {
            frame->move(ClampIntoClient(frame->geometry(), m_window->size()));
        });
    }
    // The base filter's result is returned, so the resize still reaches the window.
    return QObject::eventFilter(watched, event);
}
