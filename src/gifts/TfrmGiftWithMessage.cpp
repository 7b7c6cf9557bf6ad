/*
 * Builds the shared message-gift dialog from a catalogue manager, a filter that picks which
 * entries the icon list shows, and a Texts bundle for the caption, size, quantity label and
 * receiver line. SetReceiver has to come before Send, because Send addresses the receiver number
 * kept there. Send reads the selected gift and the quantity text, then emits OnSendWithMessage.
 * The two subclasses differ only in their filter and their texts.
 */
#include "TfrmGiftWithMessage.h"

#include "GiftDialogRules.h"
#include "TByteLimitedEdit.h"
#include "TGiftIconList.h"
#include "TGiftInfoManager.h"
#include "TGiftQuantityBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGiftWithMessage::TfrmGiftWithMessage(const TGiftInfoManager& gifts,
                                         std::function<bool(const GiftEntry&)> listed, Texts texts,
                                         QWidget* parent)
    : QDialog(parent), m_gifts(gifts), m_listed(std::move(listed)), m_texts(std::move(texts))
{
    setWindowTitle(m_texts.caption);
    setFixedSize(m_texts.size);
    lvGift = new TGiftIconList(this);
    lblUser = new QLabel(this);
    cbbCount = new TGiftQuantityBox(GiftDialogQuantityPresets(), 8, this);
    cbbCount->setEditText(QStringLiteral("1"));
    edtMessage = new TByteLimitedEdit(GiftMessageMaxBytes, this);
    btnSend = new QPushButton(QStringLiteral("发送"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral("赠予用户："), this), 0, 0);
    choice->addWidget(lblUser, 0, 1);
    choice->addWidget(new QLabel(m_texts.quantityLabel, this), 1, 0);
    choice->addWidget(cbbCount, 1, 1);
    choice->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择礼物："), this));
    layout->addWidget(lvGift, 1);
    layout->addWidget(new QLabel(QStringLiteral("请确定赠予对象和数量："), this));
    layout->addLayout(choice);
    layout->addWidget(new QLabel(QStringLiteral("添加赠言：(限20个字)"), this));
    layout->addWidget(edtMessage);
    layout->addLayout(buttons);

    connect(btnSend, &QPushButton::clicked, this, &TfrmGiftWithMessage::Send);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    // The list is built once, from the catalogue as handed over.
    if (m_gifts.loaded())
        fill();
    else
        connect(&m_gifts, &TGiftInfoManager::catalogueLoaded, this, &TfrmGiftWithMessage::fill,
                Qt::SingleShotConnection);
}

void TfrmGiftWithMessage::fill()
{
    lvGift->Fill(m_gifts.catalogue(), m_gifts.Pictures(), m_listed);
    // Selecting row 0 means a gift is already chosen, so Send works without a click on the list.
    lvGift->setCurrentRow(0);
}

void TfrmGiftWithMessage::SetReceiver(int32_t uid, const QString& nickName)
{
    m_receiver = uid;
    lblUser->setText(m_texts.receiver(uid, nickName));
    edtMessage->clear();
    lvGift->setCurrentRow(0);
}

void TfrmGiftWithMessage::Send()
{
    const GiftEntry* gift = lvGift->selectedGift();
    if (!gift)
        return;
    // Text that is not a decimal falls back to 1, so "abc" sends one; "0" or "-2" do parse and are
    // stopped by the next check.
    const int32_t quantity = DecimalOf(cbbCount->currentText()).value_or(1);
    if (quantity <= 0)
        return;
    // The message is sent trimmed; the edit has already capped its byte length at
    // GiftMessageMaxBytes.
    emit OnSendWithMessage(m_receiver, gift->id, quantity, edtMessage->text().trimmed());
    close();
}

// Lists only the group 5 message gifts and shows the receiver by nickname alone, with 数量： as the
// quantity label.
TfrmGiftAttachMessage::TfrmGiftAttachMessage(const TGiftInfoManager& gifts, QWidget* parent)
    : TfrmGiftWithMessage(
          gifts,
          [](const GiftEntry& gift) {
              return gift.groupId == 5 && gift.giftType == GiftKindMessage;
          },
          {QStringLiteral("赠言"), QSize(278, 344), QStringLiteral("数量："),
           [](int32_t, const QString& nickName) { return nickName; }},
          parent)
{
    setObjectName(QStringLiteral("frmGiftAttachMessage"));
}

TfrmWorldGiftProp::TfrmWorldGiftProp(const TGiftInfoManager& worldGifts, QWidget* parent)
    : TfrmGiftWithMessage(
          worldGifts, [](const GiftEntry&) { return true; },
          {QStringLiteral("世界道具"), QSize(281, 415), QStringLiteral("赠予数量："),
           [](int32_t uid, const QString& nickName) {
               // Example: nickname nick with number 1001 shows as nick(1001).
               return QStringLiteral("%1(%2)").arg(nickName, QString::number(uid));
           }},
          parent)
{
    setObjectName(QStringLiteral("frmWorldGiftProp"));
}
