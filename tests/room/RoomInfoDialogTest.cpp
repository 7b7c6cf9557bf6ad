// "房间信息" as a user meets it: the tabs, the rank's rights on the
// controls, the loaded values and style, and what 确定 and the single-field
// buttons hand to the room.

#include "MessageBoxCatcher.h"
#include "TestSupport.h"
#include "TfrmRoomInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One entry per OnSave call, holding both blocks and their changed flags as the dialog passed
// them.
struct Saved
{
    RoomSettingsCopy settings;
    bool settingsChanged = false;
    RoomTextsCopy texts;
    bool textsChanged = false;
};

class RoomInfoDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 136 zero bytes stand in as the settings record. Only the named fields below matter to
        // these tests.
        settings.record = QByteArray(136, '\0');
        settings.roomName = QStringLiteral("演示房间");
        settings.masterId = 10003;
        settings.viceOwners = {10017, 0, 0, 0};
        settings.giftSpeed = 40;
        settings.allowPublicChat = false;
        settings.allowPrivateChat = true;
        settings.showEnterLeave = true;
        settings.allowTempNotice = true;
        // The welcome carries its text before the {style} marker and its font and colour after it.
        // Loading splits them, so the memo shows only 欢迎 while bold, 12 and the colour land in the
        // style boxes.
        texts.welcome = QStringLiteral("欢迎{style}font:bold 12pt 宋体;color:#123456");
        texts.notices = {QStringLiteral("<b>公告</b>"), QString(), QString()};
        // Every save the dialog makes is recorded here, so a test can count saves and inspect each
        // one.
        dialog.OnSave = [this](const RoomSettingsCopy& s, bool sc, const RoomTextsCopy& t,
                               bool tc) {
            saves.push_back({s, sc, t, tc});
        };
    }

    // The parent widget is declared first, so it exists when the dialog is built and outlives it.
    QWidget room;
    TfrmRoomInfo dialog{&room};
    RoomSettingsCopy settings;
    RoomTextsCopy texts;
    std::vector<Saved> saves;
};

TEST_F(RoomInfoDialog, ShowsTheRoomOnItsActionTabWithTheRanksRights)
{
    // The dialog opens modeless, with its first tab hidden and the action tab current.
    dialog.LoadRoomInfo(settings, texts, 49, 100);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_FALSE(dialog.pcRoomManage->isTabVisible(0)) << "信息管理";
    EXPECT_EQ(dialog.pcRoomManage->currentWidget(), dialog.tbActionManage);
    EXPECT_EQ(dialog.pcRoomManage->tabText(1), QStringLiteral("功能设置"));
    // A gift speed of 40 shows as 超快. allowPublicChat false shows as a checked "disable" box.
    EXPECT_EQ(dialog.cbbSpeed->currentText(), QStringLiteral("超快"));
    EXPECT_TRUE(dialog.chkDisablePubChat->isChecked()) << "inverted";
    EXPECT_FALSE(dialog.chkDisablePriChat->isChecked());
    EXPECT_EQ(dialog.memoRoomNotify->toPlainText(), QStringLiteral("欢迎"));
    EXPECT_EQ(dialog.CmbWelcomeShape->currentText(), QStringLiteral("粗体"));
    EXPECT_EQ(dialog.CmbWelcomeSize->currentText(), QStringLiteral("12"));
    // The colour read from the style is added to the colour box, so it can be selected as the
    // current item.
    EXPECT_EQ(dialog.CmbWelcomeColor->currentData().value<QColor>(), QColor(0x12, 0x34, 0x56))
        << "a colour read back joins the box";
    // A vice owner: the agent and the first two vice owners are not its to change.
    EXPECT_FALSE(dialog.edtRoomMaster->isEnabled());
    EXPECT_FALSE(dialog.btnSetRoomOwnerN[0]->isEnabled());
    EXPECT_FALSE(dialog.edtRoomOwner[1]->isEnabled());
    EXPECT_TRUE(dialog.edtRoomOwner[2]->isEnabled());
    EXPECT_TRUE(dialog.editRoomName->isEnabled());

    // Loading again with 255 and 1060 changes the rights: the master field becomes editable while
    // the room name no longer is.
    dialog.LoadRoomInfo(settings, texts, 255, 1060);
    EXPECT_TRUE(dialog.edtRoomMaster->isEnabled());
    EXPECT_FALSE(dialog.editRoomName->isEnabled()) << "level 1060";
}

