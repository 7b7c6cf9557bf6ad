// The gift catalogue file: what a gift element gives, what is skipped, the
// units, the top price and the quick gift; the pictures beside it.

#include "GiftCatalogue.h"
#include "TGiftInfoManager.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Gifts : public ::testing::Test
{
protected:
    QString write(const QString& name, const QString& xml)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        return path;
    }
    GiftCatalogue read(const QString& xml)
    {
        GiftCatalogue catalogue;
        EXPECT_TRUE(catalogue.load(write(QStringLiteral("gift.xml"), xml)));
        return catalogue;
    }

    QTemporaryDir folder;
};

TEST_F(Gifts, EachGiftElementGivesAnEntryInFileOrder)
{
    const GiftCatalogue catalogue = read(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><x><g id=\"2\"><a id=\"201\" unit=\"朵\" "
        "type=\"6\" name=\"玫瑰\" value=\"10\" simple=\"1\"/><!-- c -->text<b id=\"202\"/></g>"
        "<g><c id=\"301\" name=\"一二三四五六七八九十甲乙\" unit=\"斤两\" value=\"x\" "
        "simple=\"yes\"><deeper id=\"999\"/></c></g></x>"));
    ASSERT_EQ(catalogue.entries().size(), 3);
    const GiftEntry& rose = catalogue.entries()[0];
    EXPECT_EQ(rose.key, QStringLiteral("201"));
    EXPECT_EQ(rose.id, 201);
    EXPECT_EQ(rose.groupId, 2);
    EXPECT_EQ(rose.unit, QStringLiteral("朵"));
    EXPECT_EQ(rose.giftType, 6);
    EXPECT_EQ(rose.name, QStringLiteral("玫瑰"));
    EXPECT_EQ(rose.value, 10);
    EXPECT_TRUE(rose.simple);
    const GiftEntry& bare = catalogue.entries()[1];
    EXPECT_EQ(bare.unit, QString());
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.value, 0);
    EXPECT_FALSE(bare.simple);
    const GiftEntry& cut = catalogue.entries()[2];
    EXPECT_EQ(cut.groupId, 0) << "a group without id";
    EXPECT_EQ(cut.name, QStringLiteral("一二三四五六七八九十")) << "20 bytes";
    EXPECT_EQ(cut.unit, QStringLiteral("斤")) << "one character";
    EXPECT_EQ(cut.value, 0) << "not a number";
    EXPECT_FALSE(cut.simple) << "only \"1\" marks a quick gift";
    EXPECT_EQ(catalogue.find(999), nullptr) << "deeper elements are no gifts";
}

TEST_F(Gifts, GiftsWithNumbersOutOfRangeOrANegativePriceAreSkipped)
{
    const GiftCatalogue catalogue = read(
        QStringLiteral("<x><g id=\"1\"><a id=\"40000\"/><a id=\"102\" value=\"-5\"/><a id=\"103\" "
                       "value=\"2147483648\"/><a id=\"104\" type=\"70000\"/><a id=\"105\" "
                       "value=\"2147483647\"/><a id=\"107\" value=\"99999999999999999999\"/></g>"
                       "<g id=\"99999\"><a id=\"106\"/></g></x>"));
    ASSERT_EQ(catalogue.entries().size(), 1);
    EXPECT_EQ(catalogue.entries()[0].id, 105);
}

TEST_F(Gifts, ABrokenOrMissingFileChangesNothing)
{
    GiftCatalogue catalogue;
    EXPECT_FALSE(catalogue.load(folder.filePath(QStringLiteral("none.xml"))));
    EXPECT_FALSE(catalogue.load(write(QStringLiteral("broken.xml"), QStringLiteral("<x><g>"))));
    EXPECT_FALSE(catalogue.load(write(QStringLiteral("empty.xml"), QStringLiteral("  "))));
    EXPECT_TRUE(catalogue.isEmpty());
}

TEST_F(Gifts, UnitsTopPricesAndLookUpsByTheNumbersText)
{
    const GiftCatalogue catalogue = read(QStringLiteral(
        "<x><g id=\"1\"><a id=\"101\" unit=\"朵 \" value=\"50\"/><a id=\"102\" value=\"50\"/>"
        "<a id=\"103\" value=\"10\"/><a id=\"0104\" unit=\"只\" value=\"1\"/>"
        "<a id=\"101\" unit=\"束\" value=\"5\"/></g></x>"));
    EXPECT_EQ(catalogue.FindUnit(101), QStringLiteral("朵")) << "one character, the first of two";
    EXPECT_EQ(catalogue.find(101)->unitGbk, QByteArray("\xB6\xE4"));
    EXPECT_EQ(catalogue.FindUnit(102), QStringLiteral("个")) << "no unit";
    EXPECT_EQ(catalogue.FindUnit(555), QStringLiteral("个")) << "no gift";
    EXPECT_EQ(catalogue.FindUnit(104), QStringLiteral("个")) << "keyed \"0104\", not \"104\"";
    EXPECT_TRUE(catalogue.IsTopPriced(101)) << "ties count";
    EXPECT_TRUE(catalogue.IsTopPriced(102));
    EXPECT_FALSE(catalogue.IsTopPriced(103));
    EXPECT_FALSE(catalogue.IsTopPriced(555));
}

TEST_F(Gifts, PicturesKeepTheirPositionsAndTheQuickGiftFollowsTheChoice)
{
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(GiftPictureName(101)), "BMP"));
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral(" 99.bmp")), "BMP"));
    const QString path = write(
        QStringLiteral("gift.xml"),
        QStringLiteral("<x><g id=\"1\"><a id=\"101\"/><a id=\"102\" simple=\"1\"/><a id=\"99\" "
                       "simple=\"1\"/></g></x>"));
    TGiftInfoManager manager;
    EXPECT_EQ(manager.QuickGiftID(), 0) << "nothing loaded";
    EXPECT_FALSE(manager.loaded());
    manager.Adopt(TGiftInfoManager::Read(path));
    EXPECT_TRUE(manager.loaded());
    ASSERT_EQ(manager.Pictures().count(), 3);
    EXPECT_EQ(manager.Pictures().pixmap(0).toImage().pixelColor(15, 15), QColor(Qt::red));
    EXPECT_NE(manager.Pictures().pixmap(1).toImage().pixelColor(15, 15), QColor(Qt::red))
        << "a placeholder for the missing picture";
    EXPECT_EQ(manager.Pictures().pixmap(2).toImage().pixelColor(15, 15), QColor(Qt::red))
        << "\"%3d.bmp\": \" 99.bmp\"";
    EXPECT_EQ(manager.QuickGiftID(), 102) << "the first quick gift";
    manager.SetQuickGiftID(99);
    EXPECT_EQ(manager.QuickGiftID(), 99);
    EXPECT_EQ(manager.QuickGiftCount(), 1);
}

TEST(GiftPictures, AreNamedByTheNumberInThreeColumns)
{
    EXPECT_EQ(GiftPictureName(101), QStringLiteral("101.bmp"));
    EXPECT_EQ(GiftPictureName(7), QStringLiteral("  7.bmp"));
    EXPECT_EQ(GiftPictureName(1234), QStringLiteral("1234.bmp"));
}

} // namespace
