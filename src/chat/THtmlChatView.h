#pragma once

// A read-only chat pane: an HTML page (the resource bundle's "template") into
// which chat lines are appended as fragments, one block each. It keeps a
// bounded history (after 150 fragments the pane is emptied and the last five
// shown again), scrolls to the newest line, turns every link click into
// OnSelect without navigating, offers a general context menu and one for the
// user a link names, and loads only local pictures, resolved without regard
// to letter case. Animated GIFs move while the pane is on screen, each file
// one movie shared with the other panes.

#include <QHash>
#include <QStringList>
#include <QTextBrowser>

#include <cstdint>
#include <memory>
#include <optional>

class ChatMovie;
class QTextBlock;
class QMenu;
class TResDLL;

// The last fragments appended, at most Capacity, oldest first.
class TMsgArray
{
public:
    static constexpr int Capacity = 5;

    void add(const QString& fragment);
    const QStringList& fragments() const { return m_fragments; }

private:
    QStringList m_fragments;
};

// The user an "id:<number>:<nickname>" link names; number 0 when not a number.
struct ChatLinkUser
{
    int32_t id = 0;
    QString nickName;
};
// nullopt for an address that is not a user link.
std::optional<ChatLinkUser> ParseUserLink(const QString& address);

class THtmlChatView : public QTextBrowser
{
    Q_OBJECT

public:
    // Fragments appended before the pane is emptied and the recent ones shown again.
    static constexpr int TrimAfter = 150;

    explicit THtmlChatView(QWidget* parent = nullptr);
    ~THtmlChatView() override;

    // Shows the empty template page, its style classes applying to every
    // fragment appended later.
    void Reset(TResDLL& resources);
    void AddHtml(const QString& fragment);
    // Empties the pane; the recent fragments and the count are kept.
    void Clear();
    void SelectAll();
    void CopySelection();
    // The links to these addresses become plain text. An element's id is
    // kept only as an anchor on its first character, so an element is
    // found by the addresses of its links.
    void UnlinkAnchors(const QStringList& hrefs);
    // The picture whose id (kept as its anchor name) is name goes, with its
    // character; the last one when there are several.
    void RemoveNamedPicture(const QString& name);
    void ScrollToBottom();

    bool EnableScroll = true;

    // The context menus, as they would show at pos (viewport coordinates);
    // the user-link menu when pos is over a user link.
    QMenu* menuAt(const QPoint& pos);
    QMenu* generalMenu() const { return m_general; }
    QMenu* userMenu() const { return m_user; }

signals:
    void OnSelect(const QString& address);
    void OnSelectToGift(int32_t id, const QString& nickName);
    void OnSelectToChat(int32_t id, const QString& nickName);
    void OnFindinUserList(int32_t id, const QString& nickName);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ShownMovie
    {
        std::shared_ptr<ChatMovie> movie;
        QMetaObject::Connection frames;
    };

    void insertFragment(const QString& fragment);
    // Holds the movie of every animated picture of the block.
    void animatePictures(const QTextBlock& block);
    void releaseMovies();
    void showMovies(bool shown);

    int m_appended = 0;
    TMsgArray m_recent;
    ChatLinkUser m_linkUser;
    QMenu* m_general;
    QMenu* m_user;
    QAction* m_selectAll;
    QAction* m_copy;
    QAction* m_clear;
    QHash<QString, ShownMovie> m_movies; // by picture name in the page
    QString m_pressedAnchor;             // the link under the last press, as written
};
