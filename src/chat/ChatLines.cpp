/*
 * Composes the HTML lines of the chat view: chat, whisper, enter and leave, microphone, dice,
 * loudspeaker, notice and gift lines. Most lines start from partyHeader, which places a party's
 * seal and user icon before an "id:" link around the escaped nick, and continue with FONT-wrapped
 * text. Chat texts pass through ExpandEmoticons, which turns "\eNNN" and "\ENNN" codes into
 * pictures. Picture paths come from cachedAppPath, whose cache is shared by every call and kept
 * behind a mutex.
 */
#include "ChatLines.h"

#include "AppPaths.h"
#include "Vocabulary.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

struct ResolvedPath
{
    QString path;
    bool exists = false;
};

// A file under the application directory, resolved once found: composing a
// line costs no file-system look-up after the first line that found it. A
// missing file is looked for again, so a picture installed later is shown.
ResolvedPath cachedAppPath(const QString& relative)
{
    // Both statics are shared by every call; the lock covers the look-up and the insert together.
    static QMutex mutex;
    static QHash<QString, QString> found;
    const QMutexLocker lock(&mutex);
    const auto known = found.constFind(relative);
    if (known != found.cend())
        return {*known, true};
    const QString path = AppPaths::appPath(relative);
    if (!QFileInfo::exists(path))
        return {path, false};
    found.insert(relative, path);
    return {path, true};
}

// One pass of emoticon expansion for the marker ("\e" or "\E") and folder.
QString expandPass(const QString& text, const QString& marker, const QString& folder)
{
    QString output;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0)
            break;
        output += text.mid(from, at - from);
        // Up to three characters after the marker are read as the number. "\e107" gives n 107 and
        // Emotions/7.gif, while "\e050" and "\eab1" stay as written.
        const QString digits = text.mid(at + 2, 3);
        bool ok = false;
        const int n = digits.toInt(&ok);
        // At the end of the text the code may be shorter than five characters; from advances by
        // its real length, so it stays within the text.
        const QString code = text.mid(at, 5);
        if (ok && n >= 101) {
            output +=
                QStringLiteral("<img src=\"%1/%2.gif\">")
                    .arg(cachedAppPath(folder).path.toHtmlEscaped(), QString::number(n - 100));
        } else {
            output += code;
        }
        from = at + code.size();
    }
    return output + text.mid(from);
}

QString partyHeader(const ChatParty& party, bool withId,
                    const QString& linkClass = QStringLiteral("nickrgb"))
{
    const QString nick = NickHtml(party.nickName);
    // One pass: no substituted text is read for markers again.
    const QString label =
        withId ? QStringLiteral("%1(%2)").arg(nick, QString::number(party.id)) : nick;
    return QStringLiteral("%1%2<a href=\"id:%3:%4\" class=\"%5\">%6</a>")
        .arg(SealImageHtml(party.sealNumber), UserIconHtml(party.userType, party.userLevel),
             QString::number(party.id), nick, linkClass, label);
}

} // namespace

QString SystemMessageHtml(const QString& text)
{
    // The text is inserted as given, so callers escape what they pass in.
    return QStringLiteral("<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT>"
                          "<FONT STYLE=\"color: black\">%1</FONT>")
        .arg(text);
}

QString ExpandEmoticons(const QString& chatText)
{
    // The "\e" pass runs first and the "\E" pass reads its output. The two markers differ only in
    // case and indexOf is case-sensitive, so each pass matches only its own codes.
    return expandPass(expandPass(chatText, QStringLiteral("\\e"), QStringLiteral("Emotions")),
                      QStringLiteral("\\E"), QStringLiteral("VIPEmotions"));
}

QString FilterWords(const QString& text, const QStringList& words)
{
    QString result = text;
    for (const QString& word : words) {
        // Empty words are skipped. Words apply in list order to the text already replaced, and
        // matching is case-sensitive, so "abc" with the word "b" gives "a***c".
        if (!word.isEmpty())
            result.replace(word, QStringLiteral("***"), Qt::CaseSensitive);
    }
    return result;
}

