#include "TGiftPanel.h"

#include "GiftPanelRules.h"
#include "ImageList.h"
#include "PlainPress.h"
#include "TItemHintWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int Groups = 6;

QLabel* link(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return label;
}

QLabel* red(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setStyleSheet(QStringLiteral("color: #FF0000;"));
    return label;
}

} // namespace

TGiftPanel::TGiftPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlGift"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    pcGift = new QTabWidget(this);
    // Six narrow tabs side by side, as wide as the column allows.
    pcGift->setUsesScrollButtons(false);
    pcGift->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 6px; min-width: 26px; }"));
    const QStringList captions = GiftTabCaptions();
    for (int group = 0; group < Groups; ++group) {
        auto* list = new QListWidget(pcGift);
        list->setViewMode(QListView::IconMode);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setIconSize({30, 30});
        list->setGridSize({43, 54});
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setWordWrap(false);
        list->setMouseTracking(true);
        list->viewport()->setMouseTracking(true);
        lvGift[group] = list;
        pcGift->addTab(list, captions[group]);
    }

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("pnlGiftValue"));
    strip->setProperty("skin", QStringLiteral("panel_giftvalue"));
    strip->setFixedHeight(60);
    cbbReceiver = new QComboBox(strip);
    cbbReceiver->setFixedWidth(110);
    cbbCount = new TGiftQuantityBox(GiftQuantityPresets(), 12, strip);
    cbbCount->setFixedWidth(65);
    cbbCount->setCurrentIndex(-1);
    cbbCount->setEditText(QString());
    lblScore = new QLabel(QStringLiteral("0"), strip);
    lblGold = new QLabel(QStringLiteral("0"), strip);
    lblExchange = link(QStringLiteral("积分兑换"), strip);
    lblMyGift = link(QStringLiteral("消费明细"), strip);
    connect(lblExchange, &QLabel::linkActivated, this, &TGiftPanel::OnExchange);
    connect(lblMyGift, &QLabel::linkActivated, this, &TGiftPanel::OnMyGift);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(1);
    grid->addWidget(red(QStringLiteral("赠与"), strip), 0, 0);
    grid->addWidget(cbbReceiver, 0, 1);
    grid->addWidget(red(QStringLiteral("数量"), strip), 0, 2);
    grid->addWidget(cbbCount, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("积分："), strip), 1, 0);
    grid->addWidget(lblScore, 1, 1);
    grid->addWidget(lblExchange, 1, 3);
    grid->addWidget(red(QStringLiteral("金币："), strip), 2, 0);
    grid->addWidget(lblGold, 2, 1);
    grid->addWidget(lblMyGift, 2, 3);
    grid->setColumnStretch(1, 1);

    FHintWindow = new TItemHintWindow(this);

    // The caption bar with its roll button: the user may roll the shop up.
    auto* caption = new QFrame(this);
    caption->setFixedHeight(CaptionHeight);
    caption->setStyleSheet(QStringLiteral("background: #dfe8f1;"));
    btnRoll = new QToolButton(caption);
    btnRoll->setAutoRaise(true);
    btnRoll->setArrowType(Qt::UpArrow);
    btnRoll->setFixedSize(CaptionHeight - 2, CaptionHeight - 2);
    auto* captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(4, 0, 1, 0);
    captionRow->addWidget(new QLabel(QStringLiteral("礼物"), caption), 1);
    captionRow->addWidget(btnRoll);
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pcGift, 1);
    body->addWidget(strip);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(m_body, 1);
    setFixedHeight(PanelHeight);
    connect(btnRoll, &QToolButton::clicked, this, [this] { SetRolledUp(!rolledUp()); });
    // The box takes the keys (its editor is its focus proxy): it is watched.
    for (QListWidget* list : lvGift)
        list->viewport()->installEventFilter(this);
}

