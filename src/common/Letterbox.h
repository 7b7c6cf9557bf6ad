#pragma once

// A picture painted as the video views show it: scaled to fit the area,
// keeping its proportions, centred on black.

class QImage;
class QPainter;
class QRect;

void PaintLetterboxed(QPainter& painter, const QRect& area, const QImage& picture);
