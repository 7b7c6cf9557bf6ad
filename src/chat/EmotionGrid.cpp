#include "EmotionGrid.h"

#include <algorithm>

namespace EmotionGrid {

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
    return column + row * Columns + PerPage * page;
}

QRect CellRect(int index)
{
    const int onPage = index % PerPage;
    return {(onPage % Columns) * Cell, (onPage / Columns) * Cell, Cell, Cell};
}

int ColumnOf(int index)
{
    return (index % PerPage) % Columns;
}

PreviewSide PreviewSideFor(int column)
{
    if (column < 4)
        return PreviewSide::Right;
    if (column > 10)
        return PreviewSide::Left;
    return PreviewSide::Keep;
}

} // namespace EmotionGrid

QPoint ChooserPlacement(const QPoint& point, const QSize& size, const QRect& screen,
                        const QRect& workArea)
{
    QPoint at = point;
    if (at.x() + size.width() > screen.x() + screen.width())
        at.rx() -= size.width();
    if (at.y() + size.height() > screen.y() + screen.height())
        at.ry() -= size.height();
    const QRect area = workArea.isValid() ? workArea : screen;
    at.setX(std::max(area.left(), std::min(at.x(), area.x() + area.width() - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.y() + area.height() - size.height())));
    return at;
}
