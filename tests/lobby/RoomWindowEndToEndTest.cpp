// Room windows of the real program, entered through the hall's room links,
// against a real tivano-server; a peer engine of the real library shares
// the room.

#include "ChatMovie.h"
#include "Digest.h"
#include "EmotionGrid.h"
#include "EngineClient.h"
#include "Gbk.h"
#include "IniFile.h"
#include "MessageBoxCatcher.h"
#include "ModalAnswer.h"
#include "RoomChatTools.h"
#include "RoomWindowFixture.h"
#include "SendGate.h"
#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TUserListPanel.h"
#include "TframeChatView.h"
#include "TframeEmotion.h"
#include "TframeFont.h"
#include "TfrmEmotion.h"
#include "TfrmHideLogon.h"
#include "TfrmLoginHint.h"
#include "WallClockShift.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A peer engine sends one public line with an emoticon code and one whisper to 10001; each line
// must appear in its own view and nowhere else.
TEST_F(RoomWindow, ShowsAPeersPublicAndPrivateLinesInTheirViews)
{
    logIn("demo");
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->lblRoomName->text(), QStringLiteral("(1001)演示房间"));
    EXPECT_EQ(room->lbID->text(), "10001");
    // With one address listed by the fixture, the reconnect interval is 8000 ms.
    EXPECT_EQ(room->connection().reconnectInterval(), 8000) << "one room server";

    EngineClient peer;
    enterPeer(peer);
    THtmlChatView* publicView = room->frameChatView->hcvPublic;
    THtmlChatView* privateView = room->frameChatView->hcvPrivate;
    // say wraps the text in the editor's font markup and sends it GBK-encoded; the doubled
    // backslash puts a single backslash before e105 on the wire.
    say(peer, 0, {}, false, QStringLiteral("大家好\\e105"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return viewHolds(publicView, "大家好"); }, 10000))
        << publicView->toPlainText().toStdString() << "|"
        << privateView->toPlainText().toStdString();
    say(peer, 10001, QStringLiteral("演示用户"), true, QStringLiteral("悄悄话"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return viewHolds(privateView, "悄悄话"); }, 10000));
    // Cross-checks in both directions: the whisper is absent from the public view and the public
    // line is absent from the private view.
    EXPECT_FALSE(viewHolds(publicView, "悄悄话"));
    EXPECT_FALSE(viewHolds(privateView, "大家好"));

    // The emoticon code arrived as the picture of the installation's first set.
    const QRegularExpressionMatch picture =
        QRegularExpression(QStringLiteral("<img src=\"([^\"]*Emotions/5\\.gif)\""))
            .match(publicView->toHtml());
    ASSERT_TRUE(picture.hasMatch()) << publicView->toHtml().toStdString();
    // A non-null image shows that the view's document can supply the picture, and not only name
    // its path in the markup.
    const QVariant image =
        publicView->document()->resource(QTextDocument::ImageResource, QUrl(picture.captured(1)));
    EXPECT_FALSE(image.value<QImage>().isNull());
}

TEST_F(RoomWindow, ALinkToAnOpenRoomRaisesItAndAShakeEndsWhereItBegan)
{
    logIn("demo");
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    followRoomLink(1001);
    // The pause gives a second window time to appear if following the link had made one.
    QTest::qWait(200);
    EXPECT_EQ(hall->openRoomCount(), 1);
    EXPECT_EQ(waitForRoom(1001), room);

    // The engine reports a shake: the window moves, then comes back to where it was.
    const QRect before = room->geometry();
    QPoint furthest;
    // On each shake tick this keeps the offset from the start with the largest Manhattan length;
    // for example, between (3,-1) with length 4 and (0,2) with length 2, max with this comparator
    // keeps (3,-1).
    QObject::connect(&room->TimerShake, &QTimer::timeout, room, [&] {
        furthest = std::max(furthest, room->pos() - before.topLeft(), [](QPoint a, QPoint b) {
            return a.manhattanLength() < b.manhattanLength();
        });
    });
    // The sink's handler is called directly, the way the engine reports a shake.
    room->sink().OnShake();
    EXPECT_TRUE(room->TimerShake.isActive());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !room->TimerShake.isActive(); }, 5000));
    EXPECT_GT(furthest.manhattanLength(), 0) << "it moved";
    // The whole rectangle is compared, so the size must be unchanged as well as the position.
    EXPECT_EQ(room->geometry(), before);
}

