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
    const QPixmap tile = picture.isEmpty() ? QPixmap() : QPixmap(picture);
    QPalette palette = viewport()->palette();
    palette.setBrush(QPalette::Base, tile.isNull() ? QBrush(QColor(colour)) : QBrush(tile));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    document()->setDocumentMargin(tile.isNull() ? 2 : 0);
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
