#include "RoomVideo.h"

#include "RoomMics.h"
#include "TframeAVShow.h"

namespace {

// Passed on to OpenStream, as the control expects.
constexpr int32_t StreamValue = 100;

} // namespace

RoomVideo::RoomVideo(RoomMics& mics, std::array<TframeAVShow*, 3> frames, QObject* parent)
    : QObject(parent), m_frames(frames)
{
    connect(&mics, &RoomMics::publicMicShown, this, &RoomVideo::show);
    connect(&mics, &RoomMics::publicMicClosed, this, [this](int frameIndex) {
        if (frameIndex >= 0 && frameIndex < static_cast<int>(m_frames.size()))
            m_frames[static_cast<size_t>(frameIndex)]->CloseUser();
    });
    connect(&mics, &RoomMics::userMicsGone, this, [this](int32_t uid) {
        for (TframeAVShow* frame : m_frames) {
            if (frame->UserID == uid)
                frame->CloseUser();
        }
    });
    connect(&mics, &RoomMics::allMicsClosed, this, [this] {
        for (TframeAVShow* frame : m_frames) {
            if (frame->UserID != 0)
                frame->CloseUser();
        }
    });
}

void RoomVideo::show(const MicVideo& video)
{
    if (video.frameIndex < 0 || video.frameIndex >= static_cast<int>(m_frames.size()))
        return;
    m_frames[static_cast<size_t>(video.frameIndex)]->ShowUser(
        video.isMe, video.uid, video.nickName, video.userType, video.userLevel, video.micMode,
        video.address, video.mediaPort, StreamValue, video.isMe ? 1 : 0);
}

void RoomVideo::NickChanged(int32_t uid, const QString& nickName)
{
    for (TframeAVShow* frame : m_frames) {
        if (frame->UserID == uid)
            frame->Rename(nickName);
    }
}
