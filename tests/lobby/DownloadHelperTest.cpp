// The update window's binding of the download service: the engine
// library's service or a factory's, each reference given back, a missing
// export or object giving false, and the helper's four debug lines.

#include "TDownloadServiceHelper.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class CountedService final : public IDownLoadService
{
public:
    int32_t QueryInterface(const TGuid&, void** object) override
    {
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    void Reserved3() override {}
    int32_t StartDownload(TDownloadRequest) override { return 1; }
    void StopDownload(int32_t) override {}

    int references = 0;
};

CountedService counted;

int32_t giveCounted(IDownLoadService** service)
{
    counted.AddRef();
    *service = &counted;
    return ComResult::Ok;
}

int32_t giveNothing(IDownLoadService** service)
{
    *service = nullptr;
    return ComResult::NotImplemented;
}

TEST(TDownloadServiceHelper, HoldsOneServiceAndSaysSo)
{
    const QString previous = QDir::currentPath();
    const QString folder = TestSupport::appDir() + "download-debug";
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    QFile marker(folder + "/Debug.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ::testing::internal::CaptureStdout();
    {
        TDownloadServiceHelper helper(giveCounted);
        ASSERT_TRUE(helper.CreateInstance());
        EXPECT_EQ(helper.service(), &counted);
        ASSERT_TRUE(helper.CreateInstance()); // the first one given back
        EXPECT_EQ(counted.references, 1);
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    QFile::remove(folder + "/Debug.txt");
    QDir::setCurrent(previous);
    EXPECT_EQ(counted.references, 0) << "released when the helper goes";
    EXPECT_EQ(output, "TDownLoadServiceHelper.Create called\n"
                      "TDownLoadServiceHelper.CloseInstance() successed\n"
                      "TDownLoadServiceHelper.CreateInstance successed\n"
                      "TDownLoadServiceHelper.CloseInstance() successed\n"
                      "TDownLoadServiceHelper.CreateInstance successed\n"
                      "TDownLoadServiceHelper.CloseInstance() successed\n"
                      "TDownLoadServiceHelper.Destroy called\n");
}

TEST(TDownloadServiceHelper, BindsTheEngineLibrarysServiceOrNothing)
{
    TDownloadServiceHelper refused(giveNothing);
    EXPECT_FALSE(refused.CreateInstance());
    EXPECT_EQ(refused.service(), nullptr);

    ASSERT_TRUE(TestSupport::installDist());
    TDownloadServiceHelper helper;
    ASSERT_TRUE(helper.CreateInstance());
    ASSERT_NE(helper.service(), nullptr);
    EXPECT_TRUE(helper.CloseInstance());
    EXPECT_EQ(helper.service(), nullptr);
}

} // namespace
