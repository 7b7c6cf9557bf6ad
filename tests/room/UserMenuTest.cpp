// The room's user menu: the rules applied to its entries, each entry's
// engine operation, and the copy of the user it acts on.

#include "ImageList.h"
#include "MockEngine.h"
#include "RoomActions.h"
#include "RoomUserMenu.h"
#include "RoomUsers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using testing::InSequence;
using testing::StrictMock;

namespace {

// Me is the own number, and SetUp makes Me the room's master. Other is a registered user listed in
// the room.
constexpr int32_t Me = 10003;
constexpr int32_t Other = 10002;

class UserMenu : public ::testing::Test
{
protected:
    // The own record makes Me type 50 at level 100. Other is added to RoomUsers so that other()
    // returns its live entry.
    void SetUp() override
    {
        engine.myInfo.UserID = Me;
        engine.myInfo.UserType = 50;
        engine.myInfo.UserLevel = 100;
        engine.settings.MasterID = Me;
        TUserListItem user;
        user.UserID = Other;
        user.setNickName(QStringLiteral("演示用户二"));
        user.UserType = 1;
        user.UserLevel = 100;
        users.AddUser(user);
    }

    TUserListItem& other() { return *users.FindUser(Other); }
    // Fails and names the entry if it is disabled, so that no step can pass by triggering a
    // disabled entry.
    void choose(QAction* entry)
    {
        ASSERT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
        entry->trigger();
    }

