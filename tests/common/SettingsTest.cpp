#include "NetTypeSetting.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(NetType, MissingValueIsStoredAsZero)
{
    QSettings(QSettings::UserScope, "ZedaRavu").remove("NetType");
    EXPECT_EQ(ReadNetType(), 0);
    EXPECT_TRUE(QSettings(QSettings::UserScope, "ZedaRavu").contains("NetType"));
}

TEST(NetType, RoundTrip)
{
    WriteNetType(1);
    EXPECT_EQ(ReadNetType(), 1);
    WriteNetType(0);
    EXPECT_EQ(ReadNetType(), 0);
}

} // namespace
