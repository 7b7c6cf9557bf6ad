/*
 * Sorts a client's chat line into a coloured-word code, an accepted chat text or a refusal, and
 * measures an accepted text's content in GBK bytes. Both public functions go through chatContent.
 * It matches the single outer FONT element, checks its style attribute with isStyle, which checks
 * each semicolon-separated declaration through isStyleDeclaration, and checks the inner text with
 * isContent. Nothing is kept between calls except the compiled patterns.
 */
#include "ChatTextRules.h"

#include "ChatFontName.h"
#include "Gbk.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

// Counted in UTF-16 code units (QString::size), not in the GBK bytes that ChatContentBytes
// reports.
constexpr qsizetype MaximumContent = 1000;

bool isStyleDeclaration(const QString& declaration)
{
    // A font: optional bold and italic, a size in points, and a family name
    // the font box could have offered.
    static const QRegularExpression font(
        QStringLiteral("^font\\s*:\\s*(bold\\s+)?(italic\\s+)?\\d{1,3}pt\\s+(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Accepts ":" or "=" and exactly six hex digits, so "color=#FF00aa" passes but the short form
    // "#fff" is refused.
    static const QRegularExpression colour(QStringLiteral("^color\\s*[:=]\\s*#[0-9a-f]{6}$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decoration(
        QStringLiteral("^text-decoration\\s*:\\s*(underline|none)$"),
        QRegularExpression::CaseInsensitiveOption);
    // All patterns are anchored at both ends, so the whole trimmed declaration must fit one of
    // them; a font passes only when its captured family name also passes IsAcceptedFontName.
    if (const auto match = font.match(declaration); match.hasMatch())
        return IsAcceptedFontName(match.captured(3));
    return colour.match(declaration).hasMatch() || decoration.match(declaration).hasMatch();
}

bool isStyle(const QString& style)
{
    // Empty and blank parts are skipped, so a trailing ";" or a doubled ";;" does no harm.
    const QStringList declarations = style.split(';');
    bool any = false;
    for (const QString& part : declarations) {
        const QString declaration = part.trimmed();
        if (declaration.isEmpty())
            continue;
        if (!isStyleDeclaration(declaration))
            return false;
        any = true;
    }
    // A style of nothing but separators or spaces has no declaration and is refused.
    return any;
}

bool isContent(const QString& content)
{
    // Whitespace-only content is refused, as is content longer than the limit.
    if (content.trimmed().isEmpty() || content.size() > MaximumContent)
        return false;
    static const QRegularExpression reference(
        QStringLiteral("&(#\\d{1,7}|#x[0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        // Raw angle brackets are refused, so no tag can be nested inside the content; control
        // characters, line breaks among them, are refused too, which keeps the content on one
        // line.
        if (c == '<' || c == '>' || c.category() == QChar::Other_Control)
            return false;
        if (c == '&') {
            // The match is anchored at the '&', so the reference must start exactly there; "&amp;"
            // matches 5 characters, i moves on 4 and the loop's increment lands past the ';'. A
            // bare '&' is refused.
            const auto match = reference.match(content, i, QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                return false;
            i += match.capturedLength() - 1;
        }
    }
    return true;
}

// The content of a chat text, or nothing when the text is none.
std::optional<QString> chatContent(const QString& text)
{
    // The style group cannot hold quotes or angle brackets; the greedy content group runs to the
    // last closing tag, and any inner tag is then caught by isContent.
    static const QRegularExpression chat(QStringLiteral("^<FONT STYLE=\"([^\"<>]*)\">(.*)</FONT>$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const auto match = chat.match(text);
    if (!match.hasMatch() || !isStyle(match.captured(1)) || !isContent(match.captured(2)))
        return std::nullopt;
    return match.captured(2);
}

} // namespace

ChatTextForm ClassifyChatText(const QString& text)
{
    // Checked first and case-sensitively: a backslash, "ColorWord" and one to three digits,
    // nothing else.
    static const QRegularExpression colourWord(QStringLiteral("^\\\\ColorWord\\d{1,3}$"));
    if (colourWord.match(text).hasMatch())
        return ChatTextForm::ColourWord;
    return chatContent(text) ? ChatTextForm::Chat : ChatTextForm::Refused;
}

int ChatContentBytes(const QString& text)
{
    const std::optional<QString> content = chatContent(text);
    // A coloured-word text fails chatContent as well, so it also gives -1.
    return content ? static_cast<int>(Gbk::byteLength(*content)) : -1;
}
