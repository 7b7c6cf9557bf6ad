/*
 * Wires the chat frame's broadcast buttons and menu to three dialogs made on first use, and sends
 * what they compose through RoomActions. Each open reads the own user's type or level from MyInfo
 * at that moment and checks it with the broadcast rules; on refusal it shows a notice or returns.
 * Each dialog is created once, parented to the room window, and prepared with its font slot,
 * emoticon chooser and send check. Its send callback is set again on each open. Relay builds a
 * text from a link and hands it to the temporary-notice dialog.
 */
#include "RoomBroadcasts.h"

#include "BroadcastRules.h"
#include "RoomActions.h"
#include "RoomChat.h"
#include "RoomChatTools.h"
#include "RoomFonts.h"
#include "SendGate.h"
#include "THtmlChatEdit.h"
#include "TMaskOffSet.h"
#include "TframeChatView.h"
#include "TfrmLaba.h"
#include "TfrmRoomNotice.h"
#include "TfrmSystemNotice.h"
#include "Vocabulary.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

RoomBroadcasts::RoomBroadcasts(TframeChatView& frame, RoomChat& chat, RoomActions& actions,
                               RoomChatTools& tools, RoomFonts& fonts, QWidget* window)
    : QObject(window), m_frame(frame), m_chat(chat), m_actions(actions), m_tools(tools),
      m_fonts(fonts), m_window(window)
{
    connect(frame.btnLaba, &QPushButton::clicked, this, &RoomBroadcasts::LabaPressed);
    connect(frame.btnRoomNotice, &QPushButton::clicked, this, &RoomBroadcasts::OpenRoomNotice);
    // The system-notice entry's visibility is recomputed each time the menu is about to show, so
    // it follows the user type MyInfo reports at that moment.
    connect(frame.popNotify, &QMenu::aboutToShow, this, [this] {
        m_frame.miSendSystem->setVisible(CheckSystemNotice(m_actions.MyInfo().userType) ==
                                         BroadcastRefusal::None);
    });
    connect(frame.miLaba, &QAction::triggered, this, &RoomBroadcasts::OpenLaba);
    connect(frame.miSendSystem, &QAction::triggered, this, &RoomBroadcasts::OpenSystemNotice);
}

void RoomBroadcasts::LabaPressed()
{
    // OpensNotifyMenu decides by user type: if true the menu pops up at the cursor, otherwise the
    // loudspeaker opens directly.
    if (OpensNotifyMenu(m_actions.MyInfo().userType))
        m_frame.popNotify->popup(QCursor::pos());
    else
        OpenLaba();
}

void RoomBroadcasts::OpenLaba()
{
    // This refusal goes by level and is shown as a system message, not as a chat-frame notice.
    if (CheckLoudspeaker(m_actions.MyInfo().userLevel) != BroadcastRefusal::None) {
        m_chat.SystemMessage(VipNotice());
        return;
    }
    if (!m_laba) {
        m_laba = new TfrmLaba(m_window);
        prepare(*m_laba, FontSlot::Laba, true);
    }
    m_laba->SetCallback([this](const QString& chatText, bool world) {
        m_actions.SendLoudspeaker(chatText, world);
    });
    m_laba->Open();
}

void RoomBroadcasts::OpenSystemNotice()
{
    // A refused system notice returns without any notice.
    if (CheckSystemNotice(m_actions.MyInfo().userType) != BroadcastRefusal::None)
        return;
    if (!m_systemNotice) {
        m_systemNotice = new TfrmSystemNotice(m_window);
        prepare(*m_systemNotice, FontSlot::SystemNotice, false);
    }
    m_systemNotice->SetCallback(
        [this](const QString& noticeText) { m_actions.SendSystemNotice(noticeText); });
    m_systemNotice->Open();
}

