#include "TClientEngineHelper.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(TClientEngineHelper, BindsTheLibraryBesideTheProgram)
{
    TClientEngineHelper helper;
    QFile::remove(TestSupport::appDir() + TClientEngineHelper::LibraryName);
    EXPECT_FALSE(helper.CreateInstance()) << "no library: no engine";
    EXPECT_EQ(helper.engine(), nullptr);

    ASSERT_TRUE(TestSupport::installDist());
    ASSERT_TRUE(helper.CreateInstance());
    IClientEngine* const& engine = helper.engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine->GetMyInfo(), nullptr);
    EXPECT_NE(engine->GetRoomSettings(), nullptr);

    // A second instance replaces the first, whose reference the helper gives
    // up: ours is then the last one.
    IClientEngine* first = engine;
    first->AddRef();
    ASSERT_TRUE(helper.CreateInstance());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(first->Release(), 0);
    // Closing gives up the second one too and forgets it.
    IClientEngine* second = engine;
    second->AddRef();
    EXPECT_TRUE(helper.CloseInstance());
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(second->Release(), 0);
}

} // namespace
