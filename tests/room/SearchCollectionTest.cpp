// The Pinyin of names and the search collection that matches them.

#include "Gbk.h"
#include "Pinyin.h"
#include "TDataCollection.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One table row: the text as UTF-8, its initials, and its full syllables, both in capitals.
struct PinyinCase
{
    const char* text;
    const char* initials;
    const char* full;
};

class PinyinOfText : public ::testing::TestWithParam<PinyinCase>
{
};

TEST_P(PinyinOfText, GivesInitialsAndSyllables)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(PinyinInitialsOf(text), QString::fromUtf8(GetParam().initials));
    EXPECT_EQ(FullPinyinOf(text), QString::fromUtf8(GetParam().full));
}

// A character without a reading gives "?" in the initials and nothing in the syllables. Numbered
// symbols give their numbers (① 1, ⒛ 20, Ⅻ 12), and the hyphen in "ab9-c" is dropped from both
// forms.
INSTANTIATE_TEST_SUITE_P(
    Search, PinyinOfText,
    ::testing::Values(PinyinCase{"张", "Z", "ZHANG"}, PinyinCase{"绿", "L", "LV"},
                      PinyinCase{"嗯", "N", "N"}, PinyinCase{"张三", "ZS", "ZHANGSAN"},
                      PinyinCase{"ab9-c", "AB9C", "AB9C"}, // single bytes: letters and digits
                      PinyinCase{"Ａ１", "A1", "A1"},      // full-width forms
                      PinyinCase{"①⒛Ⅻ", "12012", "12012"}, // numbered symbols
                      PinyinCase{"ΑΘω", "ATHO", "ATHO"},   // Greek letters
                      PinyinCase{"①￥", "1", "1"},         // ￥ is full-width, not a letter
                      PinyinCase{"、", "?", ""},           // a symbol without a reading
                      PinyinCase{"王★", "W?", "WANG"}));

// Raw byte pairs go straight to GbkToPinyin, so codes that no decoded text would yield can be
// tried. The last argument is the length limit of the result.
TEST(Pinyin, TheSymbolRowsOutsideTheirRanges)
{
    const char unnumbered[] = {'\xA2', '\xE3'}; // in the numbered row, not a number
    EXPECT_EQ(GbkToPinyin(QByteArrayView(unnumbered, 2), PinyinUnknownAsQuestion, 255), "");
    const char low[] = {'\xA2', '\x80'};
    EXPECT_EQ(GbkToPinyin(QByteArrayView(low, 2), PinyinUnknownAsQuestion, 255), "?");
    const char outside[] = {'\xFF', '\xFF', '\xB0', '\xFF'}; // no reads past the tables
    // Each of the two pairs lies outside every table and gives one "?".
    EXPECT_EQ(GbkToPinyin(QByteArrayView(outside, 4), PinyinUnknownAsQuestion, 255), "??");
}

TEST(Pinyin, AGreekRowCodeOutsideTheLettersHasNoReading)
{
    const char code[] = {'\xA6', '\xB9'}; // between the capitals and the small letters
    EXPECT_EQ(GbkToPinyin(QByteArrayView(code, 2), PinyinUnknownAsQuestion, 255), "?");
    EXPECT_EQ(GbkToPinyin(QByteArrayView(code, 2), PinyinFullSyllables, 255), "");
}

// Walks every two-byte code, lead byte 0x81 to 0xFE and trail byte 0x40 to 0xFE. It keeps only the
// codes that decode to a single Han character, and more than 99 percent of those must have
// initials.
TEST(Pinyin, CoversTheHanCharactersOfGbkAndCutsToTheLimit)
{
    int han = 0;
    int read = 0;
    for (int first = 0x81; first <= 0xFE; ++first) {
        for (int second = 0x40; second <= 0xFE; ++second) {
            const char code[] = {static_cast<char>(first), static_cast<char>(second)};
            const QString text = Gbk::decode(QByteArrayView(code, 2));
            if (text.size() != 1 || text[0].script() != QChar::Script_Han)
                continue;
            ++han;
            read += GbkToPinyin(QByteArrayView(code, 2), PinyinInitials, 255).isEmpty() ? 0 : 1;
        }
    }
    EXPECT_GT(han, 20900); // GBK's Han characters
    EXPECT_GT(read, han * 99 / 100) << read << " of " << han;
    // 300 copies of 张 would spell ZHANG 300 times, 1500 letters. The result stops at the limit of
    // 255.
    EXPECT_EQ(GbkToPinyin(Gbk::encode(QString(300, QChar(u'张'))), PinyinFullSyllables, 255).size(),
              255);
}

class Search : public ::testing::Test
{
protected:
    // The edit must really hold the focus, because the second test shows that changes made without
    // it start no search.
    void SetUp() override
    {
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        ASSERT_TRUE(edit.hasFocus());
        // Each search refills the two items. Every item is a key, a tab-separated name and number,
        // and tab-separated extra text, and the extra text is matched as well.
        collection.OnFillItems = [this](TDataCollection& items) {
            ++fills;
            items.AddItem("10001", QStringLiteral("张三\t10001"), QStringLiteral("\t蓝色VIP"));
            items.AddItem("10002", QStringLiteral("李四\t10002"), QStringLiteral("麦序\t"));
        };
    }
    QStringList foundFor(const QString& text)
    {
        // The spy collects the key of each OnItemFound raised by the single setText. One call
        // therefore returns the result of exactly one search.
        QSignalSpy found(&collection, &TDataCollection::OnItemFound);
        edit.setText(text);
        QStringList keys;
        for (const QList<QVariant>& args : std::as_const(found))
            keys << args[0].toString();
        return keys;
    }

    QLineEdit edit;
    TDataCollection collection{&edit};
    int fills = 0;
};

TEST_F(Search, FindsByInitialsSyllablesNumberAndExtraText)
{
    EXPECT_EQ(foundFor("zs"), QStringList{"10001"});
    EXPECT_EQ(foundFor("ZHANG"), QStringList{"10001"});
    // Both numbers contain 1000.
    EXPECT_EQ(foundFor("1000"), (QStringList{"10001", "10002"}));
    EXPECT_EQ(foundFor(QStringLiteral("麦序")), QStringList{"10002"});
    EXPECT_EQ(foundFor("vip"), QStringList{"10001"});
    EXPECT_TRUE(foundFor("wang").isEmpty());
    EXPECT_EQ(fills, 6) << "the items are refilled for every search";
}

TEST_F(Search, AnEmptyBoxShowsEverythingAndNothingFoundSaysSoAgain)
{
    // Typing "wang" reports state 0 when the search starts and 0 again because nothing matched.
    // Clearing the box then reports 1 once.
    QSignalSpy states(&collection, &TDataCollection::OnSearchState);
    edit.setText("wang");
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0][0].toInt(), 0);
    EXPECT_EQ(states[1][0].toInt(), 0) << "found nothing";
    edit.clear();
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[2][0].toInt(), 1);

    // Without the focus a change only says so.
    QSignalSpy changes(&collection, &TDataCollection::OnChange);
    edit.clearFocus();
    ASSERT_FALSE(edit.hasFocus());
    edit.setText("zs");
    EXPECT_EQ(changes.size(), 1);
    // No new state arrives, so no search was run for "zs".
    EXPECT_EQ(states.size(), 3);
}

} // namespace
