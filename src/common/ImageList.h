#pragma once

// A list of same-sized pictures addressed by index, as the user list, the
// hall navigation and the dialogs draw them.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QVector>

class QPainter;

// What stands for a picture whose file is missing: a light box with a frame,
// so the pictures after it keep their indexes.
QImage PlaceholderPicture(int width, int height);

class ImageList
{
public:
    ImageList(int width, int height, QColor background = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    QColor background() const { return m_background; }
    int count() const { return static_cast<int>(m_images.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }

    // The picture at index; a null pixmap for an index out of range.
    QPixmap pixmap(int index) const;
    void draw(QPainter& painter, int x, int y, int index) const;

    void add(const QPixmap& picture);
    // Adds the picture with every pixel of the transparent colour see-through.
    void addMasked(const QImage& picture, QRgb transparent);
    void clear() { m_images.clear(); }

private:
    int m_width;
    int m_height;
    QColor m_background;
    QVector<QPixmap> m_images;
};

// Splits a strip into tiles of the list's size and adds them, row by row and
// left to right, each masked by its bottom-left pixel. The strip is split in a
// direction only when it is larger than a tile and a whole multiple of it;
// when it is split in neither direction nothing is added.
void AddImageStrip(ImageList& list, const QImage& strip);
