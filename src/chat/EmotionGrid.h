#pragma once

// The geometry of an emoticon page: cells of 30 x 30 pixels, 15 columns and
// 6 rows, so 90 faces a screen page; face i sits on screen page i / 90 at
// row (i % 90) / 15 and column (i % 90) % 15, drawn 3 pixels in from its
// cell's corner. And where the chooser window goes on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace EmotionGrid {

inline constexpr int Cell = 30;
inline constexpr int Columns = 15;
inline constexpr int Rows = 6;
inline constexpr int PerPage = Columns * Rows;
inline constexpr int Inset = 3;
inline constexpr int FaceSide = 24;
inline constexpr int Width = Columns * Cell + 1;
inline constexpr int Height = Rows * Cell + 2;

// Screen pages for a number of faces; a page without faces counts as one.
int PageCount(int faces);
// "current/pages" as the page label shows it.
QString PagesText(int page, int faces);
// The face index under pos (drawing-area coordinates) on a screen page; -1
// outside the grid.
int IndexAt(const QPoint& pos, int page);
// The cell of index on its screen page.
QRect CellRect(int index);
int ColumnOf(int index);

// Where the preview goes for a hovered column: to the right end for the
// four left columns, to the left end for the four right ones, else unmoved.
enum class PreviewSide
{
    Keep,
    Left,
    Right
};
PreviewSide PreviewSideFor(int column);

} // namespace EmotionGrid

// The chooser's top-left corner for a click at point: moved left by its
// width past the screen's right edge and up by its height past the bottom,
// then kept inside the work area so the window stays whole.
QPoint ChooserPlacement(const QPoint& point, const QSize& size, const QRect& screen,
                        const QRect& workArea);
