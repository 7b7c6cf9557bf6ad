#include "RoomSeals.h"

#include "AppPaths.h"

#include <QFileInfo>
#include <QImage>

namespace {

QString sealFile(int sealId, const char* extension)
{
    return AppPaths::appPath(QStringLiteral("Seal\\%1.%2")
                                 .arg(sealId, 3, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(extension)));
}

} // namespace

void LoadSealCatalogue(SealCatalogue& catalogue, ImageList& bitmaps)
{
    if (!catalogue.isEmpty())
        return;
    catalogue.load(AppPaths::appPath(QStringLiteral("Seal\\seal.ini")));
    for (const TSealItem& item : catalogue.items()) {
        const QString file = sealFile(item.SealID, "bmp");
        QImage bitmap;
        if (QFileInfo::exists(file) && bitmap.load(file))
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
    if (item->PngIndex < 0) {
        const QString file = sealFile(item->SealID, "png");
        QImage picture;
        if (QFileInfo::exists(file) && picture.load(file)) {
            pictures.add(QPixmap::fromImage(picture));
            item->PngIndex = static_cast<int16_t>(pictures.count() - 1);
        }
    }
    return item->PngIndex;
}
