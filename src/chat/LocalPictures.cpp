#include "LocalPictures.h"

#include "AppPaths.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>

namespace {

QString resolveFile(const QUrl& name)
{
    if (!name.scheme().isEmpty() && !name.isLocalFile())
        return {};
    QString path =
        name.isLocalFile() ? name.toLocalFile() : QUrl::fromPercentEncoding(name.toEncoded());
    path.replace('\\', '/');
    if (!path.startsWith('/'))
        return {};
    QFileInfo file(path);
    if (!file.exists())
        file = QFileInfo(AppPaths::resolve(QStringLiteral("/"), path.mid(1)));
    return file.isFile() ? file.filePath() : QString();
}

} // namespace

QString LocalPictureFile(const QUrl& name)
{
    // Pages are drawn on the main thread only.
    static QHash<QUrl, QString> found;
    const auto known = found.constFind(name);
    if (known != found.cend())
        return *known;
    const QString file = resolveFile(name);
    if (!file.isEmpty())
        found.insert(name, file);
    return file;
}

QVariant LoadLocalPicture(const QUrl& name)
{
    const QString file = LocalPictureFile(name);
    if (file.isEmpty())
        return {};
    const QImage image(file);
    return image.isNull() ? QVariant() : QVariant(image);
}
