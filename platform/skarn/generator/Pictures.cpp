#include "Pictures.h"

#include "IconLegend.h"

#include "Vocabulary.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <functional>

namespace Pictures {
namespace {

const QRgb KeyColour = qRgb(255, 0, 255);
const QString FontFamily = QStringLiteral("WenQuanYi Micro Hei");

using TilePainter = std::function<void(QPainter&, int index)>;

// Opaque where alpha is at least one half, the key colour elsewhere.
QImage flattenOnKey(const QImage& art)
{
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            const QRgb p = art.pixel(x, y);
            out.setPixel(x, y, qAlpha(p) >= 128 ? (p | 0xFF000000u) : KeyColour);
        }
    }
    return out;
}

QImage tileArt(int w, int h, int index, const TilePainter& paint)
{
    QImage art(w, h, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, index);
    painter.end();
    // Keep the bottom-left pixel free: it names the transparent colour.
    art.setPixel(0, h - 1, 0);
    return art;
}

QImage strip(int w, int h, int count, const TilePainter& paint)
{
    QImage out(w * count, h, QImage::Format_RGB32);
    QPainter painter(&out);
    for (int i = 0; i < count; ++i)
        painter.drawImage(i * w, 0, flattenOnKey(tileArt(w, h, i, paint)));
    painter.end();
    return out;
}

QColor hueColour(int index, int count, int saturation = 170, int value = 235)
{
    return QColor::fromHsv((index * 360 / count) % 360, saturation, value);
}

QFont font(int pixelSize, bool bold = false)
{
    QFont f(FontFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawFace(QPainter& p, const QRectF& box, int index)
{
    const qreal s = box.width();
    const QColor skin = QColor::fromHsv(25 + (index % 5) * 3, 70 + (index % 4) * 20, 245);
    const QColor hair = hueColour(index * 7, 39, 150, 90 + (index % 3) * 50);
    const QColor shirt = hueColour(index, 39);
    // Shoulders, head, hair, eyes, mouth.
    p.setPen(Qt::NoPen);
    p.setBrush(shirt);
    p.drawEllipse(QRectF(box.left() + s * 0.12, box.top() + s * 0.70, s * 0.76, s * 0.50));
    p.setBrush(skin);
    p.drawEllipse(QRectF(box.left() + s * 0.22, box.top() + s * 0.16, s * 0.56, s * 0.60));
    p.setBrush(hair);
    QPainterPath fringe;
    fringe.moveTo(box.left() + s * 0.20, box.top() + s * 0.44);
    fringe.cubicTo(box.left() + s * 0.18, box.top() + s * 0.02, box.left() + s * 0.82,
                   box.top() + s * 0.02, box.left() + s * 0.80, box.top() + s * 0.44);
    fringe.quadTo(box.left() + s * (0.45 + (index % 3) * 0.05), box.top() + s * 0.24,
                  box.left() + s * 0.20, box.top() + s * 0.44);
    p.drawPath(fringe);
    if (index % 2) { // long hair
        p.drawRect(QRectF(box.left() + s * 0.18, box.top() + s * 0.36, s * 0.08, s * 0.34));
        p.drawRect(QRectF(box.left() + s * 0.74, box.top() + s * 0.36, s * 0.08, s * 0.34));
    }
    p.setBrush(QColor(40, 40, 50));
    const qreal eye = qMax<qreal>(1.5, s * 0.07);
    p.drawEllipse(QPointF(box.left() + s * 0.40, box.top() + s * 0.48), eye / 2, eye / 2);
    p.drawEllipse(QPointF(box.left() + s * 0.60, box.top() + s * 0.48), eye / 2, eye / 2);
    if (s >= 24) {
        p.setPen(QPen(QColor(170, 60, 60), s * 0.04, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(box.left() + s * 0.40, box.top() + s * 0.52, s * 0.20, s * 0.12), 200 * 16,
                  140 * 16);
    }
}

void drawMicrophone(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal s = box.width();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(box.left() + s * 0.34, box.top() + s * 0.06, s * 0.32, s * 0.55),
                      s * 0.16, s * 0.16);
    p.setPen(QPen(colour.darker(140), qMax<qreal>(1.2, s * 0.09)));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(box.left() + s * 0.22, box.top() + s * 0.22, s * 0.56, s * 0.52), 180 * 16,
              180 * 16);
    p.drawLine(QPointF(box.center().x(), box.top() + s * 0.74),
               QPointF(box.center().x(), box.top() + s * 0.90));
    p.drawLine(QPointF(box.left() + s * 0.32, box.top() + s * 0.90),
               QPointF(box.left() + s * 0.68, box.top() + s * 0.90));
}

void drawCamera(QPainter& p, const QRectF& box)
{
    const qreal s = box.width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 90));
    p.drawRoundedRect(QRectF(box.left() + s * 0.08, box.top() + s * 0.28, s * 0.60, s * 0.46), 2,
                      2);
    QPolygonF lens;
    lens << QPointF(box.left() + s * 0.68, box.top() + s * 0.42)
         << QPointF(box.left() + s * 0.94, box.top() + s * 0.28)
         << QPointF(box.left() + s * 0.94, box.top() + s * 0.74)
         << QPointF(box.left() + s * 0.68, box.top() + s * 0.60);
    p.drawPolygon(lens);
    p.setBrush(QColor(120, 200, 255));
    p.drawEllipse(QPointF(box.left() + s * 0.38, box.top() + s * 0.51), s * 0.12, s * 0.12);
}

