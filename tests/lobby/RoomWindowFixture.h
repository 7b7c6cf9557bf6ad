#pragma once

// A room window of the real program entered through the hall's room links,
// against a real tivano-server, with peer engines of the real library.

#include "Digest.h"
#include "EngineClient.h"
#include "Gbk.h"
#include "ProgramWindows.h"
#include "RoomUserMenu.h"
#include "THtmlChatView.h"
#include "TUserListPanel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QtEndian>

#include <memory>
#include <optional>

class RoomWindow : public ProgramWindows
{
protected:
    void SetUp() override
    {
        ProgramWindows::SetUp();
        startServer(serverArguments());
        listServers({"127.0.0.1"});
        pointPagesAtServer();
        openWindows();
        EngineClient::defaultPort = server.roomPort();
    }

    // What the server is started with beyond its ports and store.
    virtual QStringList serverArguments() const { return {}; }

    // Follows the room link "room:<room>,x,<room port>,<locked>".
    void followRoomLink(int32_t room, bool locked = false)
    {
        hall->wbHallBeforeNavigate2(
            QStringLiteral("room:%1,x,%2,%3").arg(room).arg(server.roomPort()).arg(locked ? 1 : 0));
    }

    // A peer in room 1001 as 10002 ("路人甲").
    void enterPeer(EngineClient& peer, int32_t uid = 10002)
    {
        peer.createInstance();
        peer.enter(1001, uid);
        ASSERT_TRUE(peer.waitFor("OnRoomEntered"));
    }

    // Room 1001 entered by its owner (10003, a yellow VIP who speaks at once);
    // nullptr when the window did not open.
    TfrmRoom* enterOwnRoom()
    {
        logIn("owner");
        followRoomLink(1001);
        return waitForRoom(1001);
    }

    // The peer 10002 in the room, once the room lists it.
    bool enterListedPeer(TfrmRoom* room, EngineClient& peer)
    {
        enterPeer(peer, 10002);
        return TestSupport::waitUntil([&] { return room->users().FindUser(10002); }, 10000);
    }

    // A line as the chat editor writes it.
    static void say(EngineClient& peer, int32_t to, const QString& toNick, bool whisper,
                    const QString& content)
    {
        const QString text =
            QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">%1</FONT>").arg(content);
        peer.engine()->SendChat(to, Gbk::encode(toNick).constData(), whisper ? 1 : 0, 0,
                                Gbk::encode(text).constData());
    }

    static bool viewHolds(THtmlChatView* view, const QString& text)
    {
        return view->toPlainText().contains(text);
    }

    // Right-clicks the user's row, as a user opens the menu; the menu when it opened.
    static QMenu* openUserMenu(TfrmRoom* room, int32_t uid)
    {
        TUserListPanel* list = room->pnlUserList;
        const int row = list->model().rowOf(uid);
        if (row < 0)
            return nullptr;
        QWidget* viewport = list->lvList->viewport();
        const QPoint at = list->lvList->visualRect(list->model().index(row, 3)).center();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        QMenu* menu = room->userMenu().popUserList;
        return menu->isVisible() ? menu : nullptr;
    }

    // Chooses an entry of the open menu.
    static void choose(QMenu* menu, QAction* entry)
    {
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << entry->objectName().toStdString();
        entry->trigger();
        menu->close();
    }
};

// The first line the peer was shown that holds the text.
inline std::optional<EngineEvent> lineHolding(const EngineClient& peer, const QString& text)
{
    std::optional<EngineEvent> found;
    TestSupport::waitUntil(
        [&] {
            for (const EngineEvent& event : peer.eventsNamed("OnShowMessage")) {
                if (event.texts[0].contains(text)) {
                    found = event;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

inline QStringList listed(TfrmRoom* room)
{
    QStringList numbers;
    const UserListModel& model = room->pnlUserList->model();
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << QString::number(model.userAt(row)->UserID);
    return numbers;
}

// A second room window of the same program, entered directly as another
// account (the hall holds one login).
inline std::unique_ptr<TfrmRoom> enterSecondWindow(TgSkarn& data, const ServerProcess& server,
                                                   int32_t room, int32_t uid)
{
    auto window = std::make_unique<TfrmRoom>(data, nullptr, nullptr);
    if (!window->Create())
        return nullptr;
    TRoomLoginInfo login;
    login.RoomID = room;
    login.UserID = uid;
    login.PasswordDigest = Md5Hex("demo123");
    login.Port = static_cast<uint16_t>(server.roomPort());
    window->AddRoomServer(qToBigEndian<uint32_t>(0x7F000001));
    window->SetLoginAndEnter(login);
    return window;
}