TEST_F(RoomWindow, AWrongRoomPasswordIsRefusedWithTheEnginesReason)
{
    logIn("demo");
    QObject context;
    AnswerModal<QInputDialog>(&context, [](QInputDialog* box) {
        box->setTextValue(QStringLiteral("wrong"));
        box->accept();
    });
    MessageBoxCatcher catcher;
    // Room 1002 needs a password, so the locked flag makes the window ask for one and the answer
    // above supplies it.
    followRoomLink(1002, true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 15000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("登录失败"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("房间密码错误！"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hall->openRoomCount() == 0; }, 5000))
        << "the room window closed";
    // After the failed entry the hall must be usable again.
    EXPECT_TRUE(hall->isEnabled());
}

TEST_F(RoomWindow, ASecondEntryOfTheAccountClosesTheFirstWindow)
{
    logIn("demo");
    followRoomLink(1001);
    // A QPointer turns null when the window is deleted, which is how the test sees that the window
    // freed itself.
    QPointer<TfrmRoom> room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    MessageBoxCatcher catcher;
    EngineClient again;
    // The peer enters as 10001, the same account the hall's window is using.
    enterPeer(again, 10001);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(catcher.boxes[0].text,
              QStringLiteral("您的帐号已在别处进入本房间，本次连接已断开。"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return room.isNull(); }, 5000))
        << "the window closed and freed itself";
}

TEST_F(RoomWindow, ComesBackThroughItsTimerAfterTheServerRestarts)
{
    logIn("demo");
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    THtmlChatView* privateView = room->frameChatView->hcvPrivate;

    server.stop();
    // The restart waits until the loss has been noticed, so the window goes through its reconnect
    // path.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return room->connection().reconnecting(); }, 15000));
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();
    // One room server: the timer enters again after 8 s.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !room->connection().reconnecting(); }, 30000));
    // The reconnecting notice was written to the private view.
    EXPECT_TRUE(viewHolds(privateView, QStringLiteral("正在重连服务器....")));
    const auto* hint = hall->findChild<TfrmLoginHint*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible()) << "the creation hint served the first entry only";
    EXPECT_TRUE(hall->isEnabled());

    // A new peer's line reaching the public view shows that the window re-entered the room and
    // receives live lines again.
    EngineClient peer;
    enterPeer(peer);
    say(peer, 0, {}, false, QStringLiteral("又见面了"));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(room->frameChatView->hcvPublic, QStringLiteral("又见面了")); },
        10000));
}

TEST_F(RoomWindow, ASecondCloseIsRefusedAndTheHallGetsTheStatisticsOnce)
{
    logIn("demo");
    followRoomLink(1001);
    QPointer<TfrmRoom> room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    int callbacks = 0;
    // The callback counts how many times the hall would receive the statistics.
    room->SetCloseCallback([&](const TGiftStatistic&) { ++callbacks; });
    EXPECT_TRUE(room->close());
    // Closing may already have deleted the window, so the QPointer is checked before the second
    // close.
    if (room)
        room->close(); // already closing: nothing happens again
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return room.isNull(); }, 5000));
}

