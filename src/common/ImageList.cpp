#include "ImageList.h"

#include <QPainter>

ImageList::ImageList(int width, int height, QColor background)
    : m_width(width), m_height(height), m_background(background)
{
}

QPixmap ImageList::pixmap(int index) const
{
    return isValidIndex(index) ? m_images[index] : QPixmap();
}

void ImageList::draw(QPainter& painter, int x, int y, int index) const
{
    if (isValidIndex(index))
        painter.drawPixmap(x, y, m_images[index]);
}

void ImageList::add(const QPixmap& picture)
{
    m_images.append(picture);
}

void ImageList::addMasked(const QImage& picture, QRgb transparent)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    m_images.append(QPixmap::fromImage(image));
}

void AddImageStrip(ImageList& list, const QImage& strip)
{
    const int w = list.width();
    const int h = list.height();
    if (strip.isNull() || w <= 0 || h <= 0)
        return;
    const int columns = strip.width() > w && strip.width() % w == 0 ? strip.width() / w : 1;
    const int rows = strip.height() > h && strip.height() % h == 0 ? strip.height() / h : 1;
    if (columns == 1 && rows == 1)
        return;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // A tile that runs past the strip's edge reads as black there, as
            // a copy onto a fresh bitmap would.
            QImage tile(w, h, QImage::Format_RGB32);
            tile.fill(Qt::black);
            QPainter painter(&tile);
            painter.drawImage(QPoint(0, 0), strip, QRect(column * w, row * h, w, h));
            painter.end();
            list.addMasked(tile, tile.pixel(0, h - 1));
        }
    }
}

QImage PlaceholderPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xEC, 0xF2));
    QPainter painter(&image);
    painter.setPen(QColor(0xA0, 0xA8, 0xB4));
    painter.drawRect(0, 0, width - 1, height - 1);
    return image;
}
