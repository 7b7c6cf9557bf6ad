// The owner's save in the room service: each field against the sender's
// rights, bad values refused whole, and a kept save followed by every
// session of the room.

#include "Gbk.h"
#include "RoomHouseFixture.h"

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

// Room 1001: master 10003 (rank 50), vice owner 10017 (49), manager 10004 (30).
class Settings : public House
{
protected:
    // The save a client sends: the settings it was given at entry, changed by edit.
    template <typename Edit> void save(ConnectionId from, Edit edit)
    {
        // The save starts from the settings and notices in the sender's own kEntered, so an
        // unedited save sends back exactly what the server gave. The sender must have entered
        // first.
        const RoomEntered entered = outbox.to(from, Envelope::kEntered).front().entered();
        Envelope message;
        SaveSettingsRequest* request = message.mutable_save_settings();
        *request->mutable_settings() = entered.settings();
        *request->mutable_notices() = entered.notices();
        // Pads the notices to three entries so edits can set notices 0 to 2 by index; a protobuf
        // repeated field's set needs the entry to exist.
        while (request->notices().notices_size() < 3)
            request->mutable_notices()->add_notices();
        // Both changed flags are set, so the server weighs every field of the save, not only the
        // edited one.
        request->set_settings_changed(true);
        request->set_notices_changed(true);
        edit(*request);
        house.receive(from, encodeMessage(message));
    }
    // Encodes text to GBK and wraps the bytes as a protobuf string, the way the client sends
    // texts.
    static std::string gbkText(const QString& text) { return fieldOf(Gbk::encode(text)); }
};

TEST_F(Settings, AKeptSaveReachesEverySessionWithTheChangedTexts)
{
    enter(1, 10003);
    enter(2, 10001);
    // Room texts from the entry are counted first, so only those caused by the save are checked
    // below.
    const size_t before = outbox.to(2, Envelope::kRoomText).size();
    save(1, [](SaveSettingsRequest& r) {
        r.mutable_settings()->set_name(gbkText(QStringLiteral("新名字")));
        r.mutable_settings()->set_allow_public_chat(false);
        r.mutable_settings()->set_has_password(true);
        r.mutable_settings()->set_password("4321");
        r.mutable_notices()->set_notices(0, gbkText(QStringLiteral("<b>新公告</b>")));
        r.mutable_notices()->set_notices(2, "");
    });
    EXPECT_EQ(lastNotice(1), QStringLiteral("房间设置已保存。"));
    // The owner and the registered user each get exactly one kSettingsChanged for the kept save.
    for (const ConnectionId viewer : {1u, 2u}) {
        const auto changes = outbox.to(viewer, Envelope::kSettingsChanged);
        ASSERT_EQ(changes.size(), 1u) << viewer;
        const RoomSettings& settings = changes[0].settings_changed().settings();
        EXPECT_EQ(Gbk::decode(bytesOf(settings.name())), QStringLiteral("新名字"));
        EXPECT_FALSE(settings.allow_public_chat());
        EXPECT_EQ(settings.password(), viewer == 1 ? "4321" : "") << "only from rank 49";
    }
    // The note and the upper tip changed (the tip to nothing); the lower tip did not.
    const auto texts = outbox.to(2, Envelope::kRoomText);
    // Exactly two new texts arrive, the note before the upper tip.
    ASSERT_EQ(texts.size(), before + 2);
    EXPECT_EQ(texts[before].room_text().kind(), RoomText::NOTE);
    EXPECT_EQ(texts[before + 1].room_text().kind(), RoomText::TIP_TOP);
    EXPECT_TRUE(texts[before + 1].room_text().text().empty());
    // Kept in the store.
    const std::optional<Room> stored = db.room(1001);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("新名字"));
    EXPECT_EQ(stored->password, QStringLiteral("4321"));
    EXPECT_FALSE(stored->allowPublicChat);
}

// One refused save: the sender's account, a label for failure output, an edit applied to the
// request and the notice the sender must get.
struct FieldCase
{
    int32_t sender;
    const char* what;
    void (*edit)(SaveSettingsRequest&);
    const char* notice;
};

