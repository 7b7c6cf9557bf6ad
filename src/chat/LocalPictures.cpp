/*
 * Resolves an image address from chat HTML to a picture file under the application directory, and
 * loads that file as a QImage. resolveFile allows only addresses without a scheme or with a file
 * scheme. It turns backslashes into slashes, requires the root prefix and a picture extension, and
 * when the file is missing it falls back to AppPaths::resolve for the part below the root.
 * LocalPictureFile remembers only the files it finds.
 */
#include "LocalPictures.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>

namespace {

bool isPicture(const QString& path)
{
    static const QStringList extensions{"gif", "png", "bmp", "jpg", "jpeg"};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QString resolveFile(const QUrl& name)
{
    if (!name.scheme().isEmpty() && !name.isLocalFile())
        return {};
    // The encoded form is percent-decoded, so a %5C becomes a backslash before the replacement
    // below.
    QString path =
        name.isLocalFile() ? name.toLocalFile() : QUrl::fromPercentEncoding(name.toEncoded());
    // cleanPath folds "." and ".." segments, so the prefix test checks the final path.
    path = QDir::cleanPath(path.replace('\\', '/'));
    // Pictures of the installation only: lines from the network name no
    // other file of the computer.
    const QString root = QDir::cleanPath(AppPaths::appDir());
    const QString prefix = root + '/';
    if (!path.startsWith(prefix) || !isPicture(path))
        return {};
    QFileInfo file(path);
    if (!file.exists())
        file = QFileInfo(AppPaths::resolve(root, path.mid(prefix.size())));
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
    // A miss is not stored, so it is resolved again the next time that address is asked for.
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
