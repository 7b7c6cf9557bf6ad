#pragma once

// "编辑常用语": the replies of one list, added, changed and deleted through
// the input dialog; "确定" saves the list, any other close discards the changes.

#include <QDialog>

class QListWidget;
class QPushButton;
class TReply;
class TfrmReplyInput;

class TfrmReplyEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReplyEdit(QWidget* parent);

    // Fills the list from the replies, which "确定" saves into.
    void SetReplies(TReply* replies);
    // The dialog modally to its owner; true when the list was saved.
    bool Execute();

    QListWidget* lvReply;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnConfirm;
    TfrmReplyInput* frmInput; // made once, reused for every reply

private:
    void add();
    void modify();
    void remove();
    void confirm();

    TReply* m_replies = nullptr;
};