TEST_F(RoomWindow, TheUserListShowsTheRoomInRankOrderAndHidesThePatrol)
{
    logIn("demo"); // 10001, a registered user
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EngineClient patrol; // 10006, enters hidden
    EngineClient owner;  // 10003 owns room 1001
    EngineClient vip;    // 10005, blue VIP
    patrol.createInstance();
    // The last argument enters the patrol hidden; it enters before the others, so its record would
    // come before theirs.
    patrol.enter(1001, 10006, {}, 0, {}, true);
    ASSERT_TRUE(patrol.waitFor("OnRoomEntered"));
    // Records arrive in order: once the later ones are here, the patrol's would be.
    enterPeer(owner, 10003);
    enterPeer(vip, 10005);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listed(room).size() == 3; }, 10000));
    // The list is in rank order (owner, VIP, registered user), not in the order the users entered.
    EXPECT_EQ(listed(room), (QStringList{"10003", "10005", "10001"}));
    // The captions follow on the next turn of the event loop.
    const auto caption = [room](int tab) { return room->pnlUserList->pcUserList->tabText(tab); };
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return caption(0) == QStringLiteral("全部/3"); }, 5000));
    // Of the three listed users, only the owner counts on the management tab.
    EXPECT_EQ(caption(1), QStringLiteral("管理/1"));

    // A search by the owner's initials (演示室主: yan shi shi zhu).
    room->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    room->pnlUserList->edtSearch->setFocus();
    // Typing the initials filters the list down to the owner alone; clearing the search box brings
    // back all three.
    QTest::keyClicks(room->pnlUserList->edtSearch, "yssz");
    EXPECT_EQ(listed(room), QStringList{"10003"});
    room->pnlUserList->edtSearch->clear();
    EXPECT_EQ(listed(room).size(), 3);

    // When the VIP leaves, both the caption count and the list shrink.
    vip.closeInstance();
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return caption(0) == QStringLiteral("全部/2"); }, 10000));
    EXPECT_EQ(listed(room), (QStringList{"10003", "10001"}));
}

TEST_F(RoomWindow, TheSiteMasterSeesThePatrol)
{
    logIn("master"); // 10008, type 255
    EngineClient patrol;
    patrol.createInstance();
    patrol.enter(1001, 10006, {}, 0, {}, true);
    ASSERT_TRUE(patrol.waitFor("OnRoomEntered"));
    QObject context;
    // The question about a hidden entry is answered No, so the master enters visibly and shows up
    // in the list.
    AnswerModal<TfrmHideLogon>(&context, [](TfrmHideLogon* question) {
        QTest::mouseClick(question->btnNo, Qt::LeftButton); // enter visibly
    });
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listed(room).size() == 2; }, 10000));
    EXPECT_EQ(listed(room), (QStringList{"10008", "10006"})); // keys 40 and 30
    // The patrol is listed for the master but still carries its Hidden flag.
    const TUserListItem* hidden = room->users().FindUser(10006);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->Hidden);
}

TEST_F(RoomWindow, TwoRoomsUnderOneLoginKeepTheirOwnLists)
{
    logIn("vip"); // 10005: two rooms at once
    followRoomLink(1001);
    TfrmRoom* first = waitForRoom(1001);
    ASSERT_NE(first, nullptr);
    followRoomLink(1003);
    TfrmRoom* second = waitForRoom(1003);
    ASSERT_NE(second, nullptr);
    EngineClient peer;
    // The peer enters room 1001 only; the second room's list must still hold just the VIP.
    enterPeer(peer, 10002);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listed(first).size() == 2; }, 10000));
    EXPECT_EQ(listed(second), QStringList{"10005"});
}

