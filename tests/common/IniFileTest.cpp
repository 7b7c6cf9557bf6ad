#include "IniFile.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = TestSupport::appDir() + "ini-test/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        QFile::remove(m_path);
    }
    void write(const QByteArray& content)
    {
        TestSupport::writeFile(m_path.mid(TestSupport::appDir().size()), content);
    }
    QByteArray content() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString m_path;
};

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    write("[Server]\r\nServerCount=2\r\nserver1=a.example\r\n");
    const IniFile ini(m_path);
    EXPECT_EQ(ini.readInteger("server", "SERVERCOUNT", 0), 2);
    EXPECT_EQ(ini.readString("SERVER", "Server1"), QStringLiteral("a.example"));
    EXPECT_TRUE(ini.sectionExists("sErVeR"));
    EXPECT_TRUE(ini.valueExists("server", "SERVER1"));
}

TEST_F(IniFileTest, MissingValuesGiveDefaults)
{
    write("[a]\r\nnumber=12x\r\nempty=\r\nflag=0\r\n");
    const IniFile ini(m_path);
    EXPECT_EQ(ini.readString("a", "none", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(ini.readString("a", "empty", "dflt"), QString()); // present but empty
    EXPECT_EQ(ini.readInteger("a", "number", 7), 7);
    EXPECT_EQ(ini.readInteger("nosection", "x", -3), -3);
    EXPECT_FALSE(ini.readBool("a", "flag", true));
    EXPECT_TRUE(ini.readBool("a", "none", true));
    const IniFile missing(m_path + ".none");
    EXPECT_EQ(missing.readInteger("server", "ServerPort", 7400), 7400);
    EXPECT_TRUE(missing.sections().isEmpty());
}

TEST_F(IniFileTest, IntegersInDecimalAndHex)
{
    write("[n]\r\na=-42\r\nb=0x1F\r\nc=$ff\r\nd= 15 \r\ne=0xFFFFFFFF\r\n");
    const IniFile ini(m_path);
    EXPECT_EQ(ini.readInteger("n", "a"), -42);
    EXPECT_EQ(ini.readInteger("n", "b"), 31);
    EXPECT_EQ(ini.readInteger("n", "c"), 255);
    EXPECT_EQ(ini.readInteger("n", "d"), 15);
    EXPECT_EQ(ini.readInteger("n", "e"), -1);
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    write("; installation notes\r\n[first]\r\nkeep=1\r\n\r\n[Second]\r\nName=old\r\nother=x\r\n");
    {
        IniFile ini(m_path);
        ASSERT_TRUE(ini.writeString("second", "name", "new"));
        ASSERT_TRUE(ini.writeInteger("third", "count", 3));
    }
    const QByteArray after = content();
    EXPECT_TRUE(after.contains("; installation notes"));
    EXPECT_TRUE(after.contains("keep=1"));
    EXPECT_TRUE(after.contains("other=x"));
    EXPECT_FALSE(after.contains("old"));
    const IniFile ini(m_path);
    EXPECT_EQ(ini.readString("Second", "Name"), QStringLiteral("new"));
    EXPECT_EQ(ini.readInteger("third", "count"), 3);
    EXPECT_EQ(ini.sections(), (QStringList{"first", "Second", "third"}));
    EXPECT_EQ(ini.keys("second"), (QStringList{"Name", "other"}));
}

TEST_F(IniFileTest, TextIsStoredAsGbk)
{
    {
        IniFile ini(m_path);
        ASSERT_TRUE(ini.writeString("Font", "Name", QStringLiteral("宋体")));
    }
    EXPECT_TRUE(content().contains("Name=\xCB\xCE\xCC\xE5"));
    EXPECT_EQ(IniFile(m_path).readString("font", "name"), QStringLiteral("宋体"));
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    write("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
    IniFile ini(m_path);
    ASSERT_TRUE(ini.deleteKey("A", "X"));
    ASSERT_TRUE(ini.eraseSection("B"));
    const IniFile reread(m_path);
    EXPECT_FALSE(reread.valueExists("a", "x"));
    EXPECT_EQ(reread.readInteger("a", "y"), 2);
    EXPECT_FALSE(reread.sectionExists("b"));
}

TEST_F(IniFileTest, WritingCreatesTheFileAndItsFolder)
{
    m_path = TestSupport::appDir() + "ini-test/new/folder/Config.dat";
    IniFile ini(m_path);
    ASSERT_TRUE(ini.writeBool("Login", "AutoLogin", true));
    EXPECT_TRUE(IniFile(m_path).readBool("login", "autologin"));
}

} // namespace
