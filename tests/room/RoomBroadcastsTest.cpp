// The room's broadcasts over a mock engine: who opens which dialog, the
// relays with their refusals and their plain text, the room's checks before
// a dialog's editor is read, and the dialogs' fonts kept for the account.

#include "RoomBroadcasts.h"
#include "BroadcastRules.h"
#include "Gbk.h"
#include "IniFile.h"
#include "MockEngine.h"
#include "RoomChat.h"
#include "RoomChatTools.h"
#include "RoomConnection.h"
#include "RoomFonts.h"
#include "SendGate.h"
#include "THtmlChatEdit.h"
#include "TMaskOffSet.h"
#include "TestSupport.h"
#include "TframeChatView.h"
#include "TframeFont.h"
#include "TfrmLaba.h"
#include "TfrmRoomNotice.h"
#include "TfrmSystemNotice.h"
#include "TgSkarn.h"
#include "Vocabulary.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using testing::_;
using testing::NiceMock;
using testing::Return;

namespace {

class Broadcasts : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        // The engine is queued before Create, so the connection's factory hands out this fixture's
        // engine and the ON_CALLs below act on the calls the broadcasts make.
        MockEngine::next = {&engine};
        ASSERT_TRUE(connection.Create(nullptr));
        data = std::make_unique<TgSkarn>();
        frame = std::make_unique<TframeChatView>(data->resources(), data->filterWords);
        // The tools get a gate callback that does nothing and a send callback that drops the chat,
        // because these tests watch the engine's broadcast calls rather than typed chat lines.
        tools = std::make_unique<RoomChatTools>(
            *frame, chat, connection.actions(), *data, frame.get(), [] {},
            [](int32_t, const QString&, bool, bool, const QString&) {});
        // All four font slots start from the plain nine-point string, which is why every expected
        // dialog text is wrapped by chatText.
        fonts.SetTexts({Plain, Plain, Plain, Plain});
        broadcasts = std::make_unique<RoomBroadcasts>(*frame, chat, connection.actions(), *tools,
                                                      fonts, frame.get());
        // Every private line the chat emits is kept as html, so noticed() can look for a refusal
        // inside its markup.
        QObject::connect(&chat, &RoomChat::privateHtml, frame.get(),
                         [this](const QString& html, bool) { notices << html; });
        // The three handlers decode the GBK bytes handed to the engine, so each test compares
        // QStrings and never raw bytes.
        ON_CALL(engine, SendLoudspeaker(_, _)).WillByDefault([this](const char* text, int32_t) {
            loudspeaker << Gbk::decode(text);
        });
        ON_CALL(engine, SendTempNotice(_)).WillByDefault([this](const char* text) {
            tempNotices << Gbk::decode(text);
        });
        ON_CALL(engine, SendSystemNotice(_)).WillByDefault([this](const char* text) {
            systemNotices << Gbk::decode(text);
        });
        // The default user is type 1 at level 100 in a room that allows temporary notices, and
        // each test changes only what it needs.
        setUser(1, 100);
        engine.settings.AllowTempNotice = 1;
    }
    void TearDown() override
    {
        // The broadcasts hold references to the tools and the frame, and the tools hold one to the
        // frame, so they are destroyed in that order before the connection shuts its engine down.
        broadcasts.reset();
        tools.reset();
        frame.reset();
        connection.Shutdown();
        MockEngine::next.clear();
        // The settings path is cleared so that no later test writes into the file chosen by the
        // font test.
        TMaskOffSet::instance().SetPath(QString());
    }
    void setUser(int type, int level)
    {
        engine.myInfo.UserType = static_cast<int16_t>(type);
        engine.myInfo.UserLevel = static_cast<int16_t>(level);
    }
    bool noticed(const QString& text) const
    {
        // The match is by substring because each notice arrives wrapped in html around its text.
        return std::any_of(notices.begin(), notices.end(),
                           [&text](const QString& html) { return html.contains(text); });
    }
    // The chat text in the default font all three dialogs start with.
    static QString chatText(const QString& content)
    {
        return QStringLiteral("<FONT STYLE=\"font:9pt 宋体; color=#000000\">%1</FONT>")
            .arg(content);
    }

    // Six comma-separated font fields; the font test shows the fourth switching to 1 for bold and
    // the fifth for italic.
    static inline const QString Plain = QStringLiteral("宋体,9,0,0,0,0");
    NiceMock<MockEngine> engine;
    RoomConnection connection{&MockEngine::factory};
    QStringList filterWords;
    RoomChat chat{filterWords, {}};
    RoomFonts fonts;
    std::unique_ptr<TgSkarn> data;
    std::unique_ptr<TframeChatView> frame;
    std::unique_ptr<RoomChatTools> tools;
    std::unique_ptr<RoomBroadcasts> broadcasts;
    QStringList notices;
    QStringList loudspeaker;
    QStringList tempNotices;
    QStringList systemNotices;
};

