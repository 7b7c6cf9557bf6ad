/*
 * Keeps up to Places floating frames in fixed slots, one per user number, and turns a slot index
 * into a position on a grid of Columns columns. A slot counts as taken only while its guarded
 * pointer is non-null, so a frame deleted elsewhere frees its slot. The destructor closes whatever
 * frames remain.
 */
#include "TPriMicMng.h"

#include <algorithm>

namespace {

constexpr int FirstLeft = 248;
constexpr int FirstTop = 105;
constexpr int Columns = 3;

} // namespace

TPriMicMng::~TPriMicMng()
{
    CloseAll();
}

int TPriMicMng::placeOf(int32_t uid) const
{
    for (int place = 0; place < Places; ++place) {
        if (m_slots[static_cast<size_t>(place)].frame &&
            m_slots[static_cast<size_t>(place)].uid == uid)
            return place;
    }
    return -1;
}

int TPriMicMng::FreePlace(int32_t uid) const
{
    if (placeOf(uid) >= 0)
        return -1;
    for (int place = 0; place < Places; ++place) {
        if (!m_slots[static_cast<size_t>(place)].frame)
            return place;
    }
    return -1;
}

int TPriMicMng::AddFrame(int32_t uid, TframeAVShow* frame)
{
    const int place = FreePlace(uid);
    if (place >= 0) {
        m_slots[static_cast<size_t>(place)].uid = uid;
        m_slots[static_cast<size_t>(place)].frame = frame;
    }
    return place;
}

void TPriMicMng::close(Slot& slot)
{
    TframeAVShow* frame = slot.frame;
    slot.uid = 0;
    slot.frame = nullptr;
    // The slot is emptied before CloseUser runs, so anything that call sets off finds the user
    // without a frame.
    frame->CloseUser();
    // Later: the frame may be closing from its own event.
    frame->hide();
    frame->deleteLater();
}

void TPriMicMng::CloseFrame(int32_t uid)
{
    const int place = placeOf(uid);
    if (place >= 0)
        close(m_slots[static_cast<size_t>(place)]);
}

void TPriMicMng::RenameFrame(int32_t uid, const QString& nickName)
{
    if (TframeAVShow* shown = frame(uid))
        shown->Rename(nickName);
}

void TPriMicMng::CloseAll()
{
    for (Slot& slot : m_slots) {
        if (slot.frame)
            close(slot);
    }
}

TframeAVShow* TPriMicMng::frame(int32_t uid) const
{
    const int place = placeOf(uid);
    return place < 0 ? nullptr : m_slots[static_cast<size_t>(place)].frame;
}

int TPriMicMng::PlaceLeft(int place) const
{
    // Place 4 is column 4 % 3 = 1 and row 4 / 3 = 1: one frame width right of FirstLeft and one
    // frame height below FirstTop.
    return FirstLeft + (place % Columns) * m_frameSize.width();
}

int TPriMicMng::PlaceTop(int place) const
{
    return FirstTop + (place / Columns) * m_frameSize.height();
}

QPoint ClampIntoClient(QRect frame, QSize client)
{
    // A frame 200 wide at left 700 in an 800-wide client gives min(700, 600) = 600. A frame wider
    // than the client gives a negative bound, which max lifts to 0.
    const int left = std::max(0, std::min(frame.left(), client.width() - frame.width()));
    const int top = std::max(0, std::min(frame.top(), client.height() - frame.height()));
    return {left, top};
}
