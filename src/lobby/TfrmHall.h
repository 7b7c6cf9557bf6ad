#pragma once

// The hall window: the program's main window after login. It owns the
// lobby session (through the bound socket library) and the account lock,
// and shows the account in its top panel.

#include "AccountLock.h"
#include "HallSession.h"
#include "TVeltrixHelper.h"
#include "TfrmLogin.h"

#include <QWidget>

class ImageList;
class QLabel;

class TfrmHall : public QWidget, public LoginHost
{
    Q_OBJECT

public:
    // faces: the face pictures (40 x 40) for the top panel.
    explicit TfrmHall(const ImageList& faces, QWidget* parent = nullptr);
    ~TfrmHall() override;

    HallSession& session() { return *m_session; }

    // LoginHost
    void StartLogin(int mode, const QString& accountText, const QString& password) override;
    bool AcquireAccountLock(const QString& accountText) override;
    void ReleaseAccountLock() override;

    // Connects the login dialog to the session's outcomes.
    void attach(TfrmLogin& login);

    QLabel* imgHead;
    QLabel* lbName;
    QLabel* lbGoldScore;
    QLabel* lbGiftScore;
    QLabel* lbLevel;

private:
    void showAccount(const HallProtocol::LoginReplyMessage& reply);

    const ImageList& m_faces;
    TVeltrixHelper m_veltrix;
    std::unique_ptr<HallSession> m_session;
    AccountLock m_lock;
};
