// The chat pane: its bounded history, the template's style classes, links
// that never navigate, its context menus, the pictures it loads and the
// movies it plays; the room note and the rolling tip.

#include "THtmlChatView.h"
#include "ChatLines.h"
#include "ChatMovie.h"
#include "THTMLRoomNote.h"
#include "TResDLL.h"
#include "TRollingTipPanel.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The view, with its resource loading open to the test.
class OpenChatView : public THtmlChatView
{
public:
    using THtmlChatView::loadResource;
};

class ChatView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        view.resize(400, 300);
        view.Reset(resources);
    }
    QStringList blocks() const
    {
        QStringList texts;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            texts << block.text();
        return texts;
    }

    TResDLL resources{TestSupport::appDir() + "Skarn.rcc"};
    OpenChatView view;
};

TEST_F(ChatView, EachFragmentIsOneLineWithoutAnEmptyOneAfterIt)
{
    view.AddHtml(QStringLiteral("first<BR>"));
    view.AddHtml(QStringLiteral("second<br/>"));
    view.AddHtml(QStringLiteral("two<BR>lines<BR>"));
    EXPECT_EQ(blocks(), (QStringList{"first", "second", QStringLiteral("two\u2028lines")}));
}

TEST_F(ChatView, KeepsTheLastFiveWhenItTrims)
{
    for (int i = 1; i <= THtmlChatView::TrimAfter; ++i)
        view.AddHtml(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(blocks().size(), THtmlChatView::TrimAfter);
    // The 151st empties the pane, shows the five before it again, then itself.
    view.AddHtml(QStringLiteral("line 151"));
    EXPECT_EQ(blocks(), (QStringList{"line 146", "line 147", "line 148", "line 149", "line 150",
                                     "line 151"}));
    // Clearing keeps the history: the next trim shows the same last five.
    view.Clear();
    EXPECT_TRUE(view.document()->toPlainText().isEmpty());
    for (int i = 152; i <= 152 + THtmlChatView::TrimAfter - 2; ++i)
        view.AddHtml(QStringLiteral("line %1").arg(i));
    view.AddHtml(QStringLiteral("last"));
    EXPECT_EQ(blocks().size(), 6);
    EXPECT_EQ(blocks().last(), "last");
}

TEST_F(ChatView, TheTemplateStylesFragmentsAddedLater)
{
    EXPECT_TRUE(view.document()->defaultStyleSheet().contains(".nickrgb"));
    view.AddHtml(QStringLiteral("<FONT class=\"red\">红字</FONT>"));
    QTextCursor cursor(view.document()->lastBlock());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xe0, 0x00, 0x00));
    // Clearing keeps the classes.
    view.Clear();
    view.AddHtml(QStringLiteral("<FONT class=\"red\">又是红字</FONT>"));
    QTextCursor again(view.document()->lastBlock());
    again.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(again.charFormat().foreground().color(), QColor(0xe0, 0x00, 0x00));
}

TEST_F(ChatView, LinksRaiseOnSelectAndNeverNavigate)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A nickname with a percent sign: the address arrives as written.
    view.AddHtml(QStringLiteral(
        "<a href=\"id:10001:演示%41用户\" class=\"nickrgb\">演示用户(10001)</a> 说: 你好"));
    QSignalSpy selected(&view, &THtmlChatView::OnSelect);
    const QString before = view.document()->toHtml();
    const QRect first = view.cursorRect(QTextCursor(view.document()->lastBlock()));
    const QPoint onLink = first.center() + QPoint(8, 0);
    ASSERT_FALSE(view.anchorAt(onLink).isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first().toString(), QStringLiteral("id:10001:演示%41用户"));
    EXPECT_EQ(view.document()->toHtml(), before) << "the page stayed";
    EXPECT_TRUE(view.source().isEmpty());

    // The user-link menu names that user.
    QSignalSpy chat(&view, &THtmlChatView::OnSelectToChat);
    QMenu* menu = view.menuAt(onLink);
    ASSERT_EQ(menu, view.userMenu());
    menu->actions().at(4)->trigger(); // 选中聊天对象
    ASSERT_EQ(chat.size(), 1);
    EXPECT_EQ(chat.first().at(0).toInt(), 10001);
    EXPECT_EQ(chat.first().at(1).toString(), QStringLiteral("演示%41用户"));
}

