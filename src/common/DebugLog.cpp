#include "DebugLog.h"

#include <QFileInfo>

#include <cstdio>

void WriteDebugLine(const QString& text)
{
    if (!QFileInfo::exists(QStringLiteral("Debug.txt")))
        return;
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
