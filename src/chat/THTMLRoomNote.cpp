/*
 * A QTextBrowser that only shows the room note. Links do not open, both scroll bars are off, the
 * context menu is swallowed, and images come only from LoadLocalPicture. Init builds a page whose
 * style gives the background and hands it to SetNote, which replaces the whole document.
 */
#include "THTMLRoomNote.h"

#include "LocalPictures.h"

#include <QContextMenuEvent>

THTMLRoomNote::THTMLRoomNote(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QFont(QStringLiteral("宋体"), 11));
}

void THTMLRoomNote::Init(const QString& picture, const QString& colour)
{
    // The first page carries the background; a note replaces the whole page.
    const QString style =
        picture.isEmpty()
            ? QStringLiteral("body{margin:2; font:10pt; color:000000; background-color:%1; border: "
                             "0; overflow-X: hidden; overflow-Y: hidden};")
                  .arg(colour)
            : QStringLiteral("body{margin:0; font:11pt; color:000000; border: 0; overflow-X: "
                             "hidden; overflow-Y: hidden; background: url(\"%1\") repeat fixed "
                             "center center};")
                  .arg(picture);
    SetNote(QStringLiteral("<HEAD><STYLE>") + style +
            QStringLiteral("</STYLE></HEAD><BODY ></BODY>"));
}

void THTMLRoomNote::SetNote(const QString& html)
{
    setHtml(html);
}

QVariant THTMLRoomNote::loadResource(int type, const QUrl& name)
{
    // Any other resource, such as a linked style sheet, gives an empty value, so it loads nothing.
    return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
}

void THTMLRoomNote::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted without a menu, so none opens.
    event->accept();
}
