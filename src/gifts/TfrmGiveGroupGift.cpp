/*
 * Builds the group-gift dialog: a four-column user list painted by RowDelegate, four filter boxes,
 * the kind, gift and quantity choices, a price and total readout, and a 250 ms animation timer.
 * SetUsers fills m_rows and the tree items in the same order, so a row index means the same user
 * in both; RemoveUser, ToggleRow, checkBoxRect and the delegate all rely on this. The tick state
 * lives in each Row's checked text, not in the tree items, and the filters, check-box clicks and
 * Send all read or write it there. Send emits one OnGiveGroupGift for each number GroupGiftSends
 * returns.
 */
#include "TfrmGiveGroupGift.h"

#include "AppPaths.h"
#include "GiftDialogRules.h"
#include "GiftPanelRules.h"
#include "ImageList.h"
#include "PlainPress.h"
#include "TGiftInfoManager.h"
#include "TGiftQuantityBox.h"
#include "Vocabulary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column order matches the widths 20, 20, 105 and 70 set in the constructor.
enum Column
{
    CheckColumn,
    PictureColumn,
    NameColumn,
    NumberColumn
};

const QColor OddRow(234, 234, 234);
const QColor SelectedRow(177, 225, 248);
const QColor HiddenText(2, 154, 55);

// Ticks are kept as the texts "true" and "false"; an empty text, as left by SetUsers, counts as
// unticked.
bool isTicked(const QString& cell)
{
    return cell.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QColor textColour(const TUserListItem& user)
{
    // Hidden takes precedence over type. Otherwise types 30 and up are red except 70, so 29 and 70
    // are black and 30 is red.
    if (user.Hidden)
        return HiddenText;
    return user.UserType >= 30 && user.UserType != 70 ? Qt::red : Qt::black;
}

// Paints the rows: stripes, the selection, the check box, the picture and
// the texts in the user's colour.
class RowDelegate : public QStyledItemDelegate
{
public:
    // The images pointer is held by reference to the dialog's m_images, so a later SetUsers
    // changes the list the delegate draws from. Until then the pointer is null and pictures are
    // skipped.
    RowDelegate(TfrmGiveGroupGift& dialog, const ImageList*& images)
        : QStyledItemDelegate(&dialog), m_dialog(dialog), m_images(images)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int rowIndex = index.row();
        // Skips a tree item that has no matching row.
        if (rowIndex >= m_dialog.rows().size())
            return;
        const TfrmGiveGroupGift::Row& row = m_dialog.rows()[rowIndex];
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? SelectedRow : (rowIndex % 2 ? OddRow : QColor(Qt::white)));
        switch (index.column()) {
        case CheckColumn: {
            QStyleOptionButton box;
            // The same rectangle drives the hit test in eventFilter, so the drawn box and the
            // clickable area agree.
            box.rect = m_dialog.checkBoxRect(rowIndex);
            box.state = QStyle::State_Enabled |
                        (isTicked(row.checked) ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
            break;
        }
        case PictureColumn:
            if (m_images)
                m_images->draw(*painter, option.rect.left() + 2, option.rect.top() + 4,
                               row.picture);
            break;
        default: {
            const QString text =
                index.column() == NameColumn ? row.user.NickName : QString::number(row.user.UserID);
            const QRect cell = option.rect.adjusted(2, 0, -2, 0);
            painter->setPen(textColour(row.user));
            painter->setFont(option.font);
            // Text too wide for the cell, minus two pixels on each side, is cut off with an
            // ellipsis.
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
        }
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows are at least 24 pixels tall, whatever size the style suggests.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo({0, 24});
    }

private:
    TfrmGiveGroupGift& m_dialog;
    const ImageList*& m_images;
};

} // namespace

