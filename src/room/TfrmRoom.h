#pragma once

// The window of one chat room. It owns the room's concerns (connection,
// users, chat, microphones, gifts, notices), whose sink the engine calls,
// and wires its widgets to them: the top panel with the room's name and the
// note, the video column, the chat area, and the column of the user list,
// gifts, own face and loudspeaker lines.

#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomFonts.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomSink.h"
#include "RoomUsers.h"
#include "ShakeMotion.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class RoomBroadcasts;
class RoomChatTools;
class RoomGiftShop;
class RoomSealShop;
class RoomVideo;
class TframeAVShow;
class TframeControl;
class TfrmPersonMic;
class TfrmExpertSettings;
class RoomUserMenu;
class TfrmRoomInfo;
class RoomProfiles;
class RoomCreationHint;
class TgSkarn;
class THTMLRoomNote;
class THtmlChatView;
class TframeChatView;
class TGiftPanel;
class TUserListPanel;

class TfrmRoom : public QWidget
{
    Q_OBJECT

public:
    using CloseCallback = std::function<void(const TGiftStatistic&)>;

    // hall: the window over which entry failures are reported; hint: the
    // hall's room-creation hint, or none.
    TfrmRoom(TgSkarn& data, QWidget* hall, RoomCreationHint* hint);
    ~TfrmRoom() override;

    // Binds the engine and registers the sink; false when the engine library
    // is missing (the room cannot be created).
    bool Create();

    void SetCloseCallback(CloseCallback callback) { m_closeCallback = std::move(callback); }
    void AddRoomServer(uint32_t address) { m_connection.AddRoomServer(address); }
    void SetReconnectInterval(int ms) { m_connection.setReconnectInterval(ms); }
    void SetLoginAndEnter(const TRoomLoginInfo& login) { m_connection.SetLoginAndEnter(login); }
    // The account's four fonts ("宋体,9,0,0,0,0" form): the chat's applied on
    // first show, each dialog's when it is made; a change is kept and written
    // to the account's settings file.
    void SetFontTexts(const FontTexts& texts) { m_fonts.SetTexts(texts); }
    const RoomFonts& fonts() const { return m_fonts; }
    int32_t roomNumber() const { return m_connection.login().RoomID; }

    RoomConnection& connection() { return m_connection; }
    RoomUsers& users() { return m_users; }
    RoomChat& chat() { return m_chat; }
    RoomGifts& gifts() { return m_gifts; }
    RoomNotices& notices() { return m_notices; }
    RoomChatTools& chatTools() { return *m_chatTools; }
    RoomBroadcasts& broadcasts() { return *m_broadcasts; }
    RoomGiftShop& giftShop() { return *m_giftShop; }
    RoomSealShop& sealShop() { return *m_sealShop; }
    RoomUserMenu& userMenu() { return *m_userMenu; }
    RoomProfiles& profiles() { return *m_profiles; }
    // The room information dialog; nullptr before its first opening.
    TfrmRoomInfo* roomInfo() const { return m_roomInfo; }
    IClientViewSink& sink() { return m_sink; }

    void StartShake();
    // When the room was entered (ms on the steady clock, see monotonicMs); 0 before.
    qint64 enteredTime() const { return m_enteredTime; }
    // The clock of the send gate and the shake limit: ms on the steady clock,
    // which the computer's clock being set does not move.
    static qint64 monotonicMs();

    QFrame* pnlTop;
    QLabel* lblRoomName;
    QLabel* lbID;
    QLabel* lbName;
    QPushButton* btnRoomOwnerSetting;
    THTMLRoomNote* HTMLRoomNote;
    QFrame* pnlLeft;
    TframeAVShow* frameAV1;
    TframeAVShow* frameAV2;
    TframeAVShow* frameAV3;
    TframeControl* frameUserCtr;
    TframeChatView* frameChatView;
    QFrame* pnlRight;
    TUserListPanel* pnlUserList;
    QPushButton* btnLookMe;
    TGiftPanel* pnlGift;
    QFrame* pnlUserInfo;
    QLabel* imgHead;
    QLabel* lblName;
    QFrame* pnlHorn;
    THtmlChatView* ChatHorn;
    QPushButton* btnAddCards;
    QPushButton* btnModifyInfo;
    QTimer TimerShake;

signals:
    // The room is entered (again): the hall's hint may go.
    void roomEntered();
    void fontChanged(FontSlot slot, const QString& fontText);

protected:
    void showEvent(QShowEvent* event) override;
    // An activated room window gives its editor the focus.
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void wireConcerns();
    void showHint(const QString& text);
    void hideHint();
    void onEntered(const RoomEntered& entry);
    void placeOnScreen();
    void showTopPanelMenu(const QPoint& pos);
    // A link clicked in a chat view.
    void chatLink(const QString& address);
    // The handlers every video frame shares, public or floating.
    void wireVideoFrame(TframeAVShow* frame);
    // A floating frame "f<uid>" for a private microphone, sized as frameAV1.
    TframeAVShow* makePrivateFrame(int32_t uid);
    // "私麦管理": the own private microphone's viewers.
    void showPersonMic();
    // The room's rule before the typed line goes, then the frame sends it.
    void sendTyped();
    void btnShakeSomeBodyClick();
    void btnBetClick();
    // "室主": the room information dialog for owners.
    void btnRoomOwnerSettingClick();
    // Whether the room's switches let a line through; says why not.
    bool roomAllows(bool whisper);
    // A chat text from the chat area, sent when the room allows it.
    void sendChat(int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
                  const QString& chatText);

    TgSkarn& m_data;
    QWidget* m_hall;
    RoomCreationHint* m_hint;
    RoomConnection m_connection;
    RoomUsers m_users;
    RoomChat m_chat;
    RoomMics m_mics;
    RoomGifts m_gifts;
    RoomNotices m_notices;
    RoomSink m_sink;
    RoomFonts m_fonts;
    RoomChatTools* m_chatTools = nullptr;
    RoomBroadcasts* m_broadcasts = nullptr;
    RoomGiftShop* m_giftShop = nullptr;
    RoomSealShop* m_sealShop = nullptr;
    RoomVideo* m_video = nullptr;
    TfrmPersonMic* m_personMic = nullptr;           // made at the first opening
    TfrmExpertSettings* m_expertSettings = nullptr; // made at the first opening
    RoomUserMenu* m_userMenu = nullptr;
    TfrmRoomInfo* m_roomInfo = nullptr; // made at the first opening
    RoomProfiles* m_profiles = nullptr;
    CloseCallback m_closeCallback;
    ShakeMotion m_shake;
    QElapsedTimer m_clock;
    qint64 m_enteredTime = 0;
    qint64 m_lastSendTime = 0;
    qint64 m_lastShakeTime = 0;
    bool m_shown = false;
};
