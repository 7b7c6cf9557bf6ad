#include "MessageBoxCatcher.h"
#include "ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LoginEndToEnd : public ProgramWindows
{
protected:
    void typeAndLogin(const QString& account, const QString& password)
    {
        login->cbbUserID->lineEdit()->clear();
        QTest::keyClicks(login->cbbUserID->lineEdit(), account);
        QTest::keyClicks(login->edtPassword, password);
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
    }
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
