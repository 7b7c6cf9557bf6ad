#include "TextUtils.h"

#include "Gbk.h"

QString HtmlFirstLine(const QString& text)
{
    QString result = text;
    result.replace('<', QLatin1String("&lt;"));
    result.replace('>', QLatin1String("&gt;"));
    const qsizetype lineEnd = result.indexOf(QLatin1String("\r\n"));
    if (lineEnd >= 0)
        result.truncate(lineEnd);
    return result;
}

QString ShortenText(const QString& text, int maxLength)
{
    const QByteArray bytes = Gbk::encode(text);
    if (bytes.size() < maxLength)
        return text;
    qsizetype pos = 0;
    while (pos < maxLength - 3 && pos < bytes.size())
        pos += Gbk::isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
    pos = qMin(pos, bytes.size());
    return Gbk::decode(QByteArrayView(bytes.constData(), pos)) + QLatin1String("...");
}
