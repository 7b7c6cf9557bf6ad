/*
 * Draws and reads back a 320 × 240 test picture. The picture has moving colour bars, the user and
 * a 16-bit counter as digits, and both values again as rows of black and white blocks along the
 * bottom. Read samples those blocks at their centres, scaling positions to the picture's size so
 * that a resized picture still reads. Frame writes pixels straight into RGB32 scan lines.
 */
#include "TestPattern.h"

#include <array>
#include <cmath>

namespace TestPattern {

namespace {

// The code rows: the user's 32 bits in blocks of 10 × 20 pixels, then the
// counter's 16 bits in blocks of 20 × 20.
constexpr int UserBits = 32;
constexpr int CounterBits = 16;
constexpr int UserRowTop = 200;
constexpr int CounterRowTop = 220;
constexpr int RowHeight = 20;
// The block colours are kept off pure white and black. Their luma, 235 and 16, lies well clear of
// the band Read treats as unclear.
constexpr QRgb White = qRgb(235, 235, 235);
constexpr QRgb Black = qRgb(16, 16, 16);

// Digits 0-9 in a 5 × 7 grid, a row a byte, bit 4 the left column.
constexpr std::array<std::array<uint8_t, 7>, 10> Digits{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

void fill(QImage& image, int left, int top, int width, int height, QRgb colour)
{
    for (int y = top; y < top + height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < left + width; ++x)
            line[x] = colour;
    }
}

// The decimal digits of value, each cell scale × scale pixels, from (left, top).
void drawNumber(QImage& image, uint32_t value, int left, int top, int scale)
{
    const QByteArray digits = QByteArray::number(value);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const auto& glyph = Digits[static_cast<size_t>(digits[i] - '0')];
        // Digits sit 6 cells apart: a 5-cell glyph plus a gap. At scale 5, the tenth digit starts
        // at 16 + 9 × 30 = 286.
        const int x0 = left + static_cast<int>(i) * 6 * scale;
        // A digit that would run past the right edge ends the number. At scale 5 starting from 16,
        // all ten digits of any 32-bit value fit.
        if (x0 + 5 * scale > image.width())
            return;
        // A black border one cell wide around each glyph keeps it readable over the bars.
        fill(image, x0 - scale, top - scale, 7 * scale, 9 * scale, Black);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                // Bit 4 is the left column, so the mask moves right as the column number grows.
                if (glyph[static_cast<size_t>(row)] & (0x10 >> column))
                    fill(image, x0 + column * scale, top + row * scale, scale, scale, White);
            }
        }
    }
}

void drawBits(QImage& image, uint32_t value, int bits, int top)
{
    // 320 / 32 gives user blocks 10 pixels wide; 320 / 16 gives counter blocks 20 wide.
    const int width = Width / bits;
    for (int i = 0; i < bits; ++i) {
        // Most significant bit first, at the left.
        const bool set = (value >> (bits - 1 - i)) & 1;
        fill(image, i * width, top, width, RowHeight, set ? White : Black);
    }
}

int luma(QRgb pixel)
{
    // Integer Rec. 601 weights, giving a value from 0 to 255.
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// The bits of a code row read at the blocks' centres; nullopt when a block
// is neither clearly light nor clearly dark.
std::optional<uint32_t> readBits(const QImage& picture, int bits, int top)
{
    // Row centres are scaled to the picture: the user row's centre at 210 becomes y = 105 in a
    // picture 120 high.
    const int y = static_cast<int>((top + RowHeight / 2.0) * picture.height() / Height);
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        const int x = static_cast<int>((i + 0.5) * picture.width() / bits);
        const int level = luma(picture.pixel(x, y));
        // Luma from 91 to 159 matches neither block colour, and one such block fails the whole
        // row.
        if (level > 90 && level < 160)
            return std::nullopt;
        value = value << 1 | (level >= 160 ? 1 : 0);
    }
    return value;
}

} // namespace

QImage Frame(uint32_t user, uint32_t counter)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // Colour bars that move four pixels a frame.
    static constexpr QRgb Bars[] = {qRgb(192, 192, 192), qRgb(192, 192, 0), qRgb(0, 192, 192),
                                    qRgb(0, 192, 0),     qRgb(192, 0, 192), qRgb(192, 0, 0),
                                    qRgb(0, 0, 192),     qRgb(64, 64, 64)};
    // Bars are 40 wide and eight of them make 320, so shifts of 0 to 316 cover one full cycle, and
    // counter 80 looks the same as counter 0.
    const int shift = static_cast<int>(counter % 80) * 4;
    for (int y = 0; y < UserRowTop; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x)
            line[x] = Bars[((x + shift) / 40) % 8];
    }
    drawNumber(image, user, 16, 24, 5);
    // Only the counter's low 16 bits are drawn, matching the 16 blocks Read returns.
    drawNumber(image, counter & 0xFFFF, 16, 120, 4);
    drawBits(image, user, UserBits, UserRowTop);
    drawBits(image, counter & 0xFFFF, CounterBits, CounterRowTop);
    return image;
}

std::optional<Reading> Read(const QImage& picture)
{
    // Requires at least one pixel column per user block, and a minimum height.
    if (picture.width() < UserBits || picture.height() < Height / 10)
        return std::nullopt;
    const std::optional<uint32_t> user = readBits(picture, UserBits, UserRowTop);
    const std::optional<uint32_t> counter = readBits(picture, CounterBits, CounterRowTop);
    if (!user || !counter)
        return std::nullopt;
    return Reading{*user, static_cast<uint16_t>(*counter)};
}

} // namespace TestPattern
