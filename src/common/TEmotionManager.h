#pragma once

// The emoticon catalogue "faceconfig.xml" of the emoticon folder: the tabs
// ("FaceTab": code, caption) and the faces ("FC": picture file, tab, name)
// in file order. One instance serves the program; it is read once.

#include <QList>
#include <QString>

struct TEmotionTab
{
    QString code; // "nType", kept as written
    QString name; // "TabName"
};

struct TEmotionFace
{
    QString file; // "FP", relative to the emoticon folder
    QString tab;  // "nType": the 1-based tab position, also the price class
    QString name; // "FN", shown as the face's hint
};

class TEmotionManager
{
public:
    // Reads folder + "faceconfig.xml"; a missing or unparsable file leaves
    // both lists empty. The manager counts as loaded either way.
    void Load(const QString& folder);
    bool loaded() const { return m_loaded; }

    const QList<TEmotionTab>& tabs() const { return m_tabs; }
    const QList<TEmotionFace>& faces() const { return m_faces; }

private:
    QList<TEmotionTab> m_tabs;
    QList<TEmotionFace> m_faces;
    bool m_loaded = false;
};

// The tab position a face's "nType" names: the trimmed text as a number, 1
// when it is not one.
int FaceTabPosition(const QString& nType);

// Whether the user may put the face of a tab into a line: the free tab "1"
// is everybody's; the others need a VIP level other than the guest level
// 1080, or a type above 1 with a level above 100.
bool MaySendEmotion(int ownType, int ownLevel, const QString& tabCode);