    // A StrictMock fails on any engine call the test did not expect. Entries that should send
    // nothing are therefore checked as well.
    StrictMock<MockEngine> engine;
    IClientEngine* engineVariable = &engine;
    RoomActions actions{engineVariable};
    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    RoomUsers users{seals, sealPictures};
    ImageList pictures{16, 16};
    QWidget room;
    RoomUserMenu menu{actions, pictures, &room};
};

TEST_F(UserMenu, TheEntriesShowTheRulesForTheOwnRankAndTheUser)
{
    // Prepare sets each entry's state from the own rank and this user, so it runs before any entry
    // is read.
    menu.Prepare(other());
    EXPECT_TRUE(menu.miAddRoomManager->isEnabled()) << "the room's master";
    EXPECT_FALSE(menu.miUserInfo->isVisible()) << "staff from 235 only";
    EXPECT_FALSE(menu.miGiveWorldGiftProp->isVisible());
    EXPECT_FALSE(menu.miReqMic->isEnabled());
    EXPECT_EQ(menu.miBanChat->text(), QStringLiteral("添加房间禁言"));

    other().ChatBanned = 1;
    other().MicMode = 3;
    menu.Prepare(other());
    EXPECT_EQ(menu.miBanChat->text(), QStringLiteral("取消房间禁言"));
    EXPECT_TRUE(menu.miReqMic->isEnabled());

    // A registered user sees no management at all.
    engine.myInfo.UserType = 1;
    menu.Prepare(other());
    for (QAction* entry : {menu.miAddMic, menu.miDropUser, menu.miBanChat, menu.miInquiryIP})
        EXPECT_FALSE(entry->isVisible()) << entry->objectName().toStdString();
    EXPECT_TRUE(menu.miSelectToChat->isVisible());
    // The menu holds every entry, visible or not, plus two separators.
    EXPECT_EQ(menu.popUserList->actions().size(), UserMenuEntryCount + 2) << "two separators";
}

TEST_F(UserMenu, EachEntrySendsItsOperation)
{
    engine.myInfo.UserType = 255;
    // InSequence requires the calls in the same order as the entries chosen below.
    InSequence order;
    EXPECT_CALL(engine, InviteToMic(1, Other));
    EXPECT_CALL(engine, AddRoomManager(Other));
    EXPECT_CALL(engine, AddTempManager(Other));
    EXPECT_CALL(engine, QueryUserIP(Other));
    EXPECT_CALL(engine, PunishUser(1, Other));
    EXPECT_CALL(engine, PunishUser(4, Other));
    EXPECT_CALL(engine, PunishUser(2, Other));
    EXPECT_CALL(engine, PunishUser(3, Other));
    EXPECT_CALL(engine, QueryUserDetail(Other));
    EXPECT_CALL(engine, SetChatBan(Other, 2, 86400000, 1));
    EXPECT_CALL(engine, InviteToMic(3, Other));
    menu.Prepare(other());
    for (QAction* entry :
         {menu.miAddMic, menu.miAddRoomManager, menu.miAddTmpManager, menu.miInquiryIP,
          menu.miDropUser, menu.miBlackUser, menu.miDropAndBalckUser, menu.miDropAndBlackIP,
          menu.miUserInfo, menu.miBanChat, menu.miAddVIPMic})
        choose(entry);

    // The same entries undo what the user's state shows.
    EXPECT_CALL(engine, DropUserMic(Other));
    EXPECT_CALL(engine, RemoveTempManager(Other));
    EXPECT_CALL(engine, SetChatBan(Other, 2, 86400000, 0));
    EXPECT_CALL(engine, DropUserMic(Other));
    EXPECT_CALL(engine, ConnectPrivateMic(Other));
    // Mic mode 1, type 29 and a chat ban turn the first three entries into the operations that
    // undo them.
    other().MicMode = 1;
    other().UserType = 29;
    other().ChatBanned = 1;
    menu.Prepare(other());
    EXPECT_EQ(menu.miAddTmpManager->text(), QStringLiteral("取消临时管理员"));
    for (QAction* entry : {menu.miAddMic, menu.miAddTmpManager, menu.miBanChat})
        choose(entry);
    // With mode 3, cancelling the private microphone drops it and the request entry connects it.
    // The VIP entry then sends nothing, which the StrictMock enforces.
    other().MicMode = 3;
    menu.Prepare(other());
    choose(menu.miCancelPriMic);
    choose(menu.miReqMic);
    choose(menu.miAddVIPMic); // already on a VIP private microphone: nothing
}

TEST_F(UserMenu, TheEntriesActOnTheUserAsTheMenuOpenedOnIt)
{
    engine.myInfo.UserType = 255;
    menu.Prepare(other());
    QSignalSpy chat(&menu, &RoomUserMenu::chatTargetChosen);
    QSignalSpy seal(&menu, &RoomUserMenu::sealRequested);
    users.RemoveUser(Other); // its entry is freed while the menu is open
    EXPECT_CALL(engine, PunishUser(1, Other));
    // The entries act on the copy Prepare took. The drop therefore still names Other, and both
    // signals still carry its nickname.
    choose(menu.miDropUser);
    choose(menu.miSelectToChat);
    choose(menu.miSeal);
    ASSERT_EQ(chat.size(), 1);
    EXPECT_EQ(chat[0][0].toInt(), Other);
    EXPECT_EQ(chat[0][1].toString(), QStringLiteral("演示用户二"));
    ASSERT_EQ(seal.size(), 1);
    EXPECT_EQ(seal[0][1].toString(), QStringLiteral("演示用户二"));
}

TEST_F(UserMenu, OnOneselfOnlyTheSealsAndTheAddressAreUsed)
{
    engine.myInfo.UserType = 255;
    TUserListItem self;
    self.UserID = Me;
    self.setNickName(QStringLiteral("演示室主"));
    self.UserType = 255;
    menu.Prepare(self);
    QSignalSpy chat(&menu, &RoomUserMenu::chatTargetChosen);
    QSignalSpy seal(&menu, &RoomUserMenu::sealRequested);
    EXPECT_FALSE(menu.miSelectToChat->isEnabled());
    EXPECT_FALSE(menu.miDropUser->isEnabled());
    // Even when chosen some other way, the details and the chat target skip oneself.
    menu.miSelectToChat->trigger();
    menu.miUserInfo->trigger();
    EXPECT_CALL(engine, QueryUserIP(Me));
    choose(menu.miInquiryIP);
    choose(menu.miSeal);
    EXPECT_EQ(chat.size(), 0);
    EXPECT_EQ(seal.size(), 1);
}

TEST_F(UserMenu, OpensWithoutWaitingAndGoesWithTheRoom)
{
    // The menu is a child of the window. Popup must return while the popup is still shown, and
    // deleting the window must delete the popup with it, which the QPointer observes.
    auto* window = new QWidget;
    auto* windowMenu = new RoomUserMenu(actions, pictures, window);
    windowMenu->Popup(other(), QPoint(10, 10));
    EXPECT_TRUE(windowMenu->popUserList->isVisible()) << "shown, and Popup has returned";
    const QPointer<QMenu> popup = windowMenu->popUserList;
    delete window; // the room closes while its menu is open
    EXPECT_TRUE(popup.isNull());
}

} // namespace
