#pragma once

// "积分兑换": score for gold. ShowExchange keeps the score and shows the
// dialog modally; "确定" refuses with the exchange rules' boxes or raises
// OnExchangeConfirmed and closes. The dialog frees itself on closing.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmExchangeMoney : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExchangeMoney(QWidget* parent = nullptr);

    // Keeps the score, empties the amount box and shows the dialog modally.
    void ShowExchange(int32_t score);
    // "确定".
    void Confirm();

    QLabel* lblScore;
    QLineEdit* edtAmount;
    QPushButton* btnOK;
    QPushButton* btnCancel;

signals:
    void OnExchangeConfirmed(int32_t amount);

private:
    int32_t m_score = 0;
};
