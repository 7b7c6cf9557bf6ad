/*
 * Shows the seal catalogue as five icon lists, one per seal type, and turns presses on them into
 * OnStampSeal. Each item keeps a pointer to its catalogue entry under Qt::UserRole and the entry's
 * catalogue position under UserRole + 1. The delegate draws the bitmap at that position, and
 * seal() reads the pointer back. The dialog filters every list's viewport to drive the shared hint
 * window and to emit the stamp with whatever SetTarget last stored, which is 0 and an empty
 * nickname before any call.
 */
#include "TfrmSeal.h"

#include "ImageList.h"
#include "PlainPress.h"
#include "SealCatalogue.h"
#include "SealRules.h"
#include "TItemHintWindow.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Draws a seal's bitmap at the item's left + 2 and top + 3, on the
// selection's colour when selected.
class SealDelegate : public QStyledItemDelegate
{
public:
    SealDelegate(const ImageList& bitmaps, QObject* parent)
        : QStyledItemDelegate(parent), m_bitmaps(bitmaps)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Only hovering is highlighted, with a lighter shade of the palette's highlight colour,
        // since the lists allow no selection.
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, option.palette.highlight().color().lighter(170));
        // The bitmap index is the catalogue position, not the row; e.g. catalogue entry 7 draws
        // bitmap 7 even when it is row 0 of its tab.
        m_bitmaps.draw(*painter, option.rect.left() + 2, option.rect.top() + 3,
                       index.data(Qt::UserRole + 1).toInt());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Matches the grid size set on each list, so every cell is 71 by 42.
        return {71, 42};
    }

private:
    const ImageList& m_bitmaps;
};

} // namespace

TfrmSeal::TfrmSeal(const SealCatalogue& seals, const ImageList& bitmaps, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSeal"));
    setWindowTitle(QStringLiteral("盖章"));
    setFixedSize(441, 253);
    pcSeal = new QTabWidget(this);
    const QStringList captions = SealTabCaptions();
    for (int tab = 0; tab < Tabs; ++tab) {
        auto* list = new QListWidget(pcSeal);
        list->setViewMode(QListView::IconMode);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setGridSize({71, 42});
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setMouseTracking(true);
        // Tracking on the viewport is what delivers the moves the hint and the hover highlight
        // need.
        list->viewport()->setMouseTracking(true);
        list->setItemDelegate(new SealDelegate(bitmaps, list));
        lvSeal[tab] = list;
        pcSeal->addTab(list, captions[tab]);
    }
    const QList<TSealItem>& items = seals.items();
    // Walking the catalogue in order keeps that order within each tab and gives each item its
    // catalogue position.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int tab = SealTabOf(items[i].SealType);
        if (tab < 0)
            continue; // on no tab
        auto* item = new QListWidgetItem(lvSeal[tab]);
        // The pointer points into the list that items() returns, so it stays usable only while
        // that list is neither destroyed nor reallocated.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&items[i])));
        item->setData(Qt::UserRole + 1, static_cast<int>(i));
    }
    FHintWindow = new TItemHintWindow(this);
    // Watched once every list exists.
    for (QListWidget* list : lvSeal)
        list->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcSeal);
}

void TfrmSeal::SetTarget(int32_t uid, const QString& nickName)
{
    m_target = uid;
    m_nickName = nickName;
}

const TSealItem* TfrmSeal::seal(int tab, int row) const
{
    // A tab outside 0 to 4, or a row with no item, gives nullptr.
    const QListWidgetItem* item = tab >= 0 && tab < Tabs ? lvSeal[tab]->item(row) : nullptr;
    return item ? static_cast<const TSealItem*>(item->data(Qt::UserRole).value<const void*>())
                : nullptr;
}

bool TfrmSeal::eventFilter(QObject* watched, QEvent* event)
{
    // Only a seal list's viewport is handled here; any other watched object goes to QDialog.
    for (int tab = 0; tab < Tabs; ++tab) {
        QListWidget* list = lvSeal[tab];
        if (watched != list->viewport())
            continue;
        const auto sealAt = [&](const QPoint& pos) -> const TSealItem* {
            const QListWidgetItem* item = list->itemAt(pos);
            return item ? seal(tab, list->row(item)) : nullptr;
        };
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const TSealItem* over = sealAt(mouse->position().toPoint());
            // Each move updates the hint with the seal under the pointer, or with an empty text
            // over a gap.
            FHintWindow->ShowHint(over ? SealHint(*over) : QString(),
                                  mouse->globalPosition().toPoint());
            break;
        }
        case QEvent::Leave:
            FHintWindow->HideHint();
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const TSealItem* pressed = sealAt(mouse->position().toPoint());
            // IsPlainLeftPress decides which presses count, and the dialog stays open after
            // emitting.
            if (pressed && IsPlainLeftPress(*mouse))
                emit OnStampSeal(m_target, pressed->Key, m_nickName);
            // Every press on the viewport is consumed, even off a seal or with another button, so
            // the list never receives it.
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
