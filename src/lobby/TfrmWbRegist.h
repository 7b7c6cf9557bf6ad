#pragma once

// The registration window: the platform's registration page in a browser.
// On closing it reads the new account and password from the page ("Label1",
// then "Account"; "Label2", then "LogonPassword", by id and then by name; the
// later found wins) and hands them to its callback. In guest mode it is never
// shown: it closes as soon as the page has loaded.

#include <QDialog>

#include <functional>

class QWebEngineView;

class TfrmWbRegist : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Registration = 0, Guest = 2 };
    using Callback = std::function<void(const QString& account, const QString& password)>;

    explicit TfrmWbRegist(QWidget* parent = nullptr);

    void SetMode(int mode) { m_mode = mode; }
    void SetPromotion(int promotion) { m_promotion = promotion; }
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    // Registration: shown modally; the user works in the page and closes the window.
    int showRegistration();
    // Guest: loads the page hidden and closes when it has loaded.
    void StartGuest();

    QWebEngineView* wbRgst;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString address() const;
    void finish();

    int m_mode = Registration;
    int m_promotion = 0;
    Callback m_callback;
    bool m_finishing = false;
};
