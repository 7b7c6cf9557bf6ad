#include "TfrmRoomNotice.h"

#include "BroadcastRules.h"
#include "THtmlChatEdit.h"

#include <QTextCursor>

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
    const int start = htmlchtdt->textCursor().position();
    htmlchtdt->InsertText(text);
    QTextCursor inserted = htmlchtdt->textCursor();
    inserted.setPosition(start, QTextCursor::KeepAnchor);
    if (Send())
        return;
    // Refused: the relayed text goes, so none piles up in a hidden editor.
    inserted.removeSelectedText();
}
