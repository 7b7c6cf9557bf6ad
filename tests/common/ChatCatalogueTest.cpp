// The chat catalogues: the XML reading rule, the emoticon and coloured-word
// managers, the guest rule for emoticons and the coloured-word numbers.

#include "Gbk.h"
#include "TColorWordManager.h"
#include "TEmotionManager.h"
#include "TestSupport.h"
#include "XmlCatalogue.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase
{
    const char* what;
    const char* xml;
    QStringList first; // the first entry's fields "a" (4 bytes) and "b" (6 bytes)
    int entries;
};

class XmlReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(XmlReading, FollowsTheCatalogueRule)
{
    const ReadCase& c = GetParam();
    const QList<QStringList> entries =
        ReadXmlEntries(Gbk::encode(QString::fromUtf8(c.xml)), "e", {{"a", 4}, {"b", 6}});
    ASSERT_EQ(entries.size(), c.entries) << c.what;
    if (c.entries > 0) {
        EXPECT_EQ(entries[0], c.first) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, XmlReading,
    ::testing::Values(
        ReadCase{"values trimmed", "<r><e><a> 12 </a><b>\n x \n</b></e></r>", {"12", "x"}, 1},
        ReadCase{"CDATA", "<r><e><b><![CDATA[<i>]]></b></e></r>", {"", "<i>"}, 1},
        ReadCase{
            "first text node after a comment", "<r><e><a><!-- c -->7</a></e></r>", {"7", ""}, 1},
        ReadCase{"first field of its name", "<r><e><a>1</a><a>2</a></e></r>", {"1", ""}, 1},
        ReadCase{"attributes not read", "<r><e a=\"9\"><b x=\"1\">y</b></e></r>", {"", "y"}, 1},
        ReadCase{"names case-sensitive", "<r><E><a>1</a></E><e><A>2</A></e></r>", {"", ""}, 1},
        ReadCase{"only direct children", "<r><g><e><a>1</a></e></g><e/></r>", {"", ""}, 1},
        ReadCase{"second root ignored", "<r><e><a>1</a></e></r><r><e/><e/></r>", {"1", ""}, 1},
        ReadCase{
            "cut to bytes", "<r><e><a>123456</a><b>abcdefgh</b></e></r>", {"1234", "abcdef"}, 1},
        ReadCase{"whole characters kept",
                 "<r><e><a>一二三</a><b>a一二三</b></e></r>",
                 {"一二", "a一二"},
                 1},
        ReadCase{"the declaration says GBK",
                 "<?xml version=\"1.0\" encoding=\"GBK\"?><r><e><b>表情</b></e></r>",
                 {"", "表情"},
                 1},
        ReadCase{"broken XML", "<r><e><a>1</a></r>", {}, 0}, ReadCase{"empty", "", {}, 0}));

class ChatCatalogues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = QStringLiteral("catalogue-%1/")
                       .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    QString write(const QString& name, const QString& xml)
    {
        TestSupport::writeFile(m_folder + name, Gbk::encode(xml));
        return TestSupport::appDir() + m_folder;
    }
    QString m_folder;
};

TEST_F(ChatCatalogues, EmoticonsKeepTabsAndFacesInFileOrder)
{
    const QString folder = write(
        "faceconfig.xml",
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><FaceConfig>"
                       "<FaceTab><nType>1</nType><TabName>默认</TabName></FaceTab>"
                       "<FC><FP>1.gif</FP><nType>1</nType><FN>微笑</FN></FC>"
                       "<FaceTab><TabName>一个很长很长的标签名字</TabName></FaceTab>"
                       "<FC><FP>2.gif</FP><nType>x</nType></FC>"
                       "<FC><nType>2</nType><FN>一二三四五六七八九十十一</FN></FC></FaceConfig>"));
    TEmotionManager manager;
    manager.Load(folder);
    EXPECT_TRUE(manager.loaded());
    ASSERT_EQ(manager.tabs().size(), 2);
    EXPECT_EQ(manager.tabs()[0].code, "1");
    EXPECT_EQ(manager.tabs()[1].code, "") << "a missing field is empty";
    EXPECT_EQ(manager.tabs()[1].name, QStringLiteral("一个很长很")) << "10 bytes";
    ASSERT_EQ(manager.faces().size(), 3);
    EXPECT_EQ(manager.faces()[0].name, QStringLiteral("微笑"));
    EXPECT_EQ(manager.faces()[1].file, "2.gif");
    EXPECT_EQ(FaceTabPosition(manager.faces()[1].tab), 1) << "not a number: the first tab";
    EXPECT_EQ(manager.faces()[2].file, "");
    EXPECT_EQ(manager.faces()[2].name, QStringLiteral("一二三四五六七八九十")) << "20 bytes";
}

