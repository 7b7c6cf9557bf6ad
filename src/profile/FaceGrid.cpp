#include "FaceGrid.h"

#include <algorithm>

namespace FaceGrid {

int PageCount(int faces)
{
    return std::max(1, (faces + PerPage - 1) / PerPage);
}

QString PagesText(int page, int faces)
{
    return QStringLiteral("%1/%2").arg(page + 1).arg(PageCount(faces));
}

int IndexAt(const QPoint& pos, int page)
{
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int column = pos.x() / Cell;
    const int row = pos.y() / Cell;
    if (column >= Columns || row >= Rows)
        return -1;
    return page * PerPage + row * Columns + column;
}

int FaceAt(const QPoint& pos, int page, int faces)
{
    const int index = IndexAt(pos, page);
    return index < faces ? index : -1;
}

QRect CellRect(int index)
{
    const int onPage = index % PerPage;
    return {(onPage % Columns) * Cell, (onPage / Columns) * Cell, Cell, Cell};
}

} // namespace FaceGrid
