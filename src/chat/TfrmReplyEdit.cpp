#include "TfrmReplyEdit.h"

#include "TReply.h"
#include "TfrmReplyInput.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReplyEdit::TfrmReplyEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReplyEdit"));
    setWindowTitle(QStringLiteral("编辑常用语"));
    setWindowModality(Qt::WindowModal);
    lvReply = new QListWidget(this);
    lvReply->setObjectName(QStringLiteral("lvReply"));
    lvReply->setMinimumSize(300, 200);
    btnAdd = new QPushButton(QStringLiteral("添加"), this);
    btnModify = new QPushButton(QStringLiteral("修改"), this);
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnConfirm = new QPushButton(QStringLiteral("确定"), this);
    frmInput = new TfrmReplyInput(this);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmReplyEdit::add);
    connect(btnModify, &QPushButton::clicked, this, &TfrmReplyEdit::modify);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmReplyEdit::remove);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmReplyEdit::confirm);

    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnModify);
    side->addWidget(btnDelete);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(lvReply, 1);
    body->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnConfirm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
}

void TfrmReplyEdit::SetReplies(TReply* replies)
{
    m_replies = replies;
    lvReply->clear();
    if (replies)
        lvReply->addItems(replies->replies());
    // The first reply is selected, ready for "修改" and "删除".
    if (lvReply->count() > 0)
        lvReply->setCurrentRow(0);
}

bool TfrmReplyEdit::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmReplyEdit::add()
{
    frmInput->SetContent({});
    const QPointer<TfrmReplyEdit> self(this);
    const QString content = frmInput->Execute();
    if (!self || content.isEmpty())
        return;
    lvReply->addItem(content);
    lvReply->setCurrentRow(lvReply->count() - 1);
}

void TfrmReplyEdit::modify()
{
    QListWidgetItem* item = lvReply->currentItem();
    if (!item || !item->isSelected())
        return;
    frmInput->SetContent(item->text());
    // The dialog may go with its owner while the input is open.
    const QPointer<TfrmReplyEdit> self(this);
    const QString content = frmInput->Execute();
    if (!self || content.isEmpty())
        return;
    item->setText(content);
    lvReply->setCurrentItem(item);
}

void TfrmReplyEdit::remove()
{
    QListWidgetItem* item = lvReply->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = lvReply->row(item);
    delete lvReply->takeItem(row);
    if (lvReply->count() > 0)
        lvReply->setCurrentRow(std::min(row, lvReply->count() - 1));
}

void TfrmReplyEdit::confirm()
{
    if (m_replies) {
        QStringList replies;
        for (int i = 0; i < lvReply->count(); ++i)
            replies << lvReply->item(i)->text();
        m_replies->SetReplies(replies);
    }
    accept();
}
