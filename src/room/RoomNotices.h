#pragma once

// The room's broadcast texts: rolling tips (kinds below 1000000 go to the
// strip under the public view, the others to the strip at the top of the
// chat area), the room note and loudspeaker lines.

#include <QObject>
#include <QString>

class RoomNotices : public QObject
{
    Q_OBJECT

public:
    static constexpr int UpperTipKind = 1000000;

    using QObject::QObject;

    void RollingTip(const QString& text, int32_t kind);
    void RoomNote(const QString& html);
    void Loudspeaker(const QString& html);

signals:
    void lowerTip(const QString& html);
    void upperTip(const QString& html);
    void note(const QString& html);
    // The loudspeaker line with its "<BR>".
    void loudspeakerLine(const QString& html);
};
