// The chat editor: the chat text read from its document, the font style,
// its keys, and paste as plain text.

#include "ChatFont.h"
#include "ChatFontName.h"
#include "ChatLines.h"
#include "Gbk.h"
#include "THtmlChatEdit.h"
#include "TestSupport.h"
#include "TframeFont.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ChatEdit : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    // Every test gets a shown, active editor with focus, so the synthetic key clicks reach it.
    void SetUp() override
    {
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
    }
    QString emotions(bool vip) const
    {
        return TestSupport::appDir() + (vip ? "VIPEmotions/" : "Emotions/");
    }

    THtmlChatEdit edit;
};

TEST_F(ChatEdit, AGreetingWithTwoEmoticonsBecomesOneChatText)
{
    QTest::keyClicks(&edit, "hello");
    // 5.gif from the ordinary folder reads as \e105 and 12.gif from the VIP folder as \E112. The
    // case of the letter marks the folder, and the digits are the file number plus 100.
    edit.InsertImage(emotions(false), "5.gif");
    edit.InsertImage(emotions(true), "12.gif");
    QSignalSpy enter(&edit, &THtmlChatEdit::OnEnterChat);
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(enter.size(), 1);
    EXPECT_EQ(
        edit.ReadChatInfo(),
        QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">hello\\e105\\E112</FONT>"));
    EXPECT_TRUE(edit.document()->isEmpty()) << "reading empties the editor";
}

TEST_F(ChatEdit, TypedTextIsReadAsOneSafeLine)
{
    struct Case
    {
        QString typed;
        QString content;
    };
    // Escaping, trimming, a non-breaking space turned into a plain space, a character GBK cannot
    // hold turned into ?, and a blank entry read as empty.
    const Case cases[] = {
        {QStringLiteral("a<b>&c"), QStringLiteral("a&lt;b&gt;&amp;c")},
        {QStringLiteral("  spaced  "), QStringLiteral("spaced")},
        {QStringLiteral("a\u00A0b"), QStringLiteral("a b")},
        {QStringLiteral("中文😀"), QStringLiteral("中文?")}, // GBK cannot carry the face
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        edit.SetText(c.typed);
        EXPECT_EQ(edit.ReadChatText(), c.content) << c.typed.toStdString();
    }
    // Ctrl+Enter between two words: one space.
    QTest::keyClicks(&edit, "one");
    // Ctrl+Enter adds a line break to the editor, and that break is read back as one space.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(&edit, "two");
    EXPECT_EQ(edit.ReadChatText(), "one two");
    // A picture that is not an emoticon is left out, the rest kept.
    edit.SetHtml(QStringLiteral("x<img src=\"%1Dat/NoteBK.bmp\">y").arg(TestSupport::appDir()));
    EXPECT_EQ(edit.ReadChatText(), "xy");
}

TEST_F(ChatEdit, ReadingWhatWasWrittenGivesItBack)
{
    const QString texts[] = {
        QStringLiteral("你好\\e105"),
        QStringLiteral("\\E112\\e101\\e101 两个一样的"),
        QStringLiteral("a &amp; b &lt;i&gt;"),
        QStringLiteral("问号?留着"),
    };
    for (const QString& text : texts) {
        // ExpandEmoticons turns the codes into pictures and reading turns them back.
        // ChatTextLength must equal the GBK byte length of the original text.
        edit.SetHtml(ExpandEmoticons(text));
        EXPECT_EQ(edit.ChatTextLength(), Gbk::byteLength(text)) << text.toStdString();
        EXPECT_EQ(edit.ReadChatText(), text);
    }
}