void RoomBroadcasts::OpenRoomNotice()
{
    // Both the own user type and the room's temporary-notice switch are checked.
    const BroadcastRefusal refusal =
        CheckTempNotice(m_actions.MyInfo().userType, m_actions.AllowsTempNotice());
    if (refusal != BroadcastRefusal::None) {
        m_chat.ChatFrameNotice(BroadcastRefusalText(refusal));
        return;
    }
    TfrmRoomNotice& dialog = roomNotice();
    dialog.SetCallback([this](const QString& chatText) { m_actions.SendTempNotice(chatText); });
    dialog.Open();
}

TfrmRoomNotice& RoomBroadcasts::roomNotice()
{
    if (!m_roomNotice) {
        m_roomNotice = new TfrmRoomNotice(m_window);
        prepare(*m_roomNotice, FontSlot::RoomNotice, false);
    }
    return *m_roomNotice;
}

void RoomBroadcasts::Relay(const QString& linkRest)
{
    // section splits at the first underscore only: "recvgift_a_b" gives kind "recvgift" and value
    // "a_b", and a rest without an underscore gives an empty value.
    const QString kind = linkRest.section(u'_', 0, 0);
    const QString value = linkRest.section(u'_', 1);
    QString text;
    if (kind.compare(QLatin1String("enterroom"), Qt::CaseInsensitive) == 0) {
        // toInt gives 0 for a value that is not a number; a uid the engine does not know ends the
        // relay without a notice.
        const std::optional<RoomUserInfo> user = m_actions.UserInfo(value.toInt());
        if (!user)
            return;
        // With the name "abc" and the id 42 this gives "abc(42)", then the title from
        // GetUserTitle, then 进入房间.
        text = QStringLiteral("%1(%2)%3进入房间")
                   .arg(user->nickName, QString::number(user->userId),
                        GetUserTitle(user->userType, user->userLevel, user->weekStar));
    } else if (kind.compare(QLatin1String("recvgift"), Qt::CaseInsensitive) == 0) {
        text = value;
    } else {
        return;
    }
    // The check comes after the text is built, so an unknown kind or user ends before any refusal
    // notice could appear.
    const BroadcastRefusal refusal =
        CheckTempNotice(m_actions.MyInfo().userType, m_actions.AllowsTempNotice());
    if (refusal != BroadcastRefusal::None) {
        m_chat.ChatFrameNotice(BroadcastRefusalText(refusal, true));
        return;
    }
    TfrmRoomNotice& dialog = roomNotice();
    dialog.SetCallback([this](const QString& chatText) { m_actions.SendTempNotice(chatText); });
    dialog.Relay(text);
}

void RoomBroadcasts::prepare(TfrmBroadcast& dialog, FontSlot slot, bool loudspeaker)
{
    dialog.SetFontText(m_fonts.text(slot));
    connect(&dialog, &TfrmBroadcast::fontTextChanged, this, [this, slot](const QString& text) {
        m_fonts.Change(slot, text, TMaskOffSet::instance().path());
    });
    // A chosen emoticon goes into this dialog's editor, with the dialog as the chooser's receiver.
    connect(&dialog, &TfrmBroadcast::emotionRequested, this, [this, &dialog](const QPoint& at) {
        m_tools.OpenEmotions(&dialog, dialog.htmlchtdt, at);
    });
    // Only the loudspeaker dialog, prepared with loudspeaker true, has its gold checked before its
    // text is read.
    dialog.OnCheckSend = [this, loudspeaker] { return mayRead(loudspeaker); };
}

bool RoomBroadcasts::mayRead(bool loudspeaker)
{
    const RoomMyInfo me = m_actions.MyInfo();
    if (me.chatBanned) {
        m_chat.ChatFrameNotice(BroadcastRefusalText(BroadcastRefusal::Banned));
        return false;
    }
    // The ban is checked first, so a banned user short of gold sees only the ban notice; gold
    // equal to LoudspeakerPrice passes.
    if (loudspeaker && me.gold < LoudspeakerPrice) {
        m_chat.ChatFrameNotice(BroadcastRefusalText(BroadcastRefusal::ShortOfGold));
        return false;
    }
    return true;
}
