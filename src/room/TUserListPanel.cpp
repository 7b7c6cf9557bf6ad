/*
 * Builds the room's user list panel: a tab bar whose captions carry the counters, an information
 * menu, a tree view over UserListModel drawn by a private delegate, and a search row backed by
 * TDataCollection. Counter changes and arrivals from RoomUsers pass through zero-delay timers, so
 * a burst of them updates the captions or searches once. A repeating timer steps the model's
 * animations and passes the range of rows on screen. Mouse events on the view's viewport are
 * filtered here to show hints and to turn presses into chat and gift picks.
 */
#include "TUserListPanel.h"

#include "ImageList.h"
#include "TDataCollection.h"
#include "TItemHintWindow.h"
#include "Vocabulary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Every cell reports this height, and the view is told its rows are uniform.
constexpr int RowHeight = 22;

// Windows colour values (0x00BBGGRR) of the rows and texts.
QColor windowsColour(uint32_t value)
{
    // The low byte is red and the third byte blue: 0xF8E1B1 gives red 0xB1, green 0xE1, blue 0xF8.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Paints the rows: alternating backgrounds, the focused row, the pictures,
// the badge, the seal and the texts in the user's colour.
class UserRowDelegate : public QStyledItemDelegate
{
public:
    // The view becomes the delegate's Qt parent, so the delegate goes with the view; both image
    // lists are held by reference and must outlive it, while the badge is kept in its own QPixmap
    // member.
    UserRowDelegate(const QTreeView* view, const ImageList& images, const ImageList& seals,
                    const QPixmap& badge)
        : QStyledItemDelegate(const_cast<QTreeView*>(view)), m_view(view), m_images(images),
          m_seals(seals), m_badge(badge)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The width is the view's current width for the column; the height is always RowHeight.
        return {m_view->columnWidth(index.column()), RowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // A row whose data holds no user pointer paints nothing, not even its background.
        const auto* user = index.data(UserListModel::UserRole).value<TUserListItem*>();
        if (!user)
            return;
        const QRect cell = option.rect;
        // A row counts as focused when the view's current index is on it, whatever the column, so
        // every cell of that row gets the highlight.
        const bool focused = m_view->currentIndex().row() == index.row();
        painter->fillRect(cell, focused                ? windowsColour(0xF8E1B1)
                                : index.row() % 2 == 0 ? QColor(Qt::white)
                                                       : windowsColour(0xEAEAEA));
        const int column = index.column();
        // Columns up to FacePicture carry a picture number as display data, drawn vertically
        // centred; a number the list does not hold draws nothing.
        if (column <= UserListModel::FacePicture) {
            const int picture = index.data().toInt();
            if (m_images.isValidIndex(picture))
                m_images.draw(*painter, cell.left(),
                              cell.top() + (cell.height() - m_images.height()) / 2, picture);
            // The badge is drawn over the face picture in a fixed 12 by 12 box, 8 pixels below the
            // cell's top.
            if (column == UserListModel::FacePicture && user->NameBadge && !m_badge.isNull())
                painter->drawPixmap(QRect(cell.left(), cell.top() + 8, 12, 12), m_badge);
            return;
        }
        QRect textRect = cell.adjusted(2, 0, -2, 0);
        // A valid seal sits flush with the nickname cell's right edge and the text stops 2 pixels
        // before it: cell right 200 and a seal 30 wide put the seal's left at 171 and the text's
        // right at 169.
        if (column == UserListModel::NickName && m_seals.isValidIndex(user->SealImage)) {
            const QPixmap seal = m_seals.pixmap(user->SealImage);
            const QRect sealRect(cell.right() - seal.width() + 1,
                                 cell.top() + (cell.height() - seal.height()) / 2, seal.width(),
                                 seal.height());
            painter->drawPixmap(sealRect, seal);
            textRect.setRight(sealRect.left() - 2);
        }
        // A hidden user takes the first colour whatever the type; otherwise a UserType of 30 or
        // more takes the second, and the rest are black.
        painter->setPen(user->Hidden           ? windowsColour(0x379A02)
                        : user->UserType >= 30 ? windowsColour(0x0000FF)
                                               : QColor(Qt::black));
        painter->setFont(option.font);
        // Text longer than the remaining width is cut on the right with an ellipsis.
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                           textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }

private:
    const QTreeView* m_view;
    const ImageList& m_images;
    const ImageList& m_seals;
    QPixmap m_badge;
};

} // namespace

