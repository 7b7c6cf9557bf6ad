#pragma once

// The login dialog: the accounts used before on this computer, the
// remembered password and fonts of the chosen account, the keyboard rules,
// the login through the hall and its outcome, and the remote banner.

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QInputMethodEvent;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class TResDLL;
class TfrmDownload;
class WebPane;

// What the dialog asks of the hall.
class LoginHost
{
public:
    virtual ~LoginHost() = default;
    virtual void StartLogin(int mode, const QString& accountText, const QString& password) = 0;
    virtual bool AcquireAccountLock(const QString& accountText) = 0;
    virtual void ReleaseAccountLock() = 0;
};

class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    enum LoginKind
    {
        Ordinary = 0,
        Guest = 2,
        Failed = 3
    };
    static constexpr int BannerDelayMs = 250;

    // resources: the program's resource bundle, for the banner picture.
    TfrmLogin(LoginHost& host, TResDLL& resources, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Outcomes the hall reports.
    void LoginResult(int kind);
    void ShowLoginError(const QString& text);
    // The lobby wants another version: asks whether to update; on "是" hides
    // and runs the update window; then ends with Cancel.
    void AskForUpdate();
    // Shows the update window modally, made on first use; true when it
    // ended with OK (the update program was started).
    bool ShowUpdate();

    // Registration (mode 0, shown modally) or a guest account (mode 2, hidden);
    // the page's account then logs in through LoginWith.
    void OpenRegistration(int mode);
    void LoginWith(const QString& account, const QString& password);

    // The account text of the successful login.
    const QString& currentAccountText() const { return m_currentAccount; }

    // Controls, named as the form names them.
    QComboBox* cbbUserID;
    QLineEdit* edtPassword;
    QCheckBox* ckNotepwd;
    QCheckBox* ckAutoLogin;
    QComboBox* cbbServers;
    QLabel* lbFindPwd;
    QPushButton* btnLogin;
    QPushButton* btnVisitorLogin;
    QPushButton* btnRegist;
    QLabel* imgLoginbar;
    WebPane* wbLoginBar = nullptr; // created once the dialog is on screen

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadAccounts();
    void cbbUserIDChange(const QString& text);
    void btnLoginClick();
    bool cbbUserIDKeyPress(int key, const QString& text);
    bool cbbUserIDInputMethod(const QInputMethodEvent& event);
    void edtPasswordKeyPress();
    void SaveAccount();
    void setInputsLocked(bool locked);
    void setAllInputsEnabled(bool enabled);
    void loadBanner();

    LoginHost& m_host;
    TResDLL& m_resources;
    std::unique_ptr<TfrmDownload> m_download;
    int m_loginKind = Ordinary;
    QString m_currentAccount;
    QMovie* m_bar = nullptr;
};
