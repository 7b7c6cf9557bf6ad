#include "AccountFiles.h"
#include "AccountLock.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LockHolder.h"
#include "MessageBoxCatcher.h"
#include "PasswordCipher.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TfrmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingHost : public LoginHost
{
public:
    void StartLogin(int mode, const QString& account, const QString& password) override
    {
        started.append({QString::number(mode), account, password});
    }
    bool AcquireAccountLock(const QString& account) override { return lock.Acquire(account); }
    void ReleaseAccountLock() override { lock.Release(); }

    QList<QStringList> started;
    AccountLock lock;
};

class LoginDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        QDir(TestSupport::appDir() + "Users").removeRecursively();
        QFile::remove(TestSupport::appDir() + "lastlogin.dat");
    }
    std::unique_ptr<TfrmLogin> open()
    {
        auto dialog = std::make_unique<TfrmLogin>(host, resources);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static void writeConfig(const QString& account, const QByteArray& content)
    {
        TestSupport::writeFile("Users/" + account + "/Config.dat", content);
    }

    RecordingHost host;
    TResDLL resources{TestSupport::appDir() + "Skarn.rcc"};
};

TEST_F(LoginDialog, LabelsReadAsEveryOtherLabelWithTheColonAfter)
{
    auto dialog = open();
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().contains(u'：'))
            labels << label->text();
    }
    for (const char* caption : {"用户名：", "登录密码：", "选择区域："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    for (const QString& label : labels)
        EXPECT_FALSE(label.startsWith(u'：')) << label.toStdString();
}

TEST_F(LoginDialog, EmptyFieldsAreRefused)
{
    auto dialog = open();
    MessageBoxCatcher catcher;
    QTest::mouseClick(dialog->btnLogin, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 1; }));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("登录错误"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("帐号和密码不能为空！"));
    EXPECT_TRUE(host.started.isEmpty());
}

TEST_F(LoginDialog, AccountBoxTakesOnlyAccountCharacters)
{
    auto dialog = open();
    dialog->edtPassword->setText("secret");
    dialog->ckNotepwd->setChecked(true);
    QLineEdit* box = dialog->cbbUserID->lineEdit();
    QTest::keyClicks(box, QStringLiteral("ab#c!d_1.2-"));
    // A character outside ASCII, as an input method would send it.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QCoreApplication::sendEvent(box, &chinese);
    QTest::keyClicks(box, QStringLiteral(" e"));
    EXPECT_EQ(dialog->cbbUserID->currentText(), QStringLiteral("abcd_1.2- e"));
    // Typing in the account box forgets the password shown.
    EXPECT_TRUE(dialog->edtPassword->text().isEmpty());
    EXPECT_FALSE(dialog->ckNotepwd->isChecked());
}

TEST_F(LoginDialog, InputMethodTextObeysTheAccountRule)
{
    auto dialog = open();
    QLineEdit* box = dialog->cbbUserID->lineEdit();
    box->setFocus();
    dialog->edtPassword->setText("secret");
    dialog->ckNotepwd->setChecked(true);
    struct Case
    {
        QString preedit;
        QString commit;
        QString text; // the account box afterwards
        bool forgetsPassword;
    };
    const Case cases[] = {
        {QStringLiteral("zhang"), QString(), QString(), false}, // composing shows nothing
        {QString(), QStringLiteral("张三"), QString(), false},  // nothing accepted
        {QString(), QStringLiteral("ab张-1"), QStringLiteral("ab-1"), true},
        {QString(), QStringLiteral("_x"), QStringLiteral("ab-1_x"), true},
    };
    for (const Case& c : cases) {
        QInputMethodEvent event(c.preedit, {});
        event.setCommitString(c.commit);
        QCoreApplication::sendEvent(box, &event);
        EXPECT_EQ(dialog->cbbUserID->currentText(), c.text) << c.commit.toStdString();
        EXPECT_EQ(dialog->edtPassword->text().isEmpty(), c.forgetsPassword)
            << c.commit.toStdString();
        if (c.forgetsPassword) {
            EXPECT_FALSE(dialog->ckNotepwd->isChecked());
        }
    }
}

TEST_F(LoginDialog, EnterInTheAccountBox)
{
    auto dialog = open();
    MessageBoxCatcher catcher;
    QTest::keyClick(dialog->cbbUserID->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 1; }));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("LoginError"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("请输入帐号或用户号！"));

    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->setText("demo123");
    QTest::keyClick(dialog->cbbUserID->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_TRUE(dialog->edtPassword->text().isEmpty()); // Enter is an accepted key too
}

