/*
 * Integer arithmetic of a page grid of square cells.
 */
#include "PageGrid.h"

#include <algorithm>

int PageGrid::pageCount(int items) const
{
    // Example: with 90 a page, 91 items give (91 + 89) / 90 = 2 pages. 0 items give 0, which
    // std::max raises to 1.
    return std::max(1, (items + perPage() - 1) / perPage());
}

QString PageGrid::pagesText(int page, int items) const
{
    return QStringLiteral("%1/%2").arg(page + 1).arg(pageCount(items));
}

int PageGrid::indexAt(const QPoint& pos, int page) const
{
    // Integer division truncates toward zero, so without this test x = -10 would give column 0.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int column = pos.x() / cell;
    const int row = pos.y() / cell;
    if (column >= columns || row >= rows)
        return -1;
    return page * perPage() + row * columns + column;
}

QRect PageGrid::cellRect(int index) const
{
    // An index on any page maps to its cell on that page.
    const int onPage = index % perPage();
    return {(onPage % columns) * cell, (onPage / columns) * cell, cell, cell};
}
