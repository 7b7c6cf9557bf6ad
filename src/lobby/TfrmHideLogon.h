#pragma once

// "Enter this room hidden?", asked of users with that right.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmHideLogon : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmHideLogon(QWidget* parent = nullptr);

    QCheckBox* ckSkip; // "下次不提示，直接隐身进入房间"
    QPushButton* btnYes;
    QPushButton* btnNo;
};
