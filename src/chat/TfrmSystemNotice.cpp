#include "TfrmSystemNotice.h"

#include "BroadcastRules.h"

TfrmSystemNotice::TfrmSystemNotice(QWidget* parent)
    : TfrmBroadcast({.objectName = QStringLiteral("frmSystemNotice"),
                     .caption = QStringLiteral("系统公告"),
                     .label = QStringLiteral("请输入系统公告的内容："),
                     .maxLength = SystemNoticeMaxBytes,
                     .sendCaption = QStringLiteral("发送公告"),
                     .sendName = QStringLiteral("btnSendNotice"),
                     .composingButtons = false,
                     .lengthIcon = QMessageBox::Warning,
                     .lengthCaption = QStringLiteral("提示"),
                     .fontSize = std::nullopt},
                    parent)
{
}

void TfrmSystemNotice::SetCallback(Callback callback)
{
    setDelivery([callback = std::move(callback)](const QString& chatText) {
        callback(SystemNoticeHeader() + chatText);
    });
}
