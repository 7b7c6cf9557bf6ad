#include "GifWriter.h"

#include <gif_lib.h>

#include <array>
#include <vector>

namespace {

constexpr int RedLevels = 6;
constexpr int GreenLevels = 7;
constexpr int BlueLevels = 6;
constexpr int TransparentIndex = 255;

int level(int value, int levels)
{
    return (value * (levels - 1) + 127) / 255;
}

GifByteType paletteIndex(QRgb pixel)
{
    if (qAlpha(pixel) < 128)
        return TransparentIndex;
    const int r = level(qRed(pixel), RedLevels);
    const int g = level(qGreen(pixel), GreenLevels);
    const int b = level(qBlue(pixel), BlueLevels);
    return static_cast<GifByteType>((r * GreenLevels + g) * BlueLevels + b);
}

ColorMapObject* makePalette()
{
    std::array<GifColorType, 256> colours{};
    for (int r = 0; r < RedLevels; ++r) {
        for (int g = 0; g < GreenLevels; ++g) {
            for (int b = 0; b < BlueLevels; ++b) {
                GifColorType& c = colours[(r * GreenLevels + g) * BlueLevels + b];
                c.Red = static_cast<GifByteType>(r * 255 / (RedLevels - 1));
                c.Green = static_cast<GifByteType>(g * 255 / (GreenLevels - 1));
                c.Blue = static_cast<GifByteType>(b * 255 / (BlueLevels - 1));
            }
        }
    }
    return GifMakeMapObject(256, colours.data());
}

} // namespace

bool WriteGif(const QString& path, const QList<QImage>& frames, int delayCentiseconds)
{
    if (frames.isEmpty())
        return false;
    const int width = frames.first().width();
    const int height = frames.first().height();
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = makePalette();
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, palette) == GIF_OK;

    if (ok && frames.size() > 1) {
        // Loop for ever.
        static const GifByteType loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }

    std::vector<GifByteType> row(static_cast<size_t>(width));
    for (const QImage& source : frames) {
        if (!ok)
            break;
        const QImage frame = source.convertToFormat(QImage::Format_ARGB32).scaled(width, height);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = delayCentiseconds;
        control.TransparentColor = TransparentIndex;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x)
                row[static_cast<size_t>(x)] = paletteIndex(line[x]);
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    GifFreeMapObject(palette);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
