#pragma once

// The room's public video frames: each shows the public microphone of its
// position as the engine reports it, empties when that microphone closes,
// its user leaves or the link goes, and follows a nickname change.

#include <QObject>

#include <array>
#include <cstdint>

class RoomMics;
class TframeAVShow;
struct MicVideo;

class RoomVideo : public QObject
{
    Q_OBJECT

public:
    RoomVideo(RoomMics& mics, std::array<TframeAVShow*, 3> frames, QObject* parent = nullptr);

    void NickChanged(int32_t uid, const QString& nickName);

private:
    void show(const MicVideo& video);

    std::array<TframeAVShow*, 3> m_frames;
};
