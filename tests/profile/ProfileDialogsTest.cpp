// The profile windows: "确定" of the own profile over a table of boxes, the
// dialog's boxes and skins, the face picker's grid and owner, another
// user's details present or gone, and the icon legend.

#include "Digest.h"
#include "FaceGrid.h"
#include "Gbk.h"
#include "IniFile.h"
#include "MessageBoxCatcher.h"
#include "ProfileForm.h"
#include "Records.h"
#include "TByteLimitedEdit.h"
#include "TestSupport.h"
#include "TfrmAbout.h"
#include "TfrmIcoInfo.h"
#include "TfrmMyInfoSet.h"
#include "TfrmSelectFace.h"
#include "TfrmUserInfo.h"
#include "TgSkarn.h"
#include "Vocabulary.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString Stored = Md5Hex("demo123");

TEST(ProfileForm, ConfirmChecksInOrderAndDigestsAsTyped)
{
    const struct
    {
        const char* what;
        ProfileInput input;
        const char* error; // nullptr: accepted
        const char* nickName;
        QString newDigest;
    } cases[] = {
        {"unticked", {"新名字", false, "x", "y", "z", Stored}, nullptr, "新名字", {}},
        {"blank nickname", {"   ", false, {}, {}, {}, Stored}, "昵称不能为空", nullptr, {}},
        {"edge blanks", {"  新名字 ", false, {}, {}, {}, Stored}, nullptr, "新名字", {}},
        {"markup kept", {"a<b>&c", false, {}, {}, {}, Stored}, nullptr, "a<b>&c", {}},
        {"first line", {"甲\r\n乙", false, {}, {}, {}, Stored}, nullptr, "甲", {}},
        {"only later lines", {"\n乙 ", false, {}, {}, {}, Stored}, nullptr, "乙", {}},
        {"wrong old password",
         {"名", true, "demo12", "secret7", "secret7", Stored},
         "您输入的旧密码不正确，请重新输入",
         nullptr,
         {}},
        {"old password with a blank",
         {"名", true, " demo123", "secret7", "secret7", Stored},
         "您输入的旧密码不正确，请重新输入",
         nullptr,
         {}},
        {"mismatch",
         {"名", true, "demo123", "secret7", "secret8", Stored},
         "您两次输入的密码不一致，请重新输入。",
         nullptr,
         {}},
        {"edge blanks differ",
         {"名", true, "demo123", "secret7 ", "secret7", Stored},
         "您两次输入的密码不一致，请重新输入。",
         nullptr,
         {}},
        {"empty new password",
         {"名", true, "demo123", "", "", Stored},
         "新密码不能为空，请重新输入。",
         nullptr,
         {}},
        {"blank new password",
         {"名", true, "demo123", "   ", "   ", Stored},
         "新密码不能为空，请重新输入。",
         nullptr,
         {}},
        {"changed",
         {"名", true, "demo123", " 新密码7 ", " 新密码7 ", Stored},
         nullptr,
         "名",
         Md5Hex(Gbk::encode(" 新密码7 "))},
    };
    for (const auto& c : cases) {
        const ProfileOutcome outcome = CheckProfile(c.input);
        if (!c.error) {
            EXPECT_TRUE(outcome.accepted()) << c.what << ": " << outcome.error.toStdString();
            EXPECT_EQ(outcome.nickName, QString::fromUtf8(c.nickName)) << c.what;
            EXPECT_EQ(outcome.newDigest, c.newDigest) << c.what;
            continue;
        }
        EXPECT_EQ(outcome.error, QString::fromUtf8(c.error)) << c.what;
        const bool passwordError = c.input.changePassword && !c.input.nickName.trimmed().isEmpty();
        EXPECT_EQ(outcome.caption, passwordError ? "密码修改错误" : "错误") << c.what;
        EXPECT_EQ(outcome.emptyPasswords, passwordError) << c.what;
    }
}

class ProfileDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override { data = std::make_unique<TgSkarn>(); }

    std::unique_ptr<TgSkarn> data;
};

struct Saved
{
    QString digest, nickName, newDigest;
    int face = -1;
};

