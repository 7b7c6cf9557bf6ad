#pragma once

// The rows of the user list: the users of the current tab, ordered by
// falling sort key, equal keys in the order they were shown. Follows the
// room's users object; the search empties it and shows what it found.

#include "RoomUsers.h"
#include "UserListRules.h"

#include <QAbstractTableModel>
#include <QSet>

class UserListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        LevelPicture,
        MicPicture,
        FacePicture,
        NickName,
        Number,
        ColumnCount
    };
    static constexpr int UserRole = Qt::UserRole + 1; // the row's TUserListItem*

    explicit UserListModel(RoomUsers& users, QObject* parent = nullptr);

    UserListTab tab() const { return m_tab; }
    // Another tab: every user shown again by the tab's rule.
    void setTab(UserListTab tab);
    // Every user shown again on the current tab.
    void showAll();
    // No rows (the users stay listed).
    void clearRows();
    // Shows the user when the tab admits it and it is not shown yet.
    void showUser(TUserListItem* user);
    void hideUser(const TUserListItem* user);

    int rowOf(int32_t uid) const;
    TUserListItem* userAt(int row) const;
    // The next frame of every picture of every row; only the rows from
    // firstRow to lastRow (those on screen) are repainted.
    void advanceAnimations(int firstRow, int lastRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    RoomUsers& m_users;
    UserListTab m_tab = UserListTab::Everybody;
    QList<TUserListItem*> m_rows;
    QList<int16_t> m_keys; // the rows' sort keys, for the binary search
    QSet<const TUserListItem*> m_shown;
};