// The model is built over the same RoomUsers that the panel keeps by reference, so those users
// must outlive the panel.
TUserListPanel::TUserListPanel(RoomUsers& users, const ImageList& images, const ImageList& seals,
                               const QPixmap& badge, QWidget* parent)
    : QWidget(parent), m_users(users), m_model(users)
{
    setObjectName(QStringLiteral("pnlUserList"));
    resize(145, 220);
    pcUserList = new QTabBar(this);
    pcUserList->setObjectName(QStringLiteral("pcUserList"));
    pcUserList->setProperty("skin", QStringLiteral("tab"));
    pcUserList->setExpanding(false);
    pcUserList->setUsesScrollButtons(false);
    pcUserList->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: 70px; padding-left: 4px; padding-right: 4px; }"));
    // Three empty tabs: showCounters writes their captions, and a tab change is passed to the
    // model cast to UserListTab.
    for (int i = 0; i < 3; ++i)
        pcUserList->addTab(QString());
    btnIcoInfo = new QToolButton(this);
    btnIcoInfo->setObjectName(QStringLiteral("btnIcoInfo"));
    btnIcoInfo->setText(QStringLiteral("?"));
    btnIcoInfo->setToolTip(QStringLiteral("图标说明"));
    btnIcoInfo->setPopupMode(QToolButton::InstantPopup);
    btnIcoInfo->setAutoRaise(true);
    btnIcoInfo->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // The menu's parent is the button, so the menu goes with it.
    popIcoInfo = new QMenu(btnIcoInfo);
    popIcoInfo->setObjectName(QStringLiteral("popIcoInfo"));
    connect(popIcoInfo->addAction(QStringLiteral("图标说明")), &QAction::triggered, this,
            &TUserListPanel::iconLegendRequested);
    // Pages the service does not offer: shown, but not to be chosen.
    for (const char* page : {"我的权限", "积分详情", "赠送详情"})
        popIcoInfo->addAction(QString::fromUtf8(page))->setEnabled(false);
    btnIcoInfo->setMenu(popIcoInfo);

    lvList = new QTreeView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setModel(&m_model);
    lvList->setItemDelegate(new UserRowDelegate(lvList, images, seals, badge));
    lvList->setRootIsDecorated(false);
    lvList->setUniformRowHeights(true);
    lvList->setAllColumnsShowFocus(true);
    // With pixel scrolling and these steps an arrow click moves the list 10 pixels and a page 50.
    lvList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvList->verticalScrollBar()->setSingleStep(10);
    lvList->verticalScrollBar()->setPageStep(50);
    lvList->setHeaderHidden(true);
    // The skin's rules reach the list's parts by these names.
    lvList->verticalScrollBar()->setProperty("skin", QStringLiteral("vscrollbar"));
    lvList->header()->setProperty("skin", QStringLiteral("headerbutton"));
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvList->setFont(QFont(QStringLiteral("宋体"), 9));
    // Mouse tracking lets moves without a pressed button reach the viewport filter, which shows
    // the hints.
    lvList->setMouseTracking(true);
    lvList->viewport()->installEventFilter(this);
    // The user menu opens on a selected row only (a right press selects its row).
    lvList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (SelectedUser())
            emit OnUserMenu(lvList->viewport()->mapToGlobal(pos));
    });
    // The array has ColumnCount entries, five of them given, and is applied in model column order.
    const int widths[UserListModel::ColumnCount] = {20, 20, 20, 105, 70};
    for (int column = 0; column < UserListModel::ColumnCount; ++column)
        lvList->setColumnWidth(column, widths[column]);

    pnlSearch = new QWidget(this);
    pnlSearch->setProperty("skin", QStringLiteral("panel_userlist_search"));
    pnlSearch->setFixedHeight(26);
    lbSearch = new QLabel(QStringLiteral("查找用户"), pnlSearch);
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setFixedHeight(22);
    edtSearch->setMaximumWidth(180);
    edtSearch->setProperty("skin", QStringLiteral("edit"));
    btnSearch = new QPushButton(pnlSearch);
    btnSearch->setProperty("skin", QStringLiteral("toolbutton"));
    btnSearch->setFixedSize(15, 15);
    // The search button is made but hidden, and it is not added to the search layout.
    btnSearch->hide();
    auto* search = new QHBoxLayout(pnlSearch);
    search->setContentsMargins(5, 2, 2, 2);
    search->setSpacing(3);
    search->addWidget(lbSearch);
    search->addWidget(edtSearch, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 2, 0);
    tabs->addWidget(pcUserList);
    tabs->addStretch();
    tabs->addWidget(btnIcoInfo);
    layout->addLayout(tabs);
    layout->addWidget(lvList, 1);
    layout->addWidget(pnlSearch);

    // The hint window's parent is the panel and FSearch's is the line edit, so both go with the
    // panel.
    FHintWindow = new TItemHintWindow(this);
    FSearch = new TDataCollection(edtSearch);
    // Items are collected on demand: each user gives its number as the key, nickname and number
    // joined by a tab, and its microphone hint and title joined by a tab.
    FSearch->OnFillItems = [this](TDataCollection& items) {
        for (const auto& user : m_users.users()) {
            items.AddItem(QString::number(user->UserID),
                          user->NickName + u'\t' + QString::number(user->UserID),
                          UserMicHint(*user) + u'\t' +
                              GetUserTitle(user->UserType, user->UserLevel, user->WeekStar));
        }
    };
    // On state 1 the view moves to the first tab and the model shows every user; any other state
    // clears the model's rows.
    connect(FSearch, &TDataCollection::OnSearchState, this, [this](int state) {
        if (state == 1) {
            pcUserList->setCurrentIndex(0);
            m_model.showAll();
        } else {
            m_model.clearRows();
        }
    });
    connect(FSearch, &TDataCollection::OnItemFound, this, [this](const QString& key) {
        // The key is the number stored by OnFillItems; a user no longer in RoomUsers shows
        // nothing.
        if (TUserListItem* user = m_users.FindUser(key.toInt()))
            m_model.showUser(user);
    });

    connect(pcUserList, &QTabBar::currentChanged, this,
            [this](int tab) { m_model.setTab(static_cast<UserListTab>(tab)); });
    // The captions follow once per turn of the event loop: a burst of
    // thousands of arrivals lays the tabs out once.
    m_counterUpdate.setSingleShot(true);
    m_counterUpdate.setInterval(0);
    connect(&m_counterUpdate, &QTimer::timeout, this, [this] { showCounters(m_users.counters()); });
    // Each counter change restarts the zero-interval single-shot timer, so one timeout and one
    // caption update follow a whole burst.
    connect(&users, &RoomUsers::countersChanged, &m_counterUpdate, qOverload<>(&QTimer::start));
    connect(&users, &RoomUsers::userArrived, this, &TUserListPanel::searchAgainSoon);
    // Captions are set now so the tabs show counts before the first change arrives.
    showCounters(users.counters());

    // The animation timer runs from construction for the panel's whole life, every AnimationMs
    // milliseconds.
    tmrUpdate.setInterval(AnimationMs);
    connect(&tmrUpdate, &QTimer::timeout, this, &TUserListPanel::animateVisibleRows);
    tmrUpdate.start();
}

