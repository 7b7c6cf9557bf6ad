#include "AccountFiles.h"
#include "IniFile.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindows.h"
#include "TfrmWbRegist.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LoginEndToEnd : public ProgramWindows
{
protected:
    // Points the registration page (constant 6) at another address of the same form.
    static void setRegistrationPage(const QString& address)
    {
        IniFile(TestSupport::appDir() + "deploy.ini").writeString("Const", "6", address);
    }
    bool inputsEnabled() const
    {
        return login->btnLogin->isEnabled() && login->btnVisitorLogin->isEnabled() &&
               login->cbbUserID->isEnabled() && login->edtPassword->isEnabled();
    }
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
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 30000));
    EXPECT_EQ(hall->windowTitle(), QStringLiteral("大厅(演示用户二)"));
}

TEST_F(LoginEndToEnd, AnotherRequiredVersionAsksForAnUpdate)
{
    startServer({"--required-version", "4.1.0.0"});
    listServers({"127.0.0.1"});
    openWindows();
    MessageBoxCatcher catcher(QStringLiteral("否"));
    QSignalSpy finished(login.get(), &QDialog::finished);
    typeAndLogin("demo", "demo123");
    // The dialog ends, with Cancel, after the question.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished.size() == 1; }, 20000));
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
    ASSERT_EQ(catcher.boxes.size(), 1);
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(catcher.boxes[0].text.startsWith(QStringLiteral("您的软件需要更新才能够正常登录")));
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginEndToEnd, AGuestPageWithoutAnAccountLeavesTheNextLoginOrdinary)
{
    startServer();
    listServers({"127.0.0.1"});
    pointPagesAtServer();
    setRegistrationPage(server.webBase() + "/ht?mode=%d&promotion=%d"); // loads, holds no account
    openWindows();
    MessageBoxCatcher catcher;
    QTest::mouseClick(login->btnVisitorLogin, Qt::LeftButton);
    EXPECT_FALSE(login->btnLogin->isEnabled());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return inputsEnabled(); }, 30000));
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 20000));
    EXPECT_TRUE(catcher.boxes.isEmpty());
    EXPECT_EQ(
        IniFile(TestSupport::appDir() + "Users/demo/Config.dat").readString("user", "type", "0"),
        "0");
    EXPECT_TRUE(AccountFiles::listAccounts().contains("demo"));
}

TEST_F(LoginEndToEnd, AGuestPageThatNeverLoadsEndsAsAFailedConnection)
{
    // A web server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held << socket;
    });
    startServer();
    listServers({"127.0.0.1"});
    setRegistrationPage(QStringLiteral("http://127.0.0.1:%1/register?mode=%d&promotion=%d")
                            .arg(silent.serverPort()));
    openWindows();
    MessageBoxCatcher catcher;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(login->btnVisitorLogin, Qt::LeftButton);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty() && inputsEnabled(); }, 60000));
    EXPECT_GE(clock.elapsed(), TfrmWbRegist::GuestTimeoutMs);
    EXPECT_FALSE(held.isEmpty()) << "the page was asked for";
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("登录失败"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("与服务器连接超时！请检查网络状况！"));
    EXPECT_NE(login->result(), QDialog::Accepted);
}

TEST_F(LoginEndToEnd, AnUnreadableServerListIsReportedAndTheProgramGoesOn)
{
    QFile::remove(TestSupport::appDir() + "loginsl.dat");
    QDir().mkpath(TestSupport::appDir() + "loginsl.dat"); // there, and cannot be read
    MessageBoxCatcher catcher;
    openWindows();
    ASSERT_EQ(catcher.boxes.size(), 1);
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("安装文件被损坏，请重新下载安装！"));
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 2; }));
    EXPECT_EQ(catcher.boxes[1].text, QStringLiteral("无法获取到登录服务器IP，请检查网络状况！"));
    QDir(TestSupport::appDir() + "loginsl.dat").removeRecursively();
}

} // namespace
