#pragma once

// The room's side of the chat area's tools: the emoticon chooser (with the
// guest rule), coloured words (with the room's switch), quick replies (put
// into the editor and sent as the send button sends) and the automatic
// reply (VIP levels only; one answer per request, through the room's chat
// permissions). It keeps the room's two reply lists.

#include "TReply.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QAction;
class QPoint;
class QWidget;
class RoomActions;
class RoomChat;
class TgSkarn;
class THtmlChatEdit;
class TframeChatView;

class RoomChatTools : public QObject
{
    Q_OBJECT

public:
    using SendTyped = std::function<void()>;
    using SendChat = std::function<void(int32_t toUid, const QString& toNick, bool whisper,
                                        bool autoReply, const QString& chatText)>;

    // sendTyped: the room's send gate before the editor's content goes;
    // sendChat: a chat text sent under the room's chat permissions.
    // replyFile: the replies' file ("Reply.dat" of the installation when empty).
    RoomChatTools(TframeChatView& frame, RoomChat& chat, RoomActions& actions, TgSkarn& data,
                  QWidget* window, SendTyped sendTyped, SendChat sendChat,
                  const QString& replyFile = {});

    TReply& shortCutReplies() { return m_shortCut; }
    TReply& autoReplies() { return m_auto; }

    // The chooser at a point for an editor of the room (the chat's or a
    // dialog's), receiver the window that asked.
    void OpenEmotions(QObject* receiver, THtmlChatEdit* editor, const QPoint& at);
    // The chooser's choice: the face goes into the editor unless the guest
    // rule keeps it out.
    void InsertEmotion(THtmlChatEdit* editor, const QString& file, const QString& tabCode);
    // The coloured word at a 0-based menu position.
    void SendColorWord(int position);
    // The automatic reply to one request.
    void AnswerAutoReply(int32_t uid, const QString& nickName);

private:
    void quickReplyChosen(QAction* item);
    void autoReplyPressed();
    void autoReplyChosen(QAction* item);
    // The edit dialog on a list; true when it was saved.
    bool editReplies(TReply& replies);
    void fillAutoReplies();

    TframeChatView& m_frame;
    RoomChat& m_chat;
    RoomActions& m_actions;
    TgSkarn& m_data;
    QWidget* m_window;
    SendTyped m_sendTyped;
    SendChat m_sendChat;
    TReply m_shortCut;
    TReply m_auto;
};
