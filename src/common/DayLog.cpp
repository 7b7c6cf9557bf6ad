#include "DayLog.h"

#include "AppPaths.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>

#include <mutex>

QString DayLogFileName(const QDate& date)
{
    return QStringLiteral("%1-%2.log").arg(date.month()).arg(date.day());
}

void WriteLog(const QString& message)
{
    static std::mutex mutex;
    try {
        const QDateTime now = QDateTime::currentDateTime();
        const QString line = QStringLiteral("[%1] %2\r\n")
                                 .arg(now.toString(QStringLiteral("yyyy/M/d H:mm:ss")), message);
        const QString folder = AppPaths::appPath(QStringLiteral("Log"));
        std::lock_guard lock(mutex);
        QDir().mkdir(folder);
        QFile file(folder + '/' + DayLogFileName(now.date()));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(Gbk::encode(line));
    } catch (...) {
        // A log line must never take the program down.
    }
}
