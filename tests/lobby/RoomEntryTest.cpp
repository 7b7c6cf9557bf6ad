// The steps from a room link to a room window's entry parameters, with the
// user's answers scripted.

#include "RoomEntry.h"

#include <gtest/gtest.h>

namespace {

class ScriptedDialogs : public RoomEntryDialogs
{
public:
    void RoomLimitReached(const QString& text) override { limits << text; }
    HiddenEntryAnswer AskHiddenEntry() override
    {
        ++hiddenQuestions;
        return hiddenAnswer;
    }
    std::optional<QString> AskRoomPassword() override
    {
        ++passwordQuestions;
        return passwordAnswer;
    }

    QStringList limits;
    int hiddenQuestions = 0;
    int passwordQuestions = 0;
    HiddenEntryAnswer hiddenAnswer;
    std::optional<QString> passwordAnswer;
};

RoomEntryAccount account(int type, int level)
{
    RoomEntryAccount a;
    a.number = 10001;
    a.userType = type;
    a.userLevel = level;
    a.passwordDigest = "62cc2d8b4bf2d8728120d052163a77df";
    a.roomServers = {0x0100007F, 0x0200007F};
    return a;
}

struct EntryCase
{
    const char* name;
    const char* address;
    int type;
    int level;
    QList<int32_t> open;
    std::optional<QString> password; // the answer to the password box
    RoomEntry::Outcome outcome;
    int passwordQuestions;
    uint16_t port;
    QString roomPassword;
};

class Links : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(Links, Outcome)
{
    const EntryCase& c = GetParam();
    ScriptedDialogs dialogs;
    dialogs.passwordAnswer = c.password;
    RoomEntry entry(dialogs);
    const RoomEntry::Result result =
        entry.Follow(QString::fromUtf8(c.address), account(c.type, c.level), c.open);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(dialogs.passwordQuestions, c.passwordQuestions);
    EXPECT_EQ(dialogs.hiddenQuestions, 0);
    if (c.outcome != RoomEntry::Outcome::Open)
        return;
    const TRoomLoginInfo& login = result.login;
    EXPECT_EQ(login.RoomID, 1234);
    EXPECT_EQ(login.UserID, 10001);
    EXPECT_EQ(login.Port, c.port);
    EXPECT_EQ(login.RoomPassword, c.roomPassword);
    EXPECT_EQ(login.PasswordDigest, QStringLiteral("62cc2d8b4bf2d8728120d052163a77df"));
    EXPECT_EQ(login.Hidden, 0);
    EXPECT_EQ(login.RoomServers, (QList<uint32_t>{0x0100007F, 0x0200007F}));
    EXPECT_EQ(login.ReconnectInterval, 2 * 8000);
}

using O = RoomEntry::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Table, Links,
    ::testing::Values(
        EntryCase{
            "OpenRoomWithItsPort", "room:1234,x,8000,0", 1, 100, {}, {}, O::Open, 0, 8000, {}},
        EntryCase{"LockedAsksThePassword",
                  "room:1234,x,,1",
                  1,
                  100,
                  {},
                  QStringLiteral("pw"),
                  O::Open,
                  1,
                  10086,
                  QStringLiteral("pw")},
        EntryCase{"CancelledPassword",
                  "room:1234,x,,1",
                  1,
                  100,
                  {},
                  std::nullopt,
                  O::Cancelled,
                  1,
                  0,
                  {}},
        EntryCase{"EmptyPassword", "room:1234,x,,1", 1, 100, {}, QString(), O::Cancelled, 1, 0, {}},
        EntryCase{
            "StaffSkipThePassword", "room:1234,x,,1,0", 70, 100, {}, {}, O::Open, 0, 10086, {}},
        EntryCase{
            "OtherCaseSchemeLoads", "Room:1234,x,8000,0", 1, 100, {}, {}, O::NotARoom, 0, 0, {}},
        EntryCase{
            "WebAddressLoads", "http://127.0.0.1/hall", 1, 100, {}, {}, O::NotARoom, 0, 0, {}},
        EntryCase{"TooFewFields", "room:1234,x,8000", 1, 100, {}, {}, O::Ignored, 0, 0, {}},
        EntryCase{
            "OpenRoomIsRaised", "room:1234,x,8000,1", 1, 100, {1234}, {}, O::RaiseOpen, 0, 0, {}},
        EntryCase{"LimitOfOneRoom", "room:1234,x,8000,0", 1, 100, {1001}, {}, O::Refused, 0, 0, {}},
        EntryCase{"GuestLevelHasNoLimit",
                  "room:1234,x,8000,0",
                  1,
                  1080,
                  {1001, 1002, 1003},
                  {},
                  O::Open,
                  0,
                  8000,
                  {}}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(RoomEntry, TheLimitMessageDependsOnTheType)
{
    ScriptedDialogs dialogs;
    RoomEntry entry(dialogs);
    entry.Follow("room:1234,x,8000,0", account(1, 100), {1001});
    entry.Follow("room:1234,x,8000,0", account(25, 100), {1001});
    EXPECT_EQ(
        dialogs.limits,
        (QStringList{QStringLiteral("不能进入更多的房间了！\n\r如需进入更多房间，请购买会员."),
                     QStringLiteral("不能进入更多的房间了！请提升您的用户等级.")}));
}

TEST(RoomEntry, HiddenEntryIsAskedUntilTheUserSkipsTheQuestion)
{
    ScriptedDialogs dialogs;
    RoomEntry entry(dialogs);
    // Declined: visible, and asked again next time.
    EXPECT_EQ(entry.Follow("room:1001,x,10086,0", account(70, 100), {}).login.Hidden, 0);
    EXPECT_EQ(dialogs.hiddenQuestions, 1);
    // Yes with "下次不提示" ticked: hidden now and later without a question.
    dialogs.hiddenAnswer = {true, true};
    EXPECT_EQ(entry.Follow("room:1002,x,10086,0", account(70, 100), {}).login.Hidden, 1);
    EXPECT_EQ(entry.Follow("room:1003,x,10086,0", account(70, 100), {}).login.Hidden, 1);
    EXPECT_EQ(dialogs.hiddenQuestions, 2);
    // A link's own hidden field decides without a question.
    EXPECT_EQ(entry.Follow("room:1004,x,10086,0,0", account(70, 100), {}).login.Hidden, 0);
    EXPECT_EQ(entry.Follow("room:1005,x,10086,0,1", account(1, 100), {}).login.Hidden, 1);
    // Users without the right are never asked.
    ScriptedDialogs plain;
    RoomEntry ordinary(plain);
    EXPECT_EQ(ordinary.Follow("room:1001,x,10086,0", account(1, 1020), {}).login.Hidden, 0);
    EXPECT_EQ(ordinary.Follow("room:1001,x,10086,0", account(10, 1050), {}).outcome,
              RoomEntry::Outcome::Open);
    EXPECT_EQ(plain.hiddenQuestions, 1) << "type 10 from level 1050 has the right";
}

TEST(RoomEntry, TheDebugEntryUsesOneServerAndTheLastChoices)
{
    ScriptedDialogs dialogs;
    dialogs.passwordAnswer = QStringLiteral("1234");
    RoomEntry entry(dialogs);
    entry.Follow("room:1002,x,10086,1,1", account(1, 100), {});
    const TRoomLoginInfo login = entry.DebugEntry(1002, 0x0100007F, account(1, 100));
    EXPECT_EQ(login.RoomID, 1002);
    EXPECT_EQ(login.Port, 54875);
    EXPECT_EQ(login.RoomPassword, QStringLiteral("1234"));
    EXPECT_EQ(login.Hidden, 1);
    EXPECT_EQ(login.RoomServers, QList<uint32_t>{0x0100007F});
    EXPECT_EQ(login.ReconnectInterval, 0);
}

} // namespace
