/*
 * Builds one emoticon page. Each added face becomes a square thumbnail, kept in an image list at
 * the same index as its record. renderPage paints the grid and the current page's thumbnails once
 * into m_pagePicture. The drawing widget is driven through eventFilter: paints copy that picture
 * and add a frame around the hovered cell; mouse moves go to hover, which restarts the animated
 * preview and the name hint; a left release on a face emits chosen. Faces added after a ShowPage
 * appear only on the next ShowPage.
 */
#include "TframeEmotion.h"

#include "AppPaths.h"
#include "EmotionGrid.h"
#include "TItemHintWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor GridColour(0xD2, 0xD2, 0xD2);  // colour value 13816530
const QColor HoverColour(0x00, 0x80, 0xFF); // colour value 16744448
constexpr int PreviewScaleBelow = 32;       // faces smaller than this preview doubled

// Outlines one cell in the given colour with no fill; with a one-pixel pen, drawRect covers Cell +
// 1 pixels each way, so the frame reaches one pixel past the cell on the right and bottom.
void drawCellFrame(QPainter& painter, int index, const QColor& colour)
{
    const QRect cell = EmotionGrid::CellRect(index);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.x(), cell.y(), EmotionGrid::Cell, EmotionGrid::Cell);
}

} // namespace

QImage EmotionThumbnail(const QString& path)
{
    // Only the first frame is read, so an animated file yields its first picture.
    QImageReader reader(path);
    QImage first = reader.read();
    if (first.isNull())
        return {};
    // The square as wide as the frame; below a short frame it is see-through.
    const int side = first.width();
    // The conversion to ARGB32 comes before the copy, so any area outside the frame is filled
    // transparent and the scanline cast below sees one QRgb per pixel.
    QImage square = first.convertToFormat(QImage::Format_ARGB32).copy(0, 0, side, side);
    // A transparent corner needs no key: the picture is see-through already.
    const QRgb key = square.pixel(0, 0);
    if (qAlpha(key) != 0) {
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(square.scanLine(y));
            for (int x = 0; x < side; ++x) {
                // Only exact ARGB matches become 0; a pixel one shade away from the key stays
                // opaque.
                if (line[x] == key)
                    line[x] = 0;
            }
        }
    }
    // The square keeps its aspect when both sides go to FaceSide, so nothing is stretched.
    return square.scaled(EmotionGrid::FaceSide, EmotionGrid::FaceSide, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
}

TframeEmotion::TframeEmotion(const QString& folder, TItemHintWindow* hint, QWidget* parent)
    : QWidget(parent), m_folder(folder), m_hint(hint)
{
    pnlDraw = new QWidget(this);
    pnlDraw->setObjectName(QStringLiteral("pnlDraw"));
    pnlDraw->setFixedSize(EmotionGrid::Width, EmotionGrid::Height);
    // Tracking delivers MouseMove without a pressed button, which hover needs.
    pnlDraw->setMouseTracking(true);
    // paintArea covers the whole area with the cached page picture, so Qt skips erasing the
    // background.
    pnlDraw->setAttribute(Qt::WA_OpaquePaintEvent);
    // The page, not pnlDraw, handles the drawing area's paint, mouse and leave events in
    // eventFilter.
    pnlDraw->installEventFilter(this);
    pnlPreview = new QLabel(pnlDraw);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setAlignment(Qt::AlignCenter);
    pnlPreview->setStyleSheet(
        QStringLiteral("QLabel { background: white; border: 1px solid #0080FF; }"));
    // Moves over the preview still reach pnlDraw, so hovering goes on under the panel.
    pnlPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlPreview->hide();
    // One movie is reused for every preview; hover swaps its file.
    m_movie = new QMovie(this);
    pnlPreview->setMovie(m_movie);

    lblPages = new QLabel(this);
    btnPrior = new QPushButton(QStringLiteral("上页"), this);
    btnNext = new QPushButton(QStringLiteral("下页"), this);
    // ShowPage clamps the result and also disables the button at each end.
    connect(btnPrior, &QPushButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(m_page + 1); });
    auto* paging = new QHBoxLayout;
    paging->addStretch();
    paging->addWidget(lblPages);
    paging->addWidget(btnPrior);
    paging->addWidget(btnNext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(pnlDraw);
    layout->addLayout(paging);
}

bool TframeEmotion::AddFace(const TEmotionFace& face)
{
    const QImage picture = EmotionThumbnail(AppPaths::resolve(m_folder, face.file));
    if (picture.isNull())
        return false;
    // Face and picture are appended together, so a face's index in m_faces is its image's index in
    // m_pictures, which renderPage relies on. Nothing is redrawn here; new faces show only after
    // ShowPage.
    m_faces.append(face);
    m_pictures.add(QPixmap::fromImage(picture));
    return true;
}

void TframeEmotion::LayoutPages()
{
    ShowPage(0);
}

void TframeEmotion::ShowPage(int page)
{
    const int last = EmotionGrid::PageCount(faceCount()) - 1;
    // Example: with 3 pages, ShowPage(5) shows page 2 and ShowPage(-1) shows page 0.
    m_page = std::clamp(page, 0, last);
    lblPages->setText(EmotionGrid::PagesText(m_page, faceCount()));
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page < last);
    hidePreview();
    // The hover is reset directly rather than through hover(), since the full update below
    // repaints every cell anyway.
    m_hovered = -1;
    renderPage();
    pnlDraw->update();
}

