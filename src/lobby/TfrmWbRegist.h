#pragma once

// The registration window: the platform's registration page in a browser.
// On closing it reads the new account and password from the page ("Label1",
// then "Account"; "Label2", then "LogonPassword", by id and then by name; the
// later found wins) and hands them to its callback; every way of closing it
// (Esc included) reads the page first. In guest mode it is never shown: it
// closes as soon as the page has loaded, or reports pageFailed when the page
// does not load within GuestTimeoutMs.

#include <QDialog>

#include <functional>

class QTimer;
class WebPane;

class TfrmWbRegist : public QDialog
{
    Q_OBJECT

public:
    enum Mode
    {
        Registration = 0,
        Guest = 2
    };
    static constexpr int GuestTimeoutMs = 15000;
    using Callback = std::function<void(const QString& account, const QString& password)>;

    explicit TfrmWbRegist(QWidget* parent = nullptr);

    void SetMode(int mode) { m_mode = mode; }
    void SetPromotion(int promotion) { m_promotion = promotion; }
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    // Registration: shown modally; the user works in the page and closes the window.
    int showRegistration();
    // Guest: loads the page hidden and closes when it has loaded.
    void StartGuest();

    WebPane* wbRgst; // nullptr when the browser module is missing

    // Esc and the close button read the page before the window goes.
    void reject() override;

signals:
    // The guest page failed to load or did not load in time; the callback
    // follows with empty texts.
    void pageFailed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString address() const;
    void finish();
    void guestFailed();
    // The page is read: closes and hands the texts to the callback.
    void finishWith(const QString& account, const QString& password);

    int m_mode = Registration;
    int m_promotion = 0;
    Callback m_callback;
    bool m_reading = false; // the page is being read
    bool m_done = false;    // read: the window may close
    QTimer* m_guestTimer = nullptr;
};
