// The own profile saved from a room window of the real program through a
// real tivano-server: the change in every room of the user and in another
// user's list; the new password for reconnections after a restart, a new
// room, the hall's page, the bank and the lobby's login; a nickname alone
// keeping the password; a wrong old password sending nothing; and a
// customer-service user's detail query filling the details window.

#include "Digest.h"
#include "FaceGrid.h"
#include "Gbk.h"
#include "HallProtocol.h"
#include "LobbyClient.h"
#include "MessageBoxCatcher.h"
#include "RoomActions.h"
#include "RoomProfiles.h"
#include "RoomWindowFixture.h"
#include "TByteLimitedEdit.h"
#include "TfrmMyInfoSet.h"
#include "TfrmPersonBank.h"
#include "TfrmSelectFace.h"
#include "TfrmUserInfo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ProfileWindows : public RoomWindow
{
protected:
    // The own profile dialog of a room, opened from "修改资料".
    static TfrmMyInfoSet* openProfile(TfrmRoom* room)
    {
        room->btnModifyInfo->click();
        // A closed one may wait for its deletion.
        for (TfrmMyInfoSet* dialog : room->findChildren<TfrmMyInfoSet*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    // The lobby's answer to a login of 10009 with this password.
    QString lobbyLogin(const QString& password) const
    {
        LobbyClient lobby(server.lobbyPort());
        if (!lobby.connected)
            return QStringLiteral("no lobby");
        HallProtocol::LoginRequestMessage request;
        request.accountNumber = 10009;
        request.passwordDigest = Md5Hex(Gbk::encode(password));
        const HallProtocol::LoginReplyMessage reply =
            HallProtocol::decodeLoginReply(lobby.request(HallProtocol::encode(request)));
        return reply.errorText;
    }
    // A window of this room entered by the user, other than those listed.
    static TfrmRoom* windowOf(int32_t room, int32_t uid)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<TfrmRoom*>(window);
            if (frame && frame->isVisible() && frame->roomNumber() == room &&
                frame->users().ownId() == uid)
                return frame;
        }
        return nullptr;
    }
    static bool shows(TfrmRoom* room, int32_t uid, const QString& nick, int face)
    {
        const TUserListItem* user = room->users().FindUser(uid);
        return user && user->NickName == nick && user->FaceIndex == face;
    }
};

