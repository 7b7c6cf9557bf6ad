/*
 * Walks GBK bytes and appends upper-case letters or digits for each character. A byte of 0x81 or
 * more followed by one of 0x40 or more is taken as a two-byte character; any other byte is taken
 * alone. Some rows have their own rule, and the rest are looked up in the included tables, giving
 * either a whole syllable or its first letter. The option bits choose whole syllables, a question
 * mark for characters without a reading, and keeping other single bytes. The result is cut to
 * limit characters.
 */
#include "Pinyin.h"

#include "Gbk.h"

#include <array>
#include <cstring>

namespace {

#include "PinyinTable.inc"

// The number of second-byte values per lead row, 0x40 to 0xFE. A pair indexes the table at (first
// − 0x81) × 191 + (second − 0x40), so 0x82 0x41 gives 192.
constexpr int SecondBytes = 0xFE - 0x40 + 1;

// Greek letters in alphabet order, for the capitals 0xA6A1-0xA6B8 and the
// small letters 0xA6C1-0xA6D8.
constexpr std::array<const char*, 24> GreekLetters{"a", "b", "g", "d", "e",  "z",  "e",  "th",
                                                   "i", "k", "l", "m", "n",  "x",  "o",  "p",
                                                   "r", "s", "t", "u", "ph", "kh", "ps", "o"};

void appendUpper(QString& out, const char* ascii)
{
    for (const char* c = ascii; *c; ++c)
        out += QChar::fromLatin1(*c).toUpper();
}

bool isAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QString GbkToPinyin(QByteArrayView gbk, int options, int limit)
{
    const bool full = options & PinyinFullSyllables;
    const bool question = options & PinyinUnknownAsQuestion;
    const bool keepOthers = options & PinyinKeepOthers;
    const auto noReading = [question](QString& out) {
        if (question)
            out += u'?';
    };
    QString out;
    qsizetype i = 0;
    while (i < gbk.size()) {
        const auto first = static_cast<unsigned char>(gbk[i]);
        // A lead byte at the end of the input is taken alone.
        const bool single =
            first < 0x81 || i + 1 >= gbk.size() || static_cast<unsigned char>(gbk[i + 1]) < 0x40;
        if (single) {
            if (isAlnum(first) || keepOthers)
                out += QChar::fromLatin1(static_cast<char>(first)).toUpper();
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(gbk[i + 1]);
        i += 2;
        if (first == 0xFF || second == 0xFF) {
            noReading(out); // outside GBK
        } else if (first == 0xA2) {
            // The numbered symbols give their numbers, the rest of the row nothing.
            if (second <= 0xA0)
                noReading(out);
            else if (const int number = kNumberShownInA2[second - 0xA1])
                out += QString::number(number);
        } else if (first == 0xA3) {
            // The second byte less 0x80 is read as ASCII: 0xC1 gives 0x41, appended as "A".
            const auto ascii = static_cast<unsigned char>(second - 0x80);
            if (isAlnum(ascii) || keepOthers)
                out += QChar::fromLatin1(static_cast<char>(ascii)).toUpper();
        } else if (first == 0xA6) {
            // Capitals and small letters share one index: 0xC3 gives 2, so "G".
            const int letter = second >= 0xA1 && second <= 0xB8   ? second - 0xA1
                               : second >= 0xC1 && second <= 0xD8 ? second - 0xC1
                                                                  : -1;
            // The whole transliteration, for the initials too.
            if (letter < 0)
                noReading(out);
            else
                appendUpper(out, GreekLetters[letter]);
        } else {
            // 0x7F is not a GBK trail byte, so it gets no reading.
            const int syllable = second <= 0xFE && second != 0x7F
                                     ? kPinyinOfGbk[(first - 0x81) * SecondBytes + (second - 0x40)]
                                     : 0;
            if (syllable == 0)
                noReading(out);
            else if (full)
                appendUpper(out, kPinyinSyllables[syllable]);
            else
                out += QChar::fromLatin1(kPinyinSyllables[syllable][0]).toUpper();
        }
    }
    // The cut comes after building, so a syllable at the limit may be cut partway.
    return out.left(limit);
}

QString PinyinInitialsOf(const QString& text)
{
    return GbkToPinyin(Gbk::encode(text), PinyinInitials | PinyinUnknownAsQuestion, 255);
}

QString FullPinyinOf(const QString& text)
{
    return GbkToPinyin(Gbk::encode(text), PinyinFullSyllables, 255);
}
