#include "TRollingTipPanel.h"

#include "LocalPictures.h"

#include <QContextMenuEvent>

TRollingTipPanel::TRollingTipPanel(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    setFont(QFont(QStringLiteral("宋体"), 10));
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("TRollingTipPanel { background: #FFFFFF; color: #000000; }"));
    resize(200, 50);
}

void TRollingTipPanel::SetTip(const QString& html)
{
    setHtml(html);
}

QVariant TRollingTipPanel::loadResource(int type, const QUrl& name)
{
    return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
}

void TRollingTipPanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
