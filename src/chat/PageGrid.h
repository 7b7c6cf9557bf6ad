#pragma once

// The pages of a chooser of square cells (emoticons, faces): a page holds
// columns × rows cells; item i sits on page i / perPage at row
// (i % perPage) / columns and column (i % perPage) % columns.

#include <QPoint>
#include <QRect>
#include <QString>

struct PageGrid
{
    int cell;
    int columns;
    int rows;

    constexpr int perPage() const { return columns * rows; }
    // Pages for a number of items; none counts as one.
    int pageCount(int items) const;
    // "current/pages" as a page label shows it.
    QString pagesText(int page, int items) const;
    // The index of the cell under pos (drawing-area coordinates) on a page;
    // -1 outside the grid.
    int indexAt(const QPoint& pos, int page) const;
    // The cell of an index on its page.
    QRect cellRect(int index) const;
};
