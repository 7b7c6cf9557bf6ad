#pragma once

// The room's broadcasts: the chat area's "小喇叭" and "临时公告" buttons, the
// menu of loudspeaker and system notice for site staff, the three composing
// dialogs (one of each per room, made on first use and owned by the room
// window, so they stay above it), their fonts, and relaying a line of the
// public view into a temporary notice. Every refusal is a notice in the
// private view; what the dialogs send goes to the engine.

#include <QObject>

class QWidget;
class RoomActions;
class RoomChat;
class RoomChatTools;
class RoomFonts;
class TfrmBroadcast;
class TfrmLaba;
class TfrmRoomNotice;
class TfrmSystemNotice;
class TframeChatView;
enum class FontSlot;

class RoomBroadcasts : public QObject
{
    Q_OBJECT

public:
    // A changed font is kept in fonts, under the account's settings file.
    RoomBroadcasts(TframeChatView& frame, RoomChat& chat, RoomActions& actions,
                   RoomChatTools& tools, RoomFonts& fonts, QWidget* window);

    // "小喇叭": the loudspeaker below rank 236, the staff's menu from there.
    void LabaPressed();
    // The loudspeaker dialog for VIPs.
    void OpenLaba();
    // The system notice dialog from rank 235.
    void OpenSystemNotice();
    // "临时公告": the dialog when the rank and the room's switch allow.
    void OpenRoomNotice();
    // A "zb" link's rest: "enterroom_<number>" relays that user's entering,
    // "recvgift_<text>" the text, each sent at once as a temporary notice.
    void Relay(const QString& linkRest);

    // The dialogs; the temporary notice is made when asked for.
    TfrmRoomNotice& roomNotice();
    TfrmLaba* laba() const { return m_laba; }
    TfrmSystemNotice* systemNotice() const { return m_systemNotice; }

private:
    // What every dialog gets once: its font, the font's keeping, the
    // emoticons and the room's checks before its editor is read.
    void prepare(TfrmBroadcast& dialog, FontSlot slot, bool loudspeaker);
    // The ban, and for the loudspeaker the gold; false after the notice.
    bool mayRead(bool loudspeaker);

    TframeChatView& m_frame;
    RoomChat& m_chat;
    RoomActions& m_actions;
    RoomChatTools& m_tools;
    RoomFonts& m_fonts;
    QWidget* m_window;
    TfrmLaba* m_laba = nullptr;
    TfrmRoomNotice* m_roomNotice = nullptr;
    TfrmSystemNotice* m_systemNotice = nullptr;
};
