#include "RoomSettingsRules.h"

#include "ChatFontName.h"
#include "Gbk.h"
#include "TextUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int GiftSpeeds[] = {200, 100, 66, 40, 20};
const char* const ShapeWords[] = {"normal", "bold", "italic"};
constexpr qsizetype StyleLength = 100; // what a stored welcome keeps after its marker

bool isSize(int size)
{
    return std::find(std::begin(WelcomeSizes), std::end(WelcomeSizes), size) !=
           std::end(WelcomeSizes);
}

// ---- notices ----

const QStringList AllowedElements{"font",   "b",       "i",     "u",  "br", "p", "span", "div",
                                  "center", "marquee", "table", "tr", "td", "a", "img"};
const QStringList AllowedAttributes{"color",  "size", "face", "align", "width",
                                    "height", "href", "src",  "style"};
const QStringList AllowedStyles{"font",       "font-family", "font-size",        "font-weight",
                                "font-style", "color",       "background-color", "text-align"};

bool allowedLink(const QString& value)
{
    const QString link = value.trimmed().toLower();
    return link.startsWith(QLatin1String("http://")) ||
           link.startsWith(QLatin1String("https://")) || link.startsWith(QLatin1String("id:"));
}

// A picture of the installation: a relative path, no scheme, no host.
bool allowedPicture(const QString& value)
{
    const QString path = value.trimmed();
    return !path.isEmpty() && !path.contains(u':') && !path.startsWith(u'/') &&
           !path.startsWith(u'\\');
}

bool allowedStyle(const QString& value)
{
    for (const QString& part : value.split(u';')) {
        const QString declaration = part.trimmed();
        if (declaration.isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(u':');
        if (colon <= 0 || !AllowedStyles.contains(declaration.left(colon).trimmed().toLower()))
            return false;
    }
    return true;
}

bool allowedAttribute(const QString& name, const QString& value)
{
    if (!AllowedAttributes.contains(name))
        return false;
    // Character references would hide a scheme or "url(" from these checks.
    if (value.contains(u'<') || value.contains(u'>') || value.contains(QLatin1String("&#")) ||
        (name == QLatin1String("style") && value.contains(u'&')))
        return false;
    if (name == QLatin1String("href"))
        return allowedLink(value);
    if (name == QLatin1String("src"))
        return allowedPicture(value);
    if (name == QLatin1String("style"))
        return allowedStyle(value);
    return true;
}

// One tag's text between "<" and ">".
bool allowedTag(const QString& tag)
{
    qsizetype at = 0;
    const qsizetype size = tag.size();
    const bool closing = at < size && tag[at] == u'/';
    if (closing)
        ++at;
    const qsizetype nameStart = at;
    while (at < size && tag[at].isLetterOrNumber() && tag[at].unicode() < 128)
        ++at;
    const QString name = tag.mid(nameStart, at - nameStart).toLower();
    if (!AllowedElements.contains(name))
        return false;
    if (closing)
        return tag.mid(at).trimmed().isEmpty();
    while (true) {
        while (at < size && tag[at].isSpace())
            ++at;
        if (at >= size || (tag[at] == u'/' && tag.mid(at + 1).trimmed().isEmpty()))
            return true;
        const qsizetype attributeStart = at;
        while (at < size && (tag[at].isLetterOrNumber() || tag[at] == u'-') &&
               tag[at].unicode() < 128)
            ++at;
        if (at == attributeStart)
            return false;
        const QString attribute = tag.mid(attributeStart, at - attributeStart).toLower();
        while (at < size && tag[at].isSpace())
            ++at;
        QString value;
        if (at < size && tag[at] == u'=') {
            ++at;
            while (at < size && tag[at].isSpace())
                ++at;
            if (at < size && (tag[at] == u'"' || tag[at] == u'\'')) {
                const QChar quote = tag[at];
                const qsizetype end = tag.indexOf(quote, at + 1);
                if (end < 0)
                    return false;
                value = tag.mid(at + 1, end - at - 1);
                at = end + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < size && !tag[at].isSpace())
                    ++at;
                value = tag.mid(valueStart, at - valueStart);
            }
        }
        if (!allowedAttribute(attribute, value))
            return false;
    }
}

} // namespace

bool MayEditRoomSettings(int userType)
{
    const int type = userType & 0xFF;
    return type == 49 || type == 50 || type == 235 || type == 255;
}

RoomSettingsRights RoomSettingsRightsOf(int userType, int userLevel)
{
    const int type = userType & 0xFF;
    // The high VIP levels and the city ranks keep their hands off the owners, name and password.
    const bool restricted = userLevel == 1060 || userLevel == 1070 || userLevel == 1080 ||
                            userLevel == 1090 || userLevel == 1095 || type == 100 || type == 200;
    RoomSettingsRights rights;
    rights.nameAndPassword = !restricted;
    rights.viceOwners12 = !restricted && type >= 50;
    rights.master = type == 255;
    return rights;
}