void drawNoSpeech(QPainter& p, const QRectF& box)
{
    const qreal s = box.width();
    p.setPen(QPen(QColor(210, 30, 30), qMax<qreal>(1.5, s * 0.12)));
    p.setBrush(QColor(255, 235, 235));
    p.drawEllipse(box.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
    p.drawLine(QPointF(box.left() + s * 0.26, box.top() + s * 0.26),
               QPointF(box.right() - s * 0.26, box.bottom() - s * 0.26));
}

enum class Shape
{
    Circle,
    Diamond,
    Star,
    Crown,
    Shield,
    Hexagon
};

struct Rank
{
    Shape shape;
    QColor colour;
};

// The rank icons in image-list order, from index 47 on, four frames each.
const QList<Rank>& ranks()
{
    static const QList<Rank> list{
        {Shape::Circle, QColor(140, 150, 165)}, // 47 registered users, guests
        {Shape::Diamond, QColor(240, 200, 30)}, // 51 yellow VIP
        {Shape::Diamond, QColor(240, 130, 30)}, // 55 tycoon
        {Shape::Diamond, QColor(40, 120, 230)}, // 59 blue VIP
        {Shape::Circle, QColor(40, 170, 170)},  // 63
        {Shape::Shield, QColor(60, 170, 80)},   // 67 customer service
        {Shape::Diamond, QColor(220, 40, 50)},  // 71 super tycoon
        {Shape::Hexagon, QColor(230, 170, 20)}, // 75 rich man
        {Shape::Shield, QColor(130, 60, 200)},  // 79 super manager
        {Shape::Star, QColor(255, 150, 190)},   // 83 one-star host
        {Shape::Star, QColor(255, 120, 170)},   // 87
        {Shape::Star, QColor(250, 90, 150)},    // 91
        {Shape::Star, QColor(235, 60, 130)},    // 95
        {Shape::Star, QColor(215, 30, 110)},    // 99 five-star host
        {Shape::Star, QColor(255, 200, 40)},    // 103 best MC
        {Shape::Star, QColor(255, 110, 40)},    // 107 week star
        {Shape::Star, QColor(60, 200, 230)},    // 111
        {Shape::Star, QColor(190, 20, 120)},    // 115 super host
        {Shape::Crown, QColor(250, 110, 170)},  // 119 queen of the stage
        {Shape::Crown, QColor(175, 185, 200)},  // 123 vice owner
        {Shape::Crown, QColor(230, 175, 30)},   // 127 agents, owners
        {Shape::Shield, QColor(40, 110, 210)},  // 131 district head
        {Shape::Shield, QColor(30, 160, 160)},  // 135 patrol
        {Shape::Shield, QColor(210, 40, 40)},   // 139 site master
        {Shape::Crown, QColor(215, 45, 45)},    // 143 city lord
        {Shape::Crown, QColor(150, 60, 200)},   // 147 city lady
        {Shape::Crown, QColor(245, 190, 20)},   // 151 owner
        {Shape::Diamond, QColor(100, 40, 160)}, // 155 supreme
        {Shape::Shield, QColor(240, 130, 20)},  // 159 operations
        {Shape::Hexagon, QColor(30, 160, 90)},  // 163 dragon
        {Shape::Hexagon, QColor(200, 150, 30)}, // 167 fine number
        {Shape::Diamond, QColor(180, 20, 40)},  // 171 qilin king
    };
    return list;
}

QPainterPath shapePath(Shape shape, const QRectF& r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const qreal w = r.width();
    const qreal h = r.height();
    switch (shape) {
    case Shape::Circle:
        path.addEllipse(r.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.1));
        break;
    case Shape::Diamond: {
        QPolygonF poly;
        poly << QPointF(r.left() + w * 0.25, r.top() + h * 0.18)
             << QPointF(r.right() - w * 0.25, r.top() + h * 0.18)
             << QPointF(r.right() - w * 0.04, r.top() + h * 0.40)
             << QPointF(c.x(), r.bottom() - h * 0.06)
             << QPointF(r.left() + w * 0.04, r.top() + h * 0.40);
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    case Shape::Star: {
        QPolygonF poly;
        for (int i = 0; i < 10; ++i) {
            const qreal radius = (i % 2 ? 0.22 : 0.5) * w;
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            poly << QPointF(c.x() + radius * qCos(angle), c.y() + 0.5 + radius * qSin(angle));
        }
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    case Shape::Crown: {
        QPolygonF poly;
        poly << QPointF(r.left() + w * 0.06, r.top() + h * 0.25)
             << QPointF(r.left() + w * 0.30, r.top() + h * 0.50)
             << QPointF(c.x(), r.top() + h * 0.12)
             << QPointF(r.right() - w * 0.30, r.top() + h * 0.50)
             << QPointF(r.right() - w * 0.06, r.top() + h * 0.25)
             << QPointF(r.right() - w * 0.14, r.bottom() - h * 0.14)
             << QPointF(r.left() + w * 0.14, r.bottom() - h * 0.14);
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    case Shape::Shield: {
        path.moveTo(r.left() + w * 0.14, r.top() + h * 0.12);
        path.lineTo(r.right() - w * 0.14, r.top() + h * 0.12);
        path.lineTo(r.right() - w * 0.14, r.top() + h * 0.50);
        path.quadTo(r.right() - w * 0.18, r.bottom() - h * 0.16, c.x(), r.bottom() - h * 0.04);
        path.quadTo(r.left() + w * 0.18, r.bottom() - h * 0.16, r.left() + w * 0.14,
                    r.top() + h * 0.50);
        path.closeSubpath();
        break;
    }
    case Shape::Hexagon: {
        QPolygonF poly;
        for (int i = 0; i < 6; ++i) {
            const qreal angle = M_PI / 6 + i * M_PI / 3;
            poly << QPointF(c.x() + 0.46 * w * qCos(angle), c.y() + 0.46 * h * qSin(angle));
        }
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

// One frame of a rank icon: the shape lit a little more on each frame, with
// a glint travelling across it.
void drawRank(QPainter& p, const QRectF& box, const Rank& rank, int frame)
{
    static const int light[] = {100, 118, 136, 118};
    const QColor base = rank.colour.lighter(light[frame]);
    const QPainterPath path = shapePath(rank.shape, box);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, base.lighter(135));
    fill.setColorAt(1, base.darker(115));
    p.setPen(QPen(rank.colour.darker(170), qMax<qreal>(1.0, box.width() / 16.0)));
    p.setBrush(fill);
    p.drawPath(path);
    p.save();
    p.setClipPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    const qreal x = box.left() + box.width() * (0.2 + 0.2 * frame);
    p.drawEllipse(QPointF(x, box.top() + box.height() * 0.34), box.width() * 0.12,
                  box.height() * 0.08);
    p.restore();
}

// A picture of the user list's strips other than the faces: the no-speech
// mark 39, the camera 41, the microphone states 42-46, a rank's first frame
// from 47 on.
void drawListPicture(QPainter& p, const QRectF& box, int picture)
{
    if (picture >= 47)
        drawRank(p, box, ranks()[(picture - 47) / 4], 0);
    else if (picture == 39)
        drawNoSpeech(p, box);
    else if (picture == 41)
        drawCamera(p, box);
    else if (picture >= 42)
        drawMicrophone(p, box, hueColour(picture - 42, 5, 200, 220));
}

} // namespace

QImage userLevelStrip()
{
    return strip(16, 16, 47, [](QPainter& p, int i) {
        const QRectF box(0, 0, 16, 16);
        if (i <= 38)
            drawFace(p, box, i);
        else if (i == 40) {
            p.setOpacity(0.55); // a faded face: a user without a picture of their own
            drawFace(p, box, 0);
        } else
            drawListPicture(p, box, i);
    });
}

QImage userOrderStrip()
{
    return strip(16, 16, static_cast<int>(ranks().size()) * 4, [](QPainter& p, int i) {
        drawRank(p, QRectF(0.5, 0.5, 15, 15), ranks()[i / 4], i % 4);
    });
}

QImage userHeadStrip()
{
    return strip(40, 40, 39, [](QPainter& p, int i) {
        QRadialGradient back(QPointF(20, 14), 26);
        back.setColorAt(0, hueColour(i + 20, 39, 40, 255));
        back.setColorAt(1, hueColour(i + 20, 39, 90, 225));
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(1, 1, 38, 38), 6, 6);
        p.setClipRect(QRectF(1, 1, 38, 38));
        drawFace(p, QRectF(2, 2, 36, 36), i);
    });
}

QImage microTypeStrip()
{
    return strip(16, 16, 6, [](QPainter& p, int i) {
        if (i == 0)
            drawMicrophone(p, QRectF(0, 0, 16, 16), QColor(150, 150, 150));
        else
            drawMicrophone(p, QRectF(0, 0, 16, 16), hueColour(i - 1, 5, 200, 220));
    });
}

QImage userMenuStrip()
{
    return strip(16, 16, 8, [](QPainter& p, int i) {
        const QRectF box(0, 0, 16, 16);
        switch (i) {
        case 0: { // a gift box
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 50, 70));
            p.drawRect(QRectF(2, 6, 12, 9));
            p.setBrush(QColor(250, 200, 40));
            p.drawRect(QRectF(7, 6, 2, 9));
            p.drawRect(QRectF(1, 4, 14, 3));
            p.drawEllipse(QRectF(4, 1, 4, 4));
            p.drawEllipse(QRectF(8, 1, 4, 4));
            break;
        }
        case 1: // a card with a face: the user's details
            p.setPen(QPen(QColor(70, 90, 130), 1));
            p.setBrush(QColor(235, 242, 255));
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            drawFace(p, QRectF(3, 4, 7, 7), 3);
            break;
        case 2:
            drawCamera(p, box);
            break;
        case 3:
            drawMicrophone(p, box, QColor(150, 150, 150));
            break;
        case 4:
            drawMicrophone(p, box, QColor(40, 150, 60));
            break;
        case 5:
            drawMicrophone(p, box, QColor(150, 150, 150));
            p.setPen(QPen(QColor(210, 30, 30), 2));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            break;
        case 6: // a manager's star
        {
            QPolygonF star;
            for (int k = 0; k < 10; ++k) {
                const qreal r = k % 2 == 0 ? 7.5 : 3.2;
                const qreal a = M_PI / 2 + k * M_PI / 5;
                star << QPointF(8 + r * std::cos(a), 8.5 - r * std::sin(a));
            }
            p.setPen(QPen(QColor(170, 110, 0), 1));
            p.setBrush(QColor(255, 200, 40));
            p.drawPolygon(star);
            break;
        }
        default:
            drawNoSpeech(p, box);
            break;
        }
    });
}

QImage hallNavigationStrip()
{
    static const QStringList glyphs{
        QStringLiteral("热"), QStringLiteral("娱"), QStringLiteral("音"), QStringLiteral("交"),
        QStringLiteral("聊"), QStringLiteral("游"), QStringLiteral("情"), QStringLiteral("新"),
        QStringLiteral("舞"), QStringLiteral("乐"), QStringLiteral("V"),  QStringLiteral("官")};
    return strip(42, 41, static_cast<int>(glyphs.size()), [](QPainter& p, int i) {
        const QRectF r(3, 2, 36, 36);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        const QColor c = hueColour(i, 12, 160, 225);
        fill.setColorAt(0, c.lighter(125));
        fill.setColorAt(1, c.darker(120));
        p.setPen(QPen(c.darker(160), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 8, 8);
        p.setPen(Qt::white);
        p.setFont(font(20, true));
        p.drawText(r, Qt::AlignCenter, glyphs[i]);
    });
}

QList<QImage> loginBarFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 10; ++f) {
        QImage img(380, 100, QImage::Format_ARGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient back(0, 0, 380, 100);
        back.setColorAt(0, QColor(22, 78, 150));
        back.setColorAt(1, QColor(52, 150, 210));
        p.fillRect(img.rect(), back);
        for (int i = 0; i < 7; ++i) { // soft bubbles drifting right
            const qreal x = std::fmod(i * 61.0 + f * 6.0, 400.0) - 10;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 28 + i * 4));
            p.drawEllipse(QPointF(x, 20 + (i * 37) % 70), 8 + i * 2, 8 + i * 2);
        }
        p.setPen(Qt::white);
        p.setFont(font(34, true));
        p.drawText(QRectF(24, 12, 340, 48), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Tivano"));
        p.setFont(font(15));
        p.drawText(QRectF(26, 58, 340, 28), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("视频聊天室 · 与朋友面对面"));
        frames << img;
    }
    return frames;
}

