/*
 * Turns the chat editor's document into the one-line content of a chat text and wraps it in a font
 * style. ReadChatContent walks the blocks and fragments, sending text runs through textContent and
 * picture fragments through emoticonCode. ChatTextOf and FontStyleText then build the FONT wrapper
 * around the result.
 */
#include "ChatEditorText.h"

#include "Gbk.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

// "\eNNN" or "\ENNN" for a picture of an emoticon folder; empty otherwise.
QString emoticonCode(const QString& source)
{
    static const QRegularExpression number(QStringLiteral("^(\\d{1,3})\\.gif$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the last path segment, split on / or \, has to match: "C:/app/Emotions/12.gif" gives
    // "12.gif", the capture 12 and the code "\e112".
    const QString name = source.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    const QRegularExpressionMatch match = number.match(name);
    if (!match.hasMatch())
        return {};
    const bool vip = source.contains(QLatin1String("VIPEmotions"));
    // A VIPEmotions path also contains "Emotions", so it passes this test and takes the "\E"
    // marker.
    const bool standard = source.contains(QLatin1String("Emotions"), Qt::CaseInsensitive);
    if (!standard)
        return {};
    return QStringLiteral("%1%2").arg(vip ? QStringLiteral("\\E") : QStringLiteral("\\e"),
                                      QString::number(match.captured(1).toInt() + 100));
}

// A run of typed text as content: entities for &, < and >; one space for
// hard spaces and line breaks; "?" for what GBK cannot carry.
QString textContent(const QString& text)
{
    // One round trip through the codec tells whether every character fits.
    const bool allGbk = Gbk::decode(Gbk::encode(text)) == text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case 0x00A0:
        case 0x2028:
        case 0x2029:
        case u'\n':
        case u'\r':
            out += u' ';
            break;
        default:
            // Both halves of a surrogate pair are consumed, so the pair yields a single "?".
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += u'?';
                ++i;
            } else if (!allGbk && Gbk::decode(Gbk::encode(QString(c))) != QString(c)) {
                out += u'?';
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

} // namespace

QString ReadChatContent(const QTextDocument& document)
{
    QString content;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Paragraphs are joined with one space, so two blocks "a" and "b" read as "a b".
        if (block != document.begin())
            content += u' '; // a new paragraph continues the one line
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                content += textContent(fragment.text());
                continue;
            }
            // Equal pictures side by side share one fragment: one code per picture.
            const QString code = emoticonCode(format.toImageFormat().name());
            // Three equal pictures in a row form one fragment of three object replacement
            // characters and yield the code three times. A picture that is not an emoticon has an
            // empty code and adds nothing.
            const qsizetype pictures = fragment.text().count(QChar::ObjectReplacementCharacter);
            for (qsizetype i = 0; i < pictures; ++i)
                content += code;
        }
    }
    // Trimming drops the spaces left by leading or trailing empty paragraphs, so a document of
    // only line breaks reads as empty.
    return content.trimmed();
}

QString ChatTextOf(const QString& fontStyle, const QString& content)
{
    if (content.isEmpty())
        return {};
    return QStringLiteral("<FONT STYLE=\"%1\">%2</FONT>").arg(fontStyle, content);
}

QString FontStyleText(bool bold, bool italic, bool underline, const QString& name,
                      const QColor& colour, int pointSize)
{
    QString style = QStringLiteral("font:");
    if (bold)
        style += QLatin1String("bold ");
    if (italic)
        style += QLatin1String("italic ");
    // Bold 10-point 宋体 in black reads "font:bold 10pt 宋体; color=#000000".
    style +=
        QStringLiteral("%1pt %2; color=%3").arg(QString::number(pointSize), name, colour.name());
    if (underline)
        style += QLatin1String("; text-decoration:underline");
    return style;
}
