#include "TgSkarn.h"

#include "AltSignalStack.h"
#include "AppPaths.h"
#include "DayLog.h"
#include "DebugLog.h"
#include "Gbk.h"
#include "ProcessValues.h"
#include "TivanoApplication.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {

TgSkarn* current = nullptr;

QString readSkin(const QString& relative)
{
    QFile file(AppPaths::appPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A small gold badge with a white tick.
QPixmap drawBadge()
{
    QPixmap badge(12, 12);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xB0, 0x7A, 0x00), 1));
    painter.setBrush(QColor(0xF5, 0xB8, 0x00));
    painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    painter.setPen(QPen(Qt::white, 1.6));
    QPainterPath tick;
    tick.moveTo(3.2, 6.2);
    tick.lineTo(5.2, 8.3);
    tick.lineTo(8.8, 3.8);
    painter.drawPath(tick);
    return badge;
}

} // namespace

QStringList LoadFilterWords(const QString& path, bool* ok)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened)
        return {};
    QStringList words;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            words << Gbk::decode(line);
    }
    return words;
}

TgSkarn::TgSkarn(TivanoApplication* application)
{
    current = this;
    WriteDebugLine(QStringLiteral("data module: reset process values"));
    ProcessValues::loginNetType = 0;
    ProcessValues::roomEntryCount = 0;

    WriteDebugLine(QStringLiteral("data module: exception handler"));
    if (application)
        application->setExceptionHandler([](const QString& message) { WriteLog(message); });

    WriteDebugLine(QStringLiteral("data module: application directory %1").arg(AppPaths::appDir()));

    m_resources = std::make_unique<TResDLL>(AppPaths::appPath(QStringLiteral("Skarn.rcc")));
    WriteDebugLine(QStringLiteral("data module: resource bundle %1")
                       .arg(m_resources->isLoaded() ? "loaded" : "missing"));

    skinData1 = readSkin(QStringLiteral("SkinRes\\Default\\skin1.skn"));
    skinData2 = readSkin(QStringLiteral("SkinRes\\Default\\skin2.skn"));
    WriteDebugLine(QStringLiteral("data module: skins"));

    // A missing filter list is logged and leaves the list empty; the seal
    // list and the image strips below are created all the same.
    const QString filterPath = AppPaths::appPath(QStringLiteral("Filter.txt"));
    bool filterRead = false;
    filterWords = LoadFilterWords(filterPath, &filterRead);
    if (!filterRead)
        WriteLog(QStringLiteral("Cannot open file \"%1\"").arg(filterPath));
    WriteDebugLine(QStringLiteral("data module: filter words %1").arg(filterWords.size()));

    sealList.clear();
    WriteDebugLine(QStringLiteral("data module: seal list"));

    const QString bmp = QStringLiteral("BMP");
    m_resources->LoadImageStrip(imgLstUserOrder, QStringLiteral("UserLevel"), bmp);
    m_resources->LoadImageStrip(imgLstUserOrder, QStringLiteral("UserOrder"), bmp);
    m_resources->LoadImageStrip(imgLstNavigation, QStringLiteral("HallNavigation"), bmp);
    m_resources->LoadImageStrip(imgLstMicro, QStringLiteral("MicroType"), bmp);
    m_resources->LoadImageStrip(imgLstUserMenu, QStringLiteral("UserMenu"), bmp);
    m_resources->LoadImageStrip(FaceList, QStringLiteral("UserHead"), bmp);
    pngUserList = drawBadge();
    WriteDebugLine(QStringLiteral("data module: image strips %1 %2 %3 %4")
                       .arg(imgLstUserOrder.count())
                       .arg(imgLstNavigation.count())
                       .arg(imgLstMicro.count())
                       .arg(FaceList.count()));
}

TgSkarn::~TgSkarn()
{
    // A load still running finishes first: it must not outlive the catalogues.
    if (m_giftLoader.joinable())
        m_giftLoader.join();
    emotionChooser.reset();
    facePicker.reset();
    m_resources.reset();
    sealList.clear();
    if (current == this)
        current = nullptr;
}

void TgSkarn::StartGiftLoader()
{
    if (m_giftLoader.joinable())
        return;
    const QString gifts = AppPaths::appPath(QStringLiteral("GiftItem\\gift.xml"));
    const QString world = AppPaths::appPath(QStringLiteral("GiftItem\\WorldGift.xml"));
    m_giftLoader = std::thread([this, gifts, world] {
        UseAltSignalStack();
        auto read = std::make_shared<std::pair<TGiftInfoManager::Loaded, TGiftInfoManager::Loaded>>(
            TGiftInfoManager::Read(gifts), TGiftInfoManager::Read(world));
        // Handed over on the main thread; gone with the catalogue if it never runs.
        QMetaObject::invokeMethod(
            &gGiftInfoManager,
            [this, read] {
                gGiftInfoManager.Adopt(std::move(read->first));
                gWorldGiftInfoManager.Adopt(std::move(read->second));
            },
            Qt::QueuedConnection);
    });
}

TgSkarn* TgSkarn::instance()
{
    return current;
}
