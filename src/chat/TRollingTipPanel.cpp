/*
 * Draws the tip markup once into a pixmap and scrolls that pixmap across the strip on a coarse
 * timer. The document behind it loads only local pictures. SetTip rebuilds the pixmap and restarts
 * the motion from the right edge. Step moves the motion one tick and either shifts the painted
 * pixels or asks for a full repaint. startOrStop runs the timer only while the panel is visible
 * and holds a picture, and the show and hide events feed into it. paintEvent fills white and draws
 * the pixmap, centred vertically, at the motion's x.
 */
#include "TRollingTipPanel.h"

#include "LocalPictures.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextOption>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// The tip's pictures are installation files only.
class TipDocument final : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Any other resource type gets an empty variant, so nothing else is loaded.
        return type == QTextDocument::ImageResource ? LoadLocalPicture(name) : QVariant();
    }
};

// A tip wider than this is cut: no picture of the tip grows without bound.
constexpr int MostTipPixels = 16384;

} // namespace

TRollingTipPanel::TRollingTipPanel(QWidget* parent)
    : QWidget(parent), m_document(new TipDocument(this))
{
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills every exposed rect white itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(QFont(QStringLiteral("宋体"), 10));
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font());
    m_document->setDefaultStyleSheet(QStringLiteral("body { color: #000000; }"));
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    // With no wrapping, the whole tip stays on one line however wide it is.
    m_document->setDefaultTextOption(oneLine);
    resize(200, 50);
}

void TRollingTipPanel::SetTip(const QString& html)
{
    m_document->setHtml(html);
    // A width of -1 lets the document take its natural width, so size() reports the full line.
    m_document->setTextWidth(-1);
    const qreal ratio = devicePixelRatioF();
    const QSizeF size = m_document->size();
    const int width = std::min(static_cast<int>(std::ceil(size.width())), MostTipPixels);
    const int height = static_cast<int>(std::ceil(size.height()));
    // Starting from a null pixmap means an empty or zero-sized tip leaves no picture, and
    // startOrStop then stops the timer.
    m_picture = QPixmap();
    if (!m_document->isEmpty() && width > 0 && height > 0) {
        // The size is in device pixels. A 300×16 tip at ratio 2 needs 600×32, while
        // deviceIndependentSize stays 300×16.
        m_picture = QPixmap(QSize(width, height) * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::white);
        QPainter painter(&m_picture);
        m_document->drawContents(&painter, QRectF(0, 0, width, height));
    }
    m_motion.Start(this->width(), width);
    startOrStop();
    update();
}

QString TRollingTipPanel::toPlainText() const
{
    return m_document->toPlainText();
}

void TRollingTipPanel::Step()
{
    const int before = m_motion.x();
    m_motion.Step(width());
    // A plain move shifts what is drawn and paints the strip it uncovers;
    // entering again repaints the whole.
    if (m_motion.x() == before - MarqueeMotion::StepPixels)
        scroll(-MarqueeMotion::StepPixels, 0);
    else
        update();
}

void TRollingTipPanel::startOrStop()
{
    if (isVisible() && !m_picture.isNull()) {
        // Testing isActive keeps a new tip from restarting a timer that is already running.
        if (!m_timer.isActive())
            m_timer.start(MarqueeMotion::TickMs, Qt::CoarseTimer, this);
    } else {
        m_timer.stop();
    }
}

void TRollingTipPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (m_picture.isNull())
        return;
    const QSizeF picture = m_picture.deviceIndependentSize();
    // Middle-aligned, as a marquee holds its line.
    const qreal top = (height() - picture.height()) / 2;
    painter.drawPixmap(QPointF(m_motion.x(), top), m_picture);
}

void TRollingTipPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A tip that has not entered yet enters at the new right edge.
    if (m_motion.x() >= event->oldSize().width())
        m_motion.Start(width(), static_cast<int>(m_picture.deviceIndependentSize().width()));
}

void TRollingTipPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startOrStop();
}

void TRollingTipPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding stops the motion directly; showing resumes it through startOrStop only when there is
    // a picture.
    m_timer.stop();
}

void TRollingTipPanel::timerEvent(QTimerEvent* event)
{
    // Timers other than the motion timer go to the base class.
    if (event->timerId() == m_timer.timerId())
        Step();
    else
        QWidget::timerEvent(event);
}

void TRollingTipPanel::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event keeps it from reaching the parent, so no context menu appears anywhere.
    event->accept();
}
