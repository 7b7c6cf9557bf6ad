#pragma once

// A list of reply contents of one kind, kept in "Reply.dat" of the
// application directory: quick replies in the section "ShortCut", automatic
// replies in "Auto", keys "1", "2", … in list order. A content is chat
// content with emoticon codes, at most 200 bytes.

#include <QString>
#include <QStringList>

class QMenu;

class TReply
{
public:
    enum Kind
    {
        ShortCut = 0,
        Auto = 1
    };
    static constexpr int MaxBytes = 200;

    // Loads the kind's list from path ("Reply.dat" of the installation when empty).
    explicit TReply(Kind kind, const QString& path = {});

    Kind kind() const { return m_kind; }
    const QStringList& replies() const { return m_replies; }
    // The reply at index; empty out of range.
    QString GetReply(int index) const;
    // The list becomes replies and is saved: the section is erased and
    // written again with keys from "1".
    bool SetReplies(const QStringList& replies);

    void Load();
    bool Save() const;

    // Clears the menu and adds one item per reply, captioned with the reply
    // shortened to 24 bytes (radio items that may all be unchecked when
    // radio is set), a separator and "编辑回复...". Each item's data is its
    // index; the last item's is -1.
    void FillMenu(QMenu* menu, bool radio) const;

private:
    QString section() const;

    Kind m_kind;
    QString m_path;
    QStringList m_replies;
};

// A text as a menu or tab caption shows it: "&" doubled, so it marks no
// shortcut letter.
QString CaptionText(const QString& text);
