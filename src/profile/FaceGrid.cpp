/*
 * Answers the face picker's geometry questions by handing them to one PageGrid built from the cell
 * size, columns and rows; FaceAt also drops cells past the last face.
 */
#include "FaceGrid.h"

#include "PageGrid.h"

namespace FaceGrid {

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

int FaceAt(const QPoint& pos, int page, int faces)
{
    const int index = IndexAt(pos, page);
    return index < faces ? index : -1;
}

QRect CellRect(int index)
{
    return Grid.cellRect(index);
}

} // namespace FaceGrid