QList<QImage> downloadFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage img(48, 48, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * M_PI / 4;
            const int age = (f - i + 8) % 8;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 120, 220, 255 - age * 28));
            p.drawEllipse(QPointF(24 + 16 * qCos(angle), 24 + 16 * qSin(angle)), 4, 4);
        }
        frames << img;
    }
    return frames;
}

QList<QImage> videoBackFrames()
{
    QImage img(176, 144, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 144);
    back.setColorAt(0, QColor(28, 36, 48));
    back.setColorAt(1, QColor(12, 16, 22));
    p.fillRect(img.rect(), back);
    p.setOpacity(0.35);
    drawCamera(p, QRectF(58, 42, 60, 60));
    return {img};
}

QList<QImage> videoWaitFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 4; ++f) {
        QImage img = videoBackFrames().first();
        QPainter p(&img);
        p.setPen(QColor(220, 230, 240));
        p.setFont(font(13));
        p.drawText(QRectF(0, 104, 176, 24), Qt::AlignCenter,
                   QStringLiteral("正在连接视频") + QString(f, QChar('.')));
        frames << img;
    }
    return frames;
}

QList<QImage> iconLegendFrames()
{
    // Three columns of the list's icons with their titles.
    constexpr int PerColumn = 13;
    QImage img(520, 420, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(250, 252, 255));
    p.setPen(QColor(30, 50, 80));
    p.setFont(font(16, true));
    p.drawText(QRectF(0, 6, 520, 30), Qt::AlignCenter, QStringLiteral("图标说明"));
    p.setFont(font(12));
    const QList<LegendEntry> entries = IconLegendEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const QRectF icon(16 + (i / PerColumn) * 170, 44 + (i % PerColumn) * 28, 22, 22);
        drawListPicture(p, icon, entries[i].picture);
        p.setPen(QColor(30, 50, 80));
        p.drawText(QRectF(icon.right() + 6, icon.top() - 1, 140, 24), Qt::AlignVCenter,
                   entries[i].title);
    }
    return {img};
}

QImage spectrumBar()
{
    // 8 × 20: green at the foot, through yellow, to red at the top.
    QImage img(8, 20, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const double rise = 1.0 - double(y) / (img.height() - 1);
        const QColor colour = QColor::fromHsvF(0.33 * (1.0 - rise), 0.9, 0.95);
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, x == img.width() - 1 ? qRgb(20, 20, 20) : colour.rgb());
    }
    return img;
}

QImage loginHint()
{
    QImage img(266, 87, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 87);
    back.setColorAt(0, QColor(236, 244, 252));
    back.setColorAt(1, QColor(200, 221, 243));
    p.fillRect(img.rect(), back);
    p.setPen(QPen(QColor(120, 160, 205), 2));
    p.drawRect(QRectF(1, 1, 264, 85));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(61, 124, 201, 40));
    p.drawEllipse(QPointF(230, 20), 42, 42);
    return img;
}

namespace {

QImage drawSeal(int w, int h, const QString& name, int sealId, bool transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = hueColour(sealId, 8, 210, 200).darker(115);
    p.setPen(QPen(ink, h > 24 ? 2.5 : 1.6));
    p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 30));
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), h * 0.3, h * 0.3);
    p.setPen(ink);
    QFont f = font(h > 24 ? 15 : 11, true);
    const QString text = name.isEmpty() ? QString::number(sealId) : name;
    // Shrink until the name fits inside the frame.
    while (f.pixelSize() > 7 && QFontMetrics(f).horizontalAdvance(text) > w - 8)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, text);
    return img;
}

} // namespace

QImage sealBitmap(const QString& name, int sealId)
{
    return drawSeal(65, 32, name, sealId, false).convertToFormat(QImage::Format_RGB32);
}

QImage sealPng(const QString& name, int sealId)
{
    return drawSeal(45, 22, name, sealId, true);
}

QImage giftPicture(const QString& name, int giftId)
{
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = hueColour(giftId * 7, 97, 190, 225);
    QRadialGradient glow(QPointF(11, 10), 20);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(140), 1.2));
    p.setBrush(glow);
    p.drawEllipse(QRectF(2, 2, 26, 26));
    p.setPen(Qt::white);
    p.setFont(font(14, true));
    p.drawText(QRectF(0, 0, 30, 30), Qt::AlignCenter, name.left(1));
    return img;
}

} // namespace Pictures

namespace Pictures {

QImage noteBackground()
{
    // A warm paper tile that repeats without seams.
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(0xFE, 0xE9, 0xBC));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xF6, 0xDA, 0xA4), 1));
    for (int y = 6; y < 48; y += 12)
        p.drawLine(0, y, 64, y);
    p.setBrush(QColor(0xFF, 0xF4, 0xD8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 12), 3, 3);
    p.drawEllipse(QPointF(48, 36), 3, 3);
    return img;
}

QList<QImage> userIconFrames(int code, const QString& title)
{
    // A badge with the title's first character; the colour follows the code.
    const QColor base = QColor::fromHsv((code * 47) % 360, 170, 215);
    QList<QImage> frames;
    for (int f = 0; f < 2; ++f) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(f == 0 ? base : base.lighter(125));
        p.setPen(QPen(base.darker(160), 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
        p.setPen(Qt::white);
        p.setFont(font(11, true));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, title.left(1));
        frames << img;
    }
    return frames;
}

