#pragma once

// The face picker's pages: cells of 41 × 41 pixels, 10 columns and 5 rows,
// so 50 faces a page; face i sits on page i / 50 at row (i % 50) / 10 and
// column (i % 50) % 10, drawn at its cell's top-left corner.

#include <QPoint>
#include <QRect>
#include <QString>

namespace FaceGrid {

inline constexpr int Cell = 41;
inline constexpr int Columns = 10;
inline constexpr int Rows = 5;
inline constexpr int PerPage = Columns * Rows;
inline constexpr int Width = Columns * Cell + 1; // 411
inline constexpr int Height = Rows * Cell + 1;   // 206

// Pages for a number of faces; none counts as one.
int PageCount(int faces);
// "current/pages" as the page label shows it.
QString PagesText(int page, int faces);
// The cell index under pos (drawing-area coordinates) on a page; -1
// outside the grid.
int IndexAt(const QPoint& pos, int page);
// The face under pos: the cell index, or -1 outside the grid or on a cell
// without a face.
int FaceAt(const QPoint& pos, int page, int faces);
// The cell of a face on its page.
QRect CellRect(int index);

} // namespace FaceGrid