// Per the table: type 1 opens the dialog at level 1010 but not at 1009 or 1080, type 0 never opens
// it, type 235 at level 1010 opens it, and type 236 gets the staff menu instead.
TEST_F(Broadcasts, TheLoudspeakerButtonOpensTheDialogForVipsAndTheMenuForHigherStaff)
{
    struct Case
    {
        int type;
        int level;
        bool dialog;
        bool menu;
    };
    // Each case leaves both the dialog and the menu hidden, so the next case starts from a closed
    // state.
    const Case cases[] = {
        {1, 1009, false, false}, {1, 1010, true, false},   {1, 1080, false, false},
        {0, 1080, false, false}, {235, 1010, true, false}, {236, 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.level);
        setUser(c.type, c.level);
        notices.clear();
        frame->btnLaba->click();
        // The dialog is created lazily, so laba() is null until the first allowed click and must
        // be checked first.
        const bool dialogShown = broadcasts->laba() && broadcasts->laba()->isVisible();
        EXPECT_EQ(dialogShown, c.dialog);
        EXPECT_EQ(frame->popNotify->isVisible(), c.menu);
        // The VIP refusal is expected exactly when neither the dialog nor the menu appears.
        EXPECT_EQ(noticed(QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！")),
                  !c.dialog && !c.menu);
        if (broadcasts->laba())
            broadcasts->laba()->hide();
        frame->popNotify->hide();
    }
}

// Rank 234 does not see the system-notice item, while ranks 235 and 255 do.
TEST_F(Broadcasts, TheStaffMenuOffersTheSystemNoticeFromTwoThirtyFive)
{
    setUser(234, 100);
    frame->popNotify->popup({0, 0});
    EXPECT_FALSE(frame->miSendSystem->isVisible());
    frame->popNotify->hide();
    // Triggering the hidden action directly checks that the handler applies its own rank check,
    // not only the menu's visibility.
    frame->miSendSystem->trigger();
    EXPECT_EQ(broadcasts->systemNotice(), nullptr) << "nothing for rank 234";

    for (const int type : {235, 255}) {
        setUser(type, 100);
        frame->popNotify->popup({0, 0});
        EXPECT_TRUE(frame->miSendSystem->isVisible()) << type;
        frame->popNotify->hide();
    }
    // At this point the user is type 255 from the loop's last pass.
    frame->miSendSystem->trigger();
    ASSERT_NE(broadcasts->systemNotice(), nullptr);
    EXPECT_TRUE(broadcasts->systemNotice()->isVisible());
    broadcasts->systemNotice()->htmlchtdt->SetText(QStringLiteral("维护"));
    broadcasts->systemNotice()->btnSend->click();
    // The sent notice is the system header followed by the editor text wrapped in the default chat
    // font.
    EXPECT_EQ(systemNotices, QStringList{SystemNoticeHeader() + chatText(QStringLiteral("维护"))});
}

// Per the table: below rank 30 the right is missing whatever the switch says, ranks 30 to 234 are
// refused only when the room forbids temporary notices, and rank 235 sends either way.
TEST_F(Broadcasts, TemporaryNoticesAndRelaysFollowTheRankAndTheRoomsSwitch)
{
    TRoomUserInfo entrant{};
    entrant.UserID = 10002;
    entrant.NickName.setText(QStringLiteral("路人"));
    entrant.UserType = 1;
    entrant.UserLevel = 100;
    // The relay looks the entrant up through the engine to build the nickname and title of its
    // line.
    ON_CALL(engine, GetUserInfo(10002)).WillByDefault(Return(&entrant));
    struct Case
    {
        int type;
        bool allows;
        const char* refusal; // empty: the notice goes
    };
    const Case cases[] = {
        {29, true, "您没有发送临时公告的权限"},
        {29, false, "您没有发送临时公告的权限"},
        {30, true, ""},
        {30, false, "本房间目前不允许发送临时公告"},
        {50, true, ""},
        {50, false, "本房间目前不允许发送临时公告"},
        {234, true, ""},
        {234, false, "本房间目前不允许发送临时公告"},
        {235, true, ""},
        {235, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.allows ? " allowed" : " forbidden"));
        setUser(c.type, 100);
        engine.settings.AllowTempNotice = c.allows ? 1 : 0;
        notices.clear();
        tempNotices.clear();
        const QString refusal = QString::fromUtf8(c.refusal);

        frame->btnRoomNotice->click();
        TfrmRoomNotice& dialog = broadcasts->roomNotice();
        // The button shows the dialog only when there is no refusal, and a refusal is announced
        // with a full stop appended.
        EXPECT_EQ(dialog.isVisible(), refusal.isEmpty());
        if (!refusal.isEmpty()) {
            EXPECT_TRUE(noticed(refusal + u'。'));
        }
        dialog.hide();

        // An enterroom relay builds "nickname(uid) title" plus the entry text; it applies the same
        // rank and switch checks as the button, and a refusal gets the relay's own suffix instead
        // of the full stop.
        broadcasts->Relay(QStringLiteral("enterroom_10002"));
        if (refusal.isEmpty()) {
            EXPECT_EQ(tempNotices,
                      QStringList{chatText(
                          QStringLiteral("路人(10002)%1进入房间").arg(GetUserTitle(1, 100, 0)))});
        } else {
            EXPECT_TRUE(tempNotices.isEmpty());
            EXPECT_TRUE(noticed(refusal + QStringLiteral("，不能转播")));
        }
        EXPECT_FALSE(dialog.isVisible()) << "a relay goes without showing the dialog";
    }
}

