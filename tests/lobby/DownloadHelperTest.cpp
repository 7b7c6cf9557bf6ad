// The update window's binding of the download service: the engine
// library's service or a factory's, each reference given back, a missing
// export or object giving false, and the helper's four debug lines.

#include "FakeDownloadService.h"
#include "TDownloadServiceHelper.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TDownloadServiceHelper, HoldsOneServiceAndSaysSo)
{
    resetFakeDownloadService();
    FakeDownloadService& service = fakeDownloadService();
    const std::string output = debugLinesOf([&] {
        TDownloadServiceHelper helper(giveFakeDownloadService);
        ASSERT_TRUE(helper.CreateInstance());
        EXPECT_EQ(helper.service(), &service);
        ASSERT_TRUE(helper.CreateInstance()); // the first one given back
        EXPECT_EQ(service.references, 1);
    });
    EXPECT_EQ(service.references, 0) << "released when the helper goes";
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
    TDownloadServiceHelper refused(giveNoDownloadService);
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
