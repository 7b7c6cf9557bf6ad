#include "CursorMargin.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

namespace {

int rowLength(int width)
{
    return ((width + 31) / 32) * 4;
}

// Bytes that follow the first byte of the range that differs from skip.
int bytesAfterFirstOther(const char* begin, int size, unsigned char skip)
{
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(begin[i]) != skip)
            return size - i - 1;
    }
    return 0;
}

// The AND mask of a top-down image as bottom-up DIB rows: bit 1 where the
// screen shows through, padding bits included.
QByteArray andMaskRows(const QImage& image)
{
    const int row = rowLength(image.width());
    QByteArray bits(row * image.height(), '\xFF');
    for (int y = 0; y < image.height(); ++y) {
        char* out = bits.data() + (image.height() - 1 - y) * row;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                out[x / 8] = static_cast<char>(out[x / 8] & ~(0x80 >> (x % 8)));
        }
    }
    return bits;
}

} // namespace

int CursorMarginFromMask(const QByteArray& maskBits, int width, int height, int hotSpotY)
{
    const int row = rowLength(width);
    const int andSize = width * row;
    if (width <= 0 || height < width || maskBits.size() < andSize)
        return DefaultCursorMargin;
    const char* andMask = maskBits.constData() + maskBits.size() - andSize;
    int count = bytesAfterFirstOther(andMask, andSize, 0xFF);
    if (count == 0 && height >= 2 * width && maskBits.size() >= 2 * andSize)
        count = bytesAfterFirstOther(andMask - andSize, andSize, 0x00);
    return count / row - hotSpotY;
}

int GetCursorBottomMargin()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor || cursor->shape() != Qt::BitmapCursor)
        return DefaultCursorMargin;
    QImage image = cursor->pixmap().toImage();
    if (image.isNull()) {
        const QBitmap mask = cursor->mask();
        if (mask.isNull())
            return DefaultCursorMargin;
        image = mask.toImage().convertToFormat(QImage::Format_ARGB32);
        // A mask bit of 1 is drawn: give those pixels alpha, the rest none.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qGray(image.pixel(x, y)) < 128 ? 0xFF000000u : 0u);
        }
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // A square AND mask: bit 1 where the screen shows through.
    const int side = qMax(image.width(), image.height());
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            square.setPixel(x, y, image.pixel(x, y));
    }
    return CursorMarginFromMask(andMaskRows(square), side, side, cursor->hotSpot().y());
}
