#pragma once

// The HTML fragments of chat lines: system messages, emoticon codes turned
// into pictures, the filter words, user icons, seal pictures, the header of
// a coloured-word line and the user's own lines. Plain functions without
// widgets, shared by the chat views and the room engine. Pictures are
// addressed by absolute paths under the application directory.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// "【系统消息】" in bold, then the text (not escaped: callers pass HTML).
QString SystemMessageHtml(const QString& text);

// Emoticon codes "\eNNN" (standard set, folder "Emotions") and "\ENNN" (VIP
// set, folder "VIPEmotions") with NNN from 101 become pictures NNN - 100;
// other codes and all other text stay as they are.
QString ExpandEmoticons(const QString& chatText);

// Every occurrence of every word of the list replaced by "***", words in
// list order, letter case kept.
QString FilterWords(const QString& text, const QStringList& words);

// The type or level icon from the folder "Dat" ("<code>.gif"), the type
// icon before the level icon; empty when there is none or its file is missing.
QString UserIconHtml(int userType, int userLevel);

// The seal picture "Seal/<number % 1000>.png"; empty for a negative number.
QString SealImageHtml(int sealNumber);

// A nickname made safe for text and attribute context: its first line, with
// &, <, > and " as entities.
QString NickHtml(const QString& nickName);

struct ChatParty
{
    int32_t id = 0;
    QString nickName;
    int userType = 0;
    int userLevel = 0;
    int sealNumber = -1;
};

// The header of a coloured-word line and its content: "<sender> 对 <receiver>
// 说: content", or "对 大家" when the receiver's ID is 0.
QString ChatLineHtml(const ChatParty& sender, const ChatParty& receiver, const QString& content);

// A Windows colour value (0x00BBGGRR) as "#rrggbb".
QString ColorToHtml(uint32_t colour);

// Another user's line as the room engine delivers it: the header of
// ChatLineHtml, or for a whisper "<sender> 悄悄对您说:" in red, then the chat
// text with its emoticons expanded and the time in parentheses.
QString IncomingChatHtml(const ChatParty& sender, const ChatParty& receiver,
                         const QString& chatText, bool whisper, const QTime& time);

// "<user>(id) 进入房间" or "离开房间"; with relayLink, an entering line ends
// with the "zb:enterroom_<id>" link that relays it as a temporary notice.
QString EnterLeaveHtml(const ChatParty& user, bool entering, bool relayLink);

// Private microphones. lineNumber makes the links and the arrow of one line
// its own. To everybody else: "<user>(id) 上了<mode name>，" and the link
// "mic:<id>_<n>" "视频连接" that watches it.
QString PrivateMicOpenedHtml(const ChatParty& holder, int micMode, int lineNumber);
// To the holder of a microphone that needs consent: "<viewer>(id)
// 请求连接您的私麦：" and the element "action_<id>" holding the links
// "rm:agree_<id>" "同意" and "rm:refuse_<id>" "拒绝".
QString MicConsentAskedHtml(const ChatParty& viewer);
// To the viewer the holder agreed to: the animated arrow "Dat/arrow.gif"
// named "need_arrow_<n>", "<holder>(id) 同意了您的私麦连接请求，" and the link
// "mic1:<id>_<n>" "点击连接".
QString MicConsentGivenHtml(const ChatParty& holder, int lineNumber);
// The addresses of the two answer links of the viewer's request.
QStringList MicAnswerLinks(int32_t viewer);
// The name of the consent arrow of line n.
QString MicArrowName(int lineNumber);

// "<user>(id) 掷出了 N 点", the dice line the room shows everybody.
QString DiceLineHtml(const ChatParty& user, int points);

// A loudspeaker line: the sender's linked nickname and number, the chat text
// with its emoticons expanded, the time in parentheses.
QString LoudspeakerLineHtml(const ChatParty& sender, const QString& chatText, const QTime& time);

// A temporary notice: "【临时公告】" in red bold, the sender's linked nickname
// and number, the chat text with its emoticons expanded.
QString TempNoticeHtml(const ChatParty& sender, const QString& chatText);

// What a gift line tells: who gave whom how many of which gift.
struct GiftLineParts
{
    ChatParty sender;
    ChatParty receiver;
    int32_t gift = 0;
    int32_t quantity = 0;
    QString unit;
    QString name;
    int32_t cheque = 0; // a cheque's amount in 万; 0 for other gifts
    QString message;    // the sender's message, plain text
};

// The plain text of a gift line: "sender(id) 送给 receiver(id) N unit name",
// a cheque's "(N万金币)" and the message after "赠言：".
QString GiftLineText(const GiftLineParts& parts);

// The gift line of the public view: both parties linked with their icons
// and seals, the quantity, unit, name and the gift's picture
// ("GiftItem/%3d.bmp"), the time; with relayLink a "[转播]" link that relays
// the line's plain text ("zb:recvgift_" + text).
QString GiftLineHtml(const GiftLineParts& parts, bool relayLink, const QTime& time);

// The receiver's prompt: "sender(id) 送给您 N unit name".
QString GiftPromptHtml(const GiftLineParts& parts);

// The room's announcement of a top-priced gift.
QString TopGiftHtml(const GiftLineParts& parts);

// A world gift's tip in the loudspeaker view of every room.
QString WorldGiftTipHtml(const GiftLineParts& parts, int32_t room, const QTime& time);

// A lucky gift's win: who, the gift, the multiple and the gold.
QString LuckyWinHtml(const ChatParty& winner, const QString& giftName, int multiple, int64_t gold);

enum class OwnLineKind
{
    ToEverybody,
    ToOne,
    Whisper
};

// The user's own line as the private view shows it: the header, the body
// (the chat text filtered and with its emoticons expanded), the time in
// parentheses and a line break.
QString OwnMessageLine(OwnLineKind kind, int32_t targetId, const QString& targetNick,
                       const QString& chatText, const QStringList& filterWords, const QTime& time);
