// The room information dialog's logic: loading the copies into the
// controls, "确定" with both changed flags and its refusals, and the
// single-field buttons.

#include "RoomInfoEdit.h"

#include <gtest/gtest.h>

namespace {

// The record is filled with a non-zero byte, so the save test can see that the unread bytes come
// back as they went in.
RoomSettingsCopy demoSettings()
{
    RoomSettingsCopy s;
    s.record = QByteArray(136, '\x5a');
    s.roomName = QStringLiteral("演示房间");
    s.masterId = 10003;
    s.viceOwners = {10017, 0, 0, 0};
    s.hasPassword = true;
    s.password = QStringLiteral("1234");
    s.giftSpeed = 66;
    s.allowDice = true;
    s.allowPublicChat = true;
    s.allowPrivateChat = true;
    s.allowTempNotice = true;
    s.showEnterLeave = true;
    return s;
}

// The welcome is built with JoinWelcome and WelcomeStyleText, the same form a save produces.
// Loading and saving it unchanged therefore reports no text change.
RoomTextsCopy demoTexts()
{
    WelcomeStyle style;
    style.shape = 1;
    style.size = 12;
    style.colour = QColor(255, 0, 0);
    RoomTextsCopy t;
    // As the dialog saved it: the first line made safe, the marker, the style.
    t.welcome = JoinWelcome(QStringLiteral("欢迎 <光临>"), WelcomeStyleText(style));
    t.notices = {QStringLiteral("<b>公告</b>"), QStringLiteral("提示"), QString()};
    return t;
}

TEST(RoomInfoEdit, ASaveWithoutChangesChangesNothing)
{
    const RoomInfoFields fields = LoadRoomInfoFields(demoSettings(), demoTexts(), WelcomeStyle());
    // A gift speed of 66 loads as speed item 2. A size of 12 is read back from the welcome's style
    // text.
    EXPECT_EQ(fields.speedItem, 2);
    EXPECT_FALSE(fields.disablePublicChat);
    EXPECT_TRUE(fields.disableRoomNotice == false);
    EXPECT_EQ(fields.style.size, 12);
    // Saving against the same copies that were loaded gives no refusal and neither changed flag.
    const RoomInfoSave save = SaveRoomInfo(fields, demoSettings(), demoTexts());
    EXPECT_TRUE(save.refusal.isEmpty());
    EXPECT_FALSE(save.settingsChanged);
    EXPECT_FALSE(save.textsChanged);
    EXPECT_EQ(save.settings.record, demoSettings().record) << "the unread bytes travel back";
}

// With no style marker, the whole welcome is its text and the style passed in comes back
// unchanged.
TEST(RoomInfoEdit, AWelcomeWithoutStyleLeavesTheStyleControlsAsTheyWere)
{
    RoomTextsCopy texts = demoTexts();
    texts.welcome = QStringLiteral("纯文本的问候");
    WelcomeStyle shown;
    shown.font = QStringLiteral("黑体");
    const RoomInfoFields fields = LoadRoomInfoFields(demoSettings(), texts, shown);
    EXPECT_EQ(fields.welcome, QStringLiteral("纯文本的问候"));
    EXPECT_EQ(fields.style, shown);
}

// One table row: a label, one edit to the loaded fields, the two flags expected, and any further
// check on the result.
struct EditCase
{
    const char* what;
    void (*edit)(RoomInfoFields&);
    bool settingsChanged;
    bool textsChanged;
    void (*check)(const RoomInfoSave&);
};

class Confirm : public ::testing::TestWithParam<EditCase>
{
};

// Each row loads the demo copies fresh, applies its single edit and saves against those same
// copies. Only that one edit can set a flag.
TEST_P(Confirm, ReportsWhatChanged)
{
    const EditCase& c = GetParam();
    RoomInfoFields fields = LoadRoomInfoFields(demoSettings(), demoTexts(), WelcomeStyle());
    c.edit(fields);
    const RoomInfoSave save = SaveRoomInfo(fields, demoSettings(), demoTexts());
    ASSERT_TRUE(save.refusal.isEmpty()) << c.what;
    EXPECT_EQ(save.settingsChanged, c.settingsChanged) << c.what;
    EXPECT_EQ(save.textsChanged, c.textsChanged) << c.what;
    c.check(save);
}

// Rows where nothing counts as changed: "abc" keeps 10017, " 1234 " trims to the stored 1234, and
// a second welcome line is dropped. Items 2, 0 and 4 map to 66, 200 and 20.
INSTANTIATE_TEST_SUITE_P(
    Table, Confirm,
    ::testing::Values(
        EditCase{"vice owner 0 removes it", [](RoomInfoFields& f) { f.viceOwners[0] = "0"; }, true,
                 false, [](const RoomInfoSave& s) { EXPECT_EQ(s.settings.viceOwners[0], 0); }},
        EditCase{"a non-number keeps the old value",
                 [](RoomInfoFields& f) { f.viceOwners[0] = "abc"; }, false, false,
                 [](const RoomInfoSave& s) { EXPECT_EQ(s.settings.viceOwners[0], 10017); }},
        EditCase{"a cleared password", [](RoomInfoFields& f) { f.password = "   "; }, true, false,
                 [](const RoomInfoSave& s) {
                     EXPECT_FALSE(s.settings.hasPassword);
                     EXPECT_TRUE(s.settings.password.isEmpty());
                 }},
        EditCase{"a password is trimmed", [](RoomInfoFields& f) { f.password = " 1234 "; }, false,
                 false, [](const RoomInfoSave& s) { EXPECT_EQ(s.settings.password, "1234"); }},
        EditCase{"an inverted switch", [](RoomInfoFields& f) { f.disablePublicChat = true; }, true,
                 false, [](const RoomInfoSave& s) { EXPECT_FALSE(s.settings.allowPublicChat); }},
        EditCase{"a speed item", [](RoomInfoFields& f) { f.speedItem = 4; }, true, false,
                 [](const RoomInfoSave& s) { EXPECT_EQ(s.settings.giftSpeed, 20); }},
        EditCase{"the welcome's second line goes",
                 [](RoomInfoFields& f) { f.welcome += QStringLiteral("\n第二行"); }, false, false,
                 [](const RoomInfoSave&) {}},
        EditCase{"an emptied welcome", [](RoomInfoFields& f) { f.welcome.clear(); }, false, true,
                 [](const RoomInfoSave& s) { EXPECT_TRUE(s.texts.welcome.isEmpty()); }},
        EditCase{"a notice", [](RoomInfoFields& f) { f.notices[2] = "<i>new</i>"; }, false, true,
                 [](const RoomInfoSave& s) { EXPECT_EQ(s.texts.notices[2], "<i>new</i>"); }}));

// Each row breaks one rule and expects its message and the tab to show. The lengths used are ones
// that must be refused; they do not pin the exact limits.
TEST(RoomInfoEdit, RefusalsNameTheirTextAndTab)
{
    const struct
    {
        void (*edit)(RoomInfoFields&);
        const char* refusal;
        RoomInfoTab tab;
    } cases[] = {
        {[](RoomInfoFields& f) { f.name = "  "; }, "房间名不能为空！", RoomInfoTab::Action},
        {[](RoomInfoFields& f) { f.name = QString(26, QChar(0x623F)); },
         "您输入的字数超过最大字符限制！", RoomInfoTab::Action},
        {[](RoomInfoFields& f) { f.password = QString(34, u'p'); },
         "您输入的字数超过最大字符限制！", RoomInfoTab::Action},
        {[](RoomInfoFields& f) { f.welcome = QString(240, QChar(0x6B22)); },
         "您输入的字数超过最大字符限制！", RoomInfoTab::Welcome},
        {[](RoomInfoFields& f) { f.notices[1] = QString(251, QChar(0x516C)); },
         "您输入的字数超过最大字符限制！", RoomInfoTab::Notify},
        {[](RoomInfoFields& f) { f.notices[0] = "<b onclick=\"x()\">x</b>"; },
         "公告含有不允许的内容，请修改后再保存。", RoomInfoTab::Notify},
    };
    // Fields are reloaded for every row, so one row's edit never carries into the next.
    for (const auto& c : cases) {
        RoomInfoFields fields = LoadRoomInfoFields(demoSettings(), demoTexts(), WelcomeStyle());
        c.edit(fields);
        const RoomInfoSave save = SaveRoomInfo(fields, demoSettings(), demoTexts());
        EXPECT_EQ(save.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(save.tab, c.tab) << c.refusal;
    }
}

// The single-field savers return settings only when something changes. Owner index 0 is the master
// and index 1 is viceOwners[0].
TEST(RoomInfoEdit, SingleFieldButtonsSaveOnlyAChange)
{
    const RoomSettingsCopy loaded = demoSettings();
    EXPECT_FALSE(SaveOwnerField(loaded, 1, "10017").settings) << "unchanged";
    EXPECT_FALSE(SaveOwnerField(loaded, 1, "x").settings) << "no number: the old value";
    const auto removed = SaveOwnerField(loaded, 1, "0");
    ASSERT_TRUE(removed.settings);
    EXPECT_EQ(removed.settings->viceOwners[0], 0);
    EXPECT_EQ(SaveOwnerField(loaded, 0, "10001").settings->masterId, 10001);

    // A blank name is refused outright. A name equal to the stored one after trimming saves
    // nothing.
    EXPECT_EQ(SaveNameField(loaded, " ").refusal, QStringLiteral("房间名不能为空！"));
    EXPECT_FALSE(SaveNameField(loaded, QStringLiteral(" 演示房间 ")).settings);
    EXPECT_EQ(SaveNameField(loaded, QStringLiteral("新名")).settings->roomName, "新名");

    // An empty password clears both the flag and the text. " 1234 " trims to the stored value, so
    // it saves nothing.
    const auto cleared = SavePasswordField(loaded, "");
    ASSERT_TRUE(cleared.settings);
    EXPECT_FALSE(cleared.settings->hasPassword);
    EXPECT_TRUE(cleared.settings->password.isEmpty());
    EXPECT_FALSE(SavePasswordField(loaded, " 1234 ").settings);

    // Item 2 is the stored 66, so it saves nothing. Item 0 saves 200, and -1, meaning no item
    // chosen, saves nothing.
    EXPECT_FALSE(SaveSpeedField(loaded, 2).settings);
    EXPECT_EQ(SaveSpeedField(loaded, 0).settings->giftSpeed, 200);
    EXPECT_FALSE(SaveSpeedField(loaded, -1).settings) << "no item chosen";
}

} // namespace