QList<QImage> arrowFrames()
{
    QList<QImage> frames;
    for (const int shift : {0, 2, 4, 6, 4, 2}) {
        QImage img(24, 16, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 20, 20), 1));
        p.setBrush(QColor(230, 40, 40));
        const QPointF arrow[] = {{shift + 1.0, 5.5},  {shift + 9.0, 5.5},  {shift + 9.0, 1.5},
                                 {shift + 16.5, 8.0}, {shift + 9.0, 14.5}, {shift + 9.0, 10.5},
                                 {shift + 1.0, 10.5}};
        p.drawPolygon(arrow, 7);
        frames << img;
    }
    return frames;
}

} // namespace Pictures

namespace Pictures {
namespace {

constexpr int FreeFaces = 50;   // emoticons 1-50
constexpr int MemberFaces = 50; // emoticons 51-100
constexpr int BigFaces = 24;    // emoticons 101-124
constexpr int VipFaces = 20;

const QColor Ink(60, 40, 30);

// Frames of w x h on transparency. The top-left pixel stays transparent in
// every frame: the emoticon chooser takes its colour as the transparent one.
QList<QImage> animation(int w, int h, int count, const TilePainter& paint)
{
    QList<QImage> frames;
    for (int f = 0; f < count; ++f) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint(p, f);
        p.end();
        img.setPixel(0, 0, 0);
        frames << img;
    }
    return frames;
}

QPainterPath heartPath(const QPointF& c, qreal size)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() + size * 0.45);
    path.cubicTo(c.x() - size * 0.65, c.y() + size * 0.02, c.x() - size * 0.45, c.y() - size * 0.55,
                 c.x(), c.y() - size * 0.2);
    path.cubicTo(c.x() + size * 0.45, c.y() - size * 0.55, c.x() + size * 0.65, c.y() + size * 0.02,
                 c.x(), c.y() + size * 0.45);
    return path;
}

// A drop with its point up; `size` is the distance from the point to the centre.
QPainterPath dropPath(const QPointF& c, qreal size)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - size);
    path.cubicTo(c.x() + size * 0.2, c.y() - size * 0.5, c.x() + size * 0.7, c.y() - size * 0.1,
                 c.x() + size * 0.6, c.y() + size * 0.35);
    path.arcTo(QRectF(c.x() - size * 0.6, c.y() - size * 0.25, size * 1.2, size * 1.2), 0, -180);
    path.cubicTo(c.x() - size * 0.7, c.y() - size * 0.1, c.x() - size * 0.2, c.y() - size * 0.5,
                 c.x(), c.y() - size);
    return path;
}

// A four-pointed twinkle.
QPainterPath sparklePath(const QPointF& c, qreal size)
{
    QPolygonF star;
    for (int i = 0; i < 8; ++i) {
        const qreal radius = i % 2 ? size * 0.22 : size;
        const qreal angle = i * M_PI / 4;
        star << QPointF(c.x() + radius * qCos(angle), c.y() + radius * qSin(angle));
    }
    QPainterPath path;
    path.addPolygon(star);
    path.closeSubpath();
    return path;
}

enum class Expression
{
    Smile,
    Laugh,
    Wink,
    Tongue,
    Surprised,
    Sad,
    Angry,
    Sleepy,
    Kiss,
    Cool,
    Shy,
    Cry,
    Love,
    Dizzy,
    Sweat,
    Cute
};
constexpr int ExpressionCount = 16;

QString expressionName(Expression expression)
{
    static const QStringList names{
        QStringLiteral("微笑"), QStringLiteral("大笑"), QStringLiteral("眨眼"),
        QStringLiteral("吐舌"), QStringLiteral("惊讶"), QStringLiteral("难过"),
        QStringLiteral("生气"), QStringLiteral("睡觉"), QStringLiteral("亲亲"),
        QStringLiteral("酷"),   QStringLiteral("害羞"), QStringLiteral("大哭"),
        QStringLiteral("喜欢"), QStringLiteral("晕"),   QStringLiteral("流汗"),
        QStringLiteral("可爱")};
    return names[static_cast<int>(expression)];
}

// The expression of emoticons 1-100: each of the two small sets runs through
// the expressions in turn.
Expression expressionOf(int number)
{
    const int index = (qBound(1, number, FreeFaces + MemberFaces) - 1) % FreeFaces;
    return static_cast<Expression>(index % ExpressionCount);
}

// How a face moves over its four frames: laughing and angry faces shake,
// sad, sleepy and crying ones droop, the others bounce.
QPointF faceMotion(Expression expression, int frame)
{
    static const qreal bounce[] = {0, -1.2, 0, 0.8};
    static const qreal shake[] = {0, 0.8, 0, -0.8};
    switch (expression) {
    case Expression::Laugh:
    case Expression::Angry:
        return {shake[frame], 0};
    case Expression::Sad:
    case Expression::Sleepy:
    case Expression::Cry:
        return {0, qAbs(shake[frame])};
    default:
        return {0, bounce[frame]};
    }
}

