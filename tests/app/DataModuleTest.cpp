#include "DayLog.h"
#include "TestSupport.h"
#include "TgSkarn.h"
#include "TivanoApplication.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMovie>

#include <gtest/gtest.h>

#include <stdexcept>

// The test program runs on the client's own application object.
std::unique_ptr<QApplication> makeTestApplication(int& argc, char** argv)
{
    return std::make_unique<TivanoApplication>(argc, argv);
}

namespace {

class DataModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void TearDown() override { ASSERT_TRUE(TestSupport::installDist()); }
};

TEST_F(DataModule, FillsImageListsFromTheResourceBundle)
{
    TgSkarn data;
    EXPECT_EQ(TgSkarn::instance(), &data);
    EXPECT_TRUE(data.resources().isLoaded());
    // Level and order strips together: every index the user list draws, 0 to 174.
    EXPECT_EQ(data.imgLstUserOrder.count(), 175);
    EXPECT_EQ(data.FaceList.count(), 39);
    EXPECT_EQ(data.imgLstMicro.count(), 6);
    EXPECT_EQ(data.imgLstNavigation.count(), 12);
    EXPECT_EQ(data.FaceList.pixmap(0).size(), QSize(40, 40));
    EXPECT_EQ(data.imgLstNavigation.pixmap(0).size(), QSize(42, 41));
    EXPECT_EQ(data.imgSeal.count(), 0);
    EXPECT_TRUE(data.sealList.isEmpty());
    EXPECT_FALSE(data.filterWords.isEmpty());
    EXPECT_FALSE(data.skinData1.isEmpty());
    EXPECT_FALSE(data.skinData2.isEmpty());
    EXPECT_EQ(data.pngUserList.size(), QSize(12, 12));
}

TEST_F(DataModule, ResourcesOfEveryTypeLoad)
{
    TgSkarn data;
    TResDLL& res = data.resources();
    QImage hint;
    EXPECT_TRUE(res.LoadJpeg(hint, "loginhint", "JPG"));
    EXPECT_EQ(hint.size(), QSize(266, 87));
    QImage strip;
    EXPECT_TRUE(res.LoadBitmap(strip, "userhead", "bmp")); // names match in any case
    EXPECT_EQ(strip.size(), QSize(40 * 39, 40));
    for (const char* name :
         {"imageLoginBar", "gifDownLoad", "gifVideoBack", "gifVideoWait", "icoinfos"}) {
        QMovie movie;
        EXPECT_TRUE(res.LoadGif(movie, name, "GIF")) << name;
        EXPECT_TRUE(movie.jumpToFrame(0)) << name;
    }
    QMovie banner;
    ASSERT_TRUE(res.LoadGif(banner, "imageLoginBar", "GIF"));
    EXPECT_GT(banner.frameCount(), 1);
    // A name that does not exist, and a resource of the wrong kind.
    QImage none;
    EXPECT_FALSE(res.LoadBitmap(none, "NoSuchPicture", "BMP"));
    EXPECT_FALSE(res.LoadJpeg(none, "UserHead", "GIF"));
    QMovie notGif;
    EXPECT_FALSE(res.LoadGif(notGif, "loginhint", "GIF"));
    EXPECT_EQ(res.GetResourceStream("UserHead", "JPG"), nullptr);
    EXPECT_NE(res.GetResourceStream("UserHead", "BMP"), nullptr);
}

TEST_F(DataModule, MissingFilterListStillCreatesSealsAndStrips)
{
    QFile::remove(TestSupport::appDir() + "Filter.txt");
    QDir(TestSupport::appDir() + "Log").removeRecursively();
    TgSkarn data;
    EXPECT_TRUE(data.filterWords.isEmpty());
    EXPECT_EQ(data.imgLstUserOrder.count(), 175);
    EXPECT_EQ(data.FaceList.count(), 39);
    const QByteArray log = TestSupport::readFile("Log/" + DayLogFileName(QDate::currentDate()));
    EXPECT_TRUE(log.contains("Filter.txt")) << log.constData();
}

TEST_F(DataModule, MissingBundleAndSkinsLeaveListsEmpty)
{
    QFile::remove(TestSupport::appDir() + "Skarn.rcc");
    QDir(TestSupport::appDir() + "SkinRes").removeRecursively();
    TgSkarn data;
    EXPECT_FALSE(data.resources().isLoaded());
    EXPECT_EQ(data.imgLstUserOrder.count(), 0);
    EXPECT_EQ(data.FaceList.count(), 0);
    EXPECT_TRUE(data.skinData1.isEmpty());
    QImage picture;
    EXPECT_FALSE(data.resources().LoadJpeg(picture, "loginhint", "JPG"));
    // The bundle arriving later is picked up by the next request.
    ASSERT_TRUE(TestSupport::installDist());
    EXPECT_TRUE(data.resources().LoadJpeg(picture, "loginhint", "JPG"));
}

TEST_F(DataModule, FilterWordsAreReadAsGbkLines)
{
    TestSupport::writeFile("Filter.txt", "\xB2\xE2\xCA\xD4\r\n\r\nbad word\nlast");
    TgSkarn data;
    EXPECT_EQ(data.filterWords, (QStringList{QStringLiteral("测试"), "bad word", "last"}));
}

class Thrower : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

TEST_F(DataModule, ExceptionsFromEventHandlersAreLoggedAndSwallowed)
{
    auto* application = qobject_cast<TivanoApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QDir(TestSupport::appDir() + "Log").removeRecursively();
    {
        TgSkarn data(application);
        Thrower target;
        QEvent event(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    }
    const QByteArray log = TestSupport::readFile("Log/" + DayLogFileName(QDate::currentDate()));
    EXPECT_TRUE(log.contains("] handler failed\r\n")) << log.constData();
    application->setExceptionHandler({});
}

} // namespace