TEST_F(ProfileDialogs, TheOwnProfileSavesItsValuesInOrder)
{
    auto* dialog = new TfrmMyInfoSet(*data);
    QPointer<TfrmMyInfoSet> alive(dialog);
    QList<Saved> saved;
    dialog->OnSaveProfile = [&](const QString& digest, const QString& nick,
                                const QString& newDigest, int face) {
        saved.append({digest, nick, newDigest, face});
    };
    dialog->ShowProfile(10001, 7, QStringLiteral("演示用户"), Stored);
    EXPECT_EQ(dialog->windowTitle(), "个人设置");
    EXPECT_EQ(dialog->size(), QSize(284, 269));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->edtUserID->isReadOnly());
    EXPECT_EQ(dialog->edtUserID->text(), "10001");
    EXPECT_EQ(dialog->edtNickName->maxBytes(), 30);
    EXPECT_EQ(dialog->imgFace->toolTip(), "点击选择");

    // The password boxes: 20 characters, "edit" only while ticked, emptied on unticking.
    for (QLineEdit* box : {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtConfirm}) {
        EXPECT_EQ(box->maxLength(), 20);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->property("skin").toString(), "");
    }
    dialog->ckModifyPassword->click();
    for (QLineEdit* box : {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtConfirm}) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->property("skin").toString(), "edit");
        box->setText("abc");
    }
    dialog->ckModifyPassword->click();
    for (QLineEdit* box : {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtConfirm})
        EXPECT_TRUE(box->text().isEmpty());

    // A wrong old password keeps the nickname and empties the boxes.
    dialog->edtNickName->setText(QStringLiteral("新名字"));
    dialog->ckModifyPassword->click();
    dialog->edtOldPassword->setText("wrong");
    dialog->edtNewPassword->setText("secret7");
    dialog->edtConfirm->setText("secret7");
    {
        MessageBoxCatcher catcher;
        dialog->btnOk->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 1; }, 5000));
        EXPECT_EQ(catcher.boxes[0].caption, "密码修改错误");
        EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(dialog->edtNickName->text(), "新名字");
    EXPECT_TRUE(dialog->edtOldPassword->text().isEmpty());

    dialog->edtOldPassword->setText("demo123");
    dialog->edtNewPassword->setText("secret7");
    dialog->edtConfirm->setText("secret7");
    dialog->btnOk->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].digest, Stored);
    EXPECT_EQ(saved[0].nickName, "新名字");
    EXPECT_EQ(saved[0].newDigest, Md5Hex("secret7"));
    EXPECT_EQ(saved[0].face, 7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "freed when closed";
}

TEST_F(ProfileDialogs, TheNicknameTakesThirtyBytesAndCancelSavesNothing)
{
    auto* dialog = new TfrmMyInfoSet(*data);
    bool saved = false;
    dialog->OnSaveProfile = [&](const QString&, const QString&, const QString&, int) {
        saved = true;
    };
    dialog->ShowProfile(10001, 0, QString(), Stored);
    dialog->edtNickName->setFocus();
    for (const QChar c : QStringLiteral("十六个汉字十六个汉字十六个汉字字")) {
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(dialog->edtNickName, &typed);
    }
    EXPECT_EQ(Gbk::byteLength(dialog->edtNickName->text()), 30);
    dialog->btnCancel->click();
    EXPECT_FALSE(saved);
}

TEST_F(ProfileDialogs, AFaceChosenInThePickerIsKeptAndAnEmptyCellChoosesNothing)
{
    auto* dialog = new TfrmMyInfoSet(*data);
    dialog->ShowProfile(10001, 3, QStringLiteral("演示用户"), Stored);
    QTest::mouseClick(dialog->imgFace, Qt::LeftButton);
    TfrmSelectFace& picker = SharedFacePicker(*data);
    ASSERT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.windowTitle(), "选择头像");
    EXPECT_EQ(picker.lblPages->text(), "1/1") << "39 faces";
    EXPECT_FALSE(picker.btnPrior->isEnabled());
    EXPECT_FALSE(picker.btnNext->isEnabled());

    const QPoint face12 = FaceGrid::CellRect(12).center();
    QTest::mouseMove(picker.pnlDraw, face12);
    EXPECT_EQ(picker.hovered(), 12);
    QTest::mouseClick(picker.pnlDraw, Qt::LeftButton, {}, face12);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(dialog->face(), 12);

    QTest::mouseClick(dialog->imgFace, Qt::LeftButton);
    QTest::mouseClick(picker.pnlDraw, Qt::LeftButton, {}, FaceGrid::CellRect(45).center());
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(dialog->face(), 12) << "cell 45 holds no face";

    // A dialog freed while the picker is up is never called.
    QTest::mouseClick(dialog->imgFace, Qt::LeftButton);
    delete dialog;
    QTest::mouseClick(picker.pnlDraw, Qt::LeftButton, {}, face12);
    EXPECT_FALSE(picker.isVisible());
}

