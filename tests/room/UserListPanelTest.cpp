// The user list panel over the room's users: tabs and counters, rank order,
// search, selection and the picks it reports.

#include "Gbk.h"
#include "RoomUsers.h"
#include "TItemHintWindow.h"
#include "TUserListPanel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class UserListPanel : public ::testing::Test
{
protected:
    // The owner pair is set before any user is added. The panel is shown at 220 by 400 so that
    // rows have real positions for the mouse tests.
    void SetUp() override
    {
        users.SetOwner(10001, 10003);
        panel.resize(220, 400);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // The user goes in through RoomUsers, so the panel sees it only through its model.
    void add(int32_t id, const QString& nick, int16_t type, int16_t level, int16_t micMode = 0)
    {
        TUserListItem user;
        user.UserID = id;
        user.NickName = nick;
        user.UserType = type;
        user.UserLevel = level;
        user.MicMode = micMode;
        users.AddUser(user);
    }
    QStringList shown() const
    {
        QStringList names;
        // The names are read in the model's row order, which holds only what the current tab and
        // search let through.
        for (int row = 0; row < panel.model().rowCount(); ++row)
            names << panel.model().userAt(row)->NickName;
        return names;
    }
    QStringList tabs() const
    {
        QCoreApplication::processEvents(); // the captions follow on the next turn
        return {panel.pcUserList->tabText(0), panel.pcUserList->tabText(1),
                panel.pcUserList->tabText(2)};
    }
    QPoint rowCentre(int row) const
    {
        // Centre of a row's nickname cell in viewport coordinates, used as the target of the mouse
        // events.
        return panel.lvList->visualRect(panel.model().index(row, UserListModel::NickName)).center();
    }

    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    ImageList pictures{16, 16};
    RoomUsers users{seals, sealPictures};
    TUserListPanel panel{users, pictures, sealPictures, QPixmap()};
};

TEST_F(UserListPanel, TabsCountAndShowTheirUsersInRankOrder)
{
    add(10001, "A", 1, 1010);
    add(10003, "B", 50, 1010);
    add(10005, "C", 1, 1010, 2);
    // B, type 50, ranks above the two level-1010 users, and those two keep their arrival order.
    EXPECT_EQ(shown(), (QStringList{"B", "A", "C"}));
    // Each caption carries its tab's count: all three users, one manager (type 50), and one user
    // on the microphone (C, mode 2).
    EXPECT_EQ(tabs(), (QStringList{"全部/3", "管理/1", "麦序/1"}));
    panel.pcUserList->setCurrentIndex(1);
    EXPECT_EQ(shown(), QStringList{"B"});
    panel.pcUserList->setCurrentIndex(2);
    EXPECT_EQ(shown(), QStringList{"C"});

    // Removing C empties the third tab while it is current. Setting a mic mode on A later puts A
    // there without switching tabs.
    users.RemoveUser(10005);
    EXPECT_EQ(tabs(), (QStringList{"全部/2", "管理/1", "麦序/0"}));
    EXPECT_TRUE(shown().isEmpty());
    users.SetMicMode(10001, 1);
    EXPECT_EQ(shown(), QStringList{"A"});
    EXPECT_EQ(tabs()[2], "麦序/1");
}

TEST_F(UserListPanel, ATypeChangeMovesTheRowAndLongNicknamesAreCut)
{
    add(10001, "A", 1, 1010);
    add(10002, "B", 1, 1010);
    add(10004, "D", 1, 100);
    EXPECT_EQ(shown(), (QStringList{"A", "B", "D"}));
    // Raising D to type 50 moves it to the top and makes it the one manager.
    users.SetUserType(10004, 50);
    EXPECT_EQ(shown(), (QStringList{"D", "A", "B"}));
    EXPECT_EQ(tabs()[1], "管理/1");

    // Forty two-byte characters are cut to NickNameBytes GBK bytes. Adding 10006 again is ignored,
    // so the count stays at four.
    add(10006, QString(40, QChar(u'长')), 1, 100);
    EXPECT_EQ(Gbk::byteLength(users.FindUser(10006)->NickName), TUserListItem::NickNameBytes);
    add(10006, "again", 1, 1010);
    EXPECT_EQ(users.counters().all, 4) << "a number already listed is not added twice";
}

TEST_F(UserListPanel, ChangesReachTheRowsAndClearingEmptiesTheList)
{
    add(10002, "old", 1, 1010);
    add(10003, "other", 1, 1010);
    // A changed nickname takes the row out and puts it back after the rows with an equal key. That
    // is why "new" now follows "other".
    users.SetNickAndFace(10002, "new", 3);
    EXPECT_EQ(shown(), (QStringList{"other", "new"})) << "shown again, after its equals";
    users.SetChatBan(10003, true);
    // Picture 39 in the third column is the one a chat ban sets.
    EXPECT_EQ(users.FindUser(10003)->Icons[2].Current, 39);
    users.SetUserType(10002, 200); // a title that a reset turns into level / 100
    users.ResetTitles();
    // The reset gives this user 1010 / 100, that is type 10.
    EXPECT_EQ(users.FindUser(10002)->UserType, 10);
    users.Clear();
    EXPECT_EQ(panel.model().rowCount(), 0);
    EXPECT_EQ(tabs()[0], "全部/0");
    panel.lvList->viewport()->repaint(); // nothing of the freed entries is painted
}

TEST_F(UserListPanel, ASearchShowsWhatItFindsAndAnEmptyBoxEverybody)
{
    add(10001, QStringLiteral("张三"), 1, 1010);
    add(10002, QStringLiteral("李四"), 1, 1010);
    add(10003, QStringLiteral("王五"), 50, 1010);
    // On the managers tab nobody qualifies for "zs", because 张三 is type 1.
    panel.pcUserList->setCurrentIndex(1);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.edtSearch->setFocus();
    QTest::keyClicks(panel.edtSearch, "zs");
    EXPECT_EQ(shown(), QStringList{}) << "the tab's rule still applies";
    panel.pcUserList->setCurrentIndex(0);
    // After the switch to the first tab, deleting the s and typing it again searches anew under
    // that tab.
    QTest::keyClick(panel.edtSearch, Qt::Key_Backspace);
    QTest::keyClicks(panel.edtSearch, "s");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("张三")});
    panel.edtSearch->selectAll();
    // Typing over the selection replaces the text, and all three numbers contain 1000.
    QTest::keyClicks(panel.edtSearch, "1000");
    EXPECT_EQ(shown().size(), 3);

    // Arrivals during a search: searched again once, after the burst.
    QSignalSpy searches(&panel.model(), &QAbstractItemModel::modelReset);
    // None of the numbers 20000 to 20049 and none of the names contain 1000, so after the search
    // the list still shows three. The model resets only once for the whole burst.
    for (int i = 0; i < 50; ++i)
        add(20000 + i, QStringLiteral("路人%1").arg(i), 1, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 3; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(searches.size(), 1);

    panel.pcUserList->setCurrentIndex(2);
    // Clearing the box returns to the first tab and shows all 53 users.
    panel.edtSearch->clear();
    EXPECT_EQ(panel.pcUserList->currentIndex(), 0);
    EXPECT_EQ(shown().size(), 53);
}

