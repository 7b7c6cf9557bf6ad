/*
 * Implements the emoticon-grid helpers by handing paging, hit-testing and cell rectangles to one
 * constexpr PageGrid built from the header's constants. It adds the column rule for the preview
 * and the chooser's placement on the screen.
 */
#include "EmotionGrid.h"

#include "PageGrid.h"

#include <algorithm>

namespace EmotionGrid {

namespace {
constexpr PageGrid Grid{Cell, Columns, Rows};
} // namespace

int PageCount(int faces)
{
    return Grid.pageCount(faces);
}

QString PagesText(int page, int faces)
{
    return Grid.pagesText(page, faces);
}

int IndexAt(const QPoint& pos, int page)
{
    return Grid.indexAt(pos, page);
}

QRect CellRect(int index)
{
    return Grid.cellRect(index);
}

int ColumnOf(int index)
{
    // Example: index 100 is cell 10 of its page, so it is in column 10.
    return (index % PerPage) % Columns;
}

PreviewSide PreviewSideFor(int column)
{
    // With 15 columns, columns 0–3 give Right, 11–14 give Left and 4–10 give Keep.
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
    // Example: a click at x 1800 on a screen 1920 pixels wide, with a width of 451, gives 2251 >
    // 1920, so x becomes 1349.
    if (at.x() + size.width() > screen.x() + screen.width())
        at.rx() -= size.width();
    if (at.y() + size.height() > screen.y() + screen.height())
        at.ry() -= size.height();
    const QRect area = workArea.isValid() ? workArea : screen;
    // When the window is larger than the area, std::max wins, so the left or top edge stays
    // visible.
    at.setX(std::max(area.left(), std::min(at.x(), area.x() + area.width() - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.y() + area.height() - size.height())));
    return at;
}
