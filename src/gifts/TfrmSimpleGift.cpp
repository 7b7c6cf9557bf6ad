/*
 * Runs the quick-gift popup: four picture labels above four radio buttons in one exclusive group,
 * whose ids 0 to 3 index m_choices. collect fills the pictures and m_choices once, either at the
 * first showing after the catalogue has loaded or when catalogueLoaded arrives while the popup is
 * visible. Confirm writes the quantity and the ticked gift back to TGiftInfoManager and closes.
 * Losing activation closes without writing.
 */
#include "TfrmSimpleGift.h"

#include "AppPaths.h"
#include "GiftDialogRules.h"
#include "TGiftInfoManager.h"
#include "TGiftQuantityBox.h"

#include <algorithm>

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Left edges of the four pictures, 41 pixels apart; each radio button sits 7 pixels right of its
// picture.
constexpr int PictureLeft[TfrmSimpleGift::Choices] = {20, 61, 102, 143};

} // namespace

TfrmSimpleGift::TfrmSimpleGift(TGiftInfoManager& gifts)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_gifts(gifts)
{
    setObjectName(QStringLiteral("frmSimpleGift"));
    setFixedSize(195, 117);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(238, 248, 252));
    setPalette(colours);
    m_group = new QButtonGroup(this);
    for (int i = 0; i < Choices; ++i) {
        imgGift[i] = new QLabel(this);
        imgGift[i]->setGeometry(PictureLeft[i], 19, 30, 30);
        imgGift[i]->installEventFilter(this);
        rbGift[i] = new QRadioButton(this);
        rbGift[i]->setGeometry(PictureLeft[i] + 7, 60, 18, 16);
        m_group->addButton(rbGift[i], i);
    }
    // The first box starts ticked, so Confirm has a choice before any click.
    rbGift[0]->setChecked(true);
    auto* label = new QLabel(QStringLiteral("批量："), this);
    label->setGeometry(12, 88, 36, 20);
    cbbCount = new TGiftQuantityBox(GiftDialogQuantityPresets(), 8, this);
    cbbCount->setGeometry(48, 87, 70, 22);
    cbbCount->setEditText(QStringLiteral("1"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(126, 86, 56, 24);
    btnClose = new QToolButton(this);
    btnClose->setText(QStringLiteral("×"));
    btnClose->setAutoRaise(true);
    btnClose->setGeometry(177, 2, 16, 16);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSimpleGift::Confirm);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // Shown before the catalogue came: collected at the hand-over.
    connect(&m_gifts, &TGiftInfoManager::catalogueLoaded, this, [this] {
        // A catalogue that arrives while the popup is hidden, or after it has collected, changes
        // nothing; a hidden popup collects at its next showing instead.
        if (!m_collected && isVisible())
            collect();
    });
}

void TfrmSimpleGift::ShowAt(const QPoint& topLeft)
{
    move(topLeft);
    show();
    raise();
    activateWindow();
}

void TfrmSimpleGift::collect()
{
    // Collected once, from the catalogue as handed over; the pictures are
    // named by the plain number.
    m_collected = true;
    int shown = 0;
    for (const GiftEntry& gift : m_gifts.catalogue().entries()) {
        // Gifts that are not quick are skipped, and so is everything once four are shown; an
        // unfilled slot keeps id 0 and no picture.
        if (!gift.simple || shown == Choices)
            continue;
        m_choices[shown] = gift.id;
        imgGift[shown]->setPixmap(
            QPixmap(AppPaths::appPath(QStringLiteral("GiftItem/%1.bmp").arg(gift.id))));
        imgGift[shown]->setToolTip(gift.name);
        ++shown;
    }
}

void TfrmSimpleGift::Confirm()
{
    // The count is set first and in every case, even when the ticked slot is empty.
    m_gifts.SetQuickGiftCount(SimpleGiftQuantity(cbbCount->currentText()));
    // The first when none is ticked.
    const int ticked = std::max(0, m_group->checkedId());
    // An empty slot (id 0) leaves the current quick gift as it was.
    if (m_choices[ticked] != 0)
        m_gifts.SetQuickGiftID(m_choices[ticked]);
    close();
}

void TfrmSimpleGift::showEvent(QShowEvent* event)
{
    if (!m_collected && m_gifts.loaded())
        collect();
    QWidget::showEvent(event);
}

void TfrmSimpleGift::changeEvent(QEvent* event)
{
    // A click anywhere outside deactivates the popup and closes it; only a visible popup is
    // closed.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
    QWidget::changeEvent(event);
}

bool TfrmSimpleGift::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a picture ticks the box under it.
    if (event->type() == QEvent::MouseButtonPress) {
        // Pictures are matched by pointer, so only these four labels tick a box; the press is
        // still passed on.
        for (int i = 0; i < Choices; ++i) {
            if (watched == imgGift[i])
                rbGift[i]->setChecked(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}
