// The owner's save as a room window of the real program sees it, through a
// real tivano-server: the name, the owner's button, the switches and tips.

#include "RoomWindowFixture.h"
#include "THtmlChatEdit.h"
#include "TframeChatView.h"

#include <QLabel>
#include <QPushButton>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using RoomSettingsWindow = RoomWindow;

TEST_F(RoomSettingsWindow, AnOwnersSaveReachesTheWindowAtOnce)
{
    logIn("demo2"); // 10002
    followRoomLink(1001);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->btnRoomOwnerSetting->isVisible());
    EngineClient owner;
    enterPeer(owner, 10003);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return room->users().FindUser(10003); }, 10000));

    TRoomSettings settings = *owner.engine()->GetRoomSettings();
    TRoomNotices notices = *owner.engine()->GetRoomNotices();
    settings.RoomName.setText(QStringLiteral("新的房间"));
    settings.AllowPublicChat = 0;
    settings.ViceOwner3 = 10002;
    std::strcpy(notices.Notice2, "lower tip");
    owner.engine()->SaveRoomSettings(&settings, 1, &notices, 1);

    // A vice owner now: ranked 49 in the list, and the owner's button shows.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return room->users().FindUser(10002)->UserType == 49; }, 10000));
    EXPECT_TRUE(room->btnRoomOwnerSetting->isVisible());
    // The settings follow the ranks.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return room->lblRoomName->text() == QStringLiteral("(1001)新的房间"); }, 10000));

    // Public chat is forbidden: the window keeps the line, and the service
    // refuses one sent past the window.
    THtmlChatEdit* editor = room->frameChatView->hceChat;
    editor->setFocus();
    QTest::keyClicks(editor, "hello");
    QTest::keyClick(editor, Qt::Key_Return);
    const QString refusal = QStringLiteral("本房间不允许公聊！");
    EXPECT_TRUE(viewHolds(room->frameChatView->hcvPrivate, refusal));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hello"));
    room->frameChatView->hcvPrivate->Clear();
    room->connection().actions().SendChat(
        0, {}, false, false, QStringLiteral("<FONT STYLE=\"color:#000000\">straight</FONT>"));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(room->frameChatView->hcvPrivate, refusal); }, 10000));
    // The refusal answered the line: nothing of it went out before or after.
    for (const EngineEvent& shown : owner.eventsNamed("OnShowMessage"))
        EXPECT_FALSE(shown.texts[0].contains(QStringLiteral("straight")));
}

} // namespace
