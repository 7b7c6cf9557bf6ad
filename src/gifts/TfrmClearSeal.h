#pragma once

// "清除印章": the price of clearing a seal, asked modally: "确定" or "取消".

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmClearSeal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmClearSeal(QWidget* parent = nullptr);

    QLabel* lblPrice;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
