#pragma once

// "支票": a cheque of 50 to 5000 万 to one user, confirmed by typing the
// receiver's number. The hint line says what is wrong; a sound cheque
// raises OnChequeConfirmed and closes.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmGiveCheque : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGiveCheque(QWidget* parent = nullptr);

    // Keeps receiver and gift, shows "(number)nickname", the amount "50",
    // and empties the confirmation and the hint.
    void SetCheque(int32_t uid, int32_t gift, const QString& nickName);
    // "确认".
    void Confirm();

    QLabel* lblReceiver;
    QLineEdit* edtAmount;
    QLineEdit* edtConfirm;
    QLabel* lblHint;
    QPushButton* btnOK;
    QPushButton* btnCancel;

signals:
    // amount in 万, 50 to 5000.
    void OnChequeConfirmed(int32_t uid, int32_t gift, int32_t amount, const QString& nickName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t m_receiver = 0;
    int32_t m_gift = 0;
    QString m_nickName;
};
