#include "TGiftIconList.h"

#include "GiftDialogRules.h"
#include "GiftPanelRules.h"
#include "ImageList.h"
#include "TItemHintWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor SelectedBackground(177, 225, 248);

// Draws the selected gift itself: its cell filled, the picture 8 right and
// 2 down of the cell's corner, the caption cut with an ellipsis under it.
class SelectedGiftDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!(option.state & QStyle::State_Selected))
            return QStyledItemDelegate::paint(painter, option, index);
        const QRect cell = option.rect;
        painter->fillRect(cell, SelectedBackground);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QSize size = option.decorationSize;
        painter->drawPixmap(cell.left() + 8, cell.top() + 2, icon.pixmap(size));
        const QRect label(cell.left() + 2, cell.top() + 2 + size.height(), cell.width() - 4,
                          cell.bottom() - cell.top() - 2 - size.height());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(
            label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextHideMnemonic,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, label.width()));
    }
};

} // namespace

TGiftIconList::TGiftIconList(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize({30, 30});
    setGridSize({43, 54});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setItemDelegate(new SelectedGiftDelegate(this));
    m_hint = new TItemHintWindow(this);
}

void TGiftIconList::Fill(const GiftCatalogue& gifts, const ImageList& pictures,
                         const std::function<bool(const GiftEntry&)>& keep)
{
    clear();
    const QList<GiftEntry>& entries = gifts.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const GiftEntry& entry = entries[i];
        if (!keep(entry))
            continue;
        auto* item = new QListWidgetItem(QIcon(pictures.pixmap(static_cast<int>(i))),
                                         GiftCaption(entry), this);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&entry)));
    }
}

const GiftEntry* TGiftIconList::gift(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? static_cast<const GiftEntry*>(entry->data(Qt::UserRole).value<const void*>())
                 : nullptr;
}

const GiftEntry* TGiftIconList::selectedGift() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : gift(row(selected.front()));
}

void TGiftIconList::mouseMoveEvent(QMouseEvent* event)
{
    const QListWidgetItem* over = itemAt(event->position().toPoint());
    m_hint->ShowHint(over ? GiftPriceHint(*gift(row(over))) : QString(),
                     event->globalPosition().toPoint());
    QListWidget::mouseMoveEvent(event);
}

bool TGiftIconList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        m_hint->HideHint();
    return QListWidget::viewportEvent(event);
}