void TUserListPanel::showCounters(const UserCounters& counters)
{
    // With 120 users, 3 managers and 5 on a microphone the tabs read 全部/120, 管理/3 and 麦序/5.
    pcUserList->setTabText(0, QStringLiteral("全部/%1").arg(counters.all));
    pcUserList->setTabText(1, QStringLiteral("管理/%1").arg(counters.managers));
    pcUserList->setTabText(2, QStringLiteral("麦序/%1").arg(counters.mics));
}

void TUserListPanel::searchAgainSoon()
{
    // A burst of arrivals searches once, after the last of them.
    if (edtSearch->text().isEmpty() || m_searchPending)
        return;
    // Cleared just before Refresh runs, so arrivals after that point queue a new refresh.
    m_searchPending = true;
    QTimer::singleShot(0, this, [this] {
        m_searchPending = false;
        FSearch->Refresh();
    });
}

void TUserListPanel::animateVisibleRows()
{
    // The first and last rows touching the viewport are found by hit-testing its top-left corner
    // and a point on its bottom edge.
    const QRect area = lvList->viewport()->rect();
    const QModelIndex top = lvList->indexAt(area.topLeft());
    const QModelIndex bottom = lvList->indexAt(QPoint(0, area.bottom()));
    if (!lvList->isVisible() || !top.isValid()) {
        m_model.advanceAnimations(0, -1); // every row steps, none is on screen
        return;
    }
    // Below the last row the bottom hit is invalid and the model's last row is used: 8 rows in a
    // viewport with room for 20, top row 0, give the range 0 to 7.
    m_model.advanceAnimations(top.row(), bottom.isValid() ? bottom.row() : m_model.rowCount() - 1);
}

