#include "Pictures.h"

#include "Vocabulary.h"

#include <QFont>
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

} // namespace

QImage userLevelStrip()
{
    return strip(16, 16, 47, [](QPainter& p, int i) {
        const QRectF box(0, 0, 16, 16);
        if (i <= 38)
            drawFace(p, box, i);
        else if (i == 39)
            drawNoSpeech(p, box);
        else if (i == 40) {
            p.setOpacity(0.55); // a faded face: a user without a picture of their own
            drawFace(p, box, 0);
        } else if (i == 41)
            drawCamera(p, box);
        else
            drawMicrophone(p, box, hueColour(i - 42, 5, 200, 220));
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
    struct Row
    {
        int rank;
        QString title;
    };
    const QList<Row> rows{
        {3, GetUserLevelName(1010)},  {1, GetUserLevelName(1020)},  {2, GetUserLevelName(1030)},
        {6, GetUserLevelName(1040)},  {7, GetUserLevelName(1050)},  {8, GetUserLevelName(1060)},
        {27, GetUserLevelName(1070)}, {29, GetUserLevelName(1090)}, {30, GetUserLevelName(1095)},
        {31, GetUserLevelName(1096)}, {9, GetUserLevelName(2010)},  {13, GetUserLevelName(2014)},
        {14, GetUserLevelName(2015)}, {17, GetUserLevelName(2025)}, {18, GetUserLevelName(2030)},
        {15, QStringLiteral("周星")}, {20, GetUserTypeName(25)},    {19, GetUserTypeName(49)},
        {26, GetUserTypeName(50)},    {21, GetUserTypeName(60)},    {22, GetUserTypeName(70)},
        {28, GetUserTypeName(80)},    {24, GetUserTypeName(100)},   {25, GetUserTypeName(200)},
        {5, GetUserTypeName(235)},    {23, GetUserTypeName(255)},   {0, GetUserTypeName(1)},
    };
    QImage img(520, 420, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(250, 252, 255));
    p.setPen(QColor(30, 50, 80));
    p.setFont(font(16, true));
    p.drawText(QRectF(0, 6, 520, 30), Qt::AlignCenter, QStringLiteral("图标说明"));
    p.setFont(font(13));
    for (int i = 0; i < rows.size(); ++i) {
        const int column = i / 10;
        const int line = i % 10;
        const QRectF icon(20 + column * 170, 48 + line * 36, 24, 24);
        drawRank(p, icon, ranks()[rows[i].rank], 0);
        p.setPen(QColor(30, 50, 80));
        p.drawText(QRectF(icon.right() + 8, icon.top(), 130, 24), Qt::AlignVCenter, rows[i].title);
    }
    return {img};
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

QList<QImage> emoticonFrames(int number)
{
    // A round face: its colour, eyes and mouth vary with the number; the
    // frames bounce it and close its eyes once.
    const QColor skin = QColor::fromHsv((40 + number * 23) % 360, 150, 250);
    QList<QImage> frames;
    for (int f = 0; f < 4; ++f) {
        QImage img(24, 24, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal lift = f == 1 ? -1.5 : (f == 3 ? 1.0 : 0.0);
        const QPointF centre(12, 12 + lift);
        QRadialGradient shade(centre - QPointF(3, 3), 13);
        shade.setColorAt(0, skin.lighter(130));
        shade.setColorAt(1, skin.darker(115));
        p.setBrush(shade);
        p.setPen(QPen(skin.darker(170), 1));
        p.drawEllipse(centre, 10.5, 10.5);
        p.setPen(QPen(QColor(60, 40, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
        const qreal eyeY = centre.y() - 3;
        if (f == 2) {
            p.drawLine(QPointF(7, eyeY), QPointF(10, eyeY));
            p.drawLine(QPointF(14, eyeY), QPointF(17, eyeY));
        } else {
            p.setBrush(QColor(60, 40, 30));
            p.drawEllipse(QPointF(8.5, eyeY), 1.2, 1.6 + (number % 3) * 0.3);
            p.drawEllipse(QPointF(15.5, eyeY), 1.2, 1.6 + (number % 3) * 0.3);
        }
        p.setBrush(Qt::NoBrush);
        const qreal smile = (number % 4) * 0.9 - 1.0 + (f == 1 ? 0.8 : 0.0);
        QPainterPath mouth;
        mouth.moveTo(7.5, centre.y() + 4);
        mouth.quadTo(12, centre.y() + 4 + smile * 2.5, 16.5, centre.y() + 4);
        p.drawPath(mouth);
        frames << img;
    }
    return frames;
}

} // namespace Pictures
