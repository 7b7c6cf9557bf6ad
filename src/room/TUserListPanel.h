#pragma once

// The user list of a room window: three tabs (everybody, managers, users on
// a microphone) with their counters, the rows of the current tab painted
// with their animated pictures, hints over the cells, and a search by
// nickname, number or Pinyin. Reports the user picked for chat (a press)
// and for a gift (a double click), never the own number.

#include "UserListModel.h"

#include <QTimer>
#include <QWidget>

class ImageList;
class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QTabBar;
class QToolButton;
class QTreeView;
class TDataCollection;
class TItemHintWindow;

class TUserListPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AnimationMs = 250;

    // images: the user-order pictures; seals: the seals' PNG pictures;
    // badge: the picture beside the names of the badge holders.
    TUserListPanel(RoomUsers& users, const ImageList& images, const ImageList& seals,
                   const QPixmap& badge, QWidget* parent = nullptr);

    // Focuses the list and marks and shows the user's row, when shown.
    void SelectUser(int32_t uid);
    // As SelectUser, and raises OnSelectUser; a user listed but not shown
    // is still reported. Ignored for the own number.
    void LocateUser(int32_t uid);
    TUserListItem* SelectedUser() const;

    QTabBar* pcUserList;
    // Beside the tabs: the information menu (popIcoInfo) with "图标说明".
    QToolButton* btnIcoInfo;
    QMenu* popIcoInfo;
    QTreeView* lvList;
    QWidget* pnlSearch;
    QLabel* lbSearch;
    QLineEdit* edtSearch;
    QPushButton* btnSearch;
    QTimer tmrUpdate;
    TItemHintWindow* FHintWindow;
    UserListModel& model() { return m_model; }
    const UserListModel& model() const { return m_model; }

signals:
    void OnSelectUser(int32_t uid, const QString& nickName);
    void OnSelectUserToGift(int32_t uid, const QString& nickName);
    // The user menu is asked for at this screen point, on the selected row.
    void OnUserMenu(const QPoint& globalPos);
    void iconLegendRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCounters(const UserCounters& counters);
    void animateVisibleRows();
    void showHintAt(const QPoint& pos, const QPoint& globalPos);
    void searchAgainSoon();

    RoomUsers& m_users;
    UserListModel m_model;
    TDataCollection* FSearch;
    bool m_searchPending = false;
    QTimer m_counterUpdate;
};
