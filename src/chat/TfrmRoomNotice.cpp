#include "TfrmRoomNotice.h"

#include "BroadcastRules.h"
#include "THtmlChatEdit.h"

TfrmRoomNotice::TfrmRoomNotice(QWidget* parent)
    : TfrmBroadcast({.objectName = QStringLiteral("frmRoomNotice"),
                     .caption = QStringLiteral("临时公告"),
                     .label = QStringLiteral("发送临时公告："),
                     .maxLength = TempNoticeMaxBytes,
                     .sendCaption = QStringLiteral("发送公告"),
                     .sendName = QStringLiteral("btnOK"),
                     .composingButtons = true,
                     .lengthIcon = QMessageBox::Critical,
                     .lengthCaption = QStringLiteral("错误"),
                     .fontSize = std::nullopt},
                    parent)
{
}

void TfrmRoomNotice::SetCallback(Callback callback)
{
    setDelivery(std::move(callback));
}

void TfrmRoomNotice::Relay(const QString& text)
{
    htmlchtdt->InsertText(text);
    Send();
}