class FieldRights : public Settings, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(FieldRights, AChangeOutsideTheRightsRefusesTheWholeSave)
{
    const FieldCase& c = GetParam();
    enter(1, c.sender);
    enter(2, 10002);
    // The room is read before the save, so the check below can show nothing of it was stored.
    const std::optional<Room> before = db.room(1001);
    save(1, [&](SaveSettingsRequest& r) {
        // The gift speed of 20 is allowed on its own. The store keeping its old value shows the
        // bad field refused the whole save, not just itself.
        r.mutable_settings()->set_gift_speed(20); // an allowed change beside it
        c.edit(r);
    });
    EXPECT_EQ(lastNotice(1), QString::fromUtf8(c.notice)) << c.what;
    EXPECT_TRUE(outbox.to(2, Envelope::kSettingsChanged).empty()) << c.what;
    // The stored gift speed matching the earlier one shows nothing of the save was written.
    EXPECT_EQ(db.room(1001)->giftSpeed, before->giftSpeed) << c.what;
}

// Per the rows, a vice owner may not set vice owner slots 0 or 1, the owner may not move the
// master, and a manager or registered user may not save at all, even unchanged. Unknown accounts,
// blank or oversized values, control characters, script in a notice and other welcome forms are
// refused, with a length notice for the byte limits.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldRights,
    ::testing::Values(
        FieldCase{10017, "a vice owner's ViceOwner1",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_vice_owners(0, 10001); },
                  "您没有修改该项设置的权限。"},
        FieldCase{10003, "the owner's MasterID",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_master(10001); },
                  "您没有修改该项设置的权限。"},
        FieldCase{10004, "a room manager's save", [](SaveSettingsRequest&) {},
                  "您没有修改该项设置的权限。"},
        FieldCase{10001, "a registered user's save", [](SaveSettingsRequest&) {},
                  "您没有修改该项设置的权限。"},
        FieldCase{10017, "a vice owner's ViceOwner2",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_vice_owners(1, 10001); },
                  "您没有修改该项设置的权限。"},
        FieldCase{10008, "a new master who is nobody",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_master(99999); },
                  "房间设置有误，未能保存。"},
        FieldCase{10003, "a password of 34 bytes",
                  [](SaveSettingsRequest& r) {
                      r.mutable_settings()->set_has_password(true);
                      r.mutable_settings()->set_password(std::string(34, 'p'));
                  },
                  "您输入的字数超过最大字符限制！"},
        FieldCase{10003, "a blank password",
                  [](SaveSettingsRequest& r) {
                      r.mutable_settings()->set_has_password(true);
                      r.mutable_settings()->set_password("  ");
                  },
                  "房间设置有误，未能保存。"},
        FieldCase{
            10003, "a welcome of 501 bytes",
            [](SaveSettingsRequest& r) { r.mutable_notices()->set_welcome(std::string(501, 'w')); },
            "您输入的字数超过最大字符限制！"},
        FieldCase{10003, "a control character in the welcome",
                  [](SaveSettingsRequest& r) {
                      r.mutable_notices()->set_welcome(
                          "a\tb{style}font:normal 9pt x;color:#000000");
                  },
                  "房间设置有误，未能保存。"},
        FieldCase{10003, "a speed of 300",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_gift_speed(300); },
                  "房间设置有误，未能保存。"},
        FieldCase{10003, "a vice owner who is nobody",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_vice_owners(2, 99999); },
                  "房间设置有误，未能保存。"},
        FieldCase{10003, "an empty name",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_name(" "); },
                  "房间名不能为空！"},
        FieldCase{10003, "a name with a control character",
                  [](SaveSettingsRequest& r) { r.mutable_settings()->set_name("a\tb"); },
                  "房间设置有误，未能保存。"},
        FieldCase{
            10003, "a name of 51 bytes",
            [](SaveSettingsRequest& r) { r.mutable_settings()->set_name(std::string(51, 'n')); },
            "您输入的字数超过最大字符限制！"},
        FieldCase{10003, "a notice of 501 bytes",
                  [](SaveSettingsRequest& r) {
                      r.mutable_notices()->set_notices(1, std::string(501, 'n'));
                  },
                  "您输入的字数超过最大字符限制！"},
        FieldCase{10003, "a notice with a script",
                  [](SaveSettingsRequest& r) {
                      r.mutable_notices()->set_notices(0, "<script>alert(1)</script>");
                  },
                  "公告含有不允许的内容，请修改后再保存。"},
        FieldCase{10003, "a welcome with markup",
                  [](SaveSettingsRequest& r) {
                      r.mutable_notices()->set_welcome(
                          "<b>hi</b>{style}font:normal 9pt x;color:#000000");
                  },
                  "房间设置有误，未能保存。"},
        FieldCase{10003, "a welcome style of another form",
                  [](SaveSettingsRequest& r) {
                      r.mutable_notices()->set_welcome("hi{style}color:red;x:url(y)");
                  },
                  "房间设置有误，未能保存。"}));

