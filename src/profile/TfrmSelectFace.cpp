/*
 * Draws all pages of the face list once into one tall pixmap. Only the current page's strip of it
 * is painted into pnlDraw, with a frame on the hovered cell. Mouse moves on pnlDraw set the
 * hovered index. A left release picks that index, closes the picker and calls the receiver stored
 * by the last ShowAt, if its owner still exists. One instance is shared through SharedFacePicker,
 * so each ShowAt replaces the previous owner and receiver.
 */
#include "TfrmSelectFace.h"

#include "ChooserWindow.h"
#include "FaceGrid.h"
#include "ImageList.h"
#include "TgSkarn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor GridColour(0xFF, 0x00, 0x00);  // colour value 255
const QColor HoverColour(0x00, 0x80, 0xFF); // colour value 16744448

} // namespace

TfrmSelectFace::TfrmSelectFace(const ImageList& faces, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_faces(faces.count())
{
    setObjectName(QStringLiteral("frmSelectFace"));
    setWindowTitle(QStringLiteral("选择头像"));
    pnlDraw = new QWidget(this);
    pnlDraw->setFixedSize(FaceGrid::Width, FaceGrid::Height);
    pnlDraw->setMouseTracking(true);
    pnlDraw->installEventFilter(this);
    lblPages = new QLabel(this);
    btnPrior = new QPushButton(QStringLiteral("上页"), this);
    btnNext = new QPushButton(QStringLiteral("下页"), this);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblPages);
    buttons->addStretch();
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnlDraw);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // Every page drawn once, the grid over the faces.
    const int pages = FaceGrid::PageCount(m_faces);
    // Page p starts at row p × 206: face 57 is on page 1 at column 7, row 0, so it is drawn at
    // (287, 206).
    m_pages = QPixmap(FaceGrid::Width, FaceGrid::Height * pages);
    m_pages.fill(Qt::white);
    QPainter painter(&m_pages);
    for (int index = 0; index < m_faces; ++index) {
        const QRect cell = FaceGrid::CellRect(index);
        faces.draw(painter, cell.x(), cell.y() + FaceGrid::Height * (index / FaceGrid::PerPage),
                   index);
    }
    // The grid is drawn after the faces so its lines stay over them. Columns + 1 and Rows + 1
    // lines close every cell, the last at x = 410 and y = 205, inside the 411 × 206 page.
    painter.setPen(GridColour);
    for (int page = 0; page < pages; ++page) {
        const int top = page * FaceGrid::Height;
        for (int column = 0; column <= FaceGrid::Columns; ++column)
            painter.drawLine(column * FaceGrid::Cell, top, column * FaceGrid::Cell,
                             top + FaceGrid::Rows * FaceGrid::Cell);
        for (int row = 0; row <= FaceGrid::Rows; ++row)
            painter.drawLine(0, top + row * FaceGrid::Cell, FaceGrid::Columns * FaceGrid::Cell,
                             top + row * FaceGrid::Cell);
    }

    connect(btnPrior, &QPushButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(m_page + 1); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    ShowPage(0);
}

void TfrmSelectFace::ShowAt(const QPoint& point, QObject* owner, Receiver onChosen)
{
    m_owner = owner;
    // Each call replaces the previous owner and receiver, so the picker answers only the latest
    // caller.
    m_onChosen = std::move(onChosen);
    ShowChooserAt(*this, point);
}

void TfrmSelectFace::ShowPage(int page)
{
    const int last = FaceGrid::PageCount(m_faces) - 1;
    // Out-of-range pages are clamped: with 120 faces there are 3 pages, and ShowPage(5) shows page
    // index 2.
    m_page = std::clamp(page, 0, last);
    lblPages->setText(FaceGrid::PagesText(m_page, m_faces));
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page < last);
    // The hover belonged to a cell of the old page, so it is dropped.
    m_hovered = -1;
    pnlDraw->update();
}

void TfrmSelectFace::hover(int index)
{
    if (index == m_hovered)
        return;
    // Only the two cells whose frames change are painted again.
    for (const int cell : {m_hovered, index}) {
        if (cell >= 0)
            pnlDraw->update(FaceGrid::CellRect(cell).adjusted(0, 0, 1, 1));
    }
    m_hovered = index;
}

void TfrmSelectFace::choose()
{
    // Taken first: the owner may show the picker again from its callback.
    const QPointer<QObject> owner = m_owner;
    const Receiver onChosen = m_onChosen;
    // A cell without a face chooses nothing.
    const int face = m_hovered < m_faces ? m_hovered : -1;
    close();
    if (owner && onChosen)
        onChosen(face);
}

bool TfrmSelectFace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pnlDraw)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(pnlDraw);
        // Copies the current page's 206-pixel strip from the tall pixmap.
        painter.drawPixmap(0, 0, m_pages, 0, m_page * FaceGrid::Height, FaceGrid::Width,
                           FaceGrid::Height);
        if (m_hovered >= 0) {
            painter.setPen(HoverColour);
            painter.drawRect(FaceGrid::CellRect(m_hovered));
        }
        return true;
    }
    case QEvent::MouseMove:
        hover(FaceGrid::IndexAt(static_cast<QMouseEvent*>(event)->position().toPoint(), m_page));
        return true;
    case QEvent::Leave:
        hover(-1);
        // Not consumed, so the event still reaches the panel.
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The hover is taken from the release point, so a click with no move before it still picks
        // the cell under it.
        hover(FaceGrid::IndexAt(mouse->position().toPoint(), m_page));
        choose();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrmSelectFace::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void TfrmSelectFace::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

TfrmSelectFace& SharedFacePicker(TgSkarn& data)
{
    // Made from the face list on the first call and kept by data, so later calls return the same
    // picker, still on its last page.
    if (!data.facePicker)
        data.facePicker = std::make_unique<TfrmSelectFace>(data.FaceList);
    return static_cast<TfrmSelectFace&>(*data.facePicker);
}