bool IsGiftSpeed(int speed)
{
    return std::find(std::begin(GiftSpeeds), std::end(GiftSpeeds), speed) != std::end(GiftSpeeds);
}

int GiftSpeedItem(int speed)
{
    if (speed >= 200)
        return 0;
    if (speed >= 68)
        return 1;
    if (speed >= 41)
        return 2;
    if (speed >= 21)
        return 3;
    return 4;
}

int GiftSpeedOfItem(int item)
{
    return item >= 0 && item < static_cast<int>(std::size(GiftSpeeds)) ? GiftSpeeds[item] : 0;
}

QString WelcomeStyleText(const WelcomeStyle& style)
{
    const int shape = std::clamp(style.shape, 0, 2);
    return QStringLiteral("font:%1 %2pt %3;color:#%4")
        .arg(QLatin1String(ShapeWords[shape]))
        .arg(style.size)
        .arg(style.font)
        .arg(QStringLiteral("%1%2%3")
                 .arg(style.colour.red(), 2, 16, QLatin1Char('0'))
                 .arg(style.colour.green(), 2, 16, QLatin1Char('0'))
                 .arg(style.colour.blue(), 2, 16, QLatin1Char('0')));
}

WelcomeStyle ReadWelcomeStyle(const QString& text)
{
    WelcomeStyle style;
    const qsizetype colour = text.indexOf(QLatin1String("color:"));
    if (colour < 0)
        return style; // nothing readable: the defaults, blue among them
    const QColor read(text.mid(colour + 6, 7));
    if (read.isValid() && text.mid(colour + 6, 1) == QLatin1String("#"))
        style.colour = read;

    // The font name runs from "pt " to the declaration's end.
    const qsizetype pt = text.indexOf(QLatin1String("pt "));
    if (pt >= 0) {
        const qsizetype end = text.indexOf(u';', pt);
        const QString name = text.mid(pt + 3, end < 0 ? -1 : end - pt - 3).trimmed();
        if (!name.isEmpty())
            style.font = name;
    }

    const qsizetype colon = text.indexOf(u':');
    const QChar letter = colon >= 0 && colon + 1 < text.size() ? text[colon + 1] : QChar();
    style.shape = letter == u'b' ? 1 : letter == u'i' ? 2 : 0;

    // The size stands between the shape word and "pt".
    qsizetype at = colon + 1;
    while (at < text.size() && text[at].isLetter())
        ++at;
    const qsizetype sizeEnd = text.indexOf(QLatin1String("pt"), at);
    bool ok = false;
    const int size = sizeEnd < 0 ? 0 : text.mid(at, sizeEnd - at).trimmed().toInt(&ok);
    style.size = ok && isSize(size) ? size : 9;
    return style;
}

bool IsWelcomeStyleText(const QString& text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("font:(normal|bold|italic) (\\d{1,2})pt ([^;]+);color:#[0-9a-f]{6}")));
    const QRegularExpressionMatch match = form.match(text);
    return match.hasMatch() && isSize(match.captured(2).toInt()) &&
           IsAcceptedFontName(match.captured(3));
}

WelcomeParts SplitWelcome(const QString& welcome)
{
    WelcomeParts parts;
    const qsizetype marker = welcome.lastIndexOf(WelcomeStyleMarker);
    if (marker < 0) {
        parts.body = welcome;
        return parts;
    }
    parts.body = welcome.left(marker);
    parts.style = welcome.mid(marker + WelcomeStyleMarker.size(), StyleLength);
    parts.styled = true;
    return parts;
}

QString JoinWelcome(const QString& memo, const QString& styleText)
{
    // A memo of this toolkit ends its lines with "\n" alone.
    const qsizetype lineEnd = memo.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    QString body = HtmlFirstLine(lineEnd < 0 ? memo : memo.left(lineEnd));
    // A pasted tab or other control character would have the room refuse the greeting.
    for (QChar& c : body) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    if (body.trimmed().isEmpty())
        return {};
    return body + WelcomeStyleMarker + styleText;
}

bool FitsBudget(const QString& text, int budgetBytes)
{
    return Gbk::byteLength(text) <= budgetBytes;
}

bool IsAllowedNoticeHtml(const QString& html)
{
    const QString lower = html.toLower();
    if (lower.contains(QLatin1String("url(")) || lower.contains(QLatin1String("javascript:")) ||
        lower.contains(QLatin1String("expression(")))
        return false;
    for (qsizetype at = 0; at < html.size(); ++at) {
        const QChar c = html[at];
        if (c == u'>')
            return false; // a ">" outside a tag
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
        if (c != u'<')
            continue;
        const qsizetype end = html.indexOf(u'>', at + 1);
        const qsizetype nextOpen = html.indexOf(u'<', at + 1);
        if (end < 0 || (nextOpen >= 0 && nextOpen < end) ||
            !allowedTag(html.mid(at + 1, end - at - 1)))
            return false;
        at = end;
    }
    return true;
}
