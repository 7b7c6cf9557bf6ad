/*
 * Keeps a table model of the room's users in step with the RoomUsers signals. An addition or
 * removal becomes a single-row insert or remove, at the place the binary search on m_keys finds. A
 * move is a removal followed by an insertion at the user's new key, and a repaint either refreshes
 * the row or, on the microphone tab, adds or drops it. m_rows, m_keys and m_shown are changed
 * together in every method, so a row has the same index in the first two and m_shown answers "is
 * this user shown" without a scan. Tab changes and resets rebuild all three at once.
 */
#include "UserListModel.h"

#include <algorithm>

UserListModel::UserListModel(RoomUsers& users, QObject* parent)
    : QAbstractTableModel(parent), m_users(users)
{
    connect(&users, &RoomUsers::userAdded, this, &UserListModel::showUser);
    connect(&users, &RoomUsers::userRemoving, this, &UserListModel::hideUser);
    // Hiding first is needed: showUser ignores a user still in m_shown, so without it the row
    // would stay where its old key put it.
    connect(&users, &RoomUsers::userMoved, this, [this](TUserListItem* user) {
        hideUser(user);
        showUser(user);
    });
    connect(&users, &RoomUsers::userRepainted, this, [this](TUserListItem* user) {
        // A microphone change also brings the user onto the microphone tab
        // or takes the user off it.
        const int row = rowOf(user->UserID);
        if (row >= 0 && !ShownOnTab(*user, m_tab))
            hideUser(user);
        else if (row < 0 && m_tab == UserListTab::Microphones && ShownOnTab(*user, m_tab))
            showUser(user);
        else if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
    connect(&users, &RoomUsers::cleared, this, &UserListModel::clearRows);
}

void UserListModel::setTab(UserListTab tab)
{
    m_tab = tab;
    showAll();
}

void UserListModel::showAll()
{
    // All at once: a stable sort by falling key is the order one insertion
    // after another would give.
    beginResetModel();
    m_rows.clear();
    for (const auto& user : m_users.users()) {
        if (ShownOnTab(*user, m_tab))
            m_rows.append(user.get());
    }
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [](const TUserListItem* a, const TUserListItem* b) { return a->SortKey > b->SortKey; });
    m_keys.clear();
    m_keys.reserve(m_rows.size());
    m_shown.clear();
    // m_keys mirrors m_rows index for index, which UserListInsertRow relies on for later single
    // insertions.
    for (const TUserListItem* user : std::as_const(m_rows)) {
        m_keys.append(user->SortKey);
        m_shown.insert(user);
    }
    endResetModel();
}

void UserListModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_shown.clear();
    endResetModel();
}

void UserListModel::showUser(TUserListItem* user)
{
    if (!ShownOnTab(*user, m_tab) || m_shown.contains(user))
        return;
    // With keys 280, 130, 130, 10 and a new key of 130 the row is 3, after both existing 130s.
    const auto row = static_cast<int>(UserListInsertRow(m_keys, user->SortKey));
    beginInsertRows({}, row, row);
    m_rows.insert(row, user);
    m_keys.insert(row, user->SortKey);
    m_shown.insert(user);
    endInsertRows();
}

void UserListModel::hideUser(const TUserListItem* user)
{
    // A user that is not shown (left out by the tab, or already hidden) returns here, so the
    // indexOf below always finds a row.
    if (!m_shown.remove(user))
        return;
    const auto row = static_cast<int>(m_rows.indexOf(user));
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_keys.removeAt(row);
    endRemoveRows();
}

int UserListModel::rowOf(int32_t uid) const
{
    const auto it = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                 [uid](const TUserListItem* user) { return user->UserID == uid; });
    return it == m_rows.cend() ? -1 : static_cast<int>(it - m_rows.cbegin());
}

TUserListItem* UserListModel::userAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

void UserListModel::advanceAnimations(int firstRow, int lastRow)
{
    // Every row advances, not only the visible ones, so rows that scroll into view have moved on
    // by the same number of frames; only the clipped range is repainted.
    for (TUserListItem* user : std::as_const(m_rows)) {
        for (TIconAnimation& animation : user->Icons)
            animation.Advance();
    }
    firstRow = std::max(firstRow, 0);
    // With no rows lastRow becomes -1, and the test below emits nothing.
    lastRow = std::min(lastRow, static_cast<int>(m_rows.size()) - 1);
    if (firstRow <= lastRow)
        emit dataChanged(index(firstRow, LevelPicture), index(lastRow, FacePicture));
}

int UserListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int UserListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    const TUserListItem* user = userAt(index.row());
    if (!user)
        return {};
    // Hands out the item pointer itself, const cast away, so a view can reach the whole record.
    if (role == UserRole)
        return QVariant::fromValue(const_cast<TUserListItem*>(user));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NickName:
        return user->NickName;
    case Number:
        return QString::number(user->UserID);
    default:
        // Columns 0-2 index the item's three pictures directly, which relies on the Column order
        // matching the level, microphone, face order of UserListPictures.
        return user->Icons[index.column()].Current;
    }
}