// Eyes, mouth and extras of an expression on a face of radius 10 around the origin.
void drawExpression(QPainter& p, Expression expression, int frame)
{
    const auto pen = [&](const QColor& colour, qreal width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };
    const auto fill = [&](const QColor& colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    };
    const auto dotEyes = [&](qreal height) {
        fill(Ink);
        p.drawEllipse(QPointF(-3.5, -3), 1.2, height);
        p.drawEllipse(QPointF(3.5, -3), 1.2, height);
    };
    // Closed eyes: happy arches, or lowered lids.
    const auto closedEyes = [&](bool happy) {
        pen(Ink, 1.3);
        const QRectF left = happy ? QRectF(-5.5, -4.5, 4, 3.5) : QRectF(-5.5, -5, 4, 3);
        const int start = happy ? 0 : 180 * 16;
        p.drawArc(left, start, 180 * 16);
        p.drawArc(left.translated(7, 0), start, 180 * 16);
    };
    const auto smile = [&](qreal width, qreal depth) {
        pen(Ink, 1.3);
        p.drawArc(QRectF(-width / 2, 2 - depth, width, depth * 2), 200 * 16, 140 * 16);
    };
    const auto frown = [&](qreal width, qreal depth) {
        pen(Ink, 1.3);
        p.drawArc(QRectF(-width / 2, 4.5, width, depth * 2), 20 * 16, 140 * 16);
    };
    // A laughing mouth: flat on top, round below, teeth and tongue inside.
    const auto openMouth = [&](qreal width, qreal depth) {
        QPainterPath mouth;
        mouth.moveTo(-width / 2, 2);
        mouth.lineTo(width / 2, 2);
        mouth.arcTo(QRectF(-width / 2, 2 - depth, width, depth * 2), 0, -180);
        mouth.closeSubpath();
        p.setPen(QPen(Ink, 0.9));
        p.setBrush(QColor(150, 35, 35));
        p.drawPath(mouth);
        p.save();
        p.setClipPath(mouth);
        fill(QColor(255, 120, 130));
        p.drawEllipse(QPointF(0, 2 + depth), width * 0.3, depth * 0.45);
        fill(Qt::white);
        p.drawRect(QRectF(-width / 2, 2, width, depth * 0.25));
        p.restore();
    };

    switch (expression) {
    case Expression::Smile:
        if (frame == 2) { // a blink
            pen(Ink, 1.3);
            p.drawLine(QPointF(-5, -3), QPointF(-2, -3));
            p.drawLine(QPointF(2, -3), QPointF(5, -3));
        } else {
            dotEyes(1.7);
        }
        smile(9, 4);
        break;
    case Expression::Laugh:
        closedEyes(true);
        openMouth(11, frame % 2 ? 5.0 : 4.2);
        break;
    case Expression::Wink:
        fill(Ink);
        p.drawEllipse(QPointF(-3.5, -3), 1.2, 1.7);
        if (frame == 1 || frame == 2) {
            pen(Ink, 1.3);
            p.drawArc(QRectF(1.5, -4.5, 4, 3.5), 0, 180 * 16);
        } else {
            p.drawEllipse(QPointF(3.5, -3), 1.2, 1.7);
        }
        smile(9, 4);
        if (frame == 2) {
            fill(QColor(255, 220, 60));
            p.drawPath(sparklePath(QPointF(8, -8), 2.8));
        }
        break;
    case Expression::Tongue: {
        static const qreal wiggle[] = {0, 0.8, 0, -0.8};
        dotEyes(1.7);
        const QRectF tongue(-1.5 + wiggle[frame], 3, 4, 5);
        p.setPen(QPen(QColor(200, 60, 80), 0.6));
        p.setBrush(QColor(255, 110, 130));
        p.drawRoundedRect(tongue, 2, 2);
        pen(QColor(200, 60, 80), 0.5);
        p.drawLine(QPointF(tongue.center().x(), 4.5), QPointF(tongue.center().x(), 6.8));
        pen(Ink, 1.3);
        p.drawArc(QRectF(-4.5, 1, 9, 3), 200 * 16, 140 * 16);
        break;
    }
    case Expression::Surprised: {
        static const qreal open[] = {1.6, 2.0, 2.4, 2.0};
        pen(Ink, 1.0);
        p.drawArc(QRectF(-6, -8.5, 5, 3), 30 * 16, 120 * 16);
        p.drawArc(QRectF(1, -8.5, 5, 3), 30 * 16, 120 * 16);
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(-3.5, -3), 2.2, 2.4);
        p.drawEllipse(QPointF(3.5, -3), 2.2, 2.4);
        fill(Ink);
        p.drawEllipse(QPointF(-3.5, -3), 1.0, 1.0);
        p.drawEllipse(QPointF(3.5, -3), 1.0, 1.0);
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(120, 30, 30));
        p.drawEllipse(QPointF(0, 4.8), open[frame] * 0.8, open[frame]);
        break;
    }
    case Expression::Sad:
        pen(Ink, 1.1);
        p.drawLine(QPointF(-6, -5.5), QPointF(-2.2, -7));
        p.drawLine(QPointF(2.2, -7), QPointF(6, -5.5));
        dotEyes(1.4);
        frown(8, 2.5);
        break;
    case Expression::Angry: {
        if (frame % 2) { // flushing red
            fill(QColor(230, 40, 30, 80));
            p.drawEllipse(QPointF(0, 0), 10, 10);
        }
        pen(Ink, 1.5);
        p.drawLine(QPointF(-6, -7), QPointF(-1.8, -5));
        p.drawLine(QPointF(1.8, -5), QPointF(6, -7));
        dotEyes(1.4);
        frown(7, 2);
        // The throbbing vein on the forehead.
        const qreal mark = frame % 2 ? 2.4 : 1.8;
        const QPointF c(7, -7);
        pen(QColor(220, 30, 30), 1.0);
        for (const QPointF& q : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)}) {
            QPainterPath corner;
            corner.moveTo(c.x() + q.x() * mark, c.y() + q.y() * mark * 0.35);
            corner.quadTo(c.x() + q.x() * mark * 0.35, c.y() + q.y() * mark * 0.35,
                          c.x() + q.x() * mark * 0.35, c.y() + q.y() * mark);
            p.drawPath(corner);
        }
        break;
    }
    case Expression::Sleepy:
        closedEyes(false);
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(150, 60, 60));
        p.drawEllipse(QPointF(0, 5), 1.3, 1.0);
        pen(QColor(60, 90, 200), 0.9);
        for (int i = 0; i < 2; ++i) { // two z's drifting up
            const qreal size = 2.2 + i * 0.8;
            const QPointF z(4 + i * 3 + frame * 0.3, -6 - i * 3 - frame * 0.4);
            const QPointF letter[] = {z, z + QPointF(size, 0), z + QPointF(0, size),
                                      z + QPointF(size, size)};
            p.drawPolyline(letter, 4);
        }
        break;
    case Expression::Kiss:
        closedEyes(true);
        fill(QColor(220, 60, 90));
        p.drawEllipse(QPointF(0.5, 4.5), 1.6, 1.3);
        fill(QColor(235, 40, 70));
        p.drawPath(heartPath(QPointF(4.5 + frame * 1.1, 2 - frame * 2.6), 3.2 + frame * 0.4));
        break;
    case Expression::Cool: {
        const QColor black(25, 25, 35);
        QPainterPath glasses;
        glasses.addRoundedRect(QRectF(-7, -5.5, 6, 4), 1.5, 1.5);
        glasses.addRoundedRect(QRectF(1, -5.5, 6, 4), 1.5, 1.5);
        pen(black, 1.0);
        p.drawLine(QPointF(-1, -4.5), QPointF(1, -4.5));
        p.drawLine(QPointF(-7, -4.5), QPointF(-9.5, -5.5));
        p.drawLine(QPointF(7, -4.5), QPointF(9.5, -5.5));
        fill(black);
        p.drawPath(glasses);
        p.save();
        p.setClipPath(glasses);
        pen(QColor(255, 255, 255, 200), 1.0);
        const qreal x = -8 + frame * 5;
        p.drawLine(QPointF(x, -1), QPointF(x + 3, -6.5));
        p.restore();
        pen(Ink, 1.3);
        p.drawArc(QRectF(-3, 0.5, 8, 5), 200 * 16, 140 * 16);
        break;
    }
    case Expression::Shy: {
        static const int blush[] = {110, 160, 210, 160};
        fill(QColor(255, 90, 110, blush[frame]));
        p.drawEllipse(QPointF(-5.5, 1.5), 2.3, 1.4);
        p.drawEllipse(QPointF(5.5, 1.5), 2.3, 1.4);
        fill(Ink); // looking down
        p.drawEllipse(QPointF(-3.5, -2), 1.0, 1.3);
        p.drawEllipse(QPointF(3.5, -2), 1.0, 1.3);
        QPainterPath mouth;
        mouth.moveTo(-2, 5);
        mouth.quadTo(-1, 4, 0, 5);
        mouth.quadTo(1, 6, 2, 5);
        pen(Ink, 1.0);
        p.drawPath(mouth);
        break;
    }
    case Expression::Cry: {
        pen(Ink, 1.2);
        const QPointF left[] = {QPointF(-6, -5), QPointF(-2.5, -3.5), QPointF(-6, -2)};
        const QPointF right[] = {QPointF(6, -5), QPointF(2.5, -3.5), QPointF(6, -2)};
        p.drawPolyline(left, 3);
        p.drawPolyline(right, 3);
        p.setPen(QPen(Ink, 0.8));
        p.setBrush(QColor(150, 35, 35));
        p.drawEllipse(QPointF(0, 5), 3, 2 + (frame % 2) * 0.5);
        fill(QColor(80, 170, 240));
        for (int k = 0; k < 2; ++k) { // tears running down
            const qreal y = -1 + std::fmod(frame * 2.0 + k * 4.0, 8.0);
            p.drawPath(dropPath(QPointF(-4.5, y), 1.4));
            p.drawPath(dropPath(QPointF(4.5, y), 1.4));
        }
        break;
    }
    case Expression::Love: {
        static const qreal pulse[] = {1.0, 1.15, 1.3, 1.15};
        fill(QColor(230, 30, 60));
        p.drawPath(heartPath(QPointF(-3.5, -3), 4.4 * pulse[frame]));
        p.drawPath(heartPath(QPointF(3.5, -3), 4.4 * pulse[frame]));
        smile(9, 4);
        break;
    }
    case Expression::Dizzy: {
        pen(Ink, 0.9);
        for (const qreal x : {-3.5, 3.5}) { // spiral eyes turning
            QPainterPath spiral;
            for (int i = 0; i <= 24; ++i) {
                const qreal angle = i * M_PI / 6 + frame * M_PI / 2 * (x < 0 ? 1 : -1);
                const qreal radius = 0.2 + i * 0.1;
                const QPointF q(x + radius * qCos(angle), -3 + radius * qSin(angle));
                if (i == 0)
                    spiral.moveTo(q);
                else
                    spiral.lineTo(q);
            }
            p.drawPath(spiral);
        }
        QPainterPath mouth;
        mouth.moveTo(-4, 4.5);
        mouth.quadTo(-2, 3, 0, 4.5);
        mouth.quadTo(2, 6, 4, 4.5);
        pen(Ink, 1.1);
        p.drawPath(mouth);
        const qreal angle = frame * M_PI / 2; // a star circling the head
        fill(QColor(255, 210, 40));
        p.drawPath(sparklePath(QPointF(6 * qCos(angle), -8.5 + 1.2 * qSin(angle)), 1.8));
        break;
    }
    case Expression::Sweat:
        pen(Ink, 1.0);
        p.drawLine(QPointF(-5.5, -6.5), QPointF(-2, -6));
        p.drawLine(QPointF(2, -6), QPointF(5.5, -6.5));
        dotEyes(1.5);
        pen(Ink, 1.3);
        p.drawLine(QPointF(-3, 4.5), QPointF(3, 4));
        p.setPen(QPen(QColor(40, 110, 200), 0.6));
        p.setBrush(QColor(120, 200, 255));
        p.drawPath(dropPath(QPointF(7, -6 + frame * 1.3), 2.2));
        break;
    case Expression::Cute: {
        fill(QColor(255, 120, 140, 130));
        p.drawEllipse(QPointF(-6, 1.5), 1.8, 1.1);
        p.drawEllipse(QPointF(6, 1.5), 1.8, 1.1);
        fill(Ink); // big shining eyes that blink once
        const qreal height = frame == 2 ? 0.6 : 2.3;
        p.drawEllipse(QPointF(-3.5, -2.5), 1.8, height);
        p.drawEllipse(QPointF(3.5, -2.5), 1.8, height);
        if (frame != 2) {
            fill(Qt::white);
            p.drawEllipse(QPointF(-4.1, -3.4), 0.7, 0.7);
            p.drawEllipse(QPointF(2.9, -3.4), 0.7, 0.7);
        }
        QPainterPath mouth;
        mouth.moveTo(-2.5, 3.5);
        mouth.quadTo(-1.25, 5.5, 0, 3.8);
        mouth.quadTo(1.25, 5.5, 2.5, 3.5);
        pen(Ink, 1.0);
        p.drawPath(mouth);
        break;
    }
    }
}

