// The room's chat tools over a mock engine: the guest rule for emoticons,
// coloured words and the room's switch, quick replies through the send gate,
// and the automatic reply answering once per request.

#include "RoomChatTools.h"
#include "AppPaths.h"
#include "MockEngine.h"
#include "ModalAnswer.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TestSupport.h"
#include "TframeChatView.h"
#include "TfrmReplyEdit.h"
#include "TgSkarn.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

using testing::NiceMock;

namespace {

// One send captured either from the tools' send callback or from the frame's OnSendChat signal.
struct SentChat
{
    int32_t toUid;
    QString toNick;
    bool whisper;
    bool autoReply;
    QString chatText;
};

class ChatTools : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        MockEngine::next = {&engine};
        ASSERT_TRUE(connection.Create(nullptr));
        data = std::make_unique<TgSkarn>();
        // The colour words come from the application's ColorWord folder, given with a trailing
        // slash; the colour-word test depends on this catalogue.
        data->colorWordManager.Load(AppPaths::appPath(QStringLiteral("ColorWord")) + u'/');
        frame = std::make_unique<TframeChatView>(data->resources(), data->filterWords);
        tools = std::make_unique<RoomChatTools>(
            *frame, chat, connection.actions(), *data, frame.get(),
            [this] {
                ++gatePassed;
                frame->SendTyped();
            },
            [this](int32_t uid, const QString& nick, bool whisper, bool autoReply,
                   const QString& text) {
                sent.append({uid, nick, whisper, autoReply, text});
            });
        connect(frame.get());
        // Type 2 at level 1010 is the default user, which passes the VIP checks of the automatic
        // reply and the members' emoticons.
        setUser(2, 1010);
    }
    void TearDown() override
    {
        // The tools are destroyed before the frame they refer to. The last test leaves both
        // pointers null, and resetting a null pointer does nothing.
        tools.reset();
        frame.reset();
        connection.Shutdown();
        MockEngine::next.clear();
    }
    void connect(TframeChatView* view)
    {
        QObject::connect(view, &TframeChatView::OnSendChat, view,
                         [this](int32_t uid, const QString& nick, bool whisper, bool autoReply,
                                const QString& text) {
                             sent.append({uid, nick, whisper, autoReply, text});
                         });
        QObject::connect(&chat, &RoomChat::privateHtml, view,
                         [this](const QString& html, bool) { notices << html; });
    }
    void setUser(int type, int level)
    {
        engine.myInfo.UserType = static_cast<int16_t>(type);
        engine.myInfo.UserLevel = static_cast<int16_t>(level);
    }
    bool noticed(const QString& text) const
    {
        return std::any_of(notices.begin(), notices.end(),
                           [&text](const QString& html) { return html.contains(text); });
    }

    NiceMock<MockEngine> engine;
    RoomConnection connection{&MockEngine::factory};
    QStringList filterWords;
    RoomChat chat{filterWords, {}};
    std::unique_ptr<TgSkarn> data;
    std::unique_ptr<TframeChatView> frame;
    std::unique_ptr<RoomChatTools> tools;
    QList<SentChat> sent;
    QStringList notices;
    int gatePassed = 0;
};