TfrmGiveGroupGift::TfrmGiveGroupGift(const TGiftInfoManager& gifts, QWidget* parent)
    : QDialog(parent), m_gifts(gifts)
{
    setObjectName(QStringLiteral("frmGiveGroupGift"));
    setWindowTitle(QStringLiteral("群刷道具"));
    setFixedSize(453, 444);

    lvUser = new QTreeWidget(this);
    lvUser->setColumnCount(4);
    lvUser->setHeaderHidden(true);
    lvUser->setRootIsDecorated(false);
    lvUser->setUniformRowHeights(true);
    lvUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUser->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvUser->header()->setStretchLastSection(false);
    const int widths[] = {20, 20, 105, 70};
    for (int column = 0; column < 4; ++column)
        lvUser->setColumnWidth(column, widths[column]);
    lvUser->setItemDelegate(new RowDelegate(*this, m_images));
    // Presses on the list are watched so they can toggle ticks; see eventFilter.
    lvUser->viewport()->installEventFilter(this);
    // The fixed width is the four column widths plus 22 pixels.
    lvUser->setFixedWidth(20 + 20 + 105 + 70 + 22);

    cbAll = new QCheckBox(QStringLiteral("全选"), this);
    cbHost = new QCheckBox(QStringLiteral("主持"), this);
    cbManager = new QCheckBox(QStringLiteral("管理"), this);
    cbVip = new QCheckBox(QStringLiteral("VIP以上"), this);
    for (QCheckBox* filter : {cbAll, cbHost, cbManager, cbVip})
        connect(filter, &QCheckBox::clicked, this, &TfrmGiveGroupGift::ApplyFilters);

    cbbKind = new QComboBox(this);
    cbbGift = new QComboBox(this);
    // Starts without presets; SetUsers loads GroupGiftQuantityPresets.
    cbbCount = new TGiftQuantityBox({}, 8, this);
    imgGift = new QLabel(this);
    imgGift->setFixedSize(30, 30);
    lblName = new QLabel(this);
    lblPrice = new QLabel(this);
    lblTotal = new QLabel(QStringLiteral("0"), this);
    lblSelected = new QLabel(this);
    btnSend = new QPushButton(QStringLiteral("发送"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    tmrAnimate = new QTimer(this);
    tmrAnimate->setInterval(250);

    auto* filters = new QHBoxLayout;
    for (QCheckBox* filter : {cbAll, cbHost, cbManager, cbVip})
        filters->addWidget(filter);
    filters->addStretch(1);
    auto* box = new QGridLayout;
    box->addWidget(new QLabel(QStringLiteral("类型："), this), 0, 0);
    box->addWidget(cbbKind, 0, 1);
    box->addWidget(new QLabel(QStringLiteral("道具："), this), 1, 0);
    box->addWidget(cbbGift, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("数量："), this), 2, 0);
    box->addWidget(cbbCount, 2, 1);
    box->addWidget(imgGift, 3, 1, Qt::AlignLeft);
    box->addWidget(new QLabel(QStringLiteral("名称："), this), 4, 0);
    box->addWidget(lblName, 4, 1);
    box->addWidget(new QLabel(QStringLiteral("价格："), this), 5, 0);
    box->addWidget(lblPrice, 5, 1);
    box->addWidget(new QLabel(QStringLiteral("总额："), this), 6, 0);
    box->addWidget(lblTotal, 6, 1);
    box->setRowStretch(7, 1);
    box->addWidget(lblSelected, 8, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    auto* right = new QVBoxLayout;
    right->addLayout(box, 1);
    right->addLayout(buttons);
    auto* columns = new QHBoxLayout;
    columns->addWidget(lvUser);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(filters);

    connect(cbbKind, &QComboBox::currentIndexChanged, this, &TfrmGiveGroupGift::kindChanged);
    connect(cbbGift, &QComboBox::currentIndexChanged, this, &TfrmGiveGroupGift::giftChanged);
    // Every change of the quantity, typed or chosen, updates the total.
    connect(cbbCount, &QComboBox::editTextChanged, this, &TfrmGiveGroupGift::showTotal);
    connect(btnSend, &QPushButton::clicked, this, &TfrmGiveGroupGift::Send);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(tmrAnimate, &QTimer::timeout, this, &TfrmGiveGroupGift::Animate);
}

void TfrmGiveGroupGift::SetUsers(const ImageList& images, const QList<TUserListItem>& users,
                                 int64_t gold)
{
    // Only a pointer to images is kept, so they must outlive the dialog's use of them.
    m_images = &images;
    {
        // Signals are blocked while the kinds are cleared and refilled. The refill quietly makes
        // index 0 current, so setCurrentIndex(0) changes nothing and kindChanged is called
        // directly.
        const QSignalBlocker blocker(cbbKind);
        cbbKind->clear();
        cbbKind->addItems(GiftTabCaptions());
    }
    cbbKind->setCurrentIndex(0);
    kindChanged(0);
    cbbCount->clear();
    cbbCount->addItems(GroupGiftQuantityPresets());
    // Putting the first preset into the edit fires editTextChanged, and through it showTotal.
    cbbCount->setCurrentIndex(0);
    m_userMoney = gold;

    // Rows run from the largest sort key down; equal keys keep their order.
    m_rows.clear();
    for (const TUserListItem& user : users)
        m_rows.append({user, QString(), user.Icons[0].Current});
    // Example: sort keys 5, 9, 5 give 9 first, then the two 5s in their incoming order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row& a, const Row& b) { return a.user.SortKey > b.user.SortKey; });
    lvUser->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_rows.size());
    // Tree items are made in m_rows order, so index i is the same user in both.
    for (const Row& row : std::as_const(m_rows))
        items << new QTreeWidgetItem(
            {QString(), QString(), row.user.NickName, QString::number(row.user.UserID)});
    lvUser->addTopLevelItems(items);

    lblSelected->setText(QStringLiteral("您已经选中：0 人"));
    lblTotal->setText(QStringLiteral("0"));
    // setChecked does not emit clicked, so ApplyFilters does not run and every row stays unticked.
    for (QCheckBox* filter : {cbAll, cbHost, cbManager, cbVip})
        filter->setChecked(false);
}

void TfrmGiveGroupGift::RemoveUser(int32_t uid)
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [uid](const Row& row) { return row.user.UserID == uid; });
    if (found == m_rows.cend())
        return;
    // The same index is removed from m_rows and from the tree, keeping them parallel, and the item
    // taken out is deleted.
    const int index = static_cast<int>(found - m_rows.cbegin());
    m_rows.removeAt(index);
    delete lvUser->takeTopLevelItem(index);
    showCount();
    showTotal();
}