// A round face around `centre` (moved by the expression's motion), drawn in
// the units of a face of radius 10 so the features keep their proportions.
// A valid rim colour gives the face a thick metal rim.
void drawSmiley(QPainter& p, const QPointF& centre, qreal radius, const QColor& skin,
                Expression expression, int frame, const QColor& rim = QColor())
{
    p.save();
    p.translate(centre + faceMotion(expression, frame));
    p.scale(radius / 10, radius / 10);
    QRadialGradient shade(QPointF(-3, -3), 13);
    shade.setColorAt(0, skin.lighter(130));
    shade.setColorAt(1, skin.darker(115));
    p.setPen(rim.isValid() ? QPen(rim, 1.5) : QPen(skin.darker(170), 1));
    p.setBrush(shade);
    p.drawEllipse(QPointF(0, 0), 10, 10);
    drawExpression(p, expression, frame);
    p.restore();
}

// A small gold crown with a ruby; a twinkle moves over its points.
void drawCrown(QPainter& p, const QRectF& box, int frame)
{
    const QPainterPath crown = shapePath(Shape::Crown, box);
    QLinearGradient gold(box.topLeft(), box.bottomLeft());
    gold.setColorAt(0, QColor(255, 236, 130));
    gold.setColorAt(1, QColor(215, 150, 20));
    p.setPen(QPen(QColor(150, 95, 10), 0.7));
    p.setBrush(gold);
    p.drawPath(crown);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 60));
    p.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.62), box.width() * 0.09,
                  box.width() * 0.09);
    if (frame < 3) {
        static const qreal xs[] = {0.06, 0.5, 0.94};
        static const qreal ys[] = {0.25, 0.12, 0.25};
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawPath(sparklePath(
            QPointF(box.left() + box.width() * xs[frame], box.top() + box.height() * ys[frame]),
            1.8));
    }
}

// An open hand, fingers up and thumb to the left (to the right when mirrored),
// turned by `angle` degrees around the palm.
void drawOpenHand(QPainter& p, const QPointF& palm, qreal angle, const QColor& skin,
                  bool mirrored = false)
{
    p.save();
    p.translate(palm);
    p.rotate(angle);
    if (mirrored)
        p.scale(-1, 1);
    p.setPen(QPen(skin.darker(160), 0.8));
    p.setBrush(skin.lighter(110));
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(-3.6 + i * 1.9, -7.5 + qAbs(i - 1.5) * 0.8, 1.8, 5.5), 0.9, 0.9);
    p.drawRoundedRect(QRectF(-6.2, -2.5, 4, 1.8), 0.9, 0.9);
    p.drawEllipse(QPointF(0, 0), 3.8, 3.6);
    p.restore();
}

// A fist seen from the front, with the thumb up when `thumb` is set.
void drawFist(QPainter& p, const QPointF& centre, const QColor& skin, bool thumb)
{
    p.save();
    p.translate(centre);
    p.setPen(QPen(skin.darker(160), 0.8));
    p.setBrush(skin.lighter(110));
    if (thumb)
        p.drawRoundedRect(QRectF(-3.8, -8.5, 2.8, 6.5), 1.4, 1.4);
    p.drawRoundedRect(QRectF(-4, -3, 8, 7), 2.4, 2.4);
    p.setPen(QPen(skin.darker(160), 0.6));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(-1, -3 + i * 1.75), QPointF(4, -3 + i * 1.75));
    p.restore();
}

void drawNote(QPainter& p, const QPointF& head, const QColor& colour)
{
    p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head + QPointF(1.6, 0), head + QPointF(1.6, -7));
    p.drawLine(head + QPointF(1.6, -7), head + QPointF(4, -5));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, 2.0, 1.5);
}

enum class Gesture
{
    Wave,
    Heart,
    ThumbsUp,
    Flowers,
    Clap,
    Cheers,
    Cheer,
    Sing,
    Gift,
    Cake,
    GoodNight,
    Hug
};

struct BigFace
{
    Gesture gesture;
    QString name;
    Expression face;       // in the first round through the gestures
    Expression secondFace; // in the second
};

const QList<BigFace>& bigFaces()
{
    static const QList<BigFace> list{
        {Gesture::Wave, QStringLiteral("挥手"), Expression::Smile, Expression::Laugh},
        {Gesture::Heart, QStringLiteral("爱心"), Expression::Kiss, Expression::Love},
        {Gesture::ThumbsUp, QStringLiteral("点赞"), Expression::Wink, Expression::Cool},
        {Gesture::Flowers, QStringLiteral("送花"), Expression::Shy, Expression::Smile},
        {Gesture::Clap, QStringLiteral("鼓掌"), Expression::Laugh, Expression::Cute},
        {Gesture::Cheers, QStringLiteral("干杯"), Expression::Laugh, Expression::Wink},
        {Gesture::Cheer, QStringLiteral("加油"), Expression::Smile, Expression::Angry},
        {Gesture::Sing, QStringLiteral("唱歌"), Expression::Laugh, Expression::Surprised},
        {Gesture::Gift, QStringLiteral("礼物"), Expression::Cute, Expression::Surprised},
        {Gesture::Cake, QStringLiteral("蛋糕"), Expression::Smile, Expression::Laugh},
        {Gesture::GoodNight, QStringLiteral("晚安"), Expression::Sleepy, Expression::Sleepy},
        {Gesture::Hug, QStringLiteral("拥抱"), Expression::Shy, Expression::Love},
    };
    return list;
}

