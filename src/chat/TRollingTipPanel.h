#pragma once

// A one-line ticker showing the tip the room engine sends: the tip's markup
// on one line (10 pt 宋体, black on white, local pictures only) moving right
// to left by two pixels every 90 ms, entering at the right edge and entering
// again once it has left. It moves only while it is shown and holds a tip;
// it takes no focus, has no context menu, and its links never open.

#include "MarqueeMotion.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

class QTextDocument;

class TRollingTipPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TRollingTipPanel(QWidget* parent = nullptr);

    // Replaces the tip and starts it again from the right edge.
    void SetTip(const QString& html);
    QString toPlainText() const;

    // One tick of the motion, as the timer runs it.
    void Step();
    // The tip's left edge in the strip.
    int tipX() const { return m_motion.x(); }
    bool moving() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void startOrStop();

    QTextDocument* m_document;
    QPixmap m_picture; // the tip drawn once, moved by painting
    MarqueeMotion m_motion;
    QBasicTimer m_timer;
};
