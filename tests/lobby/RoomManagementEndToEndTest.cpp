// Room management between room windows of the real program and peer
// engines, through a real tivano-server: kicks, chat bans, temporary and
// room managers, address bans and queries, each from the user menu or the
// engine of the user who has the right.

#include "MessageBoxCatcher.h"
#include "ModalAnswer.h"
#include "RoomUserMenu.h"
#include "RoomWindowFixture.h"
#include "THtmlChatEdit.h"
#include "TframeChatView.h"
#include "TfrmHideLogon.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class RoomManagement : public RoomWindow
{
protected:
    // A peer engine entering room 1001 from the given loopback address.
    static void enterFrom(EngineClient& peer, int32_t uid, const char* address)
    {
        qputenv("TIVANO_ROOM_SOURCE_ADDRESS", address);
        peer.createInstance();
        peer.enter(1001, uid);
        qunsetenv("TIVANO_ROOM_SOURCE_ADDRESS");
        TestSupport::waitUntil(
            [&] { return peer.has("OnRoomEntered") || peer.has("OnEnterFailed"); }, 10000);
    }

    // Types a line (ASCII, as the key simulation types) into the room's editor and presses Enter.
    static void typeLine(TfrmRoom* room, const QString& text)
    {
        THtmlChatEdit* editor = room->frameChatView->hceChat;
        editor->setFocus();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

TEST_F(RoomManagement, AKickedUsersWindowShowsTheReasonAndCloses)
{
    logIn("demo2"); // 10002
    followRoomLink(1001);
    QPointer<TfrmRoom> room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EngineClient manager; // 10004, room manager of 1001
    enterPeer(manager, 10004);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return room->users().FindUser(10004); }, 10000));
    MessageBoxCatcher catcher;
    manager.engine()->PunishUser(1, 10002);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("您被管理员踢出了房间。"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return room.isNull(); }, 5000));
    EXPECT_TRUE(manager.waitFor("OnUserLeave"));
}

TEST_F(RoomManagement, ABannedUsersLinesAreRefusedUntilTheBanIsLifted)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EngineClient manager;
    enterPeer(manager, 10004);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return room->users().FindUser(10004); }, 10000));

    manager.engine()->SetChatBan(10001, 2, 86400000, 1);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return room->users().FindUser(10001)->ChatBanned != 0; }, 10000));
    const QString refusal = QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    typeLine(room, QStringLiteral("silenced"));
    EXPECT_TRUE(viewHolds(room->frameChatView->hcvPrivate, refusal));
    EXPECT_FALSE(viewHolds(room->frameChatView->hcvPrivate, QStringLiteral("silenced")));
    // Straight through the engine, past the window's own gate: the service refuses it.
    room->frameChatView->hcvPrivate->Clear();
    room->connection().actions().SendChat(
        0, {}, false, false, QStringLiteral("<FONT STYLE=\"color:#000000\">绕过</FONT>"));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(room->frameChatView->hcvPrivate, refusal); }, 10000));

    manager.engine()->SetChatBan(10001, 2, 86400000, 0);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return room->users().FindUser(10001)->ChatBanned == 0; }, 10000));
    room->connection().actions().SendChat(
        0, {}, false, false, QStringLiteral("<FONT STYLE=\"color:#000000\">又能说了</FONT>"));
    EXPECT_TRUE(lineHolding(manager, QStringLiteral("又能说了")));
}