TEST(FaceGrid, CellsPagesAndEdges)
{
    const struct
    {
        QPoint pos;
        int page, faces, face;
    } cases[] = {
        {{0, 0}, 0, 39, 0},      {{40, 40}, 0, 39, 0},  {{41, 0}, 0, 39, 1},
        {{409, 0}, 0, 39, 9},    {{410, 0}, 0, 39, -1}, {{0, 41}, 0, 39, 10},
        {{0, 204}, 0, 39, -1},   {{0, 205}, 0, 39, -1}, {{-1, 5}, 0, 39, -1},
        {{5, -1}, 0, 39, -1},    {{0, 123}, 0, 39, 30}, {{328, 123}, 0, 39, 38},
        {{369, 123}, 0, 39, -1}, {{0, 0}, 1, 51, 50},   {{41, 0}, 1, 51, -1},
        {{369, 164}, 0, 51, 49},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceGrid::FaceAt(c.pos, c.page, c.faces), c.face)
            << c.pos.x() << "," << c.pos.y() << " page " << c.page << " of " << c.faces;
    EXPECT_EQ(FaceGrid::PagesText(0, 39), "1/1");
    EXPECT_EQ(FaceGrid::PagesText(1, 51), "2/2");
    EXPECT_EQ(FaceGrid::PagesText(0, 51), "1/2");
    EXPECT_EQ(FaceGrid::PagesText(0, 0), "1/1");
    EXPECT_EQ(FaceGrid::CellRect(59), QRect(369, 0, 41, 41));
}

TEST_F(ProfileDialogs, ThePickerStaysOnScreenAtACorner)
{
    TfrmSelectFace& picker = SharedFacePicker(*data);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    picker.ShowAt(area.bottomRight(), nullptr, {});
    EXPECT_TRUE(area.contains(picker.frameGeometry())) << "placed wholly on the screen";
    picker.close();
}

TEST_F(ProfileDialogs, DetailsOfAPresentUserAndOfOneWhoHasLeft)
{
    TfrmUserInfo details(data->FaceList);
    EXPECT_EQ(details.windowTitle(), "查看好友信息");
    EXPECT_EQ(details.size(), QSize(379, 188));
    TUserListItem user;
    user.UserID = 10002;
    user.setNickName(QStringLiteral("路人甲"));
    user.UserType = 235;
    user.UserLevel = 1010;
    user.FaceIndex = 5;
    details.ShowUserInfo(10002, 1234, 5678, "10.1.2.3", &user);
    EXPECT_TRUE(details.isVisible());
    const auto fields = [&] {
        return QStringList{details.edtUserID->text(),   details.edtNickName->text(),
                           details.edtScore->text(),    details.edtGold->text(),
                           details.edtAddress->text(),  details.edtUserType->text(),
                           details.edtUserLevel->text()};
    };
    EXPECT_EQ(fields(), (QStringList{"10002", "路人甲", "1234", "5678", "10.1.2.3",
                                     GetUserTypeName(235), GetUserLevelName(1010)}));
    EXPECT_FALSE(details.imgFace->pixmap().isNull());
    details.btnClose->click();

    details.ShowUserInfo(10009, 1, 2, "10.9.9.9", nullptr);
    EXPECT_EQ(fields(), (QStringList{"10009", "", "1", "2", "10.9.9.9", "", ""}));
    EXPECT_TRUE(details.imgFace->pixmap().isNull());
}

TEST_F(ProfileDialogs, TheAboutBoxTakesItsOwnerAndNoticeFromTheDeployment)
{
    const QString deploy = TestSupport::appDir() + "deploy.ini";
    const auto about = [] {
        auto* box = new TfrmAbout;
        const QStringList lines{box->lblOwner->text(), box->lblNotice->text()};
        box->close();
        return lines;
    };
    EXPECT_EQ(about(), (QStringList{"ZedaRavu", "Copyright (C) ZedaRavu. All rights reserved."}));
    IniFile(deploy).writeString("About", "Owner", QStringLiteral("某公司"));
    IniFile(deploy).writeString("About", "Notice", "Notice of the deployment");
    EXPECT_EQ(about(), (QStringList{"某公司", "Notice of the deployment"}));
    IniFile(deploy).eraseSection("About");
    EXPECT_EQ(about(), (QStringList{"ZedaRavu", "Copyright (C) ZedaRavu. All rights reserved."}))
        << "the defaults";
}

TEST_F(ProfileDialogs, TheLegendShowsItsPicture)
{
    auto* legend = new TfrmIcoInfo(data->resources());
    EXPECT_EQ(legend->windowTitle(), "图标说明");
    EXPECT_EQ(legend->size(), QSize(535, 465));
    ASSERT_NE(legend->imgLegend->movie(), nullptr);
    EXPECT_EQ(legend->imgLegend->movie()->currentImage().size(), QSize(520, 420));
    legend->close();
}

} // namespace