TEST_F(RoomWindow, TypedLinesReachThePeerAndTheOwnViewEchoesThem)
{
    TfrmRoom* room = enterOwnRoom();
    ASSERT_NE(room, nullptr);
    EngineClient peer;
    ASSERT_TRUE(enterListedPeer(room, peer));
    TframeChatView* chat = room->frameChatView;
    room->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    // Bold red, chosen in the font row: kept in the account's settings.
    chat->ApplyChatFont(QStringLiteral("宋体,12,255,0,0,0"));
    QTest::mouseClick(chat->btnSelectFont, Qt::LeftButton);
    chat->frmFont->btnBold->click();
    EXPECT_EQ(room->fonts().text(FontSlot::Chat), QStringLiteral("宋体,12,255,1,0,0"));
    // The font change is written to the account's config file right away.
    EXPECT_EQ(IniFile(TestSupport::appDir() + "Users/owner/Config.dat")
                  .readString(QStringLiteral("Font"), QStringLiteral("Chat")),
              QStringLiteral("宋体,12,255,1,0,0"));
    chat->hceChat->setFocus();
    // insertPlainText makes '<' literal text, so the peer receives it escaped as &lt; while the
    // own view shows it as typed.
    chat->hceChat->insertPlainText(QStringLiteral("大家好 <3")); // typed
    QTest::keyClick(chat->hceChat, Qt::Key_Return);
    const std::optional<EngineEvent> line = lineHolding(peer, QStringLiteral("大家好 &lt;3"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->numbers[0], 1) << "public";
    EXPECT_TRUE(line->texts[0].contains(QStringLiteral("font:bold 12pt 宋体; color=#ff0000")))
        << line->texts[0].toStdString();
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("您 对 大家 说: 大家好 <3")));
    // A line that was sent empties the editor.
    EXPECT_TRUE(chat->hceChat->document()->isEmpty());

    // Too soon after the last line: refused, and what was typed stays.
    chat->hceChat->insertPlainText(QStringLiteral("再来"));
    // This comes right after the first line, so the interval check refuses it.
    QTest::keyClick(chat->hceChat, Qt::Key_Return);
    EXPECT_TRUE(
        viewHolds(chat->hcvPrivate, QStringLiteral("对不起，您说话太快了，请坐下来休息会！")));
    EXPECT_EQ(chat->hceChat->toPlainText(), QStringLiteral("再来"));
    chat->hceChat->Clear();

    // To one user, aloud, after the 300 ms pause.
    peer.clearEvents();
    // With no target chosen the whisper box is disabled.
    EXPECT_FALSE(chat->ckStealthily->isEnabled()) << "nobody whispers to everybody";
    chat->SetChatTarget(10002, QStringLiteral("演示用户二"));
    EXPECT_TRUE(chat->ckStealthily->isEnabled());
    // 350 ms is past the 300 ms pause between lines.
    QTest::qWait(350);
    chat->hceChat->insertPlainText(QStringLiteral("你好"));
    QTest::keyClick(chat->hceChat, Qt::Key_Return);
    const std::optional<EngineEvent> toOne = lineHolding(peer, QStringLiteral("你好"));
    ASSERT_TRUE(toOne);
    EXPECT_EQ(toOne->numbers[0], 1) << "public";
    // A public line to one user carries that user's name.
    EXPECT_TRUE(toOne->texts[0].contains(QStringLiteral("演示用户二"))) << "names the target";
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("您 对 演示用户二(10002) 说:")));

    // A whisper to the peer picked in the user list, after the 300 ms pause.
    peer.clearEvents();
    room->pnlUserList->SelectUser(10002);
    chat->SetChatTarget(10002, QStringLiteral("演示用户二"));
    chat->ckStealthily->setChecked(true);
    QTest::qWait(350);
    chat->hceChat->setFocus();
    chat->hceChat->insertPlainText(QStringLiteral("悄悄的"));
    QTest::mouseClick(chat->btnSendMsg, Qt::LeftButton);
    const std::optional<EngineEvent> whisper = lineHolding(peer, QStringLiteral("悄悄的"));
    ASSERT_TRUE(whisper);
    // The whisper arrives with 0 in the first number, the private flag.
    EXPECT_EQ(whisper->numbers[0], 0) << "private";
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("悄悄说")));
}

TEST_F(RoomWindow, SettingTheComputersClockBackHoldsNoLineBack)
{
    TfrmRoom* room = enterOwnRoom(); // the owner speaks at once
    ASSERT_NE(room, nullptr);
    EngineClient peer;
    ASSERT_TRUE(enterListedPeer(room, peer));
    TframeChatView* chat = room->frameChatView;
    chat->hceChat->insertPlainText(QStringLiteral("第一句"));
    QTest::keyClick(chat->hceChat, Qt::Key_Return);
    ASSERT_TRUE(lineHolding(peer, QStringLiteral("第一句")));

    // The clock moves an hour back after the first line; if the pause were measured by wall time,
    // the gap would come out negative and the second line would be held.
    WallClockShift::set(-3600 * 1000); // an hour back
    QTest::qWait(LineIntervalMs + 50);
    chat->hceChat->insertPlainText(QStringLiteral("第二句"));
    QTest::keyClick(chat->hceChat, Qt::Key_Return);
    const bool arrived = lineHolding(peer, QStringLiteral("第二句")).has_value();
    // The shift is undone before the expectations, so a failure does not leave the clock shifted
    // for later tests.
    WallClockShift::set(0);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(viewHolds(chat->hcvPrivate, QStringLiteral("您说话太快了")));
}