TEST_F(RoomManagement, ATemporaryManagerMovesUpEveryListAndGainsTheMenu)
{
    EngineClient other; // 10002 enters first
    enterPeer(other, 10002);
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EngineClient manager;
    enterPeer(manager, 10004);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listed(room).size() == 3; }, 10000));
    // Ranks 30 and 1 of level 100 share a sort key: arrival order.
    EXPECT_EQ(listed(room), (QStringList{"10002", "10001", "10004"}));
    const auto managersTab = [room] { return room->pnlUserList->pcUserList->tabText(1); };
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return managersTab() == QStringLiteral("管理/1"); }, 5000));
    QMenu* menu = openUserMenu(room, 10002);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(room->userMenu().miDropUser->isVisible());
    menu->close();

    manager.engine()->AddTempManager(10001);
    // The row is placed again by its key, last among its equals, and joins the managers' tab.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return listed(room) == QStringList{"10002", "10004", "10001"};
        },
        10000));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return managersTab() == QStringLiteral("管理/2"); }, 5000));
    EXPECT_TRUE(other.waitFor("OnUserTypeChanged"));
    menu = openUserMenu(room, 10002);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(room->userMenu().miDropUser->isVisible());
    EXPECT_TRUE(room->userMenu().miDropUser->isEnabled());
    EXPECT_TRUE(room->userMenu().miBanChat->isEnabled());
    EXPECT_FALSE(room->userMenu().miBlackUser->isEnabled());
    // The new right works: the ban reaches the other user.
    choose(menu, room->userMenu().miBanChat);
    ASSERT_TRUE(other.waitFor("OnChatBanChanged"));
    EXPECT_EQ(other.engine()->GetMyInfo()->ChatBanned, 1);
}

TEST_F(RoomManagement, AnOwnersRoomManagerOutlivesARestart)
{
    TfrmRoom* room = enterOwnRoom(); // 10003
    ASSERT_NE(room, nullptr);
    EngineClient peer;
    ASSERT_TRUE(enterListedPeer(room, peer));
    QMenu* menu = openUserMenu(room, 10002);
    ASSERT_NE(menu, nullptr);
    choose(menu, room->userMenu().miAddRoomManager);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return room->users().FindUser(10002)->UserType == 30; }, 10000));

    peer.closeInstance();
    server.stop();
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();
    EngineClient again;
    enterPeer(again, 10002);
    EXPECT_EQ(again.eventsNamed("OnRoomEntered")[0].numbers[3], 30) << "the rank at entry";
}

TEST_F(RoomManagement, StaffBanAnAddressAndQueryAnother)
{
    logIn("patrol"); // 10006, type 70
    QObject context;
    AnswerModal<TfrmHideLogon>(&context, [](TfrmHideLogon* question) {
        QTest::mouseClick(question->btnNo, Qt::LeftButton); // enter visibly
    });
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EngineClient banned;
    enterFrom(banned, 10002, "127.0.0.2");
    ASSERT_TRUE(banned.has("OnRoomEntered"));
    EngineClient neighbour;
    enterFrom(neighbour, 10005, "127.0.0.3");
    ASSERT_TRUE(neighbour.has("OnRoomEntered"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listed(room).size() == 3; }, 10000));

    QMenu* menu = openUserMenu(room, 10005);
    ASSERT_NE(menu, nullptr);
    choose(menu, room->userMenu().miInquiryIP);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(room->frameChatView->hcvPrivate,
                             QStringLiteral("蓝钻会员(10005)的IP地址是：127.0.0.3"));
        },
        10000));

    menu = openUserMenu(room, 10002);
    ASSERT_NE(menu, nullptr);
    choose(menu, room->userMenu().miDropAndBlackIP);
    ASSERT_TRUE(banned.waitFor("OnDisconnected"));
    EXPECT_EQ(banned.eventsNamed("OnDisconnected")[0].texts[0],
              QStringLiteral("您被管理员踢出了房间。"));
    banned.closeInstance();
    neighbour.closeInstance();

    EngineClient back;
    enterFrom(back, 10002, "127.0.0.2");
    ASSERT_TRUE(back.has("OnEnterFailed"));
    EXPECT_EQ(back.eventsNamed("OnEnterFailed")[0].texts[0],
              QStringLiteral("您的IP已被本房间封禁，不能进入！"));
    EngineClient elsewhere;
    enterFrom(elsewhere, 10002, "127.0.0.3");
    EXPECT_TRUE(elsewhere.has("OnRoomEntered"));
}

} // namespace