// The gesture beside or in front of a big face of radius 12 at `face`, in a
// 40 x 40 picture.
void drawGesture(QPainter& p, Gesture gesture, const QPointF& face, const QColor& skin, int frame)
{
    static const qreal swing[] = {-20, 0, 20, 0};
    static const qreal rise[] = {0, 1.5, 3, 1.5};
    switch (gesture) {
    case Gesture::Wave:
        drawOpenHand(p, QPointF(32, 18), swing[frame], skin);
        break;
    case Gesture::Heart: {
        QRadialGradient red(QPointF(29, 24), 10);
        red.setColorAt(0, QColor(255, 110, 130));
        red.setColorAt(1, QColor(210, 20, 50));
        p.setPen(QPen(QColor(150, 10, 30), 0.8));
        p.setBrush(red);
        p.drawPath(heartPath(QPointF(31, 27), 12 * (1 + rise[frame] * 0.08)));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 160));
        p.drawPath(heartPath(QPointF(35, 14 - frame * 2.5), 4.5));
        break;
    }
    case Gesture::ThumbsUp:
        drawFist(p, QPointF(32, 27 - rise[frame]), skin, true);
        if (frame == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 220, 60));
            p.drawPath(sparklePath(QPointF(35, 12), 3));
        }
        break;
    case Gesture::Flowers: {
        // A wrapped bouquet swaying a little.
        p.save();
        p.translate(31, 37);
        p.rotate(swing[frame] * 0.3);
        p.setPen(QPen(QColor(40, 140, 50), 1.0));
        p.drawLine(QPointF(0, 0), QPointF(-4, -11));
        p.drawLine(QPointF(0, 0), QPointF(0, -13));
        p.drawLine(QPointF(0, 0), QPointF(4, -10));
        static const QColor petals[] = {QColor(230, 40, 70), QColor(255, 150, 190),
                                        QColor(255, 200, 40)};
        const QPointF blossoms[] = {QPointF(-4, -11), QPointF(0, -13.5), QPointF(4, -10)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(petals[i]);
            for (int k = 0; k < 5; ++k) {
                const qreal angle = k * 2 * M_PI / 5;
                p.drawEllipse(blossoms[i] + QPointF(1.6 * qCos(angle), 1.6 * qSin(angle)), 1.5,
                              1.5);
            }
            p.setBrush(QColor(255, 240, 150));
            p.drawEllipse(blossoms[i], 1.0, 1.0);
        }
        QPolygonF wrap;
        wrap << QPointF(-5, -7) << QPointF(5, -7) << QPointF(0.8, 0) << QPointF(-0.8, 0);
        p.setPen(QPen(QColor(90, 140, 200), 0.6));
        p.setBrush(QColor(170, 210, 250));
        p.drawPolygon(wrap);
        p.restore();
        break;
    }
    case Gesture::Clap: {
        const qreal gap = frame % 2 ? 2.6 : 6.0;
        drawOpenHand(p, QPointF(face.x() - gap, 33), 25, skin);
        drawOpenHand(p, QPointF(face.x() + gap, 33), -25, skin, true);
        if (frame % 2) { // the clap
            p.setPen(QPen(QColor(250, 170, 30), 1.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(face.x() - 5, 24), QPointF(face.x() - 7, 22));
            p.drawLine(QPointF(face.x(), 23), QPointF(face.x(), 20.5));
            p.drawLine(QPointF(face.x() + 5, 24), QPointF(face.x() + 7, 22));
        }
        break;
    }
    case Gesture::Cheers: {
        // A mug of beer raised and tipped.
        p.save();
        p.translate(31, 25);
        p.rotate(-swing[frame] * 0.5 - 10);
        p.setPen(QPen(QColor(150, 100, 20), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3.5, -2.5, 3.5, 5.5), 1.5, 1.5);
        QLinearGradient beer(QPointF(-4, 0), QPointF(4, 0));
        beer.setColorAt(0, QColor(250, 200, 50));
        beer.setColorAt(1, QColor(220, 150, 20));
        p.setBrush(beer);
        p.drawRect(QRectF(-4, -5, 8, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(-3.5 + i * 2.3, -5.5), 1.7, 1.5);
        p.restore();
        if (frame == 2) { // froth flying
            p.setBrush(QColor(255, 255, 255, 230));
            p.drawEllipse(QPointF(28, 15), 1.2, 1.2);
            p.drawEllipse(QPointF(25.5, 13.5), 0.9, 0.9);
        }
        break;
    }
    case Gesture::Cheer: {
        // A red headband and a fist pumping.
        p.save();
        QPainterPath head;
        head.addEllipse(face, 12, 12);
        p.setClipPath(head);
        p.fillRect(QRectF(face.x() - 12, face.y() - 9.5, 24, 3.2), QColor(220, 30, 40));
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 40));
        QPolygonF tails;
        tails << QPointF(face.x() - 10, face.y() - 8) << QPointF(face.x() - 16, face.y() - 4)
              << QPointF(face.x() - 14, face.y() - 9) << QPointF(face.x() - 17, face.y() - 11);
        p.drawPolygon(tails);
        drawFist(p, QPointF(33, 15 - rise[frame]), skin, false);
        break;
    }
    case Gesture::Sing: {
        drawMicrophone(p, QRectF(26, 23, 12, 12), QColor(90, 90, 110));
        static const QColor colours[] = {QColor(40, 110, 220), QColor(170, 60, 200)};
        for (int k = 0; k < 2; ++k) { // notes rising
            const qreal y = 20 - std::fmod(frame * 3.0 + k * 6.0, 12.0);
            drawNote(p, QPointF(30 + k * 5, y), colours[k]);
        }
        break;
    }
    case Gesture::Gift: {
        static const qreal hop[] = {0, -1.5, 0, -0.5};
        const QRectF box(25, 27 + hop[frame], 12, 9);
        p.setPen(QPen(QColor(140, 20, 30), 0.7));
        p.setBrush(QColor(220, 40, 50));
        p.drawRect(box);
        const qreal lid = frame == 2 ? 2.5 : 0;
        const QRectF top(box.left() - 1, box.top() - 3 - lid, box.width() + 2, 3);
        p.drawRect(top);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 210, 50));
        p.drawRect(QRectF(box.center().x() - 1, box.top(), 2, box.height()));
        p.drawRect(QRectF(box.center().x() - 1, top.top(), 2, top.height()));
        p.drawEllipse(QPointF(box.center().x() - 2.2, top.top() - 1.3), 2.2, 1.4);
        p.drawEllipse(QPointF(box.center().x() + 2.2, top.top() - 1.3), 2.2, 1.4);
        if (frame == 2) {
            p.setBrush(QColor(255, 250, 200));
            p.drawPath(sparklePath(QPointF(box.center().x(), box.top() - 1), 2.5));
        }
        break;
    }
    case Gesture::Cake: {
        const QRectF base(24, 29, 13, 7);
        p.setPen(QPen(QColor(120, 70, 30), 0.7));
        p.setBrush(QColor(170, 110, 60));
        p.drawRoundedRect(base, 1.5, 1.5);
        p.setBrush(QColor(255, 170, 200));
        p.drawRoundedRect(QRectF(base.left(), base.top() - 1, base.width(), 3.5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 180, 250));
        p.drawRect(QRectF(base.center().x() - 0.8, base.top() - 6, 1.6, 5));
        static const qreal flicker[] = {1.0, 1.25, 0.9, 1.15};
        p.setBrush(QColor(255, 170, 30));
        p.drawPath(dropPath(QPointF(base.center().x(), base.top() - 7.5), 1.6 * flicker[frame]));
        p.setBrush(QColor(255, 240, 120));
        p.drawEllipse(QPointF(base.center().x(), base.top() - 7.3), 0.5, 0.7);
        break;
    }
    case Gesture::GoodNight: {
        QPainterPath moon;
        moon.addEllipse(QPointF(33, 8), 5, 5);
        QPainterPath bite;
        bite.addEllipse(QPointF(35.5, 6.5), 4.3, 4.3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 80));
        p.drawPath(moon.subtracted(bite));
        p.setBrush(QColor(255, 245, 170));
        p.drawPath(sparklePath(QPointF(26, 4), frame % 2 ? 2.6 : 1.4));
        p.drawPath(sparklePath(QPointF(37, 17), frame % 2 ? 1.4 : 2.6));
        break;
    }
    case Gesture::Hug: {
        // Arms reaching round from both sides, closing in, and a heart rising.
        const qreal reach = rise[frame];
        const QColor arm = skin.darker(108);
        p.setPen(QPen(arm, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath left;
        left.moveTo(3, 22);
        left.quadTo(4, 31, 10 + reach, 30);
        QPainterPath right;
        right.moveTo(2 * face.x() - 3, 22);
        right.quadTo(2 * face.x() - 4, 31, 2 * face.x() - 10 - reach, 30);
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(skin.darker(160), 0.8));
        p.setBrush(skin.lighter(110));
        p.drawEllipse(QPointF(10.5 + reach, 30), 2.6, 2.6);
        p.drawEllipse(QPointF(2 * face.x() - 10.5 - reach, 30), 2.6, 2.6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 110, 150));
        p.drawPath(heartPath(QPointF(35, 16 - frame * 2.8), 5));
        break;
    }
    }
}

} // namespace