TEST_F(ChatEdit, TheFontStyleText)
{
    // The arguments are bold, italic, underline, name, colour and size, in that order. The style
    // text puts bold before italic and adds underline last.
    edit.SetFont(true, true, true, QStringLiteral("宋体"), QColor(255, 0, 0), 12);
    EXPECT_EQ(
        edit.FontStyle,
        QStringLiteral("font:bold italic 12pt 宋体; color=#ff0000; text-decoration:underline"));
    QTest::keyClicks(&edit, "x");
    EXPECT_TRUE(edit.ReadChatInfo().startsWith(QStringLiteral("<FONT STYLE=\"font:bold italic")));
}

TEST_F(ChatEdit, EnterSendsOnlyContentWithinTheLimit)
{
    QSignalSpy enter(&edit, &THtmlChatEdit::OnEnterChat);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "   ");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(enter.isEmpty());
    // The limit includes the boundary: 中文 is exactly four bytes, and that passes a MaxLength of 4.
    edit.MaxLength = 4;
    edit.SetText(QStringLiteral("中文")); // exactly four bytes
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(enter.size(), 1);
}

TEST_F(ChatEdit, PasteAndDropBringPlainTextOnly)
{
    // setMimeData takes ownership, so the object is not deleted here.
    auto* rich = new QMimeData; // the clipboard owns it
    rich->setHtml(QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\">"));
    rich->setText(QStringLiteral("bold"));
    QApplication::clipboard()->setMimeData(rich);
    edit.PasteText();
    // Only the plain-text form is pasted: the bold markup and the image in the HTML are dropped.
    EXPECT_EQ(edit.toHtml().contains("<img"), false);
    EXPECT_EQ(edit.ReadChatText(), "bold");
    // A paste whose text begins with a line break leaves the editor empty.
    QApplication::clipboard()->setText(QStringLiteral("\r\nstarts with a break"));
    edit.PasteText();
    EXPECT_TRUE(edit.document()->isEmpty());
}

