#pragma once

// The personal bank: moves gold between what the user carries and the bank,
// over a socket session of its own to the lobby server. Each window holds its
// own session (BankSession) and frees itself when closed.

#include "TVeltrixHelper.h"

#include <QDialog>

#include <memory>

class BankSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPersonBank : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPersonBank(QWidget* parent = nullptr);
    ~TfrmPersonBank() override;

    // loginDigest: the digest of the password the user logged in with, which
    // opens the bank before anything is typed.
    void Setup(int32_t accountNumber, const QString& serverAddress, uint16_t port,
               const QString& loginDigest);
    void btnRefreshClick();

    QLabel* lblCarryScore;
    QLabel* lblBankScore;
    QComboBox* cbbOperationType;
    QLineEdit* edtModifyScore;
    QLineEdit* edtPassword;
    QLabel* lblTip5;
    QPushButton* btnRefresh;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void btnConfirmClick();
    void setInputsEnabled(bool enabled);
    void closeSession();

    TVeltrixHelper m_veltrix;
    std::unique_ptr<BankSession> m_session;
    QString m_serverAddress;
    uint16_t m_port = 0;
};