TEST_F(UserListPanel, PicksAreReportedButNeverTheOwnNumber)
{
    add(10001, "me", 1, 1010);
    add(10002, "you", 1, 1010);
    QSignalSpy chat(&panel, &TUserListPanel::OnSelectUser);
    QSignalSpy gift(&panel, &TUserListPanel::OnSelectUserToGift);
    // Row 0 is the own number 10001, so clicking it reports nothing. Only row 1's picks are
    // reported, and exactly one of the three reports a gift pick, with the nickname as its second
    // argument.
    QTest::mouseClick(panel.lvList->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseClick(panel.lvList->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(panel.lvList->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    QTest::mouseDClick(panel.lvList->viewport(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_GE(chat.size(), 1);
    EXPECT_EQ(chat[0][0].toInt(), 10002);
    for (const QList<QVariant>& args : std::as_const(chat))
        EXPECT_EQ(args[0].toInt(), 10002);
    ASSERT_EQ(gift.size(), 1);
    EXPECT_EQ(gift[0][1].toString(), "you");

    // The own number can still be selected; only the reports leave it out.
    panel.SelectUser(10001);
    ASSERT_NE(panel.SelectedUser(), nullptr);
    EXPECT_EQ(panel.SelectedUser()->UserID, 10001);
    chat.clear();
    panel.LocateUser(10001);
    EXPECT_TRUE(chat.isEmpty()) << "not for the own number";
    panel.pcUserList->setCurrentIndex(1); // nobody shown
    // LocateUser reports 10002 even though the current tab shows nobody.
    panel.LocateUser(10002);
    ASSERT_EQ(chat.size(), 1);
    EXPECT_EQ(chat[0][1].toString(), "you");
}

TEST_F(UserListPanel, TheMenuIsAskedForOnASelectedRowOnlyAndHidesTheHint)
{
    add(10002, "you", 1, 1010);
    QSignalSpy menu(&panel, &TUserListPanel::OnUserMenu);
    QWidget* viewport = panel.lvList->viewport();
    // A point near the bottom of the viewport lies below the single row and hits no row.
    const QPoint empty(5, viewport->height() - 5);
    QContextMenuEvent onNothing(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
    QApplication::sendEvent(viewport, &onNothing);
    EXPECT_EQ(menu.size(), 0);
    // A right press selects its row, as a click does, and takes the row's hint away.
    QTest::mouseMove(viewport, rowCentre(0));
    ASSERT_TRUE(panel.FHintWindow->isVisible());
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(0));
    ASSERT_NE(panel.SelectedUser(), nullptr);
    EXPECT_FALSE(panel.FHintWindow->isVisible());
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, rowCentre(0),
                            viewport->mapToGlobal(rowCentre(0)));
    QApplication::sendEvent(viewport, &onRow);
    ASSERT_EQ(menu.size(), 1);
    // The request carries the event's global position, from which the menu is placed.
    EXPECT_EQ(menu[0][0].toPoint(), viewport->mapToGlobal(rowCentre(0)));
}

TEST_F(UserListPanel, ItsPartsCarryTheirSkinNames)
{
    // Each part is identified for skinning by its "skin" property.
    EXPECT_EQ(panel.lvList->verticalScrollBar()->property("skin").toString(), "vscrollbar");
    EXPECT_EQ(panel.lvList->header()->property("skin").toString(), "headerbutton");
    EXPECT_EQ(panel.edtSearch->property("skin").toString(), "edit");
    EXPECT_EQ(panel.btnSearch->property("skin").toString(), "toolbutton");
}

} // namespace