TEST_F(ChatEdit, PastedAndDroppedPicturesLeaveNoPlaceholders)
{
    // What a view or the editor puts on the clipboard for "a<picture>b<picture>".
    const QString copied = QStringLiteral("a\uFFFCb\uFFFC");
    QApplication::clipboard()->setText(copied);
    edit.PasteText();
    EXPECT_EQ(edit.ReadChatText(), "ab");
    QMimeData dropped;
    dropped.setText(copied);
    const QPoint centre = edit.viewport()->rect().center();
    QDropEvent drop(centre, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // The drag-enter event goes first so that the viewport accepts the drop that follows.
    QDragEnterEvent enter(centre, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QApplication::sendEvent(edit.viewport(), &drop);
    // The U+FFFC placeholders are dropped from both the paste and the drop. With "ab" already read
    // away, the dropped text is all that is left.
    EXPECT_TRUE(edit.ReadChatInfo().endsWith(QStringLiteral(">ab</FONT>")));
}

} // namespace

namespace {

TEST(ChatFontText, ParsesAndWritesTheSixFields)
{
    const std::optional<ChatFont> font = ParseFontText(QStringLiteral("黑体,12,255,1,0,1"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name, QStringLiteral("黑体"));
    EXPECT_EQ(font->size, 12);
    // In the Windows layout red is the low byte, so 255 is pure red.
    EXPECT_EQ(font->qcolor(), QColor(255, 0, 0)); // 255 is red in the Windows layout
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    EXPECT_TRUE(font->underline);
    EXPECT_EQ(FontTextOf(*font), QStringLiteral("黑体,12,255,1,0,1"));

    EXPECT_FALSE(ParseFontText(QString()));
    // For bad fields the defaults are used: an empty name becomes 宋体, size 0 becomes 9 and colour
    // x becomes 0. A style field counts as set only when it is 1, so 2 and yes are read as off.
    const std::optional<ChatFont> odd = ParseFontText(QStringLiteral(",0,x,2,yes,1"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(FontTextOf(*odd), QStringLiteral("宋体,9,0,0,0,1")) << "a style counts only as 1";
    // The channels are packed as blue<<16 | green<<8 | red, so (0x12,0x34,0x56) becomes 0x563412.
    EXPECT_EQ(ChatFont::windowsColour(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST_F(ChatEdit, TextAfterAPictureIsText)
{
    edit.InsertImage(emotions(false), "5.gif");
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.ReadChatText(), QStringLiteral("\\e105ab"));
    edit.InsertImage(emotions(false), "6.gif");
    (void)edit.ReadChatText();
    edit.SetText(QStringLiteral("在吗"));
    EXPECT_EQ(edit.ReadChatText(), QStringLiteral("在吗")) << "a read after a picture";
}

} // namespace

namespace {

TEST(ChatFontRow, ASavedFontKeepsEveryStyleItNames)
{
    TframeFont row;
    QSignalSpy changes(&row, &TframeFont::fontChanged);
    // Showing a saved font checks all three style buttons and emits nothing. Only a click by the
    // user counts as a change.
    row.SetFontText(QStringLiteral("宋体,9,0,1,1,1"));
    EXPECT_TRUE(row.btnBold->isChecked());
    EXPECT_TRUE(row.btnItalic->isChecked());
    EXPECT_TRUE(row.btnUnderline->isChecked());
    EXPECT_EQ(row.fontText(), QStringLiteral("宋体,9,0,1,1,1"));
    EXPECT_EQ(changes.size(), 0) << "showing a font is no change";
    row.btnItalic->click();
    ASSERT_EQ(changes.size(), 1);
    // The font text is the second argument of fontChanged. Clicking italic clears only the fifth
    // field.
    EXPECT_EQ(changes[0][1].toString(), QStringLiteral("宋体,9,0,1,0,1"));
}

TEST(ChatFontRow, OffersOnlyNamesEveryRoomAccepts)
{
    TframeFont row;
    ASSERT_GT(row.cmbFontName->count(), 0);
    for (int i = 0; i < row.cmbFontName->count(); ++i)
        EXPECT_TRUE(IsAcceptedFontName(row.cmbFontName->itemText(i)))
            << row.cmbFontName->itemText(i).toStdString();
    // A saved name shows as it is, and a refused one falls back to the default.
    row.SetFontText(QStringLiteral("宋体,9,0,0,0,0"));
    EXPECT_EQ(row.cmbFontName->currentText(), QStringLiteral("宋体"));
    // A name with a quote and a semicolon is refused, so GetFont falls back to 宋体.
    row.SetFontText(QStringLiteral("Evil\"; x,9,0,0,0,0"));
    EXPECT_EQ(row.GetFont().name, QStringLiteral("宋体"));
}

struct FontNameCase
{
    const char* name;
    bool accepted;
};

class FontNames : public ::testing::TestWithParam<FontNameCase>
{
};

TEST_P(FontNames, FollowTheOneRule)
{
    EXPECT_EQ(IsAcceptedFontName(QString::fromUtf8(GetParam().name)), GetParam().accepted)
        << GetParam().name;
}

// The table lists names that are accepted: spaces, brackets, full-width characters and a final
// period. It lists as refused: empty or blank names, and names with <, ", ;, & or a tab. Forty
// characters is accepted and forty-one is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, FontNames,
    ::testing::Values(FontNameCase{"宋体", true}, FontNameCase{"WenQuanYi Micro Hei", true},
                      FontNameCase{"Noto Sans CJK JP", true}, FontNameCase{"ＭＳ ゴシック", true},
                      FontNameCase{"Font Awesome 5 Free (Solid)", true},
                      FontNameCase{"Nimbus Sans L.", true}, FontNameCase{"", false},
                      FontNameCase{"   ", false}, FontNameCase{"a<b", false},
                      FontNameCase{"a\"b", false}, FontNameCase{"a;color:red", false},
                      FontNameCase{"a&b", false}, FontNameCase{"a\tb", false},
                      FontNameCase{"0123456789012345678901234567890123456789", true},
                      FontNameCase{"01234567890123456789012345678901234567890", false}));

} // namespace
