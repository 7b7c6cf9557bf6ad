#include "ImageList.h"
#include "MessageBoxCatcher.h"
#include "ServerProcess.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog and the hall of the real program, against a real server, with
// the installation's socket library.
class LoginEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::installDist());
        QDir(TestSupport::appDir() + "Users").removeRecursively();
    }
    void startServer(const QStringList& arguments = {})
    {
        ASSERT_TRUE(server.start(false, arguments)) << server.errors().toStdString();
    }
    void listServers(const QStringList& hosts)
    {
        QByteArray file = "[server]\r\nServerCount=" + QByteArray::number(hosts.size()) +
                          "\r\nServerPort=" + QByteArray::number(server.lobbyPort()) + "\r\n";
        for (int i = 0; i < hosts.size(); ++i)
            file += "Server" + QByteArray::number(i + 1) + "=" + hosts[i].toLatin1() + "\r\n";
        TestSupport::writeFile("loginsl.dat", file);
    }
    void openWindows()
    {
        resources.LoadImageStrip(faces, "UserHead", "BMP");
        hall = std::make_unique<TfrmHall>(faces, areas, QPixmap());
        login = std::make_unique<TfrmLogin>(*hall, resources);
        hall->attach(*login);
        login->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(login.get()));
    }
    void typeAndLogin(const QString& account, const QString& password)
    {
        login->cbbUserID->lineEdit()->clear();
        QTest::keyClicks(login->cbbUserID->lineEdit(), account);
        QTest::keyClicks(login->edtPassword, password);
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
    }
    void TearDown() override
    {
        login.reset();
        hall.reset();
    }

    ServerProcess server;
    TResDLL resources{TestSupport::appDir() + "Skarn.rcc"};
    ImageList faces{40, 40};
    ImageList areas{42, 41};
    std::unique_ptr<TfrmHall> hall;
    std::unique_ptr<TfrmLogin> login;
};

TEST_F(LoginEndToEnd, LoginShowsTheAccountInTheHall)
{
    startServer();
    listServers({"127.0.0.1"});
    openWindows();
    MessageBoxCatcher catcher;
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 20000))
        << (catcher.boxes.isEmpty() ? std::string() : catcher.boxes[0].text.toStdString());
    EXPECT_EQ(hall->windowTitle(), QStringLiteral("大厅(演示用户)"));
    EXPECT_EQ(hall->lbName->text(), QStringLiteral("演示用户(10001)"));
    EXPECT_EQ(hall->lbGoldScore->text(), "100000");
    EXPECT_EQ(hall->lbGiftScore->text(), "2000");
    EXPECT_EQ(hall->lbLevel->text(), QStringLiteral("注册用户"));
    EXPECT_FALSE(hall->imgHead->pixmap().isNull());
    EXPECT_TRUE(QFile::exists(TestSupport::appDir() + "Users/demo/Config.dat"));
}

TEST_F(LoginEndToEnd, WrongPasswordShowsTheServersText)
{
    startServer();
    listServers({"127.0.0.1"});
    openWindows();
    MessageBoxCatcher catcher;
    typeAndLogin("10001", "not-it");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 20000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("登录失败"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("密码错误，请重新输入！"));
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->btnLogin->isEnabled());
}

TEST_F(LoginEndToEnd, FallsBackAcrossADeadFirstServer)
{
    startServer();
    listServers({"127.0.0.2", "127.0.0.1"});
    openWindows();
    typeAndLogin("demo2", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 30000));
    EXPECT_EQ(hall->windowTitle(), QStringLiteral("大厅(演示用户二)"));
}

TEST_F(LoginEndToEnd, AnotherRequiredVersionAsksForAnUpdate)
{
    startServer({"--required-version", "4.1.0.0"});
    listServers({"127.0.0.1"});
    openWindows();
    MessageBoxCatcher catcher(QStringLiteral("否"));
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return login->result() == QDialog::Rejected && !catcher.boxes.isEmpty(); }, 20000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(catcher.boxes[0].text.startsWith(QStringLiteral("您的软件需要更新才能够正常登录")));
    EXPECT_FALSE(login->isVisible());
}

} // namespace
