/*
 * A read-only chat display on a QTextBrowser, with a bounded history, animated pictures and links
 * handled by its owner. AddHtml adds each fragment as its own block and keeps a copy in m_recent.
 * After TrimAfter additions the document is cleared and rebuilt from the recent fragments. Each
 * inserted block is searched for GIF pictures, whose shared ChatMovie writes every frame into the
 * document's resource of that name. Show and hide events tell each movie whether this view is on
 * screen, and Clear, Reset, RemoveNamedPicture and the destructor release the movies.
 */
#include "THtmlChatView.h"

#include "ChatMovie.h"
#include "LocalPictures.h"
#include "TResDLL.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

void TMsgArray::add(const QString& fragment)
{
    // Removes the oldest until there is room, so the array holds the last Capacity fragments.
    while (m_fragments.size() >= Capacity)
        m_fragments.removeFirst();
    m_fragments.append(fragment);
}

std::optional<ChatLinkUser> ParseUserLink(const QString& address)
{
    if (!address.startsWith(QLatin1String("id:")))
        return std::nullopt;
    // Only the first colon after "id:" splits. Example: "id:5:a:b" gives id 5 and nickname "a:b".
    // "id:5" gives an empty nickname, and an ID that is not a number gives 0.
    const qsizetype second = address.indexOf(':', 3);
    ChatLinkUser user;
    user.id = address.mid(3, second < 0 ? -1 : second - 3).toInt();
    user.nickName = second < 0 ? QString() : address.mid(second + 1);
    return user;
}

THtmlChatView::THtmlChatView(QWidget* parent) : QTextBrowser(parent)
{
    // With setOpenLinks off, a click only emits anchorClicked and the page stays.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Every link click is the owner's to act on; nothing navigates.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // The address as the line wrote it, not as a URL re-encodes it.
        emit OnSelect(m_pressedAnchor.isEmpty() ? link.toString() : m_pressedAnchor);
    });

    m_general = new QMenu(this);
    m_selectAll =
        m_general->addAction(QStringLiteral("全选(Ctrl+A)"), this, &THtmlChatView::SelectAll);
    m_copy =
        m_general->addAction(QStringLiteral("复制(Ctrl+C)"), this, &THtmlChatView::CopySelection);
    m_clear = m_general->addAction(QStringLiteral("清除(Ctrl+Q)"), this, &THtmlChatView::Clear);

    m_user = new QMenu(this);
    // These actions read m_linkUser, which menuAt sets just before this menu shows.
    m_user->addAction(QStringLiteral("复制昵称"), this,
                      [this] { QApplication::clipboard()->setText(m_linkUser.nickName); });
    m_user->addAction(QStringLiteral("复制ID"), this, [this] {
        QApplication::clipboard()->setText(QString::number(m_linkUser.id));
    });
    m_user->addSeparator();
    m_user->addAction(QStringLiteral("选中赠送用户"), this,
                      [this] { emit OnSelectToGift(m_linkUser.id, m_linkUser.nickName); });
    m_user->addAction(QStringLiteral("选中聊天对象"), this,
                      [this] { emit OnSelectToChat(m_linkUser.id, m_linkUser.nickName); });
    m_user->addAction(QStringLiteral("用户定位"), this,
                      [this] { emit OnFindinUserList(m_linkUser.id, m_linkUser.nickName); });
}

THtmlChatView::~THtmlChatView()
{
    // Removes this view from the holders of its movies and disconnects their frames.
    releaseMovies();
}