const GiftEntry* TfrmGiveGroupGift::gift() const
{
    const int index = cbbGift->currentIndex();
    // Index -1, as when a kind has no gifts, yields no gift.
    return index >= 0 && index < m_giftChoices.size() ? m_giftChoices[index] : nullptr;
}

void TfrmGiveGroupGift::kindChanged(int kind)
{
    // Priced gifts of the kind's group; cheques and group gifts are never
    // sent this way.
    m_giftChoices.clear();
    for (const GiftEntry& entry : m_gifts.catalogue().entries()) {
        // Combo index k picks group k + 1, so index 0 is group 1 and index 2 is group 3; entries
        // with a value of 0 or less are left out.
        if (entry.groupId == kind + 1 && entry.value > 0 && entry.giftType != GiftKindCheque &&
            entry.giftType != GiftKindGroup)
            m_giftChoices << &entry;
    }
    {
        const QSignalBlocker blocker(cbbGift);
        cbbGift->clear();
        for (const GiftEntry* entry : std::as_const(m_giftChoices))
            cbbGift->addItem(entry->name);
    }
    // The index is -1 when the kind has no gifts, so gift() returns null and giftChanged clears
    // the readout.
    cbbGift->setCurrentIndex(m_giftChoices.isEmpty() ? -1 : 0);
    giftChanged(cbbGift->currentIndex());
}

void TfrmGiveGroupGift::giftChanged(int)
{
    const GiftEntry* chosen = gift();
    if (!chosen) {
        lblName->clear();
        lblPrice->clear();
        imgGift->clear();
        return;
    }
    lblName->setText(chosen->name);
    lblPrice->setText(QString::number(chosen->value));
    // The picture named by the plain number; the catalogue's own (a
    // placeholder when missing) otherwise.
    QPixmap picture(AppPaths::appPath(QStringLiteral("GiftItem/%1.bmp").arg(chosen->id)));
    // The entry's position in the catalogue, found by pointer difference, is its index in
    // Pictures. This works because m_giftChoices points into the catalogue's own entries.
    if (picture.isNull())
        picture = m_gifts.Pictures().pixmap(
            static_cast<int>(chosen - m_gifts.catalogue().entries().constData()));
    imgGift->setPixmap(picture);
    showTotal();
}

int TfrmGiveGroupGift::tickedCount() const
{
    return static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row& row) {
        return row.checked == QLatin1String("true");
    }));
}

