#pragma once

// "群刷道具": one gift to many users. The rows are copies of the room's
// users, ordered by falling sort key, each with a check cell and its own
// animated picture (stepped every 250 ms while the dialog shows); a user who
// leaves loses the row. The four filters tick rows by rank; the total is
// quantity × price × ticked rows in 64 bits. "发送" raises OnGiveGroupGift
// for the ticked rows in order while the gold lasts, and stays open.

#include "GiftCatalogue.h"
#include "Records.h"

#include <QDialog>
#include <QList>

#include <cstdint>

class ImageList;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class TGiftInfoManager;
class TGiftQuantityBox;

class TfrmGiveGroupGift : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint64 UserMoney READ userMoney WRITE setUserMoney)

public:
    // A row: the user as copied, its check cell ("true", "false", or empty,
    // which counts as not ticked) and the picture it shows.
    struct Row
    {
        TUserListItem user;
        QString checked;
        int16_t picture = -1;
    };

    TfrmGiveGroupGift(const TGiftInfoManager& gifts, QWidget* parent = nullptr);

    // Refills the dialog: kinds, quantities, the gold, the rows from the
    // users (pictures from images), nothing ticked.
    void SetUsers(const ImageList& images, const QList<TUserListItem>& users, int64_t gold);
    // A user left the room: the row goes.
    void RemoveUser(int32_t uid);
    int64_t userMoney() const { return m_userMoney; }
    void setUserMoney(qint64 gold) { m_userMoney = gold; }

    const QList<Row>& rows() const { return m_rows; }
    // The chosen gift; nullptr for none.
    const GiftEntry* gift() const;
    // A press of the left button alone on a row's check box toggles it.
    void ToggleRow(int row);
    // Any of the four filters clicked.
    void ApplyFilters();
    // One step of every row's animation.
    void Animate();
    // "发送".
    void Send();
    // Where a row's check box is drawn and pressed, in the list's viewport.
    QRect checkBoxRect(int row) const;

    QTreeWidget* lvUser;
    QCheckBox* cbAll;     // "全选"
    QCheckBox* cbHost;    // "主持"
    QCheckBox* cbManager; // "管理"
    QCheckBox* cbVip;     // "VIP以上"
    QComboBox* cbbKind;
    QComboBox* cbbGift;
    TGiftQuantityBox* cbbCount;
    QLabel* imgGift;
    QLabel* lblName;
    QLabel* lblPrice;
    QLabel* lblTotal;
    QLabel* lblSelected;
    QPushButton* btnSend;
    QPushButton* btnCancel;
    QTimer* tmrAnimate;

signals:
    void OnGiveGroupGift(int32_t AUserIDTo, int32_t AGiftID, int32_t AGiftCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void kindChanged(int kind);
    void giftChanged(int index);
    void showCount();
    void showTotal();
    int tickedCount() const;

    const TGiftInfoManager& m_gifts;
    const ImageList* m_images = nullptr;
    QList<Row> m_rows;                     // parallel to the list's items
    QList<const GiftEntry*> m_giftChoices; // parallel to the gift box's items
    int64_t m_userMoney = 0;
};
