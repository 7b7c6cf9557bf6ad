/*
 * Fills the seal catalogue and its picture lists from a seal folder. Bitmaps are appended in
 * catalogue order at load time, one per entry. PNG pictures are loaded lazily, and their list
 * index is cached in the entry's PngIndex, so a later lookup returns it without touching the disk.
 */
#include "RoomSeals.h"

#include "AppPaths.h"

#include <QFileInfo>
#include <QImage>

namespace {

// "NNN.bmp" or "NNN.png" of a seal in the folder.
QString sealFile(const QString& folder, int sealId, const char* extension)
{
    // Example: seal 7 with "png" gives "007.png"; ids of four or more digits keep all their
    // digits.
    return AppPaths::resolve(
        folder,
        QStringLiteral("%1.%2").arg(sealId, 3, 10, QLatin1Char('0')).arg(QLatin1String(extension)));
}

QString installedSeals()
{
    return AppPaths::appPath(QStringLiteral("Seal"));
}

} // namespace

void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps)
{
    LoadSealCatalogue(catalogue, bitmaps, installedSeals());
}

void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps, const QString& folder)
{
    // A filled catalogue returns at once, so a second call does not append the bitmaps again.
    if (!catalogue.isEmpty())
        return;
    catalogue.load(AppPaths::resolve(folder, QStringLiteral("seal.ini")));
    // A missing bitmap gets a placeholder, so every entry's picture is at its position.
    for (const TSealItem& item : catalogue.items()) {
        const QString file = sealFile(folder, item.SealID, "bmp");
        QImage bitmap;
        if (!QFileInfo::exists(file) || !bitmap.load(file))
            bitmap = PlaceholderPicture(bitmaps.width(), bitmaps.height());
        bitmaps.add(QPixmap::fromImage(bitmap));
    }
}

int SealPictureIndex(int sealKey, SealCatalogue& catalogue, ImageList& pictures)
{
    if (sealKey <= 0)
        return -1;
    TSealItem* item = catalogue.find(sealKey);
    if (!item)
        return -1;
    // A missing or unreadable PNG leaves PngIndex negative, so each later call tries the file
    // again.
    if (item->PngIndex < 0) {
        const QString file = sealFile(installedSeals(), item->SealID, "png");
        QImage picture;
        if (QFileInfo::exists(file) && picture.load(file)) {
            pictures.add(QPixmap::fromImage(picture));
            item->PngIndex = static_cast<int16_t>(pictures.count() - 1);
        }
    }
    return item->PngIndex;
}
