// Loudspeaker lines, temporary and system notices between room windows of
// the real program through a real tivano-server: who may send what, what
// every window shows, and what the loudspeaker costs.

#include "AccountFiles.h"
#include "BroadcastRules.h"
#include "IniFile.h"
#include "RoomBroadcasts.h"
#include "RoomWindowFixture.h"
#include "SqliteStore.h"
#include "THtmlChatEdit.h"
#include "TframeChatView.h"
#include "TframeFont.h"
#include "TfrmLaba.h"
#include "TfrmRoomNotice.h"
#include "TfrmSystemNotice.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using BroadcastWindows = RoomWindow;

const QString VipNoticeText = QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！");

TEST_F(BroadcastWindows, LoudspeakerLinesAndNoticesReachEveryWindow)
{
    logIn("vip"); // 10005, the blue VIP
    followRoomLink(1001);
    TfrmRoom* vip = waitForRoom(1001);
    ASSERT_NE(vip, nullptr);
    std::unique_ptr<TfrmRoom> manager = enterSecondWindow(*data, server, 1001, 10004);
    std::unique_ptr<TfrmRoom> service = enterSecondWindow(*data, server, 1001, 10007);
    ASSERT_TRUE(manager && service);
    const std::vector<TfrmRoom*> windows{vip, manager.get(), service.get()};
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](TfrmRoom* w) { return w->users().users().size() == 3; });
        },
        15000));
    const auto everyWindowShows = [&](auto view, const QString& text) {
        return TestSupport::waitUntil(
            [&] {
                return std::all_of(windows.begin(), windows.end(),
                                   [&](TfrmRoom* w) { return viewHolds(view(w), text); });
            },
            10000);
    };
    const auto horn = [](TfrmRoom* w) { return w->ChatHorn; };
    const auto publicView = [](TfrmRoom* w) { return w->frameChatView->hcvPublic; };

    // The VIP's loudspeaker: every window's loudspeaker view, 2000 gold less.
    QTest::mouseClick(vip->frameChatView->btnLaba, Qt::LeftButton);
    TfrmLaba* laba = vip->broadcasts().laba();
    ASSERT_NE(laba, nullptr);
    ASSERT_TRUE(laba->isVisible());
    EXPECT_EQ(laba->lblaba->text(), QStringLiteral("发送小喇叭，每条将扣除2000金币"));
    laba->htmlchtdt->SetText(QStringLiteral("今晚有演出"));
    QTest::mouseClick(laba->btnSend, Qt::LeftButton);
    EXPECT_TRUE(everyWindowShows(horn, QStringLiteral("蓝钻会员(10005) 说: 今晚有演出")));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return vip->gifts().gold() == 200000 - LoudspeakerPrice; }, 10000));
    EXPECT_EQ(vip->connection().actions().MyInfo().gold, 200000 - LoudspeakerPrice);
    EXPECT_EQ(hall->lbGoldScore->text(), QString::number(200000 - LoudspeakerPrice))
        << "the hall shows what the room spent";
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        EXPECT_EQ(store.account(10005)->gold, 200000 - LoudspeakerPrice);
    }
    EXPECT_TRUE(laba->isVisible()) << "the dialog stays open";

    // The loudspeaker's own font: kept for the account, and the hall's copy follows.
    const QString chatFont = AccountFiles::currentFonts()[size_t(FontSlot::Chat)];
    laba->pnlFont->show();
    laba->frmFont->btnBold->click();
    EXPECT_EQ(AccountFiles::currentFonts()[size_t(FontSlot::Laba)],
              QStringLiteral("宋体,9,0,1,0,0"));
    EXPECT_EQ(IniFile(TestSupport::appDir() + "Users/vip/Config.dat")
                  .readString(QStringLiteral("Font"), QStringLiteral("Laba")),
              QStringLiteral("宋体,9,0,1,0,0"));
    EXPECT_EQ(AccountFiles::currentFonts()[size_t(FontSlot::Chat)], chatFont) << "the others stay";

    // The room manager's temporary notice, and a relay of an entering line.
    QTest::mouseClick(manager->frameChatView->btnRoomNotice, Qt::LeftButton);
    TfrmRoomNotice& notice = manager->broadcasts().roomNotice();
    ASSERT_TRUE(notice.isVisible());
    notice.htmlchtdt->SetText(QStringLiteral("八点开会"));
    QTest::mouseClick(notice.btnSend, Qt::LeftButton);
    EXPECT_TRUE(
        everyWindowShows(publicView, QStringLiteral("【临时公告】演示管理(10004)：八点开会")));
    emit manager->frameChatView->hcvPublic->OnSelect(QStringLiteral("zb:enterroom_10007"));
    EXPECT_TRUE(everyWindowShows(publicView, QStringLiteral("演示管理(10004)：客服小美(10007)")));

    // Customer service's system notice.
    service->frameChatView->miSendSystem->trigger();
    TfrmSystemNotice* system = service->broadcasts().systemNotice();
    ASSERT_NE(system, nullptr);
    system->htmlchtdt->SetText(QStringLiteral("服务器维护"));
    QTest::mouseClick(system->btnSend, Qt::LeftButton);
    EXPECT_TRUE(everyWindowShows(publicView, QStringLiteral("【系统通知】：服务器维护")));

    // The owner forbids temporary notices: the manager is refused, customer
    // service still relays.
    EngineClient owner;
    enterPeer(owner, 10003);
    TRoomSettings settings = *owner.engine()->GetRoomSettings();
    TRoomNotices texts = *owner.engine()->GetRoomNotices();
    settings.AllowTempNotice = 0;
    owner.engine()->SaveRoomSettings(&settings, 1, &texts, 0);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !manager->connection().actions().AllowsTempNotice(); }, 10000));
    QTest::mouseClick(manager->frameChatView->btnRoomNotice, Qt::LeftButton);
    EXPECT_TRUE(viewHolds(manager->frameChatView->hcvPrivate,
                          QStringLiteral("本房间目前不允许发送临时公告。")));
    emit manager->frameChatView->hcvPublic->OnSelect(QStringLiteral("zb:recvgift_manager"));
    EXPECT_TRUE(viewHolds(manager->frameChatView->hcvPrivate,
                          QStringLiteral("本房间目前不允许发送临时公告，不能转播")));
    emit service->frameChatView->hcvPublic->OnSelect(QStringLiteral("zb:recvgift_收到鲜花"));
    EXPECT_TRUE(everyWindowShows(publicView, QStringLiteral("客服小美(10007)：收到鲜花")));
    EXPECT_FALSE(viewHolds(vip->frameChatView->hcvPublic, QStringLiteral("manager")));
}

TEST_F(BroadcastWindows, UsersAndGuestsGetTheVipNoticeFromTheLoudspeaker)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* user = waitForRoom(1001);
    ASSERT_NE(user, nullptr);
    std::unique_ptr<TfrmRoom> guest = enterSecondWindow(*data, server, 1001, 10016);
    ASSERT_TRUE(guest);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return guest->isVisible(); }, 15000));
    for (TfrmRoom* w : {user, guest.get()}) {
        QTest::mouseClick(w->frameChatView->btnLaba, Qt::LeftButton);
        EXPECT_TRUE(viewHolds(w->frameChatView->hcvPrivate, VipNoticeText));
        EXPECT_EQ(w->broadcasts().laba(), nullptr);
        QTest::mouseClick(w->frameChatView->btnRoomNotice, Qt::LeftButton);
        EXPECT_TRUE(
            viewHolds(w->frameChatView->hcvPrivate, QStringLiteral("您没有发送临时公告的权限。")));
    }
}

} // namespace
