#pragma once

// Hanyu Pinyin of a GBK text, for searching names: each Han character gives
// its syllable (or the syllable's initial), letters and digits stay (in
// upper case), the numbered symbols give their numbers, full-width letters
// and digits their ASCII, Greek letters their Latin transliteration.

#include <QByteArrayView>
#include <QString>

enum PinyinOption
{
    PinyinInitials = 0,
    PinyinFullSyllables = 1,     // whole syllables instead of their initials
    PinyinUnknownAsQuestion = 2, // a character without a reading gives "?"
    PinyinKeepOthers = 4,        // other single-byte characters stay too
};

QString GbkToPinyin(QByteArrayView gbk, int options, int limit);

// As the search collection computes them from a text: the initials with "?"
// for characters without a reading, and the full syllables without them;
// both cut to 255 characters.
QString PinyinInitialsOf(const QString& text);
QString FullPinyinOf(const QString& text);
