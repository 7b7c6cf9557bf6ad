// The owner's save as a room window of the real program sees it, through a
// real tivano-server: the name, the owner's button, the switches and tips.

#include "MessageBoxCatcher.h"
#include "ModalAnswer.h"
#include "RoomWindowFixture.h"
#include "THTMLRoomNote.h"
#include "THtmlChatEdit.h"
#include "TRollingTipPanel.h"
#include "TframeChatView.h"
#include "TfrmRoomInfo.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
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
    // Before the save this account holds no owner rank, so the owner's button starts hidden.
    EXPECT_FALSE(room->btnRoomOwnerSetting->isVisible());
    {
        MessageBoxCatcher catcher;
        // click() fires the button even while it is hidden, so the refusal is checked in the
        // button's handler and not only through its visibility; the catcher records the box, so it
        // does not block the test.
        room->btnRoomOwnerSetting->click(); // however it is reached, a user is refused
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }));
        EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("您不是本房间房主，不能查看房间信息！"));
        // The refusal must leave no settings dialog behind.
        EXPECT_EQ(room->roomInfo(), nullptr);
    }
    EngineClient owner;
    enterPeer(owner, 10003);
    // The owner is waited for in this window's list so that the window is already in the room when
    // the save goes out, and every change below arrives as a live update.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return room->users().FindUser(10003); }, 10000));

    // Both records are copied from the engine's current values, so only the four fields set below
    // differ in the save and every other field goes back as it was.
    TRoomSettings settings = *owner.engine()->GetRoomSettings();
    TRoomNotices notices = *owner.engine()->GetRoomNotices();
    settings.RoomName.setText(QStringLiteral("新的房间"));
    settings.AllowPublicChat = 0;
    // Placing 10002 in the third vice-owner slot is what promotes the logged-in account and later
    // lets it open the dialog.
    settings.ViceOwner3 = 10002;
    // Notice2 is a plain char field of the notices record, so the tip is written as a C string.
    std::strcpy(notices.Notice2, "lower tip");
    // Settings and notices go out in one save; the rank, the name and the tips checked below all
    // come from this one call.
    owner.engine()->SaveRoomSettings(&settings, 1, &notices, 1);

    // A vice owner now: ranked 49 in the list, and the owner's button shows.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return room->users().FindUser(10002)->UserType == 49; }, 10000));
    // This is checked only after the rank has reached 49, because the button's visibility follows
    // the rank.
    EXPECT_TRUE(room->btnRoomOwnerSetting->isVisible());
    // The settings follow the ranks.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return room->lblRoomName->text() == QStringLiteral("(1001)新的房间"); }, 10000));

    // Public chat is forbidden: the window keeps the line, and the service
    // refuses one sent past the window.
    THtmlChatEdit* editor = room->frameChatView->hceChat;
    // Focus and real key clicks drive the editor's own Return handling, the path a user takes, so
    // the window's public-chat check is what refuses the line.
    editor->setFocus();
    QTest::keyClicks(editor, "hello");
    QTest::keyClick(editor, Qt::Key_Return);
    const QString refusal = QStringLiteral("本房间不允许公聊！");
    EXPECT_TRUE(viewHolds(room->frameChatView->hcvPrivate, refusal));
    // After the refusal the editor keeps the typed text.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hello"));
    // Clearing the view means the next match can only come from the service's refusal and not from
    // the window's earlier one.
    room->frameChatView->hcvPrivate->Clear();
    // Sending straight through the connection's actions skips the window's own check, so a refusal
    // seen now must come back from the service.
    room->connection().actions().SendChat(
        0, {}, false, false, QStringLiteral("<FONT STYLE=\"color:#000000\">straight</FONT>"));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(room->frameChatView->hcvPrivate, refusal); }, 10000));
    // The refusal answered the line: nothing of it went out before or after.
    for (const EngineEvent& shown : owner.eventsNamed("OnShowMessage"))
        EXPECT_FALSE(shown.texts[0].contains(QStringLiteral("straight")));

    // The new vice owner opens the dialog: the first two vice owners are not
    // its own to change; the upper tip it sets reaches the owner.
    QTest::mouseClick(room->btnRoomOwnerSetting, Qt::LeftButton);
    TfrmRoomInfo* dialog = room->roomInfo();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->editRoomName->text(), QStringLiteral("新的房间"));
    EXPECT_FALSE(dialog->edtRoomOwner[0]->isEnabled());
    EXPECT_TRUE(dialog->chkDisablePubChat->isChecked());
    // The owner's earlier events are dropped, so index 0 of the rolling tips below is the one sent
    // by this save.
    owner.clearEvents();
    // Slot 2 of the dialog feeds the upper tip; the markup is sent as typed, and the owner must
    // receive exactly this text.
    dialog->MemoNotify[2]->setPlainText(QStringLiteral("<font color=red>upper tip</font>"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    // OK hides the dialog at once; the saved notice only shows up later in the private view.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(owner.waitFor("OnRollingTip"));
    EXPECT_EQ(owner.eventsNamed("OnRollingTip")[0].texts[0],
              QStringLiteral("<font color=red>upper tip</font>"));
    EXPECT_EQ(owner.eventsNamed("OnRollingTip")[0].numbers[0], 1000000);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(room->frameChatView->hcvPrivate, QStringLiteral("房间设置已保存。"));
        },
        10000));
}

