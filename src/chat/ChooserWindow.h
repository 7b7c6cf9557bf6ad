#pragma once

// A chooser window (emoticons, faces) shown at a click: placed by
// ChooserPlacement on the click's screen, shown, placed again once its
// frame is known, raised and activated.

class QPoint;
class QWidget;

void ShowChooserAt(QWidget& window, const QPoint& point);