void TUserListPanel::SelectUser(int32_t uid)
{
    // A user not listed by the current tab has no row and is left alone.
    const int row = m_model.rowOf(uid);
    if (row < 0)
        return;
    lvList->setFocus();
    const QModelIndex index = m_model.index(row, 0);
    lvList->setCurrentIndex(index);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row; scrollTo then
    // brings it into view.
    lvList->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    lvList->scrollTo(index);
}

void TUserListPanel::LocateUser(int32_t uid)
{
    // The own user is ignored before any lookup, and a number not in RoomUsers raises nothing.
    if (uid == m_users.ownId())
        return;
    const TUserListItem* user = m_users.FindUser(uid);
    if (!user)
        return;
    const int row = m_model.rowOf(uid);
    if (row >= 0) {
        // Focused, not selected: the row is marked, the selection stays.
        lvList->setFocus();
        const QModelIndex index = m_model.index(row, 0);
        lvList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        lvList->scrollTo(index);
    }
    emit OnSelectUser(uid, user->NickName);
}

TUserListItem* TUserListPanel::SelectedUser() const
{
    const QModelIndexList selected = lvList->selectionModel()->selectedRows();
    // Single selection leaves at most one selected row, whose user comes from userAt.
    return selected.isEmpty() ? nullptr : m_model.userAt(selected.first().row());
}

void TUserListPanel::showHintAt(const QPoint& pos, const QPoint& globalPos)
{
    // Over empty space the index's row is -1; when userAt gives no user there the hint text is
    // empty.
    const QModelIndex index = lvList->indexAt(pos);
    const TUserListItem* user = m_model.userAt(index.row());
    const QString hint = user ? UserListHint(*user, index.column()) : QString();
    FHintWindow->ShowHint(hint, globalPos); // the hint window adds the cursor's margin
}

bool TUserListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the view's viewport is handled here; other watched objects go straight to the base
    // filter.
    if (watched != lvList->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        showHintAt(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::Leave:
        FHintWindow->HideHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press starts something else (a menu, a dialog): the hint would
        // outstay the pointer, as no leave follows while a menu holds it.
        FHintWindow->HideHint();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const TUserListItem* user =
            m_model.userAt(lvList->indexAt(mouse->position().toPoint()).row());
        // Presses on empty space or on the own row, and any button other than the left, only hide
        // the hint.
        if (!user || user->UserID == m_users.ownId() || mouse->button() != Qt::LeftButton)
            break;
        // A double click reports a gift pick; a single left press reports a chat pick only without
        // modifiers, so with Ctrl or Shift it reaches the view alone.
        if (event->type() == QEvent::MouseButtonDblClick)
            emit OnSelectUserToGift(user->UserID, user->NickName);
        else if (mouse->modifiers() == Qt::NoModifier)
            emit OnSelectUser(user->UserID, user->NickName);
        break;
    }
    default:
        break;
    }
    // Events are never consumed here, so the view still selects rows and raises its context menu.
    return QWidget::eventFilter(watched, event);
}
