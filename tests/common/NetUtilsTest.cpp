#include "NetUtils.h"
#include "Launcher.h"
#include "RecordingLauncher.h"

#include <QRegularExpression>

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

TEST(NetUtils, IpToTextReadsNetworkOrder)
{
    EXPECT_EQ(IpToText(htonl(0x7F000001)), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(IpToText(htonl(0xC0A80A01)), QStringLiteral("192.168.10.1"));
    EXPECT_EQ(IpToText(0), QStringLiteral("0.0.0.0"));
}

TEST(NetUtils, ResolveHost)
{
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1")), htonl(0x7F000001));
    EXPECT_EQ(ResolveHost(QStringLiteral("localhost")), htonl(0x7F000001));
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.2")), htonl(0x7F000002));
    EXPECT_EQ(ResolveHost(QString()), 0u);
}

TEST(NetUtils, MacAddressSkipsVirtualAndEmptyAdapters)
{
    EXPECT_EQ(PickMacAddress({"00-50-56-c0-00-08"}), QString());
    EXPECT_EQ(PickMacAddress({"00-00-00-00-00-00", "00-53-45-00-00-00", "00-1a-2b-3c-4d-5e"}),
              QStringLiteral("00-1a-2b-3c-4d-5e"));
    EXPECT_EQ(PickMacAddress({"0a-00-50-56-00-01", "02-42-ac-11-00-02"}),
              QStringLiteral("02-42-ac-11-00-02"));
    EXPECT_EQ(PickMacAddress({}), QString());
    const QString own = GetMacAddress();
    if (!own.isEmpty()) {
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{2}(-[0-9a-f]{2}){5}$").match(own).hasMatch())
            << own.toStdString();
    }
}

TEST(Launcher, OpenUrlGoesThroughTheInstalledLauncher)
{
    const Launcher* recording = nullptr;
    {
        RecordingLauncher recorder;
        recording = &recorder;
        OpenUrl(QStringLiteral("http://127.0.0.1:8080/help"));
        EXPECT_EQ(recorder.opened, QStringList{"http://127.0.0.1:8080/help"});
    }
    EXPECT_NE(&Launcher::instance(), recording) << "gone with the recorder";
}

} // namespace
