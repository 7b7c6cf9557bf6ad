#include "TItemHintWindow.h"

#include "CursorMargin.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include <cmath>

TItemHintWindow::TItemHintWindow(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    // A framed label indents its text by half an "x" unless told otherwise;
    // the window is measured for the text and its margin alone.
    setIndent(0);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

namespace {

// "\r" breaks a hint into lines, as the hints of the user list are written.
QString hintLines(const QString& text)
{
    return QString(text).replace('\r', '\n');
}

} // namespace

QRect TItemHintWindow::HintRect(const QString& text, const QPoint& globalPos) const
{
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QString lines = hintLines(text);
    // Measured in the font the style gives the window, in fractions rounded
    // up: a width rounded down would wrap the last character onto a line
    // the window has no room for.
    ensurePolished();
    const int frame = 2 * (frameWidth() + margin());
    const QRectF bounds = QFontMetricsF(font()).boundingRect(
        QRectF(0, 0, area.width() - frame, area.height()), Qt::TextWordWrap, lines);
    const QSize textSize(static_cast<int>(std::ceil(bounds.width())),
                         static_cast<int>(std::ceil(bounds.height())));
    QRect rect(globalPos + QPoint(0, GetCursorBottomMargin()), textSize + QSize(frame, frame));
    // Kept on the screen: moved left and up where it would leave it.
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(globalPos.y() - 1);
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

void TItemHintWindow::ShowHint(const QString& text, const QPoint& globalPos)
{
    if (text.isEmpty()) {
        HideHint();
        return;
    }
    setText(hintLines(text));
    setGeometry(HintRect(text, globalPos));
    show();
    raise();
}

void TItemHintWindow::HideHint()
{
    hide();
}
