#include "TextUtils.h"
#include "Gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlFirstLine, NeutralisesAndKeepsFirstLine)
{
    EXPECT_EQ(HtmlFirstLine(QStringLiteral("a<b>c\r\nsecond<x>")), QStringLiteral("a&lt;b&gt;c"));
    EXPECT_EQ(HtmlFirstLine(QStringLiteral("<<>>")), QStringLiteral("&lt;&lt;&gt;&gt;"));
    // A bare line feed is not a line break here.
    EXPECT_EQ(HtmlFirstLine(QStringLiteral("one\ntwo")), QStringLiteral("one\ntwo"));
    EXPECT_EQ(HtmlFirstLine(QStringLiteral("\r\nrest")), QString());
}

struct ShortenCase
{
    const char* text;
    int maxLength;
    const char* expected;
};

class Shorten : public ::testing::TestWithParam<ShortenCase>
{
};

TEST_P(Shorten, CutsOnCharacterBoundaries)
{
    const ShortenCase& c = GetParam();
    EXPECT_EQ(ShortenText(QString::fromUtf8(c.text), c.maxLength), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shorten,
    ::testing::Values(ShortenCase{"0123456789", 10, "0123456..."}, // exactly maxLength: shortened
                      ShortenCase{"012345678", 10, "012345678"},   // shorter: unchanged
                      // The seventh byte leads a Chinese character: it is kept whole.
                      ShortenCase{"012345中文字", 10, "012345中..."},
                      ShortenCase{"中文中文中文", 10, "中文中文..."}, ShortenCase{"", 3, ""},
                      ShortenCase{"abcd", 3, "..."}));

TEST(Shorten, ResultIsMaxLengthOrOneMoreBytes)
{
    const QString text = QStringLiteral("a中b文c中d文e中f文g");
    for (int max = 4; max < Gbk::byteLength(text); ++max) {
        const int length = Gbk::byteLength(ShortenText(text, max));
        EXPECT_TRUE(length == max || length == max + 1) << max << " gave " << length;
    }
}

} // namespace
