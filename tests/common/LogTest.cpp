#include "AppPaths.h"
#include "DayLog.h"
#include "DebugLog.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(DayLog, FileIsNamedByMonthAndDayWithoutYear)
{
    EXPECT_EQ(DayLogFileName(QDate(2026, 3, 7)), QStringLiteral("3-7.log"));
    EXPECT_EQ(DayLogFileName(QDate(2025, 12, 31)), QStringLiteral("12-31.log"));
    EXPECT_EQ(DayLogFileName(QDate(2024, 3, 7)), DayLogFileName(QDate(2026, 3, 7)));
}

TEST(DayLog, AppendsStampedGbkLines)
{
    QDir(TestSupport::appDir() + "Log").removeRecursively();
    WriteLog(QStringLiteral("first line"));
    WriteLog(QStringLiteral("第二行"));
    const QString name = DayLogFileName(QDate::currentDate());
    const QByteArray content = TestSupport::readFile("Log/" + name);
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_EQ(lines.size(), 3) << content.constData(); // two lines and the empty tail
    const QRegularExpression stamp(
        QStringLiteral("^\\[\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}:\\d{2}\\] "));
    EXPECT_TRUE(stamp.match(QString::fromLatin1(lines[0])).hasMatch()) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("] first line\r"));
    EXPECT_TRUE(lines[1].endsWith("] \xB5\xDA\xB6\xFE\xD0\xD0\r"));
}

TEST(DayLog, UnwritableLogIsSwallowed)
{
    QDir(TestSupport::appDir() + "Log").removeRecursively();
    TestSupport::writeFile("Log", "a file where the folder should be");
    WriteLog(QStringLiteral("lost")); // returns, and leaves what is in the way alone
    EXPECT_EQ(TestSupport::readFile("Log"), "a file where the folder should be");
    // Once the way is clear the log goes on.
    QFile::remove(TestSupport::appDir() + "Log");
    WriteLog(QStringLiteral("found"));
    const QByteArray log = TestSupport::readFile("Log/" + DayLogFileName(QDate::currentDate()));
    EXPECT_TRUE(log.contains("] found\r\n"));
    EXPECT_FALSE(log.contains("lost"));
}

TEST(DebugLog, WritesOnlyWhileTheMarkerFileExists)
{
    const QString previous = QDir::currentPath();
    const QString folder = TestSupport::appDir() + "debug-cwd";
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    ::testing::internal::CaptureStdout();
    WriteDebugLine(QStringLiteral("dropped"));
    QFile marker(folder + "/Debug.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    WriteDebugLine(QStringLiteral("shown 显示"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    QFile::remove(folder + "/Debug.txt");
    QDir::setCurrent(previous);
    EXPECT_EQ(output, "shown 显示\n");
}

TEST(AppPaths, ResolvesFoldersWithoutRegardToCase)
{
    TestSupport::writeFile("Emotions/Face01.gif", "GIF89a");
    EXPECT_EQ(AppPaths::appPath("emotions\\face01.GIF"),
              TestSupport::appDir() + "Emotions/Face01.gif");
    EXPECT_EQ(AppPaths::appPath("EMOTIONS/new.gif"), TestSupport::appDir() + "Emotions/new.gif");
    EXPECT_EQ(AppPaths::appPath("Users\\"), TestSupport::appDir() + "Users/");
    EXPECT_EQ(AppPaths::appDir(), TestSupport::appDir());
}

} // namespace
