#include "TGiftInfoManager.h"

#include "AppPaths.h"

#include <QFileInfo>

TGiftInfoManager::Loaded TGiftInfoManager::Read(const QString& path)
{
    Loaded loaded;
    if (!loaded.catalogue.load(path))
        return loaded;
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    for (const GiftEntry& entry : loaded.catalogue.entries()) {
        QImage picture(AppPaths::resolve(folder, GiftPictureName(entry.id)));
        if (picture.isNull())
            picture = PlaceholderPicture(PictureSize, PictureSize);
        loaded.pictures.append(picture);
    }
    return loaded;
}

void TGiftInfoManager::Adopt(Loaded loaded)
{
    if (m_loaded)
        return;
    m_catalogue = std::move(loaded.catalogue);
    for (const QImage& picture : loaded.pictures)
        m_pictures.add(QPixmap::fromImage(picture));
    m_loaded = true;
    emit catalogueLoaded();
}

int TGiftInfoManager::QuickGiftID() const
{
    if (m_quickChoice != 0)
        return m_quickChoice;
    for (const GiftEntry& entry : m_catalogue.entries()) {
        if (entry.simple)
            return entry.id;
    }
    return 0;
}
