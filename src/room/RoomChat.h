#pragma once

// What a room shows in its chat views: the engine's lines (filtered and
// masked by the rules below), system messages, chat-frame notices and
// coloured-word lines, plus the requests that reach the chat area (an
// automatic reply wanted, a shake). The views themselves are the window's;
// this object says what goes where.

#include "ChatLines.h"
#include "TColorWordManager.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// Where a text shown by the room goes, and in what form.
struct RoutedText
{
    enum class View
    {
        None, // masked
        Public,
        Private
    };
    View view = View::None;
    QString html; // the text (filtered when its kind is not 0) and "<BR>"
};

// The room's text rule: a kind other than 0 has every filter word replaced;
// public kinds 1, 3 and 4 are dropped when mask 0, 2 and 3 is set, private
// kind 2 when mask 1 is set.
RoutedText RouteText(const QString& html, bool isPublic, int kind, const QStringList& filterWords,
                     const std::function<bool(int)>& masked);

struct ColourWordLine
{
    ChatParty from;
    ChatParty to; // id 0: everybody
    QString word; // the chat text carrying "\ColorWordNN"
};

class RoomChat : public QObject
{
    Q_OBJECT

public:
    using MaskQuery = std::function<bool(int category)>;
    // The HTML of a coloured word by number; nothing when the catalogue lacks it.
    using ColourWordLookup = std::function<std::optional<QString>(int number)>;

    RoomChat(const QStringList& filterWords, MaskQuery masked, QObject* parent = nullptr);

    void setColourWords(ColourWordLookup lookup) { m_colourWords = std::move(lookup); }

    // Routes the text to a view; a shown text is also written as a debug line.
    void ShowText(const QString& html, bool isPublic, int kind);
    // The text in the system-message form, privately, kind 0.
    void SystemMessage(const QString& text);
    // The system-message form written straight into the private view.
    void ChatFrameNotice(const QString& text);
    // The coloured-word line, shown publicly with kind 1; nothing for a
    // number the catalogue lacks.
    void ColourWord(const ColourWordLine& line);
    void AutoReplyRequest(int32_t uid, const QString& nickName);
    void Shake();
    bool IsMasked(int category) const { return m_masked && m_masked(category); }

signals:
    void publicHtml(const QString& html);
    // alert: the window flashes its taskbar entry when it is not active.
    void privateHtml(const QString& html, bool alert);
    void autoReplyRequested(int32_t uid, const QString& nickName);
    void shakeRequested();

private:
    const QStringList& m_filterWords;
    MaskQuery m_masked;
    ColourWordLookup m_colourWords;
};