TEST_F(ChatCatalogues, CataloguesAreFoundInAnyLetterCase)
{
    const QString folder = write(
        "FaceConfig.XML", QStringLiteral("<c><FaceTab><TabName>默认</TabName></FaceTab></c>"));
    write("Word.xml", QStringLiteral("<w><item><index>1</index><html>x</html></item></w>"));
    TEmotionManager emotions;
    emotions.Load(folder);
    EXPECT_EQ(emotions.tabs().size(), 1);
    TColorWordManager words;
    words.Load(folder);
    EXPECT_EQ(words.html(1), QStringLiteral("x"));
}

TEST_F(ChatCatalogues, AMissingCatalogueIsEmptyButLoaded)
{
    TEmotionManager emotions;
    emotions.Load(TestSupport::appDir() + "nowhere/");
    EXPECT_TRUE(emotions.loaded());
    EXPECT_TRUE(emotions.faces().isEmpty());
    TColorWordManager words;
    words.Load(TestSupport::appDir() + "nowhere/");
    EXPECT_TRUE(words.loaded());
    EXPECT_FALSE(words.html(1));
}

TEST_F(ChatCatalogues, ColourWordsAreReadOnceAndPointAtTheirFolder)
{
    const QString folder =
        write("word.xml", QStringLiteral("<ColorWord>"
                                         "<item><index>1</index><Name>晚上好晚上好</Name>"
                                         "<html><![CDATA[<img src=\"Images/w1.gif\"><b>hi</b>"
                                         "<img src=\"images/w2.gif\">]]></html></item>"
                                         "<item><index>7</index><Name>b</Name><html>x</html></item>"
                                         "<item><Name>no number</Name><html>y</html></item>"
                                         "</ColorWord>"));
    TColorWordManager words;
    words.Load(folder);
    ASSERT_EQ(words.items().size(), 3);
    EXPECT_EQ(words.items()[0].name, QStringLiteral("晚上好晚上")) << "10 bytes";
    EXPECT_EQ(words.html(1),
              QStringLiteral("<img src=\"%1w1.gif\"><b>hi</b><img src=\"%1w2.gif\">").arg(folder));
    EXPECT_EQ(words.html(7), QStringLiteral("x")) << "found by index, not by position";
    EXPECT_FALSE(words.html(2));
    EXPECT_FALSE(words.html(-1)) << "a negative number never matches an item without index";

    // Loaded once: a changed file is not read again.
    write("word.xml", QStringLiteral("<ColorWord></ColorWord>"));
    words.Load(folder);
    EXPECT_EQ(words.items().size(), 3);
}

TEST_F(ChatCatalogues, ALongBannerIsCutBeforeItsPicturesArePointedAtTheFolder)
{
    const QString tail = QStringLiteral("<img src=\"images/end.gif\">");
    // 2998 bytes, then a double-byte character that would pass 2999.
    const QString html =
        QString(TColorWordManager::HtmlBytes - Gbk::byteLength(tail) - 1, u'a') + tail + u'字';
    const QString folder =
        write("word.xml",
              QStringLiteral("<w><item><index>1</index><html><![CDATA[%1]]></html></item></w>")
                  .arg(html));
    TColorWordManager words;
    words.Load(folder);
    const std::optional<QString> banner = words.html(1);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->endsWith(QStringLiteral("<img src=\"%1end.gif\">").arg(folder)))
        << "only the character that does not fit is dropped, and the picture keeps its path";
}

struct GuestCase
{
    int type;
    int level;
    const char* tab;
    bool allowed;
};

class GuestRule : public ::testing::TestWithParam<GuestCase>
{
};

TEST_P(GuestRule, KeepsTheMembersFacesForVipsAndStaff)
{
    const GuestCase& c = GetParam();
    EXPECT_EQ(MaySendEmotion(c.type, c.level, QString::fromLatin1(c.tab)), c.allowed)
        << c.type << " " << c.level << " " << c.tab;
}

INSTANTIATE_TEST_SUITE_P(
    Emotions, GuestRule,
    ::testing::Values(GuestCase{1, 1080, "1", true}, GuestCase{1, 1080, " 1 ", true},
                      GuestCase{1, 1080, "2", false}, GuestCase{0, 1080, "3", false},
                      GuestCase{1, 100, "2", false}, GuestCase{1, 1010, "2", true},
                      GuestCase{1, 1090, "3", true}, GuestCase{2, 100, "2", false},
                      GuestCase{2, 101, "2", true}, GuestCase{2, 1010, "3", true},
                      GuestCase{255, 50, "1", true}));

TEST(ColourWords, TextAndNumberAgree)
{
    for (const int n : {1, 7, 10, 99})
        EXPECT_EQ(ColorWordNumber(ColorWordText(n)), n);
    EXPECT_EQ(ColorWordNumber(QStringLiteral("x\\ColorWord7")), 7);
    EXPECT_EQ(ColorWordNumber(QStringLiteral("\\ColorWordab")), -1);
    EXPECT_EQ(ColorWordNumber(QStringLiteral("ColorWord7")), -1);
}

} // namespace
