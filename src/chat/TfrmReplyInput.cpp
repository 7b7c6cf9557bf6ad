#include "TfrmReplyInput.h"

#include "ChatLines.h"
#include "MessageBoxes.h"
#include "THtmlChatEdit.h"
#include "TReply.h"
#include "TfrmEmotion.h"
#include "TgSkarn.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReplyInput::TfrmReplyInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReplyInput"));
    setWindowTitle(QStringLiteral("输入"));
    // Modal to its owner only: the emoticon chooser stays usable beside it.
    setWindowModality(Qt::WindowModal);
    lblHint = new QLabel(QStringLiteral("您最多可以输入 200 字符。"), this);
    btnEmotion = new QPushButton(QStringLiteral("表情"), this);
    btnEmotion->setEnabled(TgSkarn::instance() != nullptr);
    hceInput = new THtmlChatEdit(this);
    hceInput->setObjectName(QStringLiteral("hceInput"));
    hceInput->MaxLength = TReply::MaxBytes;
    hceInput->setMinimumSize(320, 90);
    btnConfirm = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    Timer1.setInterval(100);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        hceInput->FocusEditor();
        hceInput->SetHtml(m_expanded);
    });
    connect(btnEmotion, &QPushButton::clicked, this, &TfrmReplyInput::openEmotions);
    connect(hceInput, &THtmlChatEdit::OnEnterChat, btnConfirm, &QPushButton::click);
    connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(lblHint, 1);
    top->addWidget(btnEmotion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hceInput, 1);
    layout->addLayout(buttons);
}

void TfrmReplyInput::SetContent(const QString& content)
{
    m_expanded = ExpandEmoticons(content);
    hceInput->SetText(content);
}

void TfrmReplyInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer1.start();
}

QString TfrmReplyInput::Execute()
{
    const QPointer<TfrmReplyInput> self(this);
    if (exec() != QDialog::Accepted || !self)
        return {};
    if (hceInput->ChatTextLength() > TReply::MaxBytes) {
        ShowMessage(this, QStringLiteral("回复限制长度为200字符，您输入的字符数超过了此长度"),
                    QStringLiteral("提示"), QMessageBox::Warning);
        return {};
    }
    return hceInput->ReadChatText();
}

void TfrmReplyInput::openEmotions()
{
    TgSkarn* data = TgSkarn::instance();
    if (!data)
        return;
    TfrmEmotion& chooser = SharedEmotionChooser(*data);
    chooser.SetReceiver(this,
                        [this, folder = chooser.folder()](const QString& file, const QString&) {
                            hceInput->InsertImage(folder, file);
                        });
    chooser.ShowAt(QCursor::pos());
}