TEST_F(ProfileWindows, ASavedProfileCountsEverywhereAndItsPasswordAfterARestart)
{
    logIn("rich"); // 10009, who may be in several rooms
    followRoomLink(1001);
    ASSERT_TRUE(TestSupport::waitUntil([] { return windowOf(1001, 10009); }, 15000));
    TfrmRoom* a1 = windowOf(1001, 10009);
    followRoomLink(1005);
    ASSERT_TRUE(TestSupport::waitUntil([] { return windowOf(1005, 10009); }, 15000));
    TfrmRoom* a5 = windowOf(1005, 10009);
    std::unique_ptr<TfrmRoom> b = enterSecondWindow(*data, server, 1001, 10002);
    b->connection().setReconnectInterval(600'000); // B's part ends before the restart
    ASSERT_TRUE(b);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return b->users().FindUser(10009); }, 15000));

    // A wrong old password: refused in the dialog, nothing sent.
    TfrmMyInfoSet* dialog = openProfile(a1);
    ASSERT_NE(dialog, nullptr);
    dialog->edtNickName->setText(QStringLiteral("不该保存"));
    dialog->ckModifyPassword->click();
    dialog->edtOldPassword->setText("wrong");
    dialog->edtNewPassword->setText("newpass1");
    dialog->edtConfirm->setText("newpass1");
    {
        MessageBoxCatcher catcher;
        dialog->btnOk->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 1; }, 5000));
    }
    EXPECT_TRUE(dialog->isVisible());
    dialog->btnCancel->click();

    // Nickname, face (from the picker) and password saved in 1001.
    dialog = openProfile(a1);
    ASSERT_NE(dialog, nullptr);
    dialog->edtNickName->setText(QStringLiteral("新昵称"));
    QTest::mouseClick(dialog->imgFace, Qt::LeftButton);
    TfrmSelectFace& picker = SharedFacePicker(*data);
    QTest::mouseClick(picker.pnlDraw, Qt::LeftButton, {}, FaceGrid::CellRect(12).center());
    EXPECT_EQ(dialog->face(), 12);
    dialog->ckModifyPassword->click();
    dialog->edtOldPassword->setText("demo123");
    dialog->edtNewPassword->setText("newpass1");
    dialog->edtConfirm->setText("newpass1");
    dialog->btnOk->click();
    const QString nick = QStringLiteral("新昵称");
    for (TfrmRoom* room : {a1, a5, b.get()})
        EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(room, 10009, nick, 12); }, 10000))
            << room->roomNumber();
    EXPECT_EQ(a1->lblName->text(), nick);
    EXPECT_EQ(a5->lbName->text(), nick);
    EXPECT_EQ(a5->windowTitle(), QStringLiteral("1005房间(新昵称)"));
    EXPECT_EQ(hall->lbName->text(), QStringLiteral("新昵称(10009)")) << "the hall follows";
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return hall->session().passwordDigest() == Md5Hex("newpass1"); }, 10000));

    // The server restarts: both rooms enter again with the new password.
    server.stop();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return a1->connection().reconnecting() && a5->connection().reconnecting(); }, 20000));
    a1->connection().setReconnectInterval(300);
    a5->connection().setReconnectInterval(300);
    ASSERT_TRUE(server.start(true));
    for (TfrmRoom* room : {a1, a5})
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return !room->connection().reconnecting(); }, 30000))
            << room->roomNumber();
    EXPECT_TRUE(windowOf(1001, 10009) && windowOf(1005, 10009)) << "neither refused";

    // A new room, the hall's page, the bank: all with the session's digest.
    followRoomLink(1003);
    EXPECT_TRUE(TestSupport::waitUntil([] { return windowOf(1003, 10009); }, 15000));
    hall->ShowStartPage();
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return pageHolds(QStringLiteral("欢迎您，新昵称")); }, 15000));
    QTest::mouseClick(hall->btnPersonBank, Qt::LeftButton);
    auto* bank = hall->findChild<TfrmPersonBank*>();
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return bank->lblCarryScore->text().toInt() > 0; }, 15000));

    // The lobby: the old password refused, the new one accepted.
    EXPECT_FALSE(lobbyLogin("demo123").isEmpty());
    EXPECT_EQ(lobbyLogin("newpass1"), QString());

    // The nickname alone: the password stays.
    dialog = openProfile(a1);
    ASSERT_NE(dialog, nullptr);
    dialog->edtNickName->setText(QStringLiteral("只改昵称"));
    dialog->btnOk->click();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return shows(a5, 10009, QStringLiteral("只改昵称"), 12); }, 10000));
    EXPECT_EQ(hall->session().passwordDigest(), Md5Hex("newpass1"));
    EXPECT_EQ(lobbyLogin("newpass1"), QString());
}

TEST_F(ProfileWindows, ACustomerServiceDetailQueryFillsTheDetailsWindow)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    ASSERT_TRUE(TestSupport::waitUntil([] { return windowOf(1001, 10001); }, 15000));
    std::unique_ptr<TfrmRoom> service = enterSecondWindow(*data, server, 1001, 10007);
    ASSERT_TRUE(service);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service->users().FindUser(10001); }, 15000));
    service->connection().actions().QueryUserDetail(10001);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            TfrmUserInfo* details = service->profiles().userInfo();
            return details && details->isVisible();
        },
        10000));
    TfrmUserInfo* details = service->profiles().userInfo();
    EXPECT_EQ(details->edtUserID->text(), "10001");
    EXPECT_EQ(details->edtNickName->text(), QStringLiteral("演示用户"));
    EXPECT_EQ(details->edtAddress->text(), "127.0.0.1");
    EXPECT_FALSE(details->edtGold->text().isEmpty());
}

} // namespace
