/*
 * Splits a link at its first colon into scheme and rest, and splits the rest at its first
 * underscore. It then fills only the fields the scheme uses; an unknown scheme leaves Kind::None.
 */
#include "ChatLinks.h"

namespace {

bool is(const QString& text, QLatin1String word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

ChatLink ParseChatLink(const QString& address)
{
    ChatLink link;
    const QString scheme = address.section(u':', 0, 0);
    const QString rest = address.section(u':', 1);
    const QString first = rest.section(u'_', 0, 0);
    const QString second = rest.section(u'_', 1);
    if (is(scheme, QLatin1String("id"))) {
        link.kind = ChatLink::Kind::User;
        // Only the part before a second colon is the number: "id:42:Bob" gives 42.
        link.number = rest.section(u':', 0, 0).toInt();
    } else if (is(scheme, QLatin1String("zb"))) {
        link.kind = ChatLink::Kind::Relay;
        link.relay = rest;
    } else if (is(scheme, QLatin1String("rm"))) {
        link.kind = ChatLink::Kind::Answer;
        link.number = second.toInt();
        link.agree = is(first, QLatin1String("agree"));
        // "rm:agree_123" gives number 123 with agree and answer true; an unknown action keeps the
        // number but leaves answer false.
        link.answer = link.agree || is(first, QLatin1String("refuse"));
    } else if (is(scheme, QLatin1String("mic")) || is(scheme, QLatin1String("mic1"))) {
        link.kind = is(scheme, QLatin1String("mic")) ? ChatLink::Kind::Watch
                                                     : ChatLink::Kind::WatchFromArrow;
        link.number = first.toInt();
        link.lineNumber = second.toInt();
    }
    return link;
}