// Markup in the nickname, the title and a recvgift payload is escaped. An entrant the engine does
// not know, and an unknown prefix, both produce nothing, which leaves exactly two notices.
TEST_F(Broadcasts, ARelayedNicknameAndLinkValueArePlainText)
{
    setUser(30, 100);
    TRoomUserInfo entrant{};
    entrant.UserID = 10002;
    entrant.NickName.setText(QStringLiteral("<b>&x"));
    entrant.UserType = 1;
    entrant.UserLevel = 1010;
    entrant.WeekStar = 2016;
    ON_CALL(engine, GetUserInfo(10002)).WillByDefault(Return(&entrant));
    broadcasts->Relay(QStringLiteral("enterroom_10002"));
    broadcasts->Relay(QStringLiteral("recvgift_<img src=x>收到"));
    broadcasts->Relay(QStringLiteral("enterroom_10099")); // not in the room: nothing
    broadcasts->Relay(QStringLiteral("other_1"));
    ASSERT_EQ(tempNotices.size(), 2);
    // Level 1010 with WeekStar 2016 is passed to GetUserTitle, and its result is escaped as well
    // because the title can carry markup.
    EXPECT_EQ(tempNotices[0], chatText(QStringLiteral("&lt;b&gt;&amp;x(10002)%1进入房间")
                                           .arg(GetUserTitle(1, 1010, 2016).toHtmlEscaped())));
    EXPECT_EQ(tempNotices[1], chatText(QStringLiteral("&lt;img src=x&gt;收到")));
}

