#include "CameraChoice.h"
#include "IniFile.h"
#include "NetTypeSetting.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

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

namespace {

TEST(CameraChoice, OnlyAListedCameraIsChosen)
{
    const struct
    {
        const char* stored;
        int cameras;
        int chosen;
    } cases[] = {
        {"0", 2, 0},  {"1", 2, 1},    {" 1 ", 2, 1}, {"2", 2, -1},   {"-1", 2, -1},
        {"0", 0, -1}, {"abc", 2, -1}, {"", 2, -1},   {"1.5", 2, -1}, {"99999999999", 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraChoice::Named(QString::fromUtf8(c.stored), c.cameras), c.chosen)
            << '"' << c.stored << "\" of " << c.cameras;
}

TEST(CameraChoice, BothStoresHoldTheChoiceAndTheFileHasDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AVSet.ini");
    QSettings(QSettings::UserScope, "ZedaRavu").remove("VideoDrvIndex");
    EXPECT_EQ(CameraChoice::FromFile(path, 2), 0) << "no file: the first camera";
    EXPECT_EQ(CameraChoice::FromSettings(2), 0);

    CameraChoice::Store(1, path);
    EXPECT_EQ(CameraChoice::FromFile(path, 2), 1);
    EXPECT_EQ(CameraChoice::FromSettings(2), 1);
    EXPECT_EQ(CameraChoice::FromFile(path, 1), CameraChoice::Disabled) << "that camera is gone";

    CameraChoice::Store(CameraChoice::Disabled, path);
    EXPECT_EQ(IniFile(path).readString("AVSet", "VideoDrvIndex"), "-1");
    EXPECT_EQ(QSettings(QSettings::UserScope, "ZedaRavu").value("VideoDrvIndex").toInt(), -1);
    EXPECT_EQ(CameraChoice::FromFile(path, 3), CameraChoice::Disabled);

    // A file that cannot be read (here a folder by its name) chooses no camera.
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(CameraChoice::FromFile(folder, 3), CameraChoice::Disabled);
}

} // namespace
