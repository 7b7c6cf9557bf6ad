#include "AccountFiles.h"
#include "IniFile.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindows.h"
#include "RecordingLauncher.h"
#include "TfrmDownload.h"
#include "TfrmWbRegist.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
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
    // A lobby that wants 4.0.0.9, with the update folder at the server's address.
    void askForUpdate(const QStringList& arguments = {})
    {
        startServer(QStringList{"--required-version", "4.0.0.9"} + arguments);
        listServers({"127.0.0.1"});
        IniFile(TestSupport::appDir() + "deploy.ini")
            .writeString("Const", "12", server.webBase() + "/update/");
        QFile::remove(TestSupport::appDir() + "update.exe");
        openWindows();
        finished = std::make_unique<QSignalSpy>(login.get(), &QDialog::finished);
    }
    // The update window the login dialog made, if any.
    static TfrmDownload* updateWindow()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* download = qobject_cast<TfrmDownload*>(window))
                return download;
        }
        return nullptr;
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void typeAndLogin(const QString& account, const QString& password)
    {
        login->cbbUserID->lineEdit()->clear();
        QTest::keyClicks(login->cbbUserID->lineEdit(), account);
        QTest::keyClicks(login->edtPassword, password);
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
    }

    std::unique_ptr<QSignalSpy> finished;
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

TEST_F(LoginEndToEnd, AnsweringNoToTheUpdateEndsTheProgram)
{
    askForUpdate();
    RecordingLauncher launcher;
    MessageBoxCatcher catcher(QStringLiteral("否"));
    typeAndLogin("demo", "demo123");
    // The dialog ends, with Cancel, after the question.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished->size() == 1; }, 20000));
    EXPECT_EQ(finished->first().first().toInt(), QDialog::Rejected);
    ASSERT_EQ(catcher.boxes.size(), 1);
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(catcher.boxes[0].text.startsWith(QStringLiteral("您的软件需要更新才能够正常登录")));
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(updateWindow(), nullptr);
    EXPECT_TRUE(launcher.started.isEmpty());
}

TEST_F(LoginEndToEnd, AnsweringYesDownloadsTheCheckedProgramAndStartsIt)
{
    askForUpdate();
    RecordingLauncher launcher;
    MessageBoxCatcher catcher(QStringLiteral("是"));
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished->size() == 1; }, 60000));
    EXPECT_EQ(finished->first().first().toInt(), QDialog::Rejected) << "the program ends";
    ASSERT_EQ(catcher.boxes.size(), 1) << "the question only";
    TfrmDownload* window = updateWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Gauge->value(), 100);
    const QString program = TestSupport::appDir() + "update.exe";
    EXPECT_EQ(launcher.started, QStringList{program});
    EXPECT_EQ(launcher.startedIn, QStringList{TestSupport::appDir()});
    EXPECT_TRUE(contentOf(program) == contentOf(TIVANO_DEFAULT_INSTALL_DIR "/update/update.exe"));
    EXPECT_FALSE(login->isVisible());
    EXPECT_FALSE(hall->isVisible());
}

TEST_F(LoginEndToEnd, AWrongHashIsADownloadErrorAndNothingStarts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(TIVANO_DEFAULT_INSTALL_DIR "/update/update.exe",
                            folder.filePath("update.exe")));
    {
        QFile hash(folder.filePath("update.exe.sha256"));
        ASSERT_TRUE(hash.open(QIODevice::WriteOnly));
        hash.write(QByteArray(64, 'a') + "  update.exe\n");
    }
    askForUpdate({"--update-dir", folder.path()});
    RecordingLauncher launcher;
    MessageBoxCatcher catcher(QStringLiteral("是"));
    // Once the error is answered, the user closes the update window (and
    // answers "是" to the question that follows).
    ModalWatcher closer(login.get(), [&](QWidget* modal) {
        auto* window = qobject_cast<TfrmDownload*>(modal);
        if (!window || catcher.boxes.size() < 2)
            return false;
        window->close();
        return true;
    });
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished->size() == 1; }, 60000));
    ASSERT_EQ(catcher.boxes.size(), 3);
    EXPECT_EQ(catcher.boxes[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(catcher.boxes[1].text, QStringLiteral("下载错误，请稍后再试！"));
    EXPECT_EQ(catcher.boxes[2].text, QStringLiteral("正在下载更新程序，您确定要退出？"));
    ASSERT_NE(updateWindow(), nullptr);
    EXPECT_EQ(updateWindow()->result(), QDialog::Rejected);
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_FALSE(QFile::exists(TestSupport::appDir() + "update.exe"));
}

TEST_F(LoginEndToEnd, TheDownloadedDemoProgramRuns)
{
    QFile::remove(TestSupport::appDir() + "update.log");
    askForUpdate();
    MessageBoxCatcher catcher(QStringLiteral("是"));
    typeAndLogin("demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished->size() == 1; }, 60000));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return contentOf(TestSupport::appDir() + "update.log").startsWith("update ran "); },
        20000));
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
