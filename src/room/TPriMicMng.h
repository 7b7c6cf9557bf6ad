#pragma once

// The private microphones' floating frames of one room window: at most ten,
// each in a place of three columns and up to four rows beside the public
// frames.

#include "TframeAVShow.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

class TPriMicMng
{
public:
    static constexpr int Places = 10;

    // frameSize: the size of every frame, that of the public frames.
    explicit TPriMicMng(QSize frameSize) : m_frameSize(frameSize) {}
    ~TPriMicMng();
    TPriMicMng(const TPriMicMng&) = delete;
    TPriMicMng& operator=(const TPriMicMng&) = delete;

    // The place a new frame for the user would get; -1 when the user has one
    // or all places are taken. Asked before a frame is made.
    int FreePlace(int32_t uid) const;
    // Takes the frame into the first empty place and returns it; -1 (the
    // frame not taken) when the user has one or all places are taken.
    int AddFrame(int32_t uid, TframeAVShow* frame);
    // The user's frame emptied (CloseUser) and freed later; nothing when none.
    void CloseFrame(int32_t uid);
    void RenameFrame(int32_t uid, const QString& nickName);
    void CloseAll();
    TframeAVShow* frame(int32_t uid) const;
    int PlaceLeft(int place) const;
    int PlaceTop(int place) const;
    // Every frame held, for placing them again.
    template <typename Visit> void forEach(Visit visit) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.frame)
                visit(slot.frame);
        }
    }

private:
    struct Slot
    {
        int32_t uid = 0;
        QPointer<TframeAVShow> frame; // gone with its window, if that goes first
    };
    int placeOf(int32_t uid) const;
    void close(Slot& slot);

    QSize m_frameSize;
    std::array<Slot, Places> m_slots{};
};

// Where a floating frame at wanted shows in a client area: moved back into it
// as far as its size allows, its top-left corner never outside.
QPoint ClampIntoClient(QRect frame, QSize client);
