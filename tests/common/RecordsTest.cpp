#include "Records.h"
#include "SealCatalogue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ShortString, CutsToCapacityOnCharacterBoundaries)
{
    TShortString<5> field;
    std::memset(&field, 0x5A, sizeof field);
    field.setText(QStringLiteral("ab测试"));
    EXPECT_EQ(field.Length, 4);
    EXPECT_EQ(field.text(), QStringLiteral("ab测"));
    EXPECT_EQ(field.Text[4], 0); // the rest of the field is cleared
    field.Length = 200;          // a length beyond the capacity reads as the capacity
    EXPECT_EQ(field.bytes().size(), 5);
}

TEST(Records, RoomSettingsCopyKeepsReservedBytes)
{
    TRoomSettings engine;
    for (size_t i = 0; i < sizeof engine; ++i)
        reinterpret_cast<unsigned char*>(&engine)[i] = static_cast<unsigned char>(i * 7 + 1);
    TRoomSettings edited = engine;
    edited.RoomName.setText(QStringLiteral("新的房间"));
    edited.AllowDice = 1;
    edited.GiftSpeed = 66;
    EXPECT_EQ(std::memcmp(edited.Reserved0, engine.Reserved0, 4), 0);
    EXPECT_EQ(std::memcmp(edited.Reserved110, engine.Reserved110, 6), 0);
    EXPECT_EQ(edited.Reserved120, engine.Reserved120);
    EXPECT_EQ(std::memcmp(edited.Reserved130, engine.Reserved130, 6), 0);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&edited)[116], 66);
}

TEST(Records, NicknamesAreCutToTheirFields)
{
    const QString longName = QString(35, 'n');
    TUserListItem user;
    user.setNickName(longName);
    EXPECT_EQ(user.NickName.size(), 30);
    TMicViewerItem viewer;
    viewer.setNickName(longName);
    EXPECT_EQ(viewer.NickName.size(), 31);
    TGiftStatItem stat;
    stat.setPeerNick(longName);
    EXPECT_EQ(stat.PeerNick.size(), 31);
    // Double-byte characters are never split: 16 of them would take 32 bytes.
    user.setNickName(QString(16, QChar(0x4E2D)));
    EXPECT_EQ(user.NickName.size(), 15);
}

struct SealCase
{
    const char* name;
    const char* ini;
    qsizetype count;
    int firstKey, firstId, firstType, firstValue, firstTime;
    const char* firstName;
};

class SealCatalogueLoad : public ::testing::TestWithParam<SealCase>
{
};

TEST_P(SealCatalogueLoad, ReadsEntriesWithDefaults)
{
    const SealCase& c = GetParam();
    const QString relative = QStringLiteral("seals/%1.ini").arg(c.name);
    TestSupport::writeFile(relative, c.ini);
    SealCatalogue catalogue;
    catalogue.load(TestSupport::appDir() + relative);
    ASSERT_EQ(catalogue.count(), c.count);
    if (c.count == 0)
        return;
    const TSealItem* first = catalogue.find(c.firstKey);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &catalogue.items().first());
    EXPECT_EQ(first->SealID, c.firstId);
    EXPECT_EQ(first->SealType, c.firstType);
    EXPECT_EQ(first->Value, c.firstValue);
    EXPECT_EQ(first->Time, c.firstTime);
    EXPECT_EQ(first->Name, QString::fromUtf8(c.firstName));
    EXPECT_EQ(first->PngIndex, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealCatalogueLoad,
    ::testing::Values(
        SealCase{"nocount", "[1]\r\nID=5\r\n", 0, 0, 0, 0, 0, 0, ""},
        SealCase{"zero", "[Count]\r\nCount=0\r\n[1]\r\nID=5\r\n", 0, 0, 0, 0, 0, 0, ""},
        SealCase{"defaults", "[Count]\r\nCount=1\r\n[1]\r\n", 1, 1101, 101, 1, 500, 50, ""},
        SealCase{"full",
                 "[count]\r\ncount=2\r\n[1]\r\nID=7\r\nType=3\r\nName=\xB0\xAE\xD0\xC4\r\n"
                 "Value=800\r\nTime=60\r\n[2]\r\nID=8\r\n",
                 2, 3007, 7, 3, 800, 60, "爱心"},
        // The name is cut to 20 bytes; 11 Chinese characters would take 22.
        SealCase{"longname",
                 "[Count]\r\nCount=1\r\n[1]\r\nType=2\r\nName=\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0"
                 "\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\r\n",
                 1, 2101, 101, 2, 500, 50, "中中中中中中中中中中"},
        // A count past the cap is cut to it; defaults fill the sections missing.
        SealCase{"hugecount", "[Count]\r\nCount=2000000000\r\n", SealCatalogue::MaxEntries, 1101,
                 101, 1, 500, 50, ""},
        // A key past 32 bits is left out; the next entry comes first.
        SealCase{"keyoutofrange",
                 "[Count]\r\nCount=2\r\n[1]\r\nID=2147483000\r\nType=9\r\n[2]\r\nID=5\r\n", 1, 1005,
                 5, 1, 500, 50, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SealCatalogue, MissingFileGivesNoEntries)
{
    SealCatalogue catalogue;
    catalogue.load(TestSupport::appDir() + "no/such/seal.ini");
    EXPECT_TRUE(catalogue.isEmpty());
    EXPECT_EQ(catalogue.find(1101), nullptr);
}

} // namespace