TEST_F(RoomWindow, ShakeDiceAndFavouritesGoThroughTheService)
{
    TfrmRoom* room = enterOwnRoom();
    ASSERT_NE(room, nullptr);
    EngineClient peer;
    ASSERT_TRUE(enterListedPeer(room, peer));
    TframeChatView* chat = room->frameChatView;

    QTest::mouseClick(chat->btnShakeSomeBody, Qt::LeftButton);
    // With no target the shake is refused inside the window.
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("请选择一个有效用户。")));
    // A nickname with markup in it is shown as text in the notice.
    chat->SetChatTarget(10002, QStringLiteral("演示<i>二</i>"));
    QTest::mouseClick(chat->btnShakeSomeBody, Qt::LeftButton);
    EXPECT_TRUE(viewHolds(chat->hcvPrivate,
                          QStringLiteral("您向演示<i>二</i>(10002)发送了一个窗口抖动。")));
    // The sender's own window shakes as well as the peer's.
    EXPECT_TRUE(room->TimerShake.isActive()) << "the own window shakes too";
    EXPECT_TRUE(peer.waitFor("OnShake"));
    // A second shake right after the first is refused as too frequent.
    QTest::mouseClick(chat->btnShakeSomeBody, Qt::LeftButton);
    EXPECT_TRUE(
        viewHolds(chat->hcvPrivate, QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。")));

    // The dice result reaches the peer and comes back to the own public view under the owner's
    // name.
    QTest::mouseClick(chat->btnBet, Qt::LeftButton);
    ASSERT_TRUE(lineHolding(peer, QStringLiteral("掷出了")));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(chat->hcvPublic, QStringLiteral("演示室主(10003) 掷出了")); },
        10000));

    QTest::mouseClick(chat->btnFavorites, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(chat->hcvPrivate, QStringLiteral("已将本房间加入您的收藏。")); },
        10000));
}

TEST_F(RoomWindow, TheEditorTakesWhatIsTypedWhenTheRoomOpensAndWhenItIsActivated)
{
    logIn("demo");
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    THtmlChatEdit* editor = room->frameChatView->hceChat;
    room->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    // When the window opens, focus is in the chat editor.
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(QApplication::focusWidget(), "hi");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hi"));

    // Focus is moved to the search box and the window is deactivated and activated again;
    // activation must return focus to the editor, not to the search box.
    room->pnlUserList->edtSearch->setFocus();
    hall->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hall.get()));
    room->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    EXPECT_EQ(QApplication::focusWidget(), editor);
}

TEST_F(RoomWindow, AGuestWaitsTenSecondsBeforeSpeaking)
{
    logIn("demo"); // a registered user of rank 1
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    TframeChatView* chat = room->frameChatView;
    // 10001 tries to speak at once; the window refuses within the first ten seconds and keeps the
    // text.
    chat->hceChat->SetText(QStringLiteral("这么快"));
    QTest::mouseClick(chat->btnSendMsg, Qt::LeftButton);
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("游客进房间十秒后才能发言!")));
    EXPECT_FALSE(chat->hceChat->document()->isEmpty()) << "what was typed stays";
    // Nor may a registered user throw the dice.
    QTest::mouseClick(chat->btnBet, Qt::LeftButton);
    EXPECT_TRUE(viewHolds(chat->hcvPrivate, QStringLiteral("请升级成VIP用户")));
}

int occurrences(THtmlChatView* view, const QString& text)
{
    // Counts how often the text appears in the view's plain text, to tell one automatic reply from
    // two.
    return static_cast<int>(view->toPlainText().count(text));
}