TEST_F(LoginDialog, EnterInThePasswordBox)
{
    auto dialog = open();
    MessageBoxCatcher catcher;
    dialog->edtPassword->setText("x");
    QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 1; }));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("请输入帐号或用户号！"));

    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->clear();
    QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return catcher.boxes.size() == 2; }));
    EXPECT_EQ(catcher.boxes[1].text, QStringLiteral("请输入用户密码！"));

    dialog->edtPassword->setText("demo123");
    QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    ASSERT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.started[0], (QStringList{"1", "demo", "demo123"}));
    EXPECT_FALSE(dialog->btnLogin->isEnabled());
    EXPECT_FALSE(dialog->edtPassword->isEnabled());
}

TEST_F(LoginDialog, AnyKeyOnTheLoginButtonClicksIt)
{
    auto dialog = open();
    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->setText("demo123");
    dialog->btnLogin->setFocus();
    QTest::keyClick(dialog->btnLogin, Qt::Key_A);
    EXPECT_EQ(host.started.size(), 1);
}

TEST_F(LoginDialog, OffersAccountsWithTheirRememberedPasswords)
{
    writeConfig("demo", "[user]\r\nisp=1\r\npath=" +
                            PasswordCipher::encipher(" demo123  ", "vjx").toLatin1() + "\r\n");
    writeConfig("10002", "[user]\r\nisp=1\r\npath=\r\n[Font]\r\nChat=" +
                             Gbk::encode(QStringLiteral("宋体,12,255,1,0,0")) + "\r\n");
    writeConfig("guest9", "[user]\r\ntype=guest\r\nisp=1\r\n");
    TestSupport::writeFile("lastlogin.dat", "[lastuser]\r\nuserid=demo\r\n");
    auto dialog = open();
    QStringList offered;
    for (int i = 0; i < dialog->cbbUserID->count(); ++i)
        offered << dialog->cbbUserID->itemText(i);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"10002", "demo"}));
    EXPECT_EQ(dialog->cbbUserID->currentText(), "demo");
    EXPECT_EQ(dialog->edtPassword->text(), "demo123");
    EXPECT_TRUE(dialog->ckNotepwd->isChecked());
    // "isp" 1 without a stored password restores nothing.
    dialog->cbbUserID->setCurrentText("10002");
    EXPECT_TRUE(dialog->edtPassword->text().isEmpty());
    EXPECT_FALSE(dialog->ckNotepwd->isChecked());
    EXPECT_EQ(AccountFiles::currentFonts()[size_t(FontSlot::Chat)],
              QStringLiteral("宋体,12,255,1,0,0"));
    // An account without settings here takes the default fonts, not the last one's.
    dialog->cbbUserID->setEditText("10003");
    EXPECT_EQ(AccountFiles::currentFonts(), AccountFiles::defaultFonts());
}

TEST_F(LoginDialog, AcceptedLoginSavesTheAccountAndItsMasks)
{
    auto dialog = open();
    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->setText("demo123");
    dialog->ckNotepwd->setChecked(true);
    QTest::mouseClick(dialog->btnLogin, Qt::LeftButton);
    dialog->LoginResult(0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->currentAccountText(), "demo");
    const IniFile config(TestSupport::appDir() + "Users/demo/Config.dat");
    EXPECT_EQ(config.keys("MaskOff").size(), 12);
    EXPECT_EQ(config.readString("user", "isp"), "1");
    EXPECT_EQ(config.readString("user", "type", "0"), "0");
    EXPECT_EQ(IniFile(TestSupport::appDir() + "lastlogin.dat").readString("lastuser", "userid"),
              "demo");
}

TEST_F(LoginDialog, ServerRefusalIsShownAndTheInputsReturn)
{
    auto dialog = open();
    MessageBoxCatcher catcher;
    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->setText("wrong");
    QTest::mouseClick(dialog->btnLogin, Qt::LeftButton);
    dialog->ShowLoginError(QStringLiteral("密码错误，请重新输入！"));
    ASSERT_EQ(catcher.boxes.size(), 1);
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("登录失败"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("密码错误，请重新输入！"));
    EXPECT_TRUE(dialog->edtPassword->text().isEmpty());
    EXPECT_TRUE(dialog->btnLogin->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginDialog, AccountLockedByAnotherProcess)
{
    LockHolder holder("demo");
    ASSERT_TRUE(holder.locked);

    auto dialog = open();
    MessageBoxCatcher catcher;
    dialog->cbbUserID->setEditText("demo");
    dialog->edtPassword->setText("demo123");
    QTest::mouseClick(dialog->btnLogin, Qt::LeftButton);
    dialog->LoginResult(0);
    ASSERT_EQ(catcher.boxes.size(), 1);
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("该用户号已经在本机上登录了！"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->btnLogin->isEnabled());
}

} // namespace
