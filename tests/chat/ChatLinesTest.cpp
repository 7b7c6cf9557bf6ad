/*
 * Checks the free functions that turn chat data into HTML, comparing their output with exact
 * strings. Picture tags in the expectations come from the same helper, so paths follow AppPaths
 * and not a fixed directory. The emoticon cases run as a parameterised suite, and the remaining
 * tests cover filtering, icons, colours, nickname escaping and the line kinds, down to gift lines.
 * Some outcomes depend on which files exist in the app directory, and the icon test creates and
 * removes those files itself.
 */
#include "ChatLines.h"
#include "AppPaths.h"
#include "TestSupport.h"

#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Builds the img tag the expectations compare against, with src set to the absolute path AppPaths
// gives for the relative file.
QString picture(const QString& relative)
{
    return QStringLiteral("<img src=\"%1\">").arg(AppPaths::appPath(relative));
}

// text is raw UTF-8 so Chinese samples can be written as plain literals, while expected is already
// a QString because picture() builds it.
struct EmoticonCase
{
    const char* text;
    QString expected;
};

class Emoticons : public ::testing::TestWithParam<EmoticonCase>
{
};

TEST_P(Emoticons, CodesBecomePictures)
{
    // The input is streamed on failure so the failing case can be told apart.
    EXPECT_EQ(ExpandEmoticons(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Traced cases: \e105 gives Emotions/5.gif and \e999 gives 899.gif, so the file number is the code
// minus 100. Upper-case \E picks the VIPEmotions folder instead. Codes below 101, non-numeric
// codes and a code cut short at the end of the text are left as written, and markup that follows a
// code is kept unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Emoticons,
    ::testing::Values(EmoticonCase{"a\\e105b", "a" + picture("Emotions/5.gif") + "b"},
                      EmoticonCase{"\\E101", picture("VIPEmotions/1.gif")},
                      EmoticonCase{"x\\e100y", "x\\e100y"}, // below 101: unchanged
                      EmoticonCase{"\\eabc!", "\\eabc!"},   // not a number
                      EmoticonCase{"end\\e1", "end\\e1"},   // short code read from what is there
                      EmoticonCase{"\\e999\\E102<b>", picture("Emotions/899.gif") +
                                                          picture("VIPEmotions/2.gif") + "<b>"},
                      EmoticonCase{"plain 文字", "plain 文字"}));

// Each match is replaced by three asterisks, so "badbad" becomes six. Matching is case-sensitive,
// so "Bad" is kept. An empty entry in the list adds no asterisks.
TEST(ChatLines, FilterWordsInListOrder)
{
    EXPECT_EQ(FilterWords("bad words, Bad words, badbad", {"bad", "words"}),
              QStringLiteral("*** ***, Bad ***, ******"));
    EXPECT_EQ(FilterWords(QStringLiteral("你好傻瓜"), {QStringLiteral("傻瓜"), QString()}),
              QStringLiteral("你好***"));
}

// The icon depends on whether its gif exists under Dat. Removing 255.gif first makes the first
// expectation independent of earlier runs. Level 1010 has no file written, so type 1 at that level
// gives an empty string, while level 1050 gets its own picture once the file exists.
TEST(ChatLines, UserIconsNeedTheirFiles)
{
    QFile::remove(TestSupport::appDir() + "Dat/255.gif");
    EXPECT_EQ(UserIconHtml(255, 1010), QString());
    TestSupport::writeFile("Dat/255.gif", "GIF89a");
    TestSupport::writeFile("Dat/1050.gif", "GIF89a");
    EXPECT_EQ(UserIconHtml(255, 1010), picture("Dat/255.gif")); // the type outranks the level
    EXPECT_EQ(UserIconHtml(1, 1010), QString());                // blue VIP has no icon
    EXPECT_EQ(UserIconHtml(1, 1050), picture("Dat/1050.gif"));
    EXPECT_EQ(UserIconHtml(255, 1050), picture("Dat/255.gif"));
}

// A seal of 1005 maps to Seal/5.png, and -1 gives nothing. ColorToHtml reads the low byte as red,
// then green, then blue, so 0x123456 gives red 56, green 34, blue 12. The "%1" in the system
// message passes through unchanged, so the text is not filled in as an argument.
TEST(ChatLines, SealsColoursAndSystemMessages)
{
    EXPECT_EQ(SealImageHtml(1005), picture("Seal/5.png"));
    EXPECT_EQ(SealImageHtml(-1), QString());
    EXPECT_EQ(ColorToHtml(255), "#ff0000");
    EXPECT_EQ(ColorToHtml(0xFF0000), "#0000ff");
    EXPECT_EQ(ColorToHtml(0x123456), "#563412");
    EXPECT_EQ(SystemMessageHtml("<b>%1</b>"),
              QStringLiteral("<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT>"
                             "<FONT STYLE=\"color: black\"><b>%1</b></FONT>"));
}

TEST(ChatLines, NicknamesAreSafeInTextAndAttributes)
{
    // Escapes <, >, & and the double quote, and drops everything from the first line break on.
    EXPECT_EQ(NickHtml("<b>&\"x\"</b>\r\nsecond"), "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;");
    // The ChatParty fields are given in order, and the last one is the seal, as the receiver's
    // 1005 further down shows. The check proves that a quote in the nickname cannot close the href
    // attribute.
    const QString line = ChatLineHtml({7, "a\" onclick=\"x", 0, 0, -1}, {}, "hi");
    EXPECT_FALSE(line.contains("\" onclick")) << line.toStdString();
}

TEST(ChatLines, ColouredWordHeaders)
{
    const ChatParty sender{1001, QStringLiteral("小王"), 1, 100, -1};
    const ChatParty receiver{1002, QStringLiteral("小李%1"), 1, 100, 1005};
    // The sender shows its name with its id in parentheses. The receiver shows only its name,
    // preceded by its seal picture. The "%1" in the receiver's name survives, so names are not fed
    // to QString::arg.
    EXPECT_EQ(ChatLineHtml(sender, receiver, "<i>w</i>"),
              QStringLiteral("<a href=\"id:1001:小王\" class=\"nickrgb\">小王(1001)</a>"
                             "<FONT class=\"nickrgb\"> 对 </FONT>") +
                  picture("Seal/5.png") +
                  QStringLiteral("<a href=\"id:1002:小李%1\" class=\"nickrgb\">小李%1</a>"
                                 "<FONT class=\"nickrgb\"> 说: </FONT><i>w</i>"));
    // A default-constructed receiver gives the wording addressed to everybody in place of a
    // receiver link.
    EXPECT_EQ(ChatLineHtml(sender, ChatParty{}, "w"),
              QStringLiteral(
                  "<a href=\"id:1001:小王\" class=\"nickrgb\">小王(1001)</a>"
                  "<FONT class=\"nickrgb\"> 对 大家 </FONT><FONT class=\"nickrgb\"> 说: </FONT>w"));
}

TEST(ChatLines, OwnLines)
{
    const QTime time(9, 5, 7);
    // The word filter and emoticon expansion are both applied to the own text, and the time is
    // appended as hh:mm:ss in parentheses before <BR>.
    EXPECT_EQ(OwnMessageLine(OwnLineKind::ToEverybody, 0, {}, "hi bad\\e101", {"bad"}, time),
              QStringLiteral("<FONT class=\"nickrgb\">您 对 大家 说:</FONT> hi ***") +
                  picture("Emotions/1.gif") + QStringLiteral("(09:05:07)<BR>"));
    EXPECT_EQ(
        OwnMessageLine(OwnLineKind::ToOne, 1002, QStringLiteral("小李"), "x", {}, time),
        QStringLiteral(
            "<FONT class=\"nickrgb\">您 对 </FONT><a href=\"id:1002:小李\" "
            "class=\"nickrgb\">小李(1002)</a><FONT class=\"nickrgb\"> 说:</FONT> x(09:05:07)<BR>"));
    // A whisper uses the red class and shows the name without an id, while the href still carries
    // the id 0 it was given.
    EXPECT_EQ(OwnMessageLine(OwnLineKind::Whisper, 0, QStringLiteral("小李"), "x", {}, time),
              QStringLiteral(
                  "<FONT class=\"red\">您 对 </FONT><a href=\"id:0:小李\" "
                  "class=\"red\">小李</a><FONT class=\"red\"> 悄悄说: </FONT>x(09:05:07)<BR>"));
}

TEST(ChatLines, IncomingLinesFromTheEngine)
{
    const QTime time(23, 0, 1);
    const ChatParty sender{1001, QStringLiteral("小<王>"), 1, 100, -1};
    // A public incoming line equals ChatLineHtml applied to the expanded text with the time
    // appended, which ties the two functions together.
    EXPECT_EQ(IncomingChatHtml(sender, ChatParty{}, "hi\\e102", false, time),
              ChatLineHtml(sender, ChatParty{}, "hi" + picture("Emotions/2.gif") + "(23:00:01)"));
    // A whisper switches to the red class and to its own wording, and it leaves the receiver out.
    // The sender's nickname is escaped in both the href and the link text.
    EXPECT_EQ(IncomingChatHtml(sender, ChatParty{1002, QStringLiteral("小李"), 1, 100, -1}, "psst",
                               true, time),
              QStringLiteral("<a href=\"id:1001:小&lt;王&gt;\" class=\"red\">小&lt;王&gt;(1001)</a>"
                             "<FONT class=\"red\"> 悄悄对您说: </FONT>psst(23:00:01)"));
}

TEST(ChatLines, EnteringAndLeavingLines)
{
    const ChatParty user{1003, QStringLiteral("小张"), 1, 100, -1};
    const QString header =
        QStringLiteral("<a href=\"id:1003:小张\" class=\"nickrgb\">小张(1003)</a>");
    EXPECT_EQ(EnterLeaveHtml(user, true, false),
              header + QStringLiteral("<FONT class=\"nickrgb\"> 进入房间</FONT>"));
    // The relay link, made from "zb:enterroom_" and the user id, appears only when entering with
    // the third argument set.
    EXPECT_EQ(EnterLeaveHtml(user, true, true),
              header + QStringLiteral("<FONT class=\"nickrgb\"> 进入房间</FONT> <a "
                                      "href=\"zb:enterroom_1003\">[转播]</a>"));
    // A leaving line has no relay link even when the third argument is set.
    EXPECT_EQ(EnterLeaveHtml(user, false, true),
              header + QStringLiteral("<FONT class=\"nickrgb\"> 离开房间</FONT>"));
}

// A gift line carries its message as text and a cheque its amount; the
// relayed text holds both, escaped for the link's attribute.
TEST(GiftLines, MessagesAndChequesAreShownAsText)
{
    GiftLineParts parts;
    parts.sender = {10005, QStringLiteral("蓝钻会员"), 1, 1010, -1};
    parts.receiver = {10002, QStringLiteral("演示用户二"), 1, 100, -1};
    parts.gift = 504;
    parts.quantity = 1;
    parts.unit = QStringLiteral("个");
    parts.name = QStringLiteral("留言花篮");
    parts.message = QStringLiteral("<b>hi</b> & \"you\"");
    // The plain text keeps the message raw, markup and quotes included.
    EXPECT_EQ(GiftLineText(parts),
              QStringLiteral(
                  "蓝钻会员(10005) 送给 演示用户二(10002) 1个留言花篮 赠言：<b>hi</b> & \"you\""));
    // The HTML line escapes the message wherever it appears, and with the second argument set it
    // carries a recvgift link.
    const QString line = GiftLineHtml(parts, true, QTime(12, 0, 0));
    EXPECT_TRUE(line.contains(QStringLiteral("赠言：&lt;b&gt;hi&lt;/b&gt; &amp; &quot;you&quot;")));
    EXPECT_FALSE(line.contains(QStringLiteral("<b>hi")));
    EXPECT_TRUE(line.contains(QStringLiteral("href=\"zb:recvgift_")));
    EXPECT_EQ(line.count(QStringLiteral("\"you\"")), 0) << "no quote ends the link early";

    // The message is cleared, so the cheque line ends with the amount in parentheses and has no
    // message part.
    parts.message.clear();
    parts.gift = 403;
    parts.unit = QStringLiteral("张");
    parts.name = QStringLiteral("支票");
    parts.cheque = 50;
    EXPECT_TRUE(GiftLineText(parts).endsWith(QStringLiteral("1张支票(50万金币)")));
    // The world tip names the room number it is given, here 1001.
    const QString tip = WorldGiftTipHtml(parts, 1001, QTime(12, 0, 0));
    EXPECT_TRUE(tip.contains(QStringLiteral("【世界道具】")));
    EXPECT_TRUE(tip.contains(QStringLiteral("在1001房间送给")));
    // The multiple 5 and the amount 500 are both written into the win line.
    EXPECT_TRUE(LuckyWinHtml(parts.sender, QStringLiteral("四叶草"), 5, 500)
                    .contains(QStringLiteral("送出的四叶草中了5倍大奖，获得500金币！")));
}

} // namespace