// The links of a private microphone's consent lines: the answered links turn
// to text, the arrow goes with its character, the rest stays.
TEST_F(ChatView, AnsweredLinksBecomeTextAndANamedPictureGoes)
{
    const ChatParty viewer{10002, QStringLiteral("演示用户二"), 1, 100, -1};
    const ChatParty holder{10001, QStringLiteral("演示用户"), 1, 100, -1};
    view.AddHtml(MicConsentAskedHtml(viewer));
    view.AddHtml(MicConsentGivenHtml(holder, 7));
    view.AddHtml(MicConsentGivenHtml(holder, 8));
    const auto anchors = [&] {
        QStringList hrefs;
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor())
                    hrefs << it.fragment().charFormat().anchorHref();
            }
        }
        return hrefs;
    };
    ASSERT_TRUE(anchors().contains(QStringLiteral("rm:agree_10002")));
    const QString asked = blocks().at(blocks().size() - 3);

    view.UnlinkAnchors(MicAnswerLinks(10002));
    EXPECT_FALSE(anchors().contains(QStringLiteral("rm:agree_10002")));
    EXPECT_FALSE(anchors().contains(QStringLiteral("rm:refuse_10002")));
    EXPECT_TRUE(anchors().contains(QStringLiteral("id:10002:演示用户二")))
        << "the name's link stays";
    EXPECT_EQ(blocks().at(blocks().size() - 3), asked) << "the text stays";

    const int length = view.document()->characterCount();
    view.RemoveNamedPicture(MicArrowName(7));
    EXPECT_EQ(view.document()->characterCount(), length - 1);
    view.RemoveNamedPicture(MicArrowName(7));
    EXPECT_EQ(view.document()->characterCount(), length - 1) << "gone already";
    EXPECT_TRUE(anchors().contains(QStringLiteral("mic1:10001_7"))) << "the link stays";
    EXPECT_TRUE(view.document()->toHtml().contains(QStringLiteral("need_arrow_8")));

    // Two lines of one name (an engine replaced on reconnection): the newer goes.
    view.AddHtml(MicConsentGivenHtml(holder, 8));
    view.RemoveNamedPicture(MicArrowName(8));
    const QChar picture(QChar::ObjectReplacementCharacter);
    EXPECT_TRUE(blocks().at(blocks().size() - 2).startsWith(picture));
    EXPECT_FALSE(blocks().last().startsWith(picture));
}

TEST_F(ChatView, TheGeneralMenuEnablesWhatCanBeDone)
{
    struct Expect
    {
        bool selectAll;
        bool copy;
        bool clear;
    };
    auto menuState = [&] {
        QMenu* menu = view.menuAt(QPoint(390, 290));
        EXPECT_EQ(menu, view.generalMenu());
        const QList<QAction*> actions = menu->actions();
        return Expect{actions[0]->isEnabled(), actions[1]->isEnabled(), actions[2]->isEnabled()};
    };
    Expect empty = menuState();
    EXPECT_FALSE(empty.selectAll);
    EXPECT_FALSE(empty.copy);
    EXPECT_FALSE(empty.clear);
    view.AddHtml(QStringLiteral("some text"));
    Expect text = menuState();
    EXPECT_TRUE(text.selectAll);
    EXPECT_FALSE(text.copy) << "nothing selected";
    EXPECT_TRUE(text.clear);
    view.SelectAll();
    EXPECT_TRUE(menuState().copy);
    view.generalMenu()->actions()[2]->trigger();
    EXPECT_TRUE(view.document()->toPlainText().isEmpty());
}

TEST_F(ChatView, LoadsLocalPicturesOnlyFoundInAnyCase)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString folder = TestSupport::appDir() + "Emotions/";
    QDir().mkpath(folder);
    ASSERT_TRUE(picture.save(folder + "7.gif", "GIF") || picture.save(folder + "7.gif", "PNG"));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy(folder + "7.gif", outside.filePath("7.gif")));
    struct Case
    {
        QString src;
        bool loads;
    };
    const QString app = TestSupport::appDir();
    const Case cases[] = {
        {app + "Emotions/7.gif", true},
        {app + "emotions/7.gif", true},                              // another letter case
        {QString(app + "emotions\\7.gif").replace('/', '\\'), true}, // backslashes
        {app + "Emotions/999.gif", false},
        {QStringLiteral("http://127.0.0.1:1/x.gif"), false},
        {outside.filePath("7.gif"), false}, // a picture outside the installation
        {app + "Emotions/../../" + QDir(app).dirName() + "-x/7.gif", false},
        {app + "Filter.txt", false}, // not a picture
    };
    for (const Case& c : cases) {
        const QVariant image = view.loadResource(QTextDocument::ImageResource, QUrl(c.src));
        EXPECT_EQ(image.isValid(), c.loads) << c.src.toStdString();
    }
}

} // namespace