QList<QImage> emoticonFrames(int number)
{
    // The sixteen expressions in turn; each round through them has its own
    // colour family (yellow, orange, pink, green), shaded a little per face.
    static const int hues[] = {48, 25, 330, 140};
    static const int saturations[] = {170, 160, 90, 110};
    const int index = qBound(1, number, FreeFaces) - 1;
    const int round = index / ExpressionCount;
    const QColor skin =
        QColor::fromHsv((hues[round] + (index % 4) * 4) % 360, saturations[round], 250);
    const Expression expression = expressionOf(number);
    return animation(24, 24, 4, [&](QPainter& p, int frame) {
        drawSmiley(p, QPointF(12, 12), 10, skin, expression, frame);
    });
}

QList<QImage> memberEmoticonFrames(int number)
{
    // A smaller face under a crown, each in a colour of its own.
    const int index = qBound(FreeFaces + 1, number, FreeFaces + MemberFaces) - FreeFaces - 1;
    const QColor skin = QColor::fromHsv(index * 252 / 5 % 360, 150, 245);
    const Expression expression = expressionOf(number);
    return animation(24, 24, 4, [&](QPainter& p, int frame) {
        drawSmiley(p, QPointF(12, 14.5), 9, skin, expression, frame);
        drawCrown(p, QRectF(7, 0.8, 10, 7).translated(faceMotion(expression, frame)), frame);
    });
}

QList<QImage> bigEmoticonFrames(int number)
{
    // The gestures twice over: first on warm yellow faces, then on coloured
    // faces with another expression.
    const int count = static_cast<int>(bigFaces().size());
    const int index = qBound(101, number, 100 + BigFaces) - 101;
    const BigFace& big = bigFaces()[index % count];
    const bool second = index >= count;
    const Expression expression = second ? big.secondFace : big.face;
    const QColor skin = second ? QColor::fromHsv((200 + index * 37) % 360, 110, 250)
                               : QColor::fromHsv(45 + (index % 3) * 5, 175, 252);
    return animation(40, 40, 4, [&](QPainter& p, int frame) {
        const QPointF centre(17, 19);
        drawSmiley(p, centre, 12, skin, expression, frame);
        drawGesture(p, big.gesture, centre + faceMotion(expression, frame), skin, frame);
    });
}

QString emoticonName(int number)
{
    if (number > FreeFaces + MemberFaces) {
        const int index = qBound(101, number, 100 + BigFaces) - 101;
        return bigFaces()[index % bigFaces().size()].name;
    }
    return expressionName(expressionOf(number));
}

QList<QImage> vipEmoticonFrames(int number)
{
    // The first ten faces of gold, the others in jewel colours with a gold
    // rim; a twinkle runs round the rim.
    static const Expression expressions[] = {
        Expression::Smile,     Expression::Laugh, Expression::Wink, Expression::Cool,
        Expression::Love,      Expression::Kiss,  Expression::Cute, Expression::Tongue,
        Expression::Surprised, Expression::Shy};
    static const int jewels[] = {350, 220, 145, 280, 25, 185, 325, 165, 55, 5};
    const int index = qBound(1, number, VipFaces) - 1;
    const Expression expression = expressions[index % 10];
    const bool gold = index < 10;
    const QColor skin = gold ? QColor::fromHsv(44 + (index % 5) * 2, 200, 255)
                             : QColor::fromHsv(jewels[index % 10], 150, 235);
    const QColor rim = gold ? QColor(185, 120, 10) : QColor(240, 185, 40);
    return animation(24, 24, 4, [&](QPainter& p, int frame) {
        const QPointF centre(12, 12.5);
        drawSmiley(p, centre, 9.5, skin, expression, frame, rim);
        const qreal angle = (-45 + frame * 90) * M_PI / 180;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 230));
        p.drawPath(sparklePath(centre + QPointF(9.5 * qCos(angle), 9.5 * qSin(angle)), 2.6));
    });
}

QList<QImage> colourWordFrames(const QString& word, const QColor& colour)
{
    constexpr int FrameCount = 8;
    QFont face = font(22, true);
    while (face.pixelSize() > 10 && QFontMetricsF(face).horizontalAdvance(word) > 124)
        face.setPixelSize(face.pixelSize() - 1);
    const QFontMetricsF metrics(face);
    QPainterPath text;
    text.addText(80 - metrics.horizontalAdvance(word) / 2,
                 20 + (metrics.ascent() - metrics.descent()) / 2, face, word);
    QPainterPath ribbon; // notched at both ends
    ribbon.moveTo(3, 7);
    ribbon.lineTo(157, 7);
    ribbon.lineTo(149, 20);
    ribbon.lineTo(157, 33);
    ribbon.lineTo(3, 33);
    ribbon.lineTo(11, 20);
    ribbon.closeSubpath();

    return animation(160, 40, FrameCount, [&](QPainter& p, int frame) {
        QLinearGradient fill(0, 7, 0, 33);
        fill.setColorAt(0, colour.lighter(150));
        fill.setColorAt(0.5, colour);
        fill.setColorAt(1, colour.darker(140));
        p.setPen(QPen(colour.darker(170), 1.2));
        p.setBrush(fill);
        p.drawPath(ribbon);
        // The word in white with a dark outline.
        p.setPen(QPen(colour.darker(220), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(text);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(text);
        // A slanted glint crossing the ribbon from left to right.
        p.save();
        p.setClipPath(ribbon);
        const qreal x = -30 + frame * 220.0 / (FrameCount - 1);
        QLinearGradient glint(x - 14, 0, x + 14, 0);
        glint.setColorAt(0, QColor(255, 255, 255, 0));
        glint.setColorAt(0.5, QColor(255, 255, 255, 170));
        glint.setColorAt(1, QColor(255, 255, 255, 0));
        QPolygonF band;
        band << QPointF(x - 6, 0) << QPointF(x + 22, 0) << QPointF(x + 6, 40)
             << QPointF(x - 22, 40);
        p.setBrush(glint);
        p.drawPolygon(band);
        p.restore();
        // Twinkles at the corners, in turn.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 200));
        p.drawPath(sparklePath(QPointF(16, 8), frame % 2 ? 4.5 : 2.5));
        p.drawPath(sparklePath(QPointF(144, 32), frame % 2 ? 2.5 : 4.5));
    });
}

} // namespace Pictures