void THtmlChatView::Reset(TResDLL& resources)
{
    // The page's own style applies only to what it holds; fragments inserted
    // later take the view's default style sheet, so the page's classes go there.
    QString page;
    // A missing template leaves the page and the default style sheet empty.
    if (const auto stream =
            resources.GetResourceStream(QStringLiteral("template"), QStringLiteral("html")))
        page = QString::fromUtf8(stream->readAll());
    // The capture is greedy, so it runs from the first <style> tag to the last </style>.
    const QRegularExpression style(QStringLiteral("<style[^>]*>(.*)</style>"),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = style.match(page);
    document()->setDefaultStyleSheet(match.hasMatch() ? match.captured(1) : QString());
    // The old page's pictures go with it, so their movies are released before the new page is set.
    releaseMovies();
    setHtml(page);
}

void THtmlChatView::AddHtml(const QString& fragment)
{
    // m_appended counts additions since the last rebuild. When it reaches TrimAfter, the view is
    // cleared and refilled from m_recent, which Clear leaves untouched. The count then restarts at
    // 1 for this fragment, which is added to m_recent after the refill, so it appears once.
    if (m_appended > TrimAfter - 1) {
        Clear();
        for (const QString& recent : m_recent.fragments())
            insertFragment(recent);
        m_appended = 0;
    }
    ++m_appended;
    m_recent.add(fragment);
    insertFragment(fragment);
    if (EnableScroll)
        ScrollToBottom();
}

void THtmlChatView::insertFragment(const QString& fragment)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // One block per fragment: an empty document has its first block already.
    if (!document()->isEmpty())
        cursor.insertBlock();
    const QTextBlock first = cursor.block();
    // The block ends the line: a closing line break would add an empty line.
    static const QRegularExpression closingBreak(QStringLiteral("<br\\s*/?>\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Example: "text<br>" is inserted as "text".
    cursor.insertHtml(QString(fragment).remove(closingBreak));
    // A fragment can hold several blocks, so every block from the first new one onward is
    // searched.
    for (QTextBlock block = first; block.isValid(); block = block.next())
        animatePictures(block);
}

void THtmlChatView::animatePictures(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat())
            continue;
        const QString name = format.toImageFormat().name();
        // One connection per picture name; repeats of that name in the document share its
        // resource.
        if (m_movies.contains(name))
            continue;
        const QString file = LocalPictureFile(QUrl(name));
        // Only .gif files can move; other pictures stay still.
        if (!file.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
            continue;
        std::shared_ptr<ChatMovie> movie = ChatMovie::forFile(file);
        // nullptr for a GIF with a single frame or a file that does not read as a GIF.
        if (!movie)
            continue;
        // Every frame replaces the picture the document shows under that name.
        const QMetaObject::Connection frames = connect(
            &movie->movie(), &QMovie::frameChanged, this, [this, name, movie = movie.get()] {
                document()->addResource(QTextDocument::ImageResource, QUrl(name),
                                        movie->movie().currentImage());
                viewport()->update();
            });
        // The movie plays at once only if the view is visible now.
        movie->setShownBy(this, isVisible());
        m_movies.insert(name, {std::move(movie), frames});
    }
}

void THtmlChatView::releaseMovies()
{
    for (const ShownMovie& shown : std::as_const(m_movies)) {
        disconnect(shown.frames);
        shown.movie->setShownBy(this, false);
    }
    // Dropping the shared pointers lets the last holder's release destroy the movie, which stops
    // it and unregisters its file.
    m_movies.clear();
}

void THtmlChatView::showMovies(bool shown)
{
    for (const ShownMovie& held : std::as_const(m_movies))
        held.movie->setShownBy(this, shown);
}

void THtmlChatView::mousePressEvent(QMouseEvent* event)
{
    // The raw address at press time; the anchorClicked handler prefers it over the URL.
    m_pressedAnchor = anchorAt(event->position().toPoint());
    QTextBrowser::mousePressEvent(event);
}

void THtmlChatView::showEvent(QShowEvent* event)
{
    QTextBrowser::showEvent(event);
    showMovies(true);
}

void THtmlChatView::hideEvent(QHideEvent* event)
{
    QTextBrowser::hideEvent(event);
    showMovies(false);
}

void THtmlChatView::Clear()
{
    // The page's style stays: only its content goes, and its moving pictures.
    releaseMovies();
    const QString styleSheet = document()->defaultStyleSheet();
    document()->clear();
    document()->setDefaultStyleSheet(styleSheet);
}

void THtmlChatView::UnlinkAnchors(const QStringList& hrefs)
{
    // Found first and changed after: a changed format may merge fragments.
    struct Link
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Link> links;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || !hrefs.contains(format.anchorHref()))
                continue;
            format.setAnchor(false);
            format.setAnchorHref(QString());
            format.setFontUnderline(false);
            format.clearForeground();
            // The link loses its anchor, href, underline and colour, so it reads as plain text in
            // the default colour.
            links.append({fragment.position(), fragment.length(), format});
        }
    }
    for (const Link& link : std::as_const(links)) {
        QTextCursor cursor(document());
        cursor.setPosition(link.position);
        cursor.setPosition(link.position + link.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(link.format);
    }
}

void THtmlChatView::RemoveNamedPicture(const QString& name)
{
    // The last such picture: the newest line of that name.
    int position = -1;
    QString picture;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && format.anchorNames().contains(name)) {
                // Each match overwrites the previous one, so the last in the document wins.
                position = it.fragment().position();
                picture = format.toImageFormat().name();
            }
        }
    }
    if (position < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // A picture takes exactly one character position.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Its movie stops unless another picture of the page shows the same file.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && format.toImageFormat().name() == picture)
                return;
        }
    }
    // Only when no picture of that file is left does the view give up its movie.
    if (const auto held = m_movies.constFind(picture); held != m_movies.cend()) {
        disconnect(held->frames);
        held->movie->setShownBy(this, false);
        m_movies.erase(held);
    }
}

void THtmlChatView::SelectAll()
{
    if (!document()->isEmpty())
        selectAll();
}

void THtmlChatView::CopySelection()
{
    if (textCursor().hasSelection())
        copy();
}

void THtmlChatView::ScrollToBottom()
{
    // The view returns to the left edge as well as to the bottom.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMenu* THtmlChatView::menuAt(const QPoint& pos)
{
    // The user menu goes with an "id:" link under the point; the general menu goes with anything
    // else.
    if (const auto user = ParseUserLink(anchorAt(pos))) {
        m_linkUser = *user;
        return m_user;
    }
    const bool hasText = !document()->toPlainText().isEmpty();
    m_selectAll->setEnabled(hasText);
    m_clear->setEnabled(hasText);
    // Copy is enabled only when the selection holds characters.
    m_copy->setEnabled(textCursor().hasSelection() && !textCursor().selectedText().isEmpty());
    return m_general;
}

void THtmlChatView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuAt(event->pos());
    // The user menu opens at the event's position, the general menu at the mouse cursor's.
    menu->popup(menu == m_user ? event->globalPos() : QCursor::pos());
    event->accept();
}

void THtmlChatView::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_F5 || (control && event->key() == Qt::Key_F)) {
        event->accept(); // no reload, no find
        return;
    }
    if (control && event->key() == Qt::Key_A) {
        SelectAll();
        event->accept();
        return;
    }
    if (control && event->key() == Qt::Key_C) {
        CopySelection();
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

QVariant THtmlChatView::loadResource(int type, const QUrl& name)
{
    // Images come only from local picture files; nothing else loads.
    return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
}