void TframeEmotion::renderPage()
{
    // Rebuilt at pnlDraw's size on each page change; paints only copy it.
    m_pagePicture = QPixmap(pnlDraw->size());
    m_pagePicture.fill(Qt::white);
    QPainter painter(&m_pagePicture);
    painter.setPen(GridColour);
    // Columns + 1 vertical and Rows + 1 horizontal lines close the grid on all sides.
    for (int column = 0; column <= EmotionGrid::Columns; ++column)
        painter.drawLine(column * EmotionGrid::Cell, 0, column * EmotionGrid::Cell,
                         EmotionGrid::Rows * EmotionGrid::Cell);
    for (int row = 0; row <= EmotionGrid::Rows; ++row)
        painter.drawLine(0, row * EmotionGrid::Cell, EmotionGrid::Columns * EmotionGrid::Cell,
                         row * EmotionGrid::Cell);
    // Example: on page 2 the faces run from 2 × PerPage up to the next page's first index, or to
    // faceCount on the last page. CellRect takes the overall index, as IndexAt and hover do.
    const int first = m_page * EmotionGrid::PerPage;
    const int end = std::min(faceCount(), first + EmotionGrid::PerPage);
    for (int index = first; index < end; ++index) {
        const QRect cell = EmotionGrid::CellRect(index);
        m_pictures.draw(painter, cell.x() + EmotionGrid::Inset, cell.y() + EmotionGrid::Inset,
                        index);
    }
}

void TframeEmotion::paintArea()
{
    QPainter painter(pnlDraw);
    painter.drawPixmap(0, 0, m_pagePicture);
    // The hover frame is drawn over the cached picture on each paint, so moving it needs no
    // rebuild.
    if (m_hovered >= 0)
        drawCellFrame(painter, m_hovered, HoverColour);
}

void TframeEmotion::hidePreview()
{
    m_movie->stop();
    pnlPreview->hide();
}

void TframeEmotion::ClearHover()
{
    hover(-1, {});
}

void TframeEmotion::hover(int index, const QPoint& globalPos)
{
    // Repeated moves within one cell return here, so the movie is not restarted on every mouse
    // move.
    if (index == m_hovered)
        return;
    // Only the two cells whose frames change are painted again.
    for (const int cell : {m_hovered, index}) {
        if (cell >= 0)
            pnlDraw->update(EmotionGrid::CellRect(cell).adjusted(0, 0, 1, 1));
    }
    // An index past the last face, such as an empty cell on the last page, is still stored and
    // framed; previewed() then reports -1.
    m_hovered = index;
    if (index < 0 || index >= faceCount()) {
        hidePreview();
        m_hint->HideHint();
        return;
    }
    const TEmotionFace& face = m_faces[index];
    // The movie is stopped before its file changes; the frame size is then read from the new file.
    m_movie->stop();
    m_movie->setFileName(AppPaths::resolve(m_folder, face.file));
    QSize side = m_movie->frameRect().size();
    // The frame rectangle can be empty before a frame is decoded, so the first frame is loaded to
    // get the size.
    if (side.isEmpty()) {
        m_movie->jumpToFrame(0);
        side = m_movie->currentImage().size();
    }
    // Example: a 24 × 24 face previews at 48 × 48, but 24 × 40 stays as it is, because both sides
    // must be under 32.
    if (side.width() < PreviewScaleBelow && side.height() < PreviewScaleBelow)
        side *= 2;
    m_movie->setScaledSize(side);
    // The panel is eight pixels larger than the movie, leaving room for its border around the
    // picture.
    pnlPreview->setFixedSize(side + QSize(8, 8));
    // The preview goes to the edge chosen for the hovered column; Keep leaves it where the last
    // preview stood.
    switch (EmotionGrid::PreviewSideFor(EmotionGrid::ColumnOf(index))) {
    case EmotionGrid::PreviewSide::Right:
        pnlPreview->move(pnlDraw->width() - pnlPreview->width(), 0);
        break;
    case EmotionGrid::PreviewSide::Left:
        pnlPreview->move(0, 0);
        break;
    case EmotionGrid::PreviewSide::Keep:
        break;
    }
    m_movie->start();
    pnlPreview->show();
    m_hint->ShowHint(face.name, globalPos);
}

bool TframeEmotion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pnlDraw)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        paintArea();
        return true;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position maps to an overall face index through the current page.
        hover(EmotionGrid::IndexAt(mouse->position().toPoint(), m_page),
              mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::Leave:
        ClearHover();
        // Returning false lets Leave go on to pnlDraw's own handling.
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a release over a face chooses; a release over an empty cell or outside the grid
        // does nothing.
        if (mouse->button() == Qt::LeftButton && previewed() >= 0) {
            // A copy, so the signal's reference arguments stay valid whatever the connected slots
            // do.
            const TEmotionFace face = m_faces[previewed()];
            emit chosen(face.file, face.tab);
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
