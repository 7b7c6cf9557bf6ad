/*
 * Forwards the room's broadcast texts as signals and splits rolling tips by kind at UpperTipKind.
 */
#include "RoomNotices.h"

void RoomNotices::RollingTip(const QString& text, int32_t kind)
{
    // Example: kind 999999 goes to the lower strip and kind 1000000 to the upper one.
    if (kind < UpperTipKind)
        emit lowerTip(text);
    else
        emit upperTip(text);
}

void RoomNotices::RoomNote(const QString& html)
{
    emit note(html);
}

void RoomNotices::Loudspeaker(const QString& html)
{
    emit loudspeakerLine(html + QStringLiteral("<BR>"));
}
