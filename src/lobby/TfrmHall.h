#pragma once

// The hall window: the program's main window after login. It owns the
// lobby session (through the bound socket library) and the account lock,
// shows the account in its top panel, the navigation list of hall areas,
// the platform's hall pages with their room links, a room search box and
// the tool buttons (bank, network choice, web pages).

#include "AccountLock.h"
#include "HallSession.h"
#include "NavigationModel.h"
#include "RoomEntry.h"
#include "TVeltrixHelper.h"
#include "TfrmLogin.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class ImageList;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RoomCreationHint;
class TGiftStatistic;
class TfrmSimpleGift;
class TNavigateManager;
class WebPane;
class TfrmRoom;
class TfrmExitMsg;
class TfrmHideLogon;
class TfrmLoginHint;
class TfrmNetChoose;

class TfrmHall : public QWidget, public LoginHost, private RoomEntryDialogs
{
    Q_OBJECT

public:
    // faces: the face pictures (40 x 40); areas: the navigation pictures
    // (42 x 41); hint: the room-creation hint's background.
    TfrmHall(const ImageList& faces, const ImageList& areas, const QPixmap& hint,
             QWidget* parent = nullptr);
    ~TfrmHall() override;

    HallSession& session() { return *m_session; }

    // LoginHost
    void StartLogin(int mode, const QString& accountText, const QString& password) override;
    bool AcquireAccountLock(const QString& accountText) override;
    void ReleaseAccountLock() override;

    // Connects the login dialog to the session's outcomes.
    void attach(TfrmLogin& login);
    // The program's quick-gift chooser, handed to every room window.
    void SetSimpleGift(TfrmSimpleGift* simpleGift) { m_simpleGift = simpleGift; }

    // A navigation of the hall browser: room links open rooms, the rest load.
    // Returns whether the address may load.
    bool wbHallBeforeNavigate2(const QString& address);
    void OpenRoom(const TRoomLoginInfo& login);
    // The hall's start page for the account, with the session's digest.
    void ShowStartPage();
    // The close callback of every room window: shows what was given and received there.
    void ShowMyGift(const TGiftStatistic& statistic);
    int openRoomCount() const;

    // Top panel.
    QLabel* imgHead;
    QLabel* lbName;
    QLabel* lbGoldScore;
    QLabel* lbGiftScore;
    QLabel* lbLevel;
    QPushButton* btnHomePage;
    QPushButton* btnHT;
    QPushButton* btnExchange;
    QPushButton* btnAddGoldScore;
    QPushButton* btnHelp;
    QPushButton* btnVIP;
    QPushButton* btnNetChoose;
    QPushButton* btnPersonBank;
    // Left panel.
    QLabel* lbCount;
    QListWidget* lstNavigate;
    QLineEdit* edtSearch;
    QPushButton* btnSearch;
    // Debug room entry ("loginRoomIP.ini").
    QLineEdit* edtRoomID;
    QPushButton* btnInRoom;
    QPushButton* btnDebug;
    // The hall pages; created when the hall is first shown.
    WebPane* wbHall = nullptr;

    TfrmNetChoose* netChoose() const { return m_netChoose; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAccount(const HallProtocol::LoginReplyMessage& reply);
    void showNavigation(const NavigationData& data);
    void lstNavigateClick();
    void btnSearchClick();
    void btnNetChooseClick();
    void btnPersonBankClick();
    void btnInRoomClick();
    void setSearchPlaceholder(bool shown);
    void createHallView();
    void loadPage(const QUrl& address);
    void maximise();
    RoomEntryAccount entryAccount() const;
    QList<int32_t> openRoomNumbers() const;
    // A room window bound to its engine, or none when the engine library is missing.
    TfrmRoom* createRoomWindow(RoomCreationHint* hint);
    void enterRoom(TfrmRoom* room, const TRoomLoginInfo& login);

    // RoomEntryDialogs
    void RoomLimitReached(const QString& text) override;
    HiddenEntryAnswer AskHiddenEntry() override;
    std::optional<QString> AskRoomPassword() override;

    const ImageList& m_faces;
    const ImageList& m_areas;
    QPixmap m_hintPicture;
    TVeltrixHelper m_veltrix;
    std::unique_ptr<HallSession> m_session;
    AccountLock m_lock;
    TNavigateManager* m_navigation;
    NavigationModel m_navigationModel;
    QList<QPointer<TfrmRoom>> m_rooms; // every room window opened, gone ones as null
    TfrmSimpleGift* m_simpleGift = nullptr;
    // The open window of that room, or none.
    TfrmRoom* openRoom(int32_t roomNumber) const;
    RoomEntry m_entry;
    QHBoxLayout* m_body = nullptr;
    QUrl m_pendingPage;          // loaded once the hall pages exist
    bool m_pageAreaMade = false; // the hall pages' view, or its empty place
    bool m_searchTyped = false;  // the search box holds the user's text, not the placeholder
    QString m_debugRoomAddress;
    TfrmNetChoose* m_netChoose = nullptr;
    TfrmHideLogon* m_hideLogon = nullptr;
    TfrmExitMsg* m_exitMsg = nullptr;
    TfrmLoginHint* m_hint = nullptr;
};
