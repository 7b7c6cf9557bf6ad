/*
 * Fills a store with the demo accounts, hall areas, rooms and room roles, adding only the rows
 * that are missing. Accounts come from a fixed table, each given a verifier made from the hex MD5
 * digest of the demo password. Areas are appended after those already stored. Rooms are built by
 * demoRoom with a standard welcome and notices and adjusted in demoRooms. Roles are given last,
 * and only where the account at a demo number still carries the demo login name. Running seed
 * again leaves existing rows as they are.
 */
#include "DemoData.h"

#include "Digest.h"
#include "PasswordVerifier.h"
#include "Store.h"

#include <QDebug>

#include <algorithm>
#include <iterator>
#include <vector>

namespace DemoData {

namespace {

// Fields in the order of the table's initialisers; a null name leaves the account without a login
// name, as for the guest.
struct DemoAccount
{
    int32_t number;
    const char* name;
    const char* nickName;
    int16_t face;
    uint8_t type;
    int16_t level;
    int16_t weekStar;
    int32_t gold;
    int32_t bank;
    int32_t score;
    bool guest;
};

// Owners and managers are roles a room gives (10003 owns room 1001).
const DemoAccount Accounts[] = {
    {10001, "demo", "演示用户", 1, 1, 100, 0, 100000, 50000, 2000, false},
    {10002, "demo2", "演示用户二", 2, 1, 100, 0, 100000, 50000, 2000, false},
    {10003, "owner", "演示室主", 3, 1, 1020, 0, 500000, 200000, 8000, false},
    {10004, "manager", "演示管理", 4, 1, 100, 0, 80000, 20000, 1500, false},
    {10005, "vip", "蓝钻会员", 5, 1, 1010, 0, 200000, 100000, 3000, false},
    {10006, "patrol", "巡管小王", 6, 70, 100, 0, 50000, 0, 500, false},
    {10007, "service", "客服小美", 7, 235, 100, 0, 50000, 0, 500, false},
    {10008, "master", "站长", 8, 255, 100, 0, 1000000, 1000000, 99999, false},
    {10009, "rich", "财主老李", 9, 1, 1050, 0, 5000000, 2000000, 20000, false},
    {10010, "supreme", "至尊大哥", 10, 1, 1070, 0, 8000000, 3000000, 30000, false},
    {10011, "dragon", "尊龙在天", 11, 1, 1090, 2022, 9000000, 5000000, 50000, false},
    {10012, "host", "五星主持", 12, 1, 2014, 2016, 300000, 100000, 12000, false},
    {10013, "mc", "最佳主持", 13, 1, 2015, 0, 300000, 100000, 15000, false},
    {10014, "agent", "金牌代理", 14, 25, 2500, 0, 2000000, 500000, 6000, false},
    {10015, "ops", "运营小张", 15, 80, 100, 0, 50000, 0, 500, false},
    {10016, nullptr, "游客10016", 0, 0, 1080, 0, 0, 0, 0, true},
    {10017, "vice", "演示副室主", 16, 1, 100, 0, 80000, 20000, 1500, false},
    {10018, "kirin", "麒麟王者", 17, 1, 1096, 0, 9000000, 5000000, 50000, false},
    {10019, "super", "超管小赵", 18, 1, 1060, 0, 6000000, 2000000, 20000, false},
};

// Room 1001's first vice owner.
constexpr int32_t DemoViceOwner = 10017;

const Area Areas[] = {
    {1, QStringLiteral("热门推荐"), 1, 1},
    {2, QStringLiteral("娱乐休闲"), 1, 2},
    {3, QStringLiteral("音乐天地"), 2, 3},
    {4, QStringLiteral("交友聊天"), 2, 4},
};

// The welcome and the second notice embed the room's name through arg; every other setting keeps
// Room's defaults.
Room demoRoom(int32_t number, const char* name, int32_t area, int32_t master)
{
    Room room;
    room.number = number;
    room.name = QString::fromUtf8(name);
    room.area = area;
    room.masterId = master;
    room.welcome = QStringLiteral("欢迎来到%1！").arg(room.name);
    room.notices[0] = QStringLiteral("文明聊天，快乐交友。");
    room.notices[1] = QStringLiteral("欢迎来到%1，祝您聊天愉快！").arg(room.name);
    room.notices[2] = QStringLiteral("请遵守聊天室规则。");
    return room;
}

// Builds a fresh list on each call, so RoomCount and seed see the same seven rooms: 1002 gets an
// entry password, 1007 is closed, and 1001 gets its first vice owner.
std::vector<Room> demoRooms()
{
    Room locked = demoRoom(1002, "密码房间", 1, 10003);
    locked.hasPassword = true;
    locked.password = QStringLiteral("1234");
    Room closed = demoRoom(1007, "关闭的房间", 2, 10003);
    closed.roomClosed = true;
    Room demo = demoRoom(1001, "演示房间", 1, 10003);
    demo.viceOwners[0] = DemoViceOwner;
    return {
        demo,
        locked,
        demoRoom(1003, "星光舞台", 2, 10012),
        demoRoom(1004, "午夜音乐厅", 3, 10013),
        demoRoom(1005, "交友广场", 4, 10005),
        demoRoom(1006, "休闲茶座", 2, 10009),
        closed,
    };
}

} // namespace

int AreaCount()
{
    return static_cast<int>(std::size(Areas));
}

int RoomCount()
{
    return static_cast<int>(demoRooms().size());
}

bool seed(Store& database, int hashIterations)
{
    // Only what is missing is added: a database made by an older build gains
    // the rows added since, and accounts users registered stay as they are.
    const QString digest = Md5Hex(Password);
    // An account whose number is already stored is skipped without being compared, so a registered
    // user's account is never overwritten.
    for (const DemoAccount& d : Accounts) {
        if (database.account(d.number))
            continue;
        Account account;
        account.number = d.number;
        account.name = d.name ? QString::fromUtf8(d.name) : QString();
        account.nickName = QString::fromUtf8(d.nickName);
        account.faceIndex = d.face;
        account.userType = d.type;
        account.userLevel = d.level;
        account.weekStar = d.weekStar;
        account.gold = d.gold;
        account.bank = d.bank;
        account.score = d.score;
        account.guest = d.guest;
        // The verifier is made from the digest, not from the plain password.
        account.verifier = PasswordVerifier::make(digest, hashIterations);
        // A failed insert only logs a warning; seeding carries on with the other accounts.
        if (!database.createAccount(account)) // its name went to a registered account
            qWarning().noquote() << "demo account" << d.number << "left out: its name is taken";
    }
    QList<int32_t> areas;
    for (const Area& area : database.areas())
        areas << area.id;
    // New areas take positions after the stored ones. position advances only when createArea is
    // actually tried, because the contains check short-circuits; with two stored areas, the first
    // missing demo area goes to position 2.
    int position = static_cast<int>(areas.size());
    for (const Area& area : Areas) {
        if (areas.contains(area.id) || database.createArea(area, position++))
            continue;
        // Another process sharing the store may have added it meanwhile.
        const QList<Area> now = database.areas();
        // Seeding fails only when the area is still absent after the failed insert.
        if (std::none_of(now.begin(), now.end(), [&](const Area& a) { return a.id == area.id; }))
            return false;
    }
    for (const Room& room : demoRooms()) {
        // A failed insert counts as success when a second lookup finds the room, since another
        // process may have created it in the meantime.
        if (!database.room(room.number) && !database.createRoom(room) &&
            !database.room(room.number))
            return false;
    }
    // The demo roles only where the numbers are the demo accounts, not users
    // who registered those numbers before. A room 1001 of an older build
    // gains its vice owner where it has none.
    const auto isDemo = [&database](int32_t number, const char* name) {
        // The name is compared case-insensitively; a missing account is never treated as a demo
        // account.
        const std::optional<Account> account = database.account(number);
        return account && account->name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (isDemo(DemoViceOwner, "vice")) {
        const std::optional<Room> room = database.room(1001);
        // When room 1001 is missing, noVice is false and no vice owner is set.
        const bool noVice =
            room && std::all_of(std::begin(room->viceOwners), std::end(room->viceOwners),
                                [](int32_t vice) { return vice == 0; });
        if (noVice && !database.setViceOwner(1001, 0, DemoViceOwner))
            return false;
    }
    // The manager role is given only when 10004 is the demo manager; otherwise seeding succeeds
    // without it.
    return !isDemo(10004, "manager") || database.addRoomManager(1001, 10004);
}

} // namespace DemoData
