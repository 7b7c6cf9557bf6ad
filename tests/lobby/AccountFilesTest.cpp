#include "AccountFiles.h"
#include "AccountLock.h"
#include "IniFile.h"
#include "LockHolder.h"
#include "PasswordCipher.h"
#include "TMaskOffSet.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class Accounts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(TestSupport::appDir() + "Users").removeRecursively();
        QFile::remove(TestSupport::appDir() + "lastlogin.dat");
    }
    static void writeConfig(const QString& account, const QByteArray& content)
    {
        TestSupport::writeFile("Users/" + account + "/Config.dat", content);
    }
};

TEST_F(Accounts, FolderNamesAreSafeOrRefused)
{
    EXPECT_EQ(AccountFiles::folderName(" demo "), QStringLiteral("demo"));
    EXPECT_EQ(AccountFiles::folderName("10001"), QStringLiteral("10001"));
    EXPECT_EQ(AccountFiles::folderName(QStringLiteral("演示")), QStringLiteral("演示"));
    for (const QString& bad :
         {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral(".."),
          QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
          QStringLiteral("tab\tname"), QStringLiteral("line\nbreak"), QString(65, 'x')})
        EXPECT_FALSE(AccountFiles::folderName(bad)) << bad.toStdString();
    EXPECT_TRUE(AccountFiles::configPath("../x").isEmpty());
    // Nothing is written for a refused name, and nothing escapes "Users/".
    AccountFiles::saveAfterLogin("../escape", false, true, "secret", "vjx");
    EXPECT_FALSE(QFile::exists(TestSupport::appDir() + "escape/Config.dat"));
    EXPECT_FALSE(QFile::exists(TestSupport::appDir() + "Users/../escape"));
}

TEST_F(Accounts, GuestAccountsAreNotOffered)
{
    writeConfig("10001", "[user]\r\nisp=0\r\n");
    writeConfig("guest7", "[user]\r\ntype=guest\r\n");
    TestSupport::writeFile("Users/nofile/readme.txt", "x");
    TestSupport::writeFile("lastlogin.dat", "[lastuser]\r\nuserid=guest7\r\n");
    EXPECT_EQ(AccountFiles::listAccounts(), QStringList{"10001"});
    EXPECT_EQ(AccountFiles::lastLogin(), QStringLiteral("guest7"));
}

TEST_F(Accounts, RememberedPasswordComesBackTrimmed)
{
    writeConfig("demo", "[user]\r\nisp=1\r\npath=" +
                            PasswordCipher::encipher("  demo123 ", "vjx").toLatin1() +
                            "\r\n[Font]\r\nChat=Arial,12,255,1,0,0\r\n");
    const auto settings = AccountFiles::load("demo", "vjx");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->rememberPassword);
    EXPECT_EQ(settings->password, QStringLiteral("demo123"));
    EXPECT_EQ(settings->fonts[0], QStringLiteral("Arial,12,255,1,0,0"));
    EXPECT_EQ(settings->fonts[1], AccountFiles::DefaultFont);
    EXPECT_FALSE(AccountFiles::load("nobody", "vjx"));
}

TEST_F(Accounts, RememberFlagWithoutPasswordRestoresNothing)
{
    writeConfig("demo", "[user]\r\nisp=1\r\npath=\r\n");
    const auto settings = AccountFiles::load("demo", "vjx");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->rememberPassword);
    EXPECT_TRUE(settings->password.isEmpty());
}

TEST_F(Accounts, SavingAfterLoginCreatesTheAccount)
{
    AccountFiles::saveAfterLogin(" newuser ", false, true, "pa ss", "vjx");
    const IniFile config(TestSupport::appDir() + "Users/newuser/Config.dat");
    EXPECT_EQ(config.readString("user", "isp"), "1");
    EXPECT_EQ(PasswordCipher::decipher(config.readString("user", "path"), "vjx"),
              QByteArray("pa ss"));
    EXPECT_EQ(config.readString("font", "roomfont"), AccountFiles::DefaultFont);
    EXPECT_EQ(config.readString("user", "type", "0"), "0");
    EXPECT_EQ(AccountFiles::lastLogin(), QStringLiteral("newuser"));

    AccountFiles::saveAfterLogin("newuser", true, false, "pa ss", "vjx");
    const IniFile again(TestSupport::appDir() + "Users/newuser/Config.dat");
    EXPECT_EQ(again.readString("user", "type"), "guest");
    EXPECT_EQ(again.readString("user", "isp"), "0");
    EXPECT_TRUE(again.readString("user", "path").isEmpty());
}

TEST_F(Accounts, MasksAreLoadedAndAllTwelveWritten)
{
    writeConfig("demo", "[MaskOff]\r\nGift=1\r\n");
    TMaskOffSet masks;
    masks.SetPath(TestSupport::appDir() + "Users/demo/Config.dat");
    masks.Load();
    EXPECT_TRUE(masks.IsMasked(3));
    EXPECT_FALSE(masks.IsMasked(0));
    EXPECT_FALSE(masks.IsMasked(12));
    EXPECT_FALSE(masks.IsMasked(-1));
    const IniFile config(masks.path());
    EXPECT_EQ(config.keys("MaskOff").size(), TMaskOffSet::Count);
    EXPECT_EQ(config.readString("MaskOff", "GiftFlash"), "0");

    QMenu menu;
    masks.FillMenu(&menu);
    ASSERT_EQ(menu.actions().size(), TMaskOffSet::Count);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("屏蔽公聊信息"));
    EXPECT_TRUE(menu.actions()[3]->isChecked());
    menu.actions()[0]->trigger();
    EXPECT_TRUE(masks.IsMasked(0));
    EXPECT_TRUE(IniFile(masks.path()).readBool("MaskOff", "PublicChat"));
}

// Run as a child process: holds the lock of the account in TIVANO_HOLD_LOCK
// until its standard input closes.
TEST(AccountLockHolder, DISABLED_Hold)
{
    AccountLock lock;
    ASSERT_TRUE(lock.Acquire(qEnvironmentVariable("TIVANO_HOLD_LOCK")));
    std::printf("locked\n");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

TEST(AccountLockTest, HeldByAnotherProcessIsRefused)
{
    LockHolder holder("lock-test-account");
    ASSERT_TRUE(holder.locked);
    AccountLock mine;
    EXPECT_FALSE(mine.Acquire("lock-test-account"));
    EXPECT_TRUE(mine.Acquire("another-account"));
    holder.release();
    EXPECT_TRUE(mine.Acquire(" lock-test-account ")); // free again once the holder is gone
}

TEST(AccountLockTest, ALockLeftByADeadProcessDoesNotBlock)
{
    LockHolder holder("crashed-account");
    ASSERT_TRUE(holder.locked);
    holder.kill(); // dies holding it: the file stays behind
    EXPECT_TRUE(QFile::exists(AccountLock::lockPath("crashed-account")));
    AccountLock mine;
    EXPECT_TRUE(mine.Acquire("crashed-account"));
}

} // namespace