// The owner sets a password while 10002 is already inside; the hall's account must then give it to
// enter, and 10002 must stay in the room.
TEST_F(RoomSettingsWindow, ANewPasswordHoldsForEntrantsAndNotForThoseInside)
{
    EngineClient owner;
    enterPeer(owner, 10003);
    EngineClient inside;
    enterPeer(inside, 10002);
    // Fetches the hall page from the server's web base and counts its lock marks; waitUntil runs
    // the event loop until the reply finishes, because the local manager has no other way to
    // complete the request.
    const auto hallPageLocks = [this] {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.webBase() + "/hall")));
        TestSupport::waitUntil([&] { return reply->isFinished(); }, 10000);
        const int locks =
            static_cast<int>(QString::fromUtf8(reply->readAll()).count(QStringLiteral("需要密码")));
        reply->deleteLater();
        return locks;
    };
    // The count is taken before the save and compared as a difference, so other locked rooms on
    // the page do not affect the check.
    const int locksBefore = hallPageLocks();

    TRoomSettings settings = *owner.engine()->GetRoomSettings();
    settings.HasPassword = 1;
    settings.Password.setText(QStringLiteral("5678"));
    // Only the settings change; the engine's current notices are passed back with them.
    owner.engine()->SaveRoomSettings(&settings, 1, owner.engine()->GetRoomNotices(), 0);
    // Waiting for the saved notice puts the second page fetch after the save.
    ASSERT_TRUE(lineHolding(owner, QStringLiteral("房间设置已保存。")));
    EXPECT_EQ(hallPageLocks(), locksBefore + 1) << "the hall page shows the lock";

    // The hall logs in as another account, which now has to give the password to enter.
    logIn("demo");
    {
        QObject context;
        // The link is followed with the locked flag, so the window asks for a password;
        // AnswerModal fills in the prompt when it opens, so the prompt does not block.
        AnswerModal<QInputDialog>(&context, [](QInputDialog* box) {
            box->setTextValue(QStringLiteral("wrong"));
            box->accept();
        });
        MessageBoxCatcher catcher;
        followRoomLink(1001, true);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 15000));
        EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("房间密码错误！"));
        // A wrong password closes the window; waiting for zero open rooms means the next attempt
        // opens a new window.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return hall->openRoomCount() == 0; }, 5000));
    }
    // The first answer was bound to the inner block's context, which has ended, so a new context
    // carries the correct password.
    QObject context;
    AnswerModal<QInputDialog>(&context, [](QInputDialog* box) {
        box->setTextValue(QStringLiteral("5678"));
        box->accept();
    });
    followRoomLink(1001, true);
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return room->users().FindUser(10002); }, 10000))
        << "those inside stayed";
    // The peer's engine received no disconnect, so a new password does not remove those already
    // inside.
    EXPECT_FALSE(inside.has("OnDisconnected"));
}

