#pragma once

// The resource data module: created first at start-up, it holds the shared
// image lists, the skins, the resource bundle, the filter word list and the
// seal catalogue for the whole run, the emoticon and coloured-word
// catalogues and the program's one emoticon chooser.

#include "ImageList.h"
#include "SealCatalogue.h"
#include "TColorWordManager.h"
#include "TEmotionManager.h"
#include "TGiftInfoManager.h"
#include "TResDLL.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <thread>

class TivanoApplication;

class TgSkarn
{
public:
    explicit TgSkarn(TivanoApplication* application = nullptr);
    ~TgSkarn();
    TgSkarn(const TgSkarn&) = delete;
    TgSkarn& operator=(const TgSkarn&) = delete;

    // The one data module of the process; nullptr before it exists.
    static TgSkarn* instance();

    TResDLL& resources() { return *m_resources; }

    ImageList imgLstUserOrder{16, 16};
    ImageList FaceList{40, 40, QColor(0xFF, 0xFF, 0xE1)}; // colour value 14811135
    ImageList imgLstMicro{16, 16};
    ImageList imgLstUserMenu{16, 16}; // the pictures of the room's user menu
    ImageList imgLstNavigation{42, 41};
    ImageList imgSeal{65, 32};
    ImageList PngSeal{45, 22};
    QPixmap pngUserList; // the badge drawn beside the names of the user list

    QString skinData1; // style sheets of "SkinRes/Default/skin1.skn" and "skin2.skn"
    QString skinData2;

    QStringList filterWords; // lines of "Filter.txt"
    SealCatalogue sealList;  // filled by the first room window

    // The gift catalogues of "GiftItem/gift.xml" and "GiftItem/WorldGift.xml",
    // empty until the loader hands them over.
    TGiftInfoManager gGiftInfoManager;
    TGiftInfoManager gWorldGiftInfoManager;
    // Starts the loader thread of both gift catalogues; later calls do nothing.
    // The thread is joined before the catalogues go.
    void StartGiftLoader();

    TEmotionManager emotionManager;          // read when the emoticon chooser is first made
    TColorWordManager colorWordManager;      // read by the first room window
    std::unique_ptr<QWidget> emotionChooser; // made on first use
    std::unique_ptr<QWidget> facePicker;     // made on first use

private:
    std::unique_ptr<TResDLL> m_resources;
    std::thread m_giftLoader;
};

// The lines of a filter word file (GBK, one word or phrase per line, blank
// lines skipped); empty when the file cannot be read.
QStringList LoadFilterWords(const QString& path, bool* ok = nullptr);