void TGiftPanel::LoadGifts(const GiftCatalogue& gifts, const ImageList& pictures)
{
    pcGift->setCurrentIndex(0);
    for (QListWidget* list : lvGift)
        list->clear();
    const QList<GiftEntry>& entries = gifts.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const GiftEntry& gift = entries[i];
        if (gift.groupId < 1 || gift.groupId > Groups)
            continue; // on no tab
        auto* item = new QListWidgetItem(QIcon(pictures.pixmap(static_cast<int>(i))),
                                         GiftCaption(gift), lvGift[gift.groupId - 1]);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&gift)));
    }
}

bool TGiftPanel::rolledUp() const
{
    return m_body->isHidden();
}

void TGiftPanel::SetRolledUp(bool rolledUp)
{
    m_body->setHidden(rolledUp);
    btnRoll->setArrowType(rolledUp ? Qt::DownArrow : Qt::UpArrow);
    setFixedHeight(rolledUp ? CaptionHeight : PanelHeight);
}

void TGiftPanel::AddReceiver(int32_t uid, const QString& nickName)
{
    const QString id = QString::number(uid);
    if (!m_receivers.contains(id)) {
        m_receivers << id;
        cbbReceiver->addItem(nickName);
    }
    cbbReceiver->setCurrentIndex(static_cast<int>(m_receivers.indexOf(id)));
}

void TGiftPanel::RenameReceiver(int32_t uid, const QString& nickName)
{
    const qsizetype index = m_receivers.indexOf(QString::number(uid));
    if (index >= 0)
        cbbReceiver->setItemText(static_cast<int>(index), nickName);
}

void TGiftPanel::RemoveReceiver(int32_t uid)
{
    const qsizetype index = m_receivers.indexOf(QString::number(uid));
    if (index < 0)
        return;
    if (cbbReceiver->currentIndex() == index)
        cbbReceiver->setCurrentIndex(-1);
    m_receivers.removeAt(index);
    cbbReceiver->removeItem(static_cast<int>(index));
}

int32_t TGiftPanel::receiver() const
{
    const int index = cbbReceiver->currentIndex();
    return index >= 0 && index < m_receivers.size() ? m_receivers[index].toInt() : 0;
}

void TGiftPanel::SetBalance(int32_t gold, int32_t score)
{
    lblGold->setText(QString::number(gold));
    lblScore->setText(QString::number(score));
}

void TGiftPanel::GiftClicked(const GiftEntry& gift)
{
    if (gift.giftType == GiftKindGroup) {
        emit OnGiveGroupGift();
        return;
    }
    const int index = cbbReceiver->currentIndex();
    if (index < 0 || index >= m_receivers.size())
        return; // no receiver: nothing, and nothing said
    const int32_t uid = m_receivers[index].toInt();
    if (gift.giftType == GiftKindCheque) {
        emit OnGiveEventSpecial(uid, cbbReceiver->itemText(index), &gift);
        return;
    }
    const int32_t quantity = GiftQuantity(cbbCount->currentText());
    if (quantity > 0)
        emit OnGiveGift(uid, gift.id, quantity);
    cbbCount->setEditText(QStringLiteral("1"));
}

const GiftEntry* TGiftPanel::entryAt(QListWidget* list, const QPoint& pos) const
{
    const QListWidgetItem* item = list->itemAt(pos);
    return item ? static_cast<const GiftEntry*>(item->data(Qt::UserRole).value<const void*>())
                : nullptr;
}

bool TGiftPanel::eventFilter(QObject* watched, QEvent* event)
{
    for (QListWidget* list : lvGift) {
        if (watched != list->viewport())
            continue;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const GiftEntry* gift = entryAt(list, mouse->position().toPoint());
            // No text, no hint: over empty space it hides.
            FHintWindow->ShowHint(gift ? GiftHint(*gift) : QString(),
                                  mouse->globalPosition().toPoint());
            break;
        }
        case QEvent::Leave:
            FHintWindow->HideHint();
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!IsPlainLeftPress(*mouse))
                return true;
            if (const GiftEntry* gift = entryAt(list, mouse->position().toPoint()))
                GiftClicked(*gift);
            return true;
        }
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
