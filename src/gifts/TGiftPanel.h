#pragma once

// The room's gift shop "pnlGift": six tabs of gift pictures (浪漫, 祝福, 趣味,
// 货币, 豪华, 幸运), the receiver and quantity boxes, the two balances and the
// links "积分兑换" and "消费明细". A plain left click on a gift asks for it to be
// sent to the chosen receiver in the chosen quantity, or for the cheque or
// group-gift dialog; the panel sends nothing itself, it raises its signals
// and the room acts.

#include "GiftCatalogue.h"
#include "TGiftQuantityBox.h"

#include <QFrame>
#include <QStringList>

#include <cstdint>

class ImageList;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QToolButton;
class TItemHintWindow;

class TGiftPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int PanelHeight = 192;
    static constexpr int CaptionHeight = 21;

    explicit TGiftPanel(QWidget* parent = nullptr);

    // Rolled up, only the caption bar shows; the roll button toggles it.
    void SetRolledUp(bool rolledUp);
    bool rolledUp() const;

    // Fills the six tabs from the catalogue, each gift's picture at its own
    // position in pictures; the entries stay the catalogue's.
    void LoadGifts(const GiftCatalogue& gifts, const ImageList& pictures);

    // A receiver not yet listed is appended; then it is selected.
    void AddReceiver(int32_t uid, const QString& nickName);
    void RenameReceiver(int32_t uid, const QString& nickName);
    void RemoveReceiver(int32_t uid);
    // The selected receiver's number; 0 for none.
    int32_t receiver() const;
    void SetBalance(int32_t gold, int32_t score);

    // What a left click on the gift does (the list's click handler).
    void GiftClicked(const GiftEntry& gift);

    QToolButton* btnRoll;
    QTabWidget* pcGift;
    QListWidget* lvGift[6];
    QComboBox* cbbReceiver;
    TGiftQuantityBox* cbbCount;
    QLabel* lblScore;
    QLabel* lblGold;
    QLabel* lblExchange; // "积分兑换"
    QLabel* lblMyGift;   // "消费明细"
    TItemHintWindow* FHintWindow;

signals:
    void OnGiveGift(int32_t toUid, int32_t gift, int32_t count);
    void OnGiveEventSpecial(int32_t toUid, const QString& nickName, const GiftEntry* gift);
    void OnGiveGroupGift();
    void OnExchange();
    void OnMyGift();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const GiftEntry* entryAt(QListWidget* list, const QPoint& pos) const;

    QWidget* m_body;         // the tabs and the bottom strip, hidden when rolled up
    QStringList m_receivers; // user numbers, parallel to the receiver box's items
};
