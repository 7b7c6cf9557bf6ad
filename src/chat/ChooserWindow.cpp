/*
 * Shows a chooser window at a click point, placed on the screen under the point, or on the primary
 * screen when no screen is there.
 */
#include "ChooserWindow.h"

#include "EmotionGrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void ShowChooserAt(QWidget& window, const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const auto place = [&window, point, screen] {
        if (screen) {
            window.move(ChooserPlacement(point, window.frameGeometry().size(), screen->geometry(),
                                         screen->availableGeometry()));
        }
    };
    // This move alone places the window when neither screen exists.
    window.move(point);
    place();
    window.show();
    // The first showing gives the frame its title bar: placed again with it.
    place();
    window.raise();
    window.activateWindow();
}
