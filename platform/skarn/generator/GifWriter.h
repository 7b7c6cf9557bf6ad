#pragma once

// Writes animated GIF files with giflib (Qt reads GIFs but cannot write
// them). Frames are quantised to a fixed 252-colour palette; pixels with
// alpha below one half become transparent.

#include <QImage>
#include <QList>
#include <QString>

bool WriteGif(const QString& path, const QList<QImage>& frames, int delayCentiseconds);
