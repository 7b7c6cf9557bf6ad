// The room's own-profile path with a mock engine: the dialog loaded from
// the engine's own record and the session's digest, the save's values to
// the engine, and only the answer to this room's own save making its new
// password the session's.

#include "RoomProfiles.h"
#include "Digest.h"
#include "Gbk.h"
#include "MockEngine.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomSink.h"
#include "RoomUsers.h"
#include "SealCatalogue.h"
#include "TByteLimitedEdit.h"
#include "TestSupport.h"
#include "TfrmMyInfoSet.h"
#include "TgSkarn.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using testing::_;
using testing::NiceMock;
using testing::StrEq;

namespace {

class Profiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        // MockEngine::factory builds the connection's engine, and next is set before Create so
        // that it hands out this fixture's engine. TearDown clears it again so that no finished
        // test's engine stays there.
        MockEngine::next = {&engine};
        ASSERT_TRUE(connection.Create(&sink));
        // The shared digest starts as the hash of "demo123", the same text that save types as the
        // old password. The test reads this same object to see which password the connection has
        // made current.
        connection.UseSessionDigest(digest);
        data = std::make_unique<TgSkarn>();
        profiles = std::make_unique<RoomProfiles>(*data, users, connection, &window);
        engine.myInfo.UserID = 10001;
        engine.myInfo.NickName.setText(QStringLiteral("演示用户"));
        engine.myInfo.FaceIndex = 3;
        users.SetOwner(10001, 10003);
        // The own user enters through the sink with a GBK-encoded nickname. This is the form in
        // which the sink's events carry names.
        sink.OnUserEnter(10001, Gbk::encode(QStringLiteral("演示用户")).constData(), 3, 1, 100, 0,
                         0, 0, 0, 0, 0);
    }
    void TearDown() override { MockEngine::next.clear(); }

    // "修改资料" filled and confirmed; an empty password keeps the old one.
    void save(const QString& nickName, const QString& password = {})
    {
        // ModifyMyInfo opens the dialog under window, and the loop keeps the last visible
        // TfrmMyInfoSet among its children. The user number field must already read 10001 from the
        // engine's own record.
        profiles->ModifyMyInfo();
        TfrmMyInfoSet* dialog = nullptr;
        for (TfrmMyInfoSet* open : window.findChildren<TfrmMyInfoSet*>()) {
            if (open->isVisible())
                dialog = open;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edtUserID->text(), "10001");
        dialog->edtNickName->setText(nickName);
        if (!password.isEmpty()) {
            // The box is ticked before the fields are filled. The old password is whatever current
            // holds at the time of the call.
            dialog->ckModifyPassword->click();
            dialog->edtOldPassword->setText(current);
            dialog->edtNewPassword->setText(password);
            dialog->edtConfirm->setText(password);
        }
        dialog->btnOk->click();
    }
    // The service's answer: the own record, then the event.
    void changed(const QString& nickName, int face = 3)
    {
        // The engine's own record changes before the event fires. Anything the handler reads back
        // from the engine then already carries the new name and face.
        engine.myInfo.NickName.setText(nickName);
        engine.myInfo.FaceIndex = static_cast<int16_t>(face);
        sink.OnNickChanged(10001, Gbk::encode(nickName).constData(), static_cast<int16_t>(face));
    }

    NiceMock<MockEngine> engine;
    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    QStringList filterWords;
    RoomConnection connection{&MockEngine::factory};
    RoomUsers users{seals, sealPictures};
    RoomChat chat{filterWords, [](int) { return false; }};
    RoomMics mics;
    RoomGifts gifts;
    RoomNotices notices;
    RoomSink sink{{connection, users, chat, mics, gifts, notices}};
    QString current = QStringLiteral("demo123");
    std::shared_ptr<SessionDigest> digest = std::make_shared<SessionDigest>(Md5Hex("demo123"));
    QWidget window;
    std::unique_ptr<TgSkarn> data;
    std::unique_ptr<RoomProfiles> profiles;
};

TEST_F(Profiles, OnlyTheAnswerToThisRoomsSaveMakesItsPasswordTheSessions)
{
    // Both passwords reach the engine as MD5 hex strings and the nickname as GBK bytes. The face
    // stays 3, taken from the engine's record because the dialog left it alone.
    EXPECT_CALL(engine, UpdateMyInfo(StrEq(Md5Hex("demo123").toLatin1().constData()),
                                     StrEq(Gbk::encode(QStringLiteral("新名字")).constData()),
                                     StrEq(Md5Hex("secret77").toLatin1().constData()), 3));
    save(QStringLiteral("新名字"), QStringLiteral("secret77"));
    // Clearing the expectation lets the later saves call UpdateMyInfo freely. The NiceMock lets
    // such uninteresting calls through.
    testing::Mock::VerifyAndClearExpectations(&engine);
    EXPECT_EQ(digest->current(), Md5Hex("demo123")) << "not before the answer";

    changed(QStringLiteral("别处改的")); // saved from another room meanwhile
    EXPECT_EQ(digest->current(), Md5Hex("demo123"));
    // The answer carrying the nickname of this room's save is the one that moves the digest to the
    // hash of "secret77".
    changed(QStringLiteral("新名字"));
    EXPECT_EQ(digest->current(), Md5Hex("secret77"));
    // Kept in step with the digest so that the next save types the password that is now current as
    // its old one.
    current = QStringLiteral("secret77");

    // A save the service refused leaves nothing that a later answer confirms.
    save(QStringLiteral("被拒绝"), QStringLiteral("other99"));
    // The refused save is still pending. The next save, made without a password, leaves nothing
    // pending, so the answer that follows cannot make "other99" current.
    EXPECT_TRUE(connection.hasPendingDigest());
    save(QStringLiteral("只改昵称"));
    EXPECT_FALSE(connection.hasPendingDigest());
    changed(QStringLiteral("只改昵称"));
    EXPECT_EQ(digest->current(), Md5Hex("secret77"));
}

} // namespace
