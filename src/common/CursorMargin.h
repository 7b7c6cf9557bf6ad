#pragma once

#include <QByteArray>

// How far below the mouse position hint windows go: the distance from the
// cursor's hot spot to the lowest row its image draws; 20 when the platform
// gives no cursor image (shape cursors drawn by the window system).
int GetCursorBottomMargin();

// The mask scan behind it, over a 1-bit-per-pixel mask laid out as a
// bottom-up device-independent bitmap: rows of ((width + 31) / 32) * 4 bytes,
// the bottom row first. The last width rows are the AND mask; a mask at least
// twice as high as wide holds the XOR mask before them.
int CursorMarginFromMask(const QByteArray& maskBits, int width, int height, int hotSpotY);

constexpr int DefaultCursorMargin = 20;
