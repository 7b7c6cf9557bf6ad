#pragma once

// The personal bank: moves gold between what the user carries and the bank,
// over a socket session of its own to the lobby server. Each window holds its
// own session and frees itself when closed.

#include "IVeltrix.h"
#include "UncountedSink.h"
#include "TVeltrixHelper.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPersonBank : public QDialog, public UncountedSink
{
    Q_OBJECT

public:
    explicit TfrmPersonBank(QWidget* parent = nullptr);
    ~TfrmPersonBank() override;

    void Setup(int32_t accountNumber, const QString& serverAddress, uint16_t port);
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

    // IVeltrixSink
    int32_t OnConnect(int32_t result, int32_t reserved, IVeltrix* session) override;
    int32_t OnReceive(const void* data, int32_t length, IVeltrix* session) override;
    int32_t OnClose(IVeltrix* session, int32_t closedByServer) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void btnConfirmClick();
    void SendBankRequest(uint16_t operation);
    void setInputsEnabled(bool enabled);
    void closeSession();

    TVeltrixHelper m_veltrix;
    int32_t m_accountNumber = 0;
    QString m_serverAddress;
    uint16_t m_port = 0;
};
