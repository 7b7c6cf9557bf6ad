#include "Gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(Gbk, EncodesAndDecodes)
{
    EXPECT_EQ(Gbk::encode(QStringLiteral("测试a")), QByteArray("\xB2\xE2\xCA\xD4"
                                                               "a"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xB2\xE2\xCA\xD4"
                                     "a")),
              QStringLiteral("测试a"));
    const QString mixed = QStringLiteral("室主 Tivano 鲜花之星 !");
    EXPECT_EQ(Gbk::decode(Gbk::encode(mixed)), mixed);
}

TEST(Gbk, UnrepresentableAndInvalidInputIsReplaced)
{
    EXPECT_EQ(Gbk::encode(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                            "b")),
              QByteArray("a?b"));
    // A lone lead byte at the end, and a byte GBK never uses.
    EXPECT_EQ(Gbk::decode(QByteArray("ab\xB2")), QString::fromUtf8("ab\xEF\xBF\xBD"));
    EXPECT_EQ(Gbk::decode(QByteArray("\xFF"
                                     "x")),
              QString::fromUtf8("\xEF\xBF\xBD"
                                "x"));
}

TEST(Gbk, CutNeverSplitsACharacter)
{
    const QByteArray bytes = Gbk::encode(QStringLiteral("a测试"));
    EXPECT_EQ(Gbk::cut(bytes, 2), QByteArray("a"));
    EXPECT_EQ(Gbk::cut(bytes, 3), bytes.left(3));
    EXPECT_EQ(Gbk::cut(bytes, 4), bytes.left(3));
    EXPECT_EQ(Gbk::cut(bytes, 5), bytes);
    EXPECT_EQ(Gbk::cut(bytes, 0), QByteArray());
    EXPECT_EQ(Gbk::cutToBytes(QStringLiteral("测试测试"), 5), QStringLiteral("测试"));
}

} // namespace