TEST_F(RoomInfoDialog, ConfirmHandsBothBlocksAndFlagsAndCloses)
{
    dialog.LoadRoomInfo(settings, texts, 50, 100);
    // Confirming unchanged values still calls OnSave once, with both flags false, and closes the
    // dialog. The welcome in texts is already in the form the dialog writes back, so rejoining it
    // counts as no change.
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].settingsChanged);
    EXPECT_FALSE(saves[0].textsChanged) << "the welcome as this dialog writes it";
    EXPECT_FALSE(dialog.isVisible());

    // The closed dialog can be loaded and shown again. One edit in each block sets both flags on
    // the second save.
    dialog.LoadRoomInfo(settings, texts, 50, 100);
    dialog.chkDisablePubChat->setChecked(false);
    dialog.MemoNotify[2]->setPlainText(QStringLiteral("新提示"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_TRUE(saves[1].settingsChanged);
    EXPECT_TRUE(saves[1].settings.allowPublicChat);
    EXPECT_TRUE(saves[1].textsChanged);
    EXPECT_EQ(saves[1].texts.notices[2], QStringLiteral("新提示"));
}

TEST_F(RoomInfoDialog, ARefusedSaveStaysOpenOnTheFieldsTab)
{
    dialog.LoadRoomInfo(settings, texts, 50, 100);
    dialog.MemoNotify[0]->setPlainText(QStringLiteral("<script>x</script>"));
    // The test moves to the action tab on purpose, to show that a refusal switches to the tab
    // holding the refused notice.
    dialog.pcRoomManage->setCurrentWidget(dialog.tbActionManage);
    MessageBoxCatcher catcher;
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    // Polls until a message box is caught, rather than checking right after the click.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("公告含有不允许的内容，请修改后再保存。"));
    // A refused confirm saves nothing and keeps the dialog open, with the offending text left in
    // place.
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.pcRoomManage->currentWidget(), dialog.tbNotifyManage);
    EXPECT_EQ(dialog.MemoNotify[0]->toPlainText(), QStringLiteral("<script>x</script>"));
}

TEST_F(RoomInfoDialog, ASingleFieldButtonSavesAtOnceAndStaysOpen)
{
    // The room as the service left it: the last save, or what another owner saved.
    RoomSettingsCopy current = settings;
    // A single-field button changes one field on what CurrentSettings returns, not on the copy
    // loaded. Here that is the last save, or the local current if nothing has been saved yet.
    dialog.CurrentSettings = [&] { return saves.empty() ? current : saves.back().settings; };
    dialog.LoadRoomInfo(settings, texts, 50, 100);
    // A rename made after loading stands for another owner's change. The saved settings keep it,
    // together with the new vice owner.
    current.roomName = QStringLiteral("别人改的名字");
    dialog.edtRoomOwner[2]->setText(QStringLiteral("10002"));
    QTest::mouseClick(dialog.btnSetRoomOwnerN[2], Qt::LeftButton);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(saves[0].settingsChanged);
    EXPECT_FALSE(saves[0].textsChanged);
    EXPECT_EQ(saves[0].settings.viceOwners[2], 10002);
    EXPECT_EQ(saves[0].settings.roomName, QStringLiteral("别人改的名字"))
        << "one field changed on the room as it is now";
    EXPECT_TRUE(dialog.isVisible());
    // Pressed again with nothing changed: nothing goes.
    QTest::mouseClick(dialog.btnSetRoomOwnerN[2], Qt::LeftButton);
    EXPECT_EQ(saves.size(), 1u);
    // Clearing the password and pressing "修改密码" sends no password.
    settings.hasPassword = true;
    settings.password = QStringLiteral("1234");
    saves.clear();
    current = settings;
    dialog.LoadRoomInfo(settings, texts, 50, 100);
    // An emptied password field sends settings with hasPassword false and an empty password.
    dialog.edtPwd->clear();
    QTest::mouseClick(dialog.btnSetRoomPwd, Qt::LeftButton);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].settings.hasPassword);
    EXPECT_TRUE(saves[0].settings.password.isEmpty());
}

} // namespace
