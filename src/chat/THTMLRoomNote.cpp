#include "THTMLRoomNote.h"

#include "LocalPictures.h"

#include <QContextMenuEvent>
#include <QPixmap>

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
    // A style sheet of its own: the skin's sheet would paint over a palette.
    const bool tiled = !picture.isEmpty() && !QPixmap(picture).isNull();
    setStyleSheet(tiled ? QStringLiteral("THTMLRoomNote { border: 0; background-image: url(\"%1\");"
                                         " background-repeat: repeat-xy; }")
                              .arg(picture)
                        : QStringLiteral("THTMLRoomNote { border: 0; background: %1; }")
                              .arg(QColor(colour).name()));
    document()->setDocumentMargin(tiled ? 0 : 2);
    SetNote(QString());
}

void THTMLRoomNote::SetNote(const QString& html)
{
    setHtml(html);
}

QVariant THTMLRoomNote::loadResource(int type, const QUrl& name)
{
    return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
}

void THTMLRoomNote::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
