#pragma once

// One gift catalogue of the client with its pictures (30 × 30, parallel to
// the entries: a gift whose picture is missing gets a placeholder at its
// own position) and the quick gift chosen. The loader thread reads a
// catalogue in private (Read) and hands it over finished (Adopt, on the
// main thread); until then the catalogue reads as empty.

#include "GiftCatalogue.h"
#include "ImageList.h"

#include <QImage>
#include <QList>
#include <QObject>

class TGiftInfoManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int PictureSize = 30;

    struct Loaded
    {
        GiftCatalogue catalogue;
        QList<QImage> pictures; // one per entry
    };
    // The catalogue file and the pictures beside it; any thread. A missing
    // file gives an empty catalogue.
    static Loaded Read(const QString& path);

    // Takes the read catalogue; once only, on the main thread.
    void Adopt(Loaded loaded);
    bool loaded() const { return m_loaded; }

    const GiftCatalogue& catalogue() const { return m_catalogue; }
    const ImageList& Pictures() const { return m_pictures; }
    QString FindUnit(int gift) const { return m_catalogue.FindUnit(gift); }
    bool IsTopPriced(int gift) const { return m_catalogue.IsTopPriced(gift); }

    // The chosen quick gift, else the first entry marked simple, else 0.
    int QuickGiftID() const;
    void SetQuickGiftID(int16_t gift) { m_quickChoice = gift; }
    int32_t QuickGiftCount() const { return m_quickCount; }
    void SetQuickGiftCount(int32_t count) { m_quickCount = count; }

signals:
    // The catalogue was handed over: panels fill themselves now.
    void catalogueLoaded();

private:
    GiftCatalogue m_catalogue;
    ImageList m_pictures{PictureSize, PictureSize};
    int16_t m_quickChoice = 0;
    int32_t m_quickCount = 1;
    bool m_loaded = false;
};