namespace {

QString emoticon(int number)
{
    return QStringLiteral("<img src=\"%1Emotions/%2.gif\">").arg(TestSupport::appDir()).arg(number);
}

QImage shownPicture(THtmlChatView& view, int number)
{
    const QUrl name(QStringLiteral("%1Emotions/%2.gif").arg(TestSupport::appDir()).arg(number));
    return view.document()->resource(QTextDocument::ImageResource, name).value<QImage>();
}

QString emoticonFile(int number)
{
    return QStringLiteral("%1Emotions/%2.gif").arg(TestSupport::appDir()).arg(number);
}

TEST_F(ChatView, AnimatedPicturesMoveWhileShownAndPauseWhileHidden)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.AddHtml(QStringLiteral("hi ") + emoticon(3));
    const std::shared_ptr<ChatMovie> movie = ChatMovie::existing(emoticonFile(3));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->movie().state(), QMovie::Running);
    const QImage first = shownPicture(view, 3);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shownPicture(view, 3) != first; }, 3000))
        << "the next frame replaces the picture";

    // A second pane showing the same file shares the movie.
    OpenChatView other;
    other.Reset(resources);
    other.AddHtml(emoticon(3));
    EXPECT_EQ(ChatMovie::existing(emoticonFile(3)), movie);

    view.hide();
    EXPECT_EQ(movie->movie().state(), QMovie::Paused) << "no holder on screen";
    view.show();
    EXPECT_EQ(movie->movie().state(), QMovie::Running);
}

TEST_F(ChatView, AMovieTrimmedAwayStops)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.AddHtml(emoticon(4));
    std::weak_ptr<ChatMovie> movie = ChatMovie::existing(emoticonFile(4));
    ASSERT_FALSE(movie.expired());
    for (int i = 1; i <= THtmlChatView::TrimAfter; ++i)
        view.AddHtml(QStringLiteral("line %1").arg(i));
    EXPECT_TRUE(movie.expired()) << "no pane holds it: stopped and gone";
    EXPECT_EQ(ChatMovie::existing(emoticonFile(4)), nullptr);

    // A still picture or a missing file needs no movie.
    view.AddHtml(QStringLiteral("<img src=\"%1Dat/NoteBK.bmp\">").arg(TestSupport::appDir()));
    view.AddHtml(emoticon(999));
    EXPECT_EQ(ChatMovie::existing(emoticonFile(999)), nullptr);
}

} // namespace

namespace {

TEST(RoomNote, TheFirstPageCarriesTheBackgroundAndANoteReplacesIt)
{
    ASSERT_TRUE(TestSupport::installDist());
    // Under a skin that paints every text pane white, as the program's does.
    qApp->setStyleSheet(QStringLiteral("QTextEdit { background: white; }"));
    THTMLRoomNote note;
    note.resize(200, 40);
    note.Init(QString(), QStringLiteral("#FEE9BC"));
    EXPECT_EQ(note.grab().toImage().pixelColor(100, 20), QColor(0xFE, 0xE9, 0xBC));
    const QString tile = TestSupport::appDir() + "Dat/NoteBK.bmp";
    note.Init(tile, QStringLiteral("#FEE9BC"));
    const QImage painted = note.grab().toImage();
    const QImage picture(tile);
    EXPECT_EQ(painted.pixelColor(3, 3), picture.pixelColor(3, 3));
    EXPECT_EQ(painted.pixelColor(picture.width() + 3, 3), picture.pixelColor(3, 3)) << "tiled";

    // A note is a page of its own: its links never open.
    note.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
    note.SetNote(QStringLiteral("<a href=\"http://127.0.0.1:1/\">first</a>"));
    QSignalSpy navigated(&note, &QTextBrowser::sourceChanged);
    QTextCursor inLink(note.document());
    inLink.setPosition(2);
    const QPoint onLink = note.cursorRect(inLink).center();
    ASSERT_FALSE(note.anchorAt(onLink).isEmpty());
    QTest::mouseClick(note.viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_TRUE(navigated.isEmpty());
    EXPECT_EQ(note.toPlainText(), QStringLiteral("first"));
    note.SetNote(QStringLiteral("<i>second</i>"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(note.grab().toImage().pixelColor(150, 30), QColor(Qt::white)) << "the old page's "
                                                                               "background went";
    qApp->setStyleSheet(QString());

    TRollingTipPanel tip;
    tip.SetTip(QStringLiteral("one"));
    tip.SetTip(QStringLiteral("two"));
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("two"));
}

} // namespace