TEST_F(RoomWindow, EmoticonsColourWordsAndAutomaticRepliesPassBetweenTwoWindows)
{
    TfrmRoom* owner = enterOwnRoom();
    ASSERT_NE(owner, nullptr);
    std::unique_ptr<TfrmRoom> vip = enterSecondWindow(*data, server, 1001, 10005);
    ASSERT_NE(vip, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return vip->isVisible() && owner->users().FindUser(10005); }, 15000));
    TframeChatView* ownerChat = owner->frameChatView;
    TframeChatView* vipChat = vip->frameChatView;

    // An emoticon of the members' tab, picked in the chooser and whispered.
    ownerChat->SetChatTarget(10005, QStringLiteral("蓝钻会员"));
    ownerChat->ckStealthily->setChecked(true);
    QTest::mouseClick(ownerChat->btnSelectEmotion, Qt::LeftButton);
    // The chooser is one shared window; the owner's button has shown it.
    TfrmEmotion& chooser = SharedEmotionChooser(*data);
    ASSERT_TRUE(chooser.isVisible());
    chooser.pcEmotions->setCurrentIndex(1);
    TframeEmotion* members = chooser.page(1);
    const QPoint cell = EmotionGrid::CellRect(0).center();
    // A move and then a release at the first cell's centre, as a pointer would produce; no press
    // event is sent.
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, cell, members->pnlDraw->mapToGlobal(cell),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(members->pnlDraw, &event);
    }
    // Picking a face hides the chooser.
    EXPECT_FALSE(chooser.isVisible());
    QTest::mouseClick(ownerChat->btnSendMsg, Qt::LeftButton);
    THtmlChatView* vipPrivate = vipChat->hcvPrivate;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return vipPrivate->toHtml().contains(QStringLiteral("Emotions/51.gif")); }, 10000))
        << vipPrivate->toHtml().toStdString();
    // existing finds the movie the view created for this file; a null result would mean the face
    // was shown as a still picture.
    const std::shared_ptr<ChatMovie> movie =
        ChatMovie::existing(TestSupport::appDir() + "Emotions/51.gif");
    ASSERT_NE(movie, nullptr) << "the face arrives as its animated picture";
    EXPECT_GE(movie->movie().frameCount(), 4);
    EXPECT_EQ(movie->movie().state(), QMovie::Running);

    // A coloured word arrives as its banner and its line.
    QTest::qWait(350);
    // The first colour word is sent after the pause.
    ownerChat->popColorWord->actions()[0]->trigger();
    THtmlChatView* vipPublic = vipChat->hcvPublic;
    const QString banner = TestSupport::appDir() + "ColorWord/word1.gif";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return vipPublic->toHtml().contains(banner); }, 10000))
        << vipPublic->toHtml().toStdString();
    EXPECT_NE(ChatMovie::existing(banner), nullptr) << "the banner is a picture that moves";
    EXPECT_TRUE(vipPublic->toPlainText().contains(QStringLiteral("朋友们晚上好！")));

    // The VIP answers whispers automatically, once each, until it is switched off.
    vipChat->popAutoReply->actions()[0]->trigger();
    ASSERT_TRUE(vipChat->autoReplyOn());
    // The expected reply is read from the VIP window's own reply list.
    const QString reply = vip->chatTools().autoReplies().GetReply(0);
    // Each whisper waits past the pause and reuses the target and the whisper box set earlier.
    const auto whisper = [&](const QString& text) {
        QTest::qWait(350);
        ownerChat->hceChat->SetText(text);
        QTest::mouseClick(ownerChat->btnSendMsg, Qt::LeftButton);
    };
    THtmlChatView* ownerPublic = ownerChat->hcvPublic;
    whisper(QStringLiteral("在吗？"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return occurrences(ownerPublic, reply) == 1; }, 10000))
        << ownerPublic->toPlainText().toStdString() << "|"
        << vipPrivate->toPlainText().toStdString() << "|"
        << ownerChat->hcvPrivate->toPlainText().toStdString();
    // The extra wait gives a duplicate reply time to arrive before the count is checked again.
    QTest::qWait(1500);
    EXPECT_EQ(occurrences(ownerPublic, reply), 1) << "one answer per request";
    whisper(QStringLiteral("还在吗？"));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return occurrences(ownerPublic, reply) == 2; }, 10000));

    // The button turns automatic replies off.
    vipChat->btnAutoReply->click();
    EXPECT_FALSE(vipChat->autoReplyOn());
    whisper(QStringLiteral("走了吗？"));
    // The whisper is first seen to reach the VIP, so the missing reply means the feature is off
    // and not that the line was delayed.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return vipPrivate->toPlainText().contains(QStringLiteral("走了吗？")); }, 10000));
    QTest::qWait(1500);
    EXPECT_EQ(occurrences(ownerPublic, reply), 2) << "no answer once it is off";
}

} // namespace