TEST_F(ChatTools, TheAutomaticReplyAnswersEachRequestOnceInTheEditorsFont)
{
    QMenu* menu = frame->popAutoReply;
    // The menu holds three replies, then a separator, then the edit item, so indexes 0 to 2 are
    // replies.
    ASSERT_EQ(menu->actions().size(), 5) << "three replies, a separator and the edit item";
    menu->actions()[1]->trigger();
    EXPECT_TRUE(frame->autoReplyOn());
    EXPECT_EQ(frame->btnAutoReply->text(), QStringLiteral("取消回复"));
    // The editor's style is changed before the request so the answer can be shown to use the
    // editor's current font.
    frame->hceChat->FontStyle = QStringLiteral("font:bold 12pt 宋体; color:#ff0000");

    chat.AutoReplyRequest(10002, QStringLiteral("演示用户二"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toUid, 10002);
    EXPECT_EQ(sent[0].toNick, QStringLiteral("演示用户二"));
    EXPECT_FALSE(sent[0].whisper);
    EXPECT_TRUE(sent[0].autoReply);
    EXPECT_EQ(sent[0].chatText,
              QStringLiteral("<FONT STYLE=\"font:bold 12pt 宋体; color:#ff0000\">%1</FONT>")
                  .arg(tools->autoReplies().GetReply(1)));
    // A second request from the same user is answered again; the count rises only by one, so each
    // request gets exactly one answer.
    chat.AutoReplyRequest(10002, QStringLiteral("演示用户二"));
    EXPECT_EQ(sent.size(), 2) << "one answer per request";
    EXPECT_TRUE(frame->hcvPrivate->toPlainText().isEmpty()) << "no echo";

    // The button switches it off and unchecks the reply.
    frame->btnAutoReply->click();
    EXPECT_FALSE(frame->autoReplyOn());
    EXPECT_EQ(frame->btnAutoReply->text(), QStringLiteral("自动回复"));
    // Switching off through the button also unchecks the reply that was chosen, and a later
    // request gets no answer.
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    chat.AutoReplyRequest(10002, QStringLiteral("演示用户二"));
    EXPECT_EQ(sent.size(), 2);

    // Choosing the checked reply again switches it off as well.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(frame->autoReplyOn());
    // Choosing the reply that is already checked switches the automatic reply off rather than
    // reselecting it.
    menu->actions()[0]->trigger();
    EXPECT_FALSE(frame->autoReplyOn());
}

// Level 1009 is one below the VIP level, so the button refuses before its menu opens.
TEST_F(ChatTools, OnlyVipLevelsMayAnswerAutomatically)
{
    setUser(2, 1009);
    frame->btnAutoReply->click();
    EXPECT_TRUE(noticed(QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！")));
    EXPECT_FALSE(frame->popAutoReply->isVisible());
    EXPECT_FALSE(frame->autoReplyOn());
}

// The menu holds the ten catalogue entries in order. Index 6 sends the one-based number 7, and it
// is never whispered, even with the stealth box checked.
TEST_F(ChatTools, AColourWordGoesByMenuPositionUnlessTheRoomForbidsThem)
{
    ASSERT_EQ(frame->popColorWord->actions().size(), 10);
    EXPECT_EQ(frame->popColorWord->actions()[0]->text(), QStringLiteral("晚上好"));
    frame->SetChatTarget(10002, QStringLiteral("演示用户二"));
    frame->ckStealthily->setChecked(true);
    engine.settings.AllowColourWords = 1;
    frame->popColorWord->actions()[6]->trigger();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].chatText, QStringLiteral("\\ColorWord7"));
    EXPECT_EQ(sent[0].toUid, 10002);
    EXPECT_FALSE(sent[0].whisper) << "never whispered";
    EXPECT_TRUE(frame->hcvPrivate->toPlainText().isEmpty()) << "no echo";

    // With the room's switch off, triggering a colour word sends nothing and announces the room's
    // ban on colour words.
    engine.settings.AllowColourWords = 0;
    frame->popColorWord->actions()[0]->trigger();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(noticed(QStringLiteral("本房间屏蔽了彩字功能。")));
}

struct EmotionCase
{
    int type;
    int level;
    const char* file;
    const char* tab;
    bool inserted;
};

class GuestEmotions : public ChatTools, public ::testing::WithParamInterface<EmotionCase>
{
};

// Per the table: type 1 at level 1080 may insert 1.gif from tab 1 but not 51.gif from tab 2, level
// 100 may not either, and level 1010 may. The refusal appears exactly when nothing was inserted.
TEST_P(GuestEmotions, MembersFacesNeedMoreThanAGuest)
{
    const EmotionCase& c = GetParam();
    setUser(c.type, c.level);
    tools->InsertEmotion(frame->hceChat, QString::fromLatin1(c.file), QString::fromLatin1(c.tab));
    EXPECT_EQ(frame->hceChat->ChatTextLength() > 0, c.inserted);
    EXPECT_EQ(noticed(QStringLiteral("您还不能发送会员表情，升级成VIP后才可以使用！")),
              !c.inserted);
}

INSTANTIATE_TEST_SUITE_P(Room, GuestEmotions,
                         ::testing::Values(EmotionCase{1, 1080, "1.gif", "1", true},
                                           EmotionCase{1, 1080, "51.gif", "2", false},
                                           EmotionCase{1, 100, "51.gif", "2", false},
                                           EmotionCase{1, 1010, "51.gif", "2", true}));

TEST_F(ChatTools, AQuickReplyGoesThroughTheSendGateWhole)
{
    // The first quick reply passes the gate once and is sent whole in the editor's font, after
    // which the editor is empty.
    frame->popShortCutReply->actions()[0]->trigger();
    EXPECT_EQ(gatePassed, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].chatText.endsWith(
        QStringLiteral(">%1</FONT>").arg(tools->shortCutReplies().GetReply(0))))
        << sent[0].chatText.toStdString();
    EXPECT_TRUE(frame->hceChat->document()->isEmpty());
}

TEST_F(ChatTools, SendingAnEmptyEditorOpensTheQuickReplies)
{
    // Sending an empty editor opens the quick replies instead of sending anything.
    frame->SendTyped();
    EXPECT_TRUE(frame->popShortCutReply->isVisible());
    frame->popShortCutReply->hide();
    EXPECT_TRUE(sent.isEmpty());
}

// The hall stays usable beside the reply dialogs: the room may close while
// one is open, and nothing of it is touched afterwards.
TEST_F(ChatTools, TheRoomMayCloseWhileItsRepliesAreEdited)
{
    QObject context;
    // The callback runs while the reply editor is up, destroying the frame and with it the window
    // the tools belong to.
    AnswerModal<TfrmReplyEdit>(&context, [this](TfrmReplyEdit*) {
        (void)tools.release(); // a child of the window, which takes it along
        frame.reset();
    });
    // The last action is the edit item, which opens the reply editor; the test passes if nothing
    // of the destroyed room is touched after the dialog returns.
    frame->popShortCutReply->actions().last()->trigger();
    EXPECT_EQ(frame, nullptr);
}

} // namespace
