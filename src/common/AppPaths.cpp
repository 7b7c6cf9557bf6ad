#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppPaths {

QString appDir()
{
    static const QString dir = [] {
        QString path = qEnvironmentVariable("TIVANO_APP_DIR");
        if (path.isEmpty())
            path = QCoreApplication::applicationDirPath();
        path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        return path.endsWith('/') ? path : path + '/';
    }();
    return dir;
}

QString resolve(const QString& base, const QString& relative)
{
    QString path = QDir::cleanPath(base);
    const QStringList parts = QString(relative).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString name = part;
        if (!QFileInfo::exists(path + '/' + part)) {
            const QStringList entries =
                QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
            }
        }
        path += '/' + name;
    }
    if (relative.endsWith('/') || relative.endsWith('\\'))
        path += '/';
    return path;
}

QString appPath(const QString& relative)
{
    return resolve(appDir(), relative);
}

} // namespace AppPaths
