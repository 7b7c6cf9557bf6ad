#pragma once

// What the message and world-gift dialogs share: a gift list from one
// catalogue (filled when the catalogue is handed over, if it was not yet),
// the receiver, a quantity box and a message of 40 bytes. "发送" raises
// OnSendWithMessage and closes; without a gift, or for a quantity of 0 or
// less, nothing is sent and the dialog stays open.

#include "GiftCatalogue.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class TByteLimitedEdit;
class TGiftIconList;
class TGiftInfoManager;
class TGiftQuantityBox;

class TfrmGiftWithMessage : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString caption;
        QSize size;
        QString quantityLabel;
        // The receiver as the dialog shows it.
        std::function<QString(int32_t uid, const QString& nickName)> receiver;
    };

    TfrmGiftWithMessage(const TGiftInfoManager& gifts, std::function<bool(const GiftEntry&)> listed,
                        Texts texts, QWidget* parent);

    // Keeps the receiver and shows it, empties the message and selects the
    // first gift; the quantity keeps its last text.
    void SetReceiver(int32_t uid, const QString& nickName);
    int32_t receiver() const { return m_receiver; }
    // "发送".
    void Send();

    TGiftIconList* lvGift;
    QLabel* lblUser;
    TGiftQuantityBox* cbbCount;
    TByteLimitedEdit* edtMessage;
    QPushButton* btnSend;
    QPushButton* btnCancel;

signals:
    void OnSendWithMessage(int32_t receiver, int32_t gift, int32_t quantity,
                           const QString& message);

private:
    void fill();

    const TGiftInfoManager& m_gifts;
    std::function<bool(const GiftEntry&)> m_listed;
    Texts m_texts;
    int32_t m_receiver = 0;
};

// "赠言": the message gifts (group 5, kind 4) of the gift catalogue.
class TfrmGiftAttachMessage : public TfrmGiftWithMessage
{
    Q_OBJECT

public:
    TfrmGiftAttachMessage(const TGiftInfoManager& gifts, QWidget* parent);
};

// "世界道具": every gift of the world catalogue; the receiver shows as
// "nickname(number)".
class TfrmWorldGiftProp : public TfrmGiftWithMessage
{
    Q_OBJECT

public:
    TfrmWorldGiftProp(const TGiftInfoManager& worldGifts, QWidget* parent);
};