void TfrmGiveGroupGift::showCount()
{
    lblSelected->setText(QStringLiteral("您已经选中：%1人").arg(tickedCount()));
}

void TfrmGiveGroupGift::showTotal()
{
    // With no gift chosen, the total keeps its last text.
    if (const GiftEntry* chosen = gift())
        lblTotal->setText(
            QString::number(GroupGiftTotal(cbbCount->currentText(), chosen->value, tickedCount())));
}

void TfrmGiveGroupGift::ApplyFilters()
{
    const GroupGiftFilters filters{cbAll->isChecked(), cbHost->isChecked(), cbManager->isChecked(),
                                   cbVip->isChecked()};
    // Every row is recomputed from the four filters, so ticks set by hand are overwritten.
    for (Row& row : m_rows) {
        const GroupGiftUser user{row.user.UserID, row.user.UserType, row.user.UserLevel};
        row.checked =
            GroupGiftTicks(user, filters) ? QStringLiteral("true") : QStringLiteral("false");
    }
    lvUser->viewport()->update();
    showCount();
    showTotal();
}

void TfrmGiveGroupGift::ToggleRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QString& cell = m_rows[row].checked;
    // An empty text is not "true", so the first toggle of a fresh row ticks it.
    cell = cell == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
    // Only that row's rectangle is repainted.
    lvUser->viewport()->update(lvUser->visualItemRect(lvUser->topLevelItem(row)));
    showCount();
    showTotal();
}

QRect TfrmGiveGroupGift::checkBoxRect(int row) const
{
    const QTreeWidgetItem* item = lvUser->topLevelItem(row);
    if (!item)
        return {};
    const QRect line = lvUser->visualItemRect(item);
    const int side = lvUser->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The box is centred in the 20-pixel check column, which starts 2 pixels in. With a 13-pixel
    // indicator and a 24-pixel row, left and top both come out at +5.
    const int left = line.left() + 2 + (20 - side) / 2;
    return {left, line.top() + (line.height() - side) / 2, side, side};
}

void TfrmGiveGroupGift::Animate()
{
    // Special users show their third animation from the first step on.
    for (Row& row : m_rows) {
        // Every row steps its first animation. A row that passes IsSpecialUser also steps its
        // third, and that frame replaces the first.
        row.user.Icons[0].Advance();
        row.picture = row.user.Icons[0].Current;
        if (IsSpecialUser(row.user.UserType, row.user.UserLevel)) {
            row.user.Icons[2].Advance();
            row.picture = row.user.Icons[2].Current;
        }
    }
    lvUser->viewport()->update();
}

void TfrmGiveGroupGift::Send()
{
    const GiftEntry* chosen = gift();
    QList<int32_t> ticked;
    for (const Row& row : std::as_const(m_rows)) {
        if (row.checked == QLatin1String("true"))
            ticked << row.user.UserID;
    }
    // Nothing is sent without a chosen gift and at least one ticked user.
    if (!chosen || ticked.isEmpty())
        return;
    const QList<int32_t> sends =
        GroupGiftSends(m_userMoney, chosen->value, cbbCount->currentText(), ticked);
    // Quantity text that is not a decimal goes out as 0 in the signal.
    const int32_t quantity = DecimalOf(cbbCount->currentText()).value_or(0);
    // GroupGiftSends picks which ticked numbers are sent to, from the gold, the price and the
    // quantity text; each one gets a signal with the same gift and quantity.
    for (const int32_t uid : sends)
        emit OnGiveGroupGift(uid, chosen->id, quantity);
}

bool TfrmGiveGroupGift::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvUser->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        QTreeWidgetItem* item = lvUser->itemAt(at);
        const int row = item ? lvUser->indexOfTopLevelItem(item) : -1;
        // Only a plain left press inside the check box toggles. A toggle does not stop the press;
        // it is handed on to QDialog::eventFilter like any other.
        if (row >= 0 && IsPlainLeftPress(*mouse) && checkBoxRect(row).contains(at))
            ToggleRow(row);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGiveGroupGift::showEvent(QShowEvent* event)
{
    // The animation runs only while the dialog is shown; hideEvent stops it.
    tmrAnimate->start();
    QDialog::showEvent(event);
}

void TfrmGiveGroupGift::hideEvent(QHideEvent* event)
{
    tmrAnimate->stop();
    QDialog::hideEvent(event);
}