TEST_F(Settings, AHighLevelViceOwnerLeavesTheNameAndPasswordAlone)
{
    // 10019 becomes vice owner in slot 1 of room 1001.
    ASSERT_TRUE(db.setViceOwner(1001, 1, 10019)); // level 1060
    enter(1, 10019);
    save(1, [](SaveSettingsRequest& r) { r.mutable_settings()->set_name("renamed"); });
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有修改该项设置的权限。"));
    // Each save rebuilds from the entry's settings, so this one no longer carries the refused
    // rename. Setting vice owner slot 3 is within this vice owner's rights.
    save(1, [](SaveSettingsRequest& r) { r.mutable_settings()->set_vice_owners(3, 10001); });
    EXPECT_EQ(lastNotice(1), QStringLiteral("房间设置已保存。"));
    EXPECT_EQ(db.room(1001)->viceOwners[3], 10001);
}

TEST_F(Settings, TheSiteMasterMovesTheMasterAndTheRanksFollow)
{
    enter(1, 10008); // site master
    enter(2, 10002);
    enter(3, 10003); // the master until now
    // The site master makes 10002 master and puts the old master 10003 in vice owner slot 2 in one
    // save.
    save(1, [](SaveSettingsRequest& r) {
        r.mutable_settings()->set_master(10002);
        r.mutable_settings()->set_vice_owners(2, 10003);
    });
    EXPECT_EQ(lastNotice(1), QStringLiteral("房间设置已保存。"));
    // Returns the last type announced for the user on that connection, or -1 if none was
    // announced.
    const auto typeOf = [this](ConnectionId viewer, int32_t user) {
        int type = -1;
        for (const Envelope& change : outbox.to(viewer, Envelope::kTypeChanged)) {
            if (change.type_changed().id() == user)
                type = change.type_changed().type();
        }
        return type;
    };
    // Both moved users' new ranks reach every session, including the old master's own.
    EXPECT_EQ(typeOf(1, 10002), 50);
    EXPECT_EQ(typeOf(1, 10003), 49);
    EXPECT_EQ(typeOf(3, 10002), 50);
    // The new master reads the password field of its new rank.
    const auto changes = outbox.to(2, Envelope::kSettingsChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].settings_changed().settings().master(), 10002);
}

TEST_F(Settings, AnUnchangedSaveKeepsTheKeptBytesAndChangesNoText)
{
    enter(1, 10003);
    const size_t textsBefore = outbox.to(1, Envelope::kRoomText).size();
    save(1, [](SaveSettingsRequest& r) {
        // The client's 17 bytes are not stored: the change still carries the reserved bytes the
        // entry did.
        r.mutable_settings()->set_reserved(std::string(17, '\x7f')); // the server's stay
    });
    EXPECT_EQ(lastNotice(1), QStringLiteral("房间设置已保存。"));
    // No notice differs from the stored ones, so no room text is sent again.
    EXPECT_EQ(outbox.to(1, Envelope::kRoomText).size(), textsBefore);
    const auto changes = outbox.to(1, Envelope::kSettingsChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].settings_changed().settings().reserved(),
              outbox.to(1, Envelope::kEntered).front().entered().settings().reserved());
}

} // namespace

namespace {

TEST_F(Settings, AClosedRoomKeepsWhoIsInsideAndRefusesNewcomers)
{
    enter(1, 10003);
    enter(2, 10001);
    // Closing does not dismiss anyone already inside; the registered user stays in the house.
    save(1, [](SaveSettingsRequest& r) { r.mutable_settings()->set_closed(true); });
    EXPECT_EQ(lastNotice(1), QStringLiteral("房间设置已保存。"));
    EXPECT_TRUE(outbox.to(2, Envelope::kDismissed).empty());
    EXPECT_NE(house.userState(10001), nullptr);
    enter(3, 10002);
    ASSERT_EQ(outbox.to(3, Envelope::kRefused).size(), 1u);
    // Site staff account 10006 is admitted to the closed room, while the registered user 10002 was
    // refused.
    enter(4, 10006); // site staff still enter
    EXPECT_EQ(outbox.to(4, Envelope::kEntered).size(), 1u);
}

} // namespace
