#include "Letterbox.h"

#include <QImage>
#include <QPainter>

void PaintLetterboxed(QPainter& painter, const QRect& area, const QImage& picture)
{
    painter.fillRect(area, Qt::black);
    if (picture.isNull())
        return;
    const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.topLeft() + QPoint((area.width() - fitted.width()) / 2,
                                               (area.height() - fitted.height()) / 2),
                       fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