// A ban refuses the relay before the notice editor is read, so the draft stays as it was, even
// after two refused relays.
TEST_F(Broadcasts, ARefusedRelayLeavesTheNoticeEditorAsItWas)
{
    setUser(30, 100);
    frame->btnRoomNotice->click();
    TfrmRoomNotice& notice = broadcasts->roomNotice();
    notice.htmlchtdt->SetText(QStringLiteral("草稿"));
    notice.hide();
    engine.myInfo.ChatBanned = 1;
    broadcasts->Relay(QStringLiteral("recvgift_收到鲜花"));
    broadcasts->Relay(QStringLiteral("recvgift_又收到"));
    EXPECT_TRUE(noticed(QStringLiteral("您在本房间被禁止发言")));
    EXPECT_TRUE(tempNotices.isEmpty());
    EXPECT_EQ(notice.htmlchtdt->toPlainText(), QStringLiteral("草稿"));

    // Allowed again: the relay goes with the draft, as a typed line would.
    engine.myInfo.ChatBanned = 0;
    // With the ban lifted, the relay text is appended to the draft in the editor, giving the draft
    // followed by the gift text.
    broadcasts->Relay(QStringLiteral("recvgift_收到鲜花"));
    EXPECT_EQ(tempNotices, QStringList{chatText(QStringLiteral("草稿收到鲜花"))});
}

// The checks run in order, ban first and then gold. LoudspeakerPrice minus one is refused and
// exactly LoudspeakerPrice goes, and the editor text survives every refusal.
TEST_F(Broadcasts, ABanOrTooLittleGoldIsRefusedBeforeTheLoudspeakerIsRead)
{
    setUser(1, 1010);
    frame->btnLaba->click();
    TfrmLaba* laba = broadcasts->laba();
    ASSERT_NE(laba, nullptr);
    struct Case
    {
        bool banned;
        int gold;
        const char* refusal;
    };
    const Case cases[] = {
        {true, 100000, "您在本房间被禁止发言，请联系房主或巡管申请解禁。"},
        {false, LoudspeakerPrice - 1, "您的金币不足，不能发送小喇叭！"},
        {false, LoudspeakerPrice, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        engine.myInfo.ChatBanned = c.banned ? 1 : 0;
        engine.myInfo.Gold = c.gold;
        notices.clear();
        loudspeaker.clear();
        // The text is set again for each case so that every send starts from the same editor
        // content.
        laba->htmlchtdt->SetText(QStringLiteral("喇叭"));
        laba->btnSend->click();
        if (*c.refusal) {
            EXPECT_TRUE(noticed(QString::fromUtf8(c.refusal)));
            EXPECT_TRUE(loudspeaker.isEmpty());
            EXPECT_EQ(laba->htmlchtdt->toPlainText(), QStringLiteral("喇叭")) << "kept";
        } else {
            // The loudspeaker line comes out at 10pt even though its slot holds the 9pt plain
            // font.
            EXPECT_EQ(loudspeaker,
                      QStringList{QStringLiteral(
                          "<FONT STYLE=\"font:10pt 宋体; color=#000000\">喇叭</FONT>")});
        }
    }
}

// With no settings file, a font change is kept in memory and signalled but nothing is written.
// Once the file exists, the next change is written under the dialog's own key and leaves the other
// keys as they were.
TEST_F(Broadcasts, ADialogsFontIsKeptUnderItsKeyWhenTheSettingsFileExists)
{
    const QString path = TestSupport::appDir() + "broadcast-fonts.ini";
    // Any file left over from an earlier run is removed first, so the first change really meets a
    // missing file.
    QFile::remove(path);
    TMaskOffSet::instance().SetPath(path);
    QSignalSpy changed(&fonts, &RoomFonts::changed);
    setUser(30, 100);
    frame->btnRoomNotice->click();
    TfrmRoomNotice& notice = broadcasts->roomNotice();
    notice.frmFont->btnBold->click();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(fonts.text(FontSlot::RoomNotice), QStringLiteral("宋体,9,0,1,0,0"));
    EXPECT_FALSE(QFile::exists(path)) << "no settings file: nothing written";

    // Writing the Chat key is what creates the file the next change is saved into.
    IniFile(path).writeString(QStringLiteral("Font"), QStringLiteral("Chat"), Plain);
    notice.frmFont->btnItalic->click();
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Font"), QStringLiteral("RoomNotice")),
              QStringLiteral("宋体,9,0,1,1,0"));
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Font"), QStringLiteral("Chat")), Plain);
    EXPECT_EQ(changed.size(), 2);
    // Each changed signal carries the slot that changed, here the room notice's.
    EXPECT_EQ(changed[1][0].value<FontSlot>(), FontSlot::RoomNotice);
    QFile::remove(path);
}

} // namespace