QString UserIconHtml(int userType, int userLevel)
{
    int code = 0;
    // A level from 1030 to 1096, or equal to 2025 or 2030, is kept, but any listed type overrides
    // it. Type 25 with level 1050 gives Dat/25.gif, type 1 with level 1050 gives Dat/1050.gif, and
    // type 1 with level 5 gives no icon.
    if ((userLevel >= 1030 && userLevel <= 1096) || userLevel == 2025 || userLevel == 2030)
        code = userLevel;
    switch (userType) {
    case 25:
    case 49:
    case 50:
    case 70:
    case 80:
    case 100:
    case 200:
    case 235:
    case 255:
        code = userType;
        break;
    default:
        break;
    }
    if (code == 0)
        return {};
    const ResolvedPath icon = cachedAppPath(QStringLiteral("Dat/%1.gif").arg(code));
    // No tag is written for an icon file that is not installed.
    if (!icon.exists)
        return {};
    return QStringLiteral("<img src=\"%1\">").arg(icon.path.toHtmlEscaped());
}

QString SealImageHtml(int sealNumber)
{
    // A negative seal number means no seal. Otherwise only the last three digits pick the file, so
    // 1234 uses Seal/234.png, and the tag is written without checking that the file exists.
    if (sealNumber < 0)
        return {};
    return QStringLiteral("<img src=\"%1\">")
        .arg(cachedAppPath(QStringLiteral("Seal/%1.png").arg(sealNumber % 1000))
                 .path.toHtmlEscaped());
}

QString NickHtml(const QString& nickName)
{
    QString text = nickName;
    // Only the text before the first CRLF is shown, so "ab\r\ncd" becomes "ab"; a lone line feed
    // is kept.
    const qsizetype lineEnd = text.indexOf(QLatin1String("\r\n"));
    if (lineEnd >= 0)
        text.truncate(lineEnd);
    return text.toHtmlEscaped(); // &, <, > and "
}

QString ChatLineHtml(const ChatParty& sender, const ChatParty& receiver, const QString& content)
{
    // A receiver id of 0 addresses everybody; any other id names the receiver, who is shown
    // without an id.
    if (receiver.id != 0) {
        return partyHeader(sender, true) + QStringLiteral("<FONT class=\"nickrgb\"> 对 </FONT>") +
               partyHeader(receiver, false) +
               QStringLiteral("<FONT class=\"nickrgb\"> 说: </FONT>") + content;
    }
    return partyHeader(sender, true) +
           QStringLiteral(
               "<FONT class=\"nickrgb\"> 对 大家 </FONT><FONT class=\"nickrgb\"> 说: </FONT>") +
           content;
}

QString IncomingChatHtml(const ChatParty& sender, const ChatParty& receiver,
                         const QString& chatText, bool whisper, const QTime& time)
{
    const QString content =
        ExpandEmoticons(chatText) + '(' + time.toString(QStringLiteral("hh:mm:ss")) + ')';
    if (!whisper)
        return ChatLineHtml(sender, receiver, content);
    // A whisper names only the sender, with its link and text in the "red" class.
    return partyHeader(sender, true, QStringLiteral("red")) +
           QStringLiteral("<FONT class=\"red\"> 悄悄对您说: </FONT>") + content;
}

QString EnterLeaveHtml(const ChatParty& user, bool entering, bool relayLink)
{
    QString line = partyHeader(user, true) +
                   (entering ? QStringLiteral("<FONT class=\"nickrgb\"> 进入房间</FONT>")
                             : QStringLiteral("<FONT class=\"nickrgb\"> 离开房间</FONT>"));
    // The relay link is offered only on entering, and it carries the user id.
    if (entering && relayLink)
        line += QStringLiteral(" <a href=\"zb:enterroom_%1\">[转播]</a>").arg(user.id);
    return line;
}

QString PrivateMicOpenedHtml(const ChatParty& holder, int micMode, int lineNumber)
{
    // The mic mode name is escaped, and the link carries the holder id and the line number as
    // "mic:<id>_<line>".
    return partyHeader(holder, true) + QStringLiteral("<FONT class=\"nickrgb\"> 上了%1，</FONT>"
                                                      "<a href=\"mic:%2_%3\">视频连接</a>")
                                           .arg(GetMicModeName(micMode).toHtmlEscaped(),
                                                QString::number(holder.id),
                                                QString::number(lineNumber));
}

QStringList MicAnswerLinks(int32_t viewer)
{
    return {QStringLiteral("rm:agree_%1").arg(viewer), QStringLiteral("rm:refuse_%1").arg(viewer)};
}

QString MicArrowName(int lineNumber)
{
    return QStringLiteral("need_arrow_%1").arg(lineNumber);
}

