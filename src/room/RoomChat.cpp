/*
 * Decides for each text the room shows whether it is dropped, whether it is filtered and which
 * view it goes to, then emits it to the window. RouteText holds the rule as a free function, and
 * RoomChat applies it with its filter list and mask query and reports the result through signals.
 * ChatFrameNotice bypasses the rule, so its text is never masked, filtered or written to the debug
 * log.
 */
#include "RoomChat.h"

#include "DebugLog.h"

namespace {

const QString LineBreak = QStringLiteral("<BR>");

// The mask category that hides a public kind; -1 for kinds never masked.
int publicMask(int kind)
{
    // Kind 1 maps to mask 0, kind 3 to mask 2 and kind 4 to mask 3; kinds 0, 2 and any other give
    // -1.
    switch (kind) {
    case 1:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

} // namespace

RoutedText RouteText(const QString& html, bool isPublic, int kind, const QStringList& filterWords,
                     const std::function<bool(int)>& masked)
{
    // An empty masked function or a negative category counts as not masked.
    const auto isMasked = [&masked](int category) {
        return category >= 0 && masked && masked(category);
    };
    // Private texts are masked only for kind 2; for example, a public kind 3 with mask 2 set
    // yields View::None.
    if (isPublic ? isMasked(publicMask(kind)) : (kind == 2 && isMasked(1)))
        return {};
    const QString text = kind != 0 ? FilterWords(html, filterWords) : html;
    return {isPublic ? RoutedText::View::Public : RoutedText::View::Private, text + LineBreak};
}

RoomChat::RoomChat(const QStringList& filterWords, MaskQuery masked, QObject* parent)
    : QObject(parent), m_filterWords(filterWords), m_masked(std::move(masked))
{
}

void RoomChat::ShowText(const QString& html, bool isPublic, int kind)
{
    const RoutedText routed = RouteText(html, isPublic, kind, m_filterWords, m_masked);
    if (routed.view == RoutedText::View::None)
        return;
    if (routed.view == RoutedText::View::Public)
        emit publicHtml(routed.html);
    else
        emit privateHtml(routed.html, true);
    WriteDebugLine(routed.html);
}

void RoomChat::SystemMessage(const QString& text)
{
    ShowText(SystemMessageHtml(text), false, 0);
}

void RoomChat::ChatFrameNotice(const QString& text)
{
    emit privateHtml(SystemMessageHtml(text) + LineBreak, false);
}

void RoomChat::ColourWord(const ColourWordLine& line)
{
    if (!m_colourWords)
        return;
    // The line goes out as public kind 1, so mask 0 hides it and the filter words apply.
    const std::optional<QString> word = m_colourWords(ColorWordNumber(line.word));
    if (!word)
        return;
    ShowText(ChatLineHtml(line.from, line.to, *word), true, 1);
}

void RoomChat::AutoReplyRequest(int32_t uid, const QString& nickName)
{
    emit autoReplyRequested(uid, nickName);
}

void RoomChat::Shake()
{
    emit shakeRequested();
}