TEST_F(RoomSettingsWindow, ThreeWindowsFollowTheOwnersDialogAndARestartKeepsIt)
{
    TfrmRoom* owner = enterOwnRoom(); // 10003
    ASSERT_NE(owner, nullptr);
    std::unique_ptr<TfrmRoom> vice = enterSecondWindow(*data, server, 1001, 10002);
    std::unique_ptr<TfrmRoom> guest = enterSecondWindow(*data, server, 1001, 10001);
    ASSERT_TRUE(vice && guest);
    // The windows are the owner's, the future vice owner's (10002) and a plain guest's (10001).
    const std::vector<TfrmRoom*> windows{owner, vice.get(), guest.get()};
    // All three windows must list the three users before the save, so each of them gets the change
    // as an update.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](TfrmRoom* w) { return w->users().users().size() == 3; });
        },
        15000));

    QTest::mouseClick(owner->btnRoomOwnerSetting, Qt::LeftButton);
    TfrmRoomInfo* dialog = owner->roomInfo();
    ASSERT_NE(dialog, nullptr);
    dialog->editRoomName->setText(QStringLiteral("三窗房间"));
    // Box 2 is the third vice-owner slot, the same one the first test fills through ViceOwner3.
    dialog->edtRoomOwner[2]->setText(QStringLiteral("10002"));
    dialog->chkDisablePubChat->setChecked(true);
    dialog->MemoNotify[0]->setPlainText(QStringLiteral("<b>note one</b>"));
    dialog->MemoNotify[1]->setPlainText(QStringLiteral("lower tip"));
    dialog->MemoNotify[2]->setPlainText(QStringLiteral("upper tip"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);

    // One check for every window: the name label with its room prefix, the room note, the lower
    // tip in the rolling panel, the upper tip in the top panel, and 10002 at rank 49.
    const auto followed = [](TfrmRoom* w) {
        return w->lblRoomName->text() == QStringLiteral("(1001)三窗房间") &&
               w->HTMLRoomNote->toPlainText().contains(QStringLiteral("note one")) &&
               w->frameChatView->RollingTipPanel->toPlainText().contains(
                   QStringLiteral("lower tip")) &&
               w->frameChatView->pnlTop->toPlainText().contains(QStringLiteral("upper tip")) &&
               w->users().FindUser(10002) && w->users().FindUser(10002)->UserType == 49;
    };
    // The window title in the failure message shows which of the three windows lagged.
    for (TfrmRoom* w : windows)
        EXPECT_TRUE(TestSupport::waitUntil([&] { return followed(w); }, 10000))
            << w->windowTitle().toStdString();
    EXPECT_TRUE(vice->btnRoomOwnerSetting->isVisible()) << "the new vice owner's button";
    EXPECT_FALSE(guest->btnRoomOwnerSetting->isVisible());
    EXPECT_FALSE(guest->connection().actions().AllowsPublicChat());

    // The platform starts again; the windows come back through their timers
    // to the room as it was saved.
    server.stop();
    // The restart waits until the guest is reconnecting, so the window has really lost its
    // connection before the server comes back.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return guest->connection().reconnecting(); }, 15000));
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !guest->connection().reconnecting(); }, 30000));
    // Once the guest has entered again on its own, the same check passing shows the room came back
    // as it was saved and not as it was before.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return followed(guest.get()); }, 10000));
    EXPECT_FALSE(guest->connection().actions().AllowsPublicChat());
}

} // namespace