QString MicConsentAskedHtml(const ChatParty& viewer)
{
    // The hrefs come from MicAnswerLinks, agree first and refuse second, inside a span named
    // "action_" followed by the viewer id.
    const QStringList links = MicAnswerLinks(viewer.id);
    return partyHeader(viewer, true) +
           QStringLiteral("<FONT class=\"nickrgb\"> 请求连接您的私麦：</FONT>"
                          "<span id=\"action_%1\"><a href=\"%2\">同意</a> "
                          "<a href=\"%3\">拒绝</a></span>")
               .arg(QString::number(viewer.id), links[0], links[1]);
}

QString MicConsentGivenHtml(const ChatParty& holder, int lineNumber)
{
    // The arrow picture's id comes from MicArrowName for the same line number.
    return QStringLiteral("<img id=\"%1\" src=\"%2\">")
               .arg(MicArrowName(lineNumber),
                    cachedAppPath(QStringLiteral("Dat/arrow.gif")).path.toHtmlEscaped()) +
           partyHeader(holder, true) +
           QStringLiteral("<FONT class=\"nickrgb\"> 同意了您的私麦连接请求，</FONT>"
                          "<a href=\"mic1:%1_%2\">点击连接</a>")
               .arg(QString::number(holder.id), QString::number(lineNumber));
}

QString DiceLineHtml(const ChatParty& user, int points)
{
    return partyHeader(user, true) +
           QStringLiteral("<FONT class=\"nickrgb\"> 掷出了 </FONT>"
                          "<FONT STYLE=\"FONT:bold; color: red\">%1</FONT>"
                          "<FONT class=\"nickrgb\"> 点</FONT>")
               .arg(points);
}

QString LoudspeakerLineHtml(const ChatParty& sender, const QString& chatText, const QTime& time)
{
    return partyHeader(sender, true) + QStringLiteral("<FONT class=\"nickrgb\"> 说: </FONT>") +
           ExpandEmoticons(chatText) + '(' + time.toString(QStringLiteral("hh:mm:ss")) + ')';
}

QString TempNoticeHtml(const ChatParty& sender, const QString& chatText)
{
    return QStringLiteral("<FONT STYLE=\"FONT:bold; color: red\">【临时公告】</FONT>") +
           partyHeader(sender, true) + QStringLiteral("<FONT class=\"nickrgb\">：</FONT>") +
           ExpandEmoticons(chatText);
}

namespace {

QString giftAmount(const GiftLineParts& parts)
{
    // Quantity, unit and name run together, followed by a cheque in 万金币 when it is positive:
    // quantity 3 with cheque 10 gives "3<unit><name>(10万金币)".
    QString amount = QStringLiteral("%1%2%3").arg(parts.quantity).arg(parts.unit, parts.name);
    if (parts.cheque > 0)
        amount += QStringLiteral("(%1万金币)").arg(parts.cheque);
    return amount;
}

// The message after the gift, escaped; nothing without one.
QString giftMessageHtml(const GiftLineParts& parts)
{
    return parts.message.isEmpty() ? QString()
                                   : QStringLiteral(" <FONT STYLE=\"color: blue\">赠言：%1</FONT>")
                                         .arg(parts.message.toHtmlEscaped());
}

QString giftPicture(int gift)
{
    const ResolvedPath picture = cachedAppPath(QStringLiteral("GiftItem/%1.bmp").arg(gift, 3));
    // A gift whose picture file is missing is shown without a picture.
    return picture.exists ? QStringLiteral("<img src=\"%1\">").arg(picture.path.toHtmlEscaped())
                          : QString();
}

} // namespace

QString GiftLineText(const GiftLineParts& parts)
{
    // This is plain text with no escaping; GiftLineHtml escapes it when it becomes the relay link.
    QString text =
        QStringLiteral("%1(%2) 送给 %3(%4) %5")
            .arg(parts.sender.nickName, QString::number(parts.sender.id), parts.receiver.nickName,
                 QString::number(parts.receiver.id), giftAmount(parts));
    if (!parts.message.isEmpty())
        text += QStringLiteral(" 赠言：") + parts.message;
    return text;
}

QString GiftLineHtml(const GiftLineParts& parts, bool relayLink, const QTime& time)
{
    QString line = partyHeader(parts.sender, true) +
                   QStringLiteral("<FONT class=\"nickrgb\"> 送给 </FONT>") +
                   partyHeader(parts.receiver, true) +
                   QStringLiteral(" <FONT STYLE=\"color: red\">%1</FONT>")
                       .arg(giftAmount(parts).toHtmlEscaped()) +
                   giftPicture(parts.gift) + giftMessageHtml(parts) + u'(' +
                   time.toString(QStringLiteral("hh:mm:ss")) + u')';
    if (relayLink) {
        // The relay link carries the whole plain gift line, escaped, in its href.
        line += QStringLiteral(" <a href=\"zb:recvgift_%1\">[转播]</a>")
                    .arg(GiftLineText(parts).toHtmlEscaped());
    }
    return line;
}

