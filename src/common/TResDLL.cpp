#include "TResDLL.h"

#include "ImageList.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QMutex>
#include <QResource>
#include <QSet>

namespace {

// Bundles registered in this process, by absolute path: a second object for
// the same bundle takes the registration it finds.
QMutex registryMutex;
QSet<QString>& registeredBundles()
{
    static QSet<QString> bundles;
    return bundles;
}

QString addressOf(const QString& name, const QString& type)
{
    return QStringLiteral(":/skarn/%1/%2").arg(type.toUpper(), name.toUpper());
}

} // namespace

TResDLL::TResDLL(QString path) : m_path(QFileInfo(path).absoluteFilePath())
{
    EnsureLoaded();
}

TResDLL::~TResDLL()
{
    if (!m_ownsRegistration)
        return;
    QMutexLocker lock(&registryMutex);
    QResource::unregisterResource(m_path);
    registeredBundles().remove(m_path);
}

void TResDLL::EnsureLoaded()
{
    if (m_loaded)
        return;
    QMutexLocker lock(&registryMutex);
    if (registeredBundles().contains(m_path)) {
        m_loaded = true;
    } else if (QFileInfo::exists(m_path) && QResource::registerResource(m_path)) {
        registeredBundles().insert(m_path);
        m_loaded = true;
        m_ownsRegistration = true;
    }
}

QString TResDLL::resourcePath(const QString& name, const QString& type)
{
    EnsureLoaded();
    if (!m_loaded)
        return {};
    const QString address = addressOf(name, type);
    return QFileInfo::exists(address) ? address : QString();
}

std::unique_ptr<QIODevice> TResDLL::GetResourceStream(const QString& name, const QString& type)
{
    const QString address = resourcePath(name, type);
    if (address.isEmpty())
        return nullptr;
    auto file = std::make_unique<QFile>(address);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

bool TResDLL::loadImage(QImage& image, const QString& name, const QString& type, const char* format)
{
    const std::unique_ptr<QIODevice> stream = GetResourceStream(name, type);
    if (!stream)
        return false;
    QImageReader reader(stream.get(), format);
    QImage loaded = reader.read();
    if (loaded.isNull())
        return false;
    image = std::move(loaded);
    return true;
}

bool TResDLL::LoadJpeg(QImage& image, const QString& name, const QString& type)
{
    return loadImage(image, name, type, "jpeg");
}

bool TResDLL::LoadBitmap(QImage& bitmap, const QString& name, const QString& type)
{
    return loadImage(bitmap, name, type, "bmp");
}

void TResDLL::LoadImageStrip(ImageList& list, const QString& name, const QString& type)
{
    QImage strip;
    LoadBitmap(strip, name, type);
    AddImageStrip(list, strip);
}

bool TResDLL::LoadGif(QMovie& gif, const QString& name, const QString& type)
{
    const QString address = resourcePath(name, type);
    if (address.isEmpty())
        return false;
    gif.stop();
    gif.setFormat("gif");
    gif.setFileName(address);
    if (!gif.isValid()) {
        gif.setFileName(QString());
        return false;
    }
    return true;
}
