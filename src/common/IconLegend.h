#pragma once

// What the icon legend ("图标说明") explains: every icon the user list
// draws, by its picture in the list's image strip (a rank by its first
// animation frame, 47 + 4 × rank; the no-speech mark 39; the camera 41;
// the microphone states 42-46), with its title.

#include <QList>
#include <QString>

struct LegendEntry
{
    int picture;
    QString title;
};

QList<LegendEntry> IconLegendEntries();