QString GiftPromptHtml(const GiftLineParts& parts)
{
    // The sender's nick and the amount are escaped here because SystemMessageHtml adds nothing of
    // its own.
    return SystemMessageHtml(QStringLiteral("%1(%2) 送给您 %3")
                                 .arg(NickHtml(parts.sender.nickName),
                                      QString::number(parts.sender.id),
                                      giftAmount(parts).toHtmlEscaped()) +
                             giftPicture(parts.gift));
}

QString TopGiftHtml(const GiftLineParts& parts)
{
    return SystemMessageHtml(
        QStringLiteral("恭喜 %1(%2) 送给 %3(%4) %5！")
            .arg(NickHtml(parts.sender.nickName), QString::number(parts.sender.id),
                 NickHtml(parts.receiver.nickName), QString::number(parts.receiver.id),
                 giftAmount(parts).toHtmlEscaped()) +
        giftPicture(parts.gift));
}

QString WorldGiftTipHtml(const GiftLineParts& parts, int32_t room, const QTime& time)
{
    // This uses the same layout as GiftLineHtml, adding the room number and leaving out the relay
    // link.
    return QStringLiteral("<FONT STYLE=\"color: #C00000\">【世界道具】</FONT>") +
           partyHeader(parts.sender, true) +
           QStringLiteral("<FONT class=\"nickrgb\"> 在%1房间送给 </FONT>").arg(room) +
           partyHeader(parts.receiver, true) +
           QStringLiteral(" <FONT STYLE=\"color: red\">%1</FONT>")
               .arg(giftAmount(parts).toHtmlEscaped()) +
           giftPicture(parts.gift) + giftMessageHtml(parts) + u'(' +
           time.toString(QStringLiteral("hh:mm:ss")) + u')';
}

QString LuckyWinHtml(const ChatParty& winner, const QString& giftName, int multiple, int64_t gold)
{
    return SystemMessageHtml(QStringLiteral("恭喜 %1(%2) 送出的%3中了%4倍大奖，获得%5金币！")
                                 .arg(NickHtml(winner.nickName), QString::number(winner.id),
                                      giftName.toHtmlEscaped(), QString::number(multiple),
                                      QString::number(gold)));
}

QString ColorToHtml(uint32_t colour)
{
    // A Windows colour 0x00BBGGRR becomes #rrggbb: 0x000000FF, red in that layout, gives
    // "#ff0000", and 0x00FF0000 gives "#0000ff".
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    return QStringLiteral("#%1").arg((red << 16) | (green << 8) | blue, 6, 16, QLatin1Char('0'));
}

QString OwnMessageLine(OwnLineKind kind, int32_t targetId, const QString& targetNick,
                       const QString& chatText, const QStringList& filterWords, const QTime& time)
{
    const QString nick = NickHtml(targetNick);
    // The id follows the nick only for a positive target id; ToEverybody uses neither.
    const QString label =
        targetId > 0 ? QStringLiteral("%1(%2)").arg(nick, QString::number(targetId)) : nick;
    QString header;
    switch (kind) {
    case OwnLineKind::ToEverybody:
        header = QStringLiteral("<FONT class=\"nickrgb\">您 对 大家 说:</FONT> ");
        break;
    case OwnLineKind::ToOne:
        header = QStringLiteral("<FONT class=\"nickrgb\">您 对 </FONT><a href=\"id:%1:%2\" "
                                "class=\"nickrgb\">%3</a><FONT class=\"nickrgb\"> 说:</FONT> ")
                     .arg(QString::number(targetId), nick, label);
        break;
    case OwnLineKind::Whisper:
        header = QStringLiteral("<FONT class=\"red\">您 对 </FONT><a href=\"id:%1:%2\" "
                                "class=\"red\">%3</a><FONT class=\"red\"> 悄悄说: </FONT>")
                     .arg(QString::number(targetId), nick, label);
        break;
    }
    // Filtering runs on the raw chat text before emoticons expand, so filter words match the typed
    // codes and never the generated tags. Unlike the other lines here, this one ends with <BR>.
    return header + ExpandEmoticons(FilterWords(chatText, filterWords)) + '(' +
           time.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(")<BR>");
}
