#pragma once

// The chat area of a room window: the upper rolling tip, the public view,
// the lower rolling tip, the private view, and the input row: the editor,
// the chat target ("大家" or a user), the whisper and scroll switches and
// the send button. It echoes the user's own lines into the private view and
// hands each chat text to its owner (OnSendChat), who checks the room's
// rules and sends it. It also holds the menus of coloured words, quick
// replies, automatic replies and broadcasts, and the automatic reply's
// state; the owner answers their choices.

#include <QFrame>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCheckBox;
class QMenu;
class QComboBox;
class QPushButton;
class TResDLL;
class THtmlChatEdit;
class THtmlChatView;
class TRollingTipPanel;
class TframeFont;
struct ChatFont;

class TframeChatView : public QFrame
{
    Q_OBJECT

public:
    static constexpr int ChatMaxLength = 700;

    // Loads the private view's page from the resource bundle; own lines are
    // filtered with the filter words.
    TframeChatView(TResDLL& resources, const QStringList& filterWords, QWidget* parent = nullptr);

    // For ID 0 nothing happens; a new ID with a nickname joins the list; the
    // combo then selects the ID (none when it is not listed).
    void SetChatTarget(int32_t uid, const QString& nickName);
    void RenameChatTarget(int32_t uid, const QString& nickName);
    void RemoveChatTarget(int32_t uid);
    int32_t targetId() const { return m_targetId; }
    const QString& targetNick() const { return m_targetNick; }

    // The editor's content as a chat text, sent; for an empty editor the
    // quick replies open at the cursor instead. Nothing is read while the
    // owner's check refuses the line.
    void SendTyped();
    // Echoes the line into the private view and raises OnSendChat, unless the
    // owner's check refuses it.
    void SubmitChat(const QString& chatText);
    // Whether a line sent now goes as a whisper: the switch is on and the
    // target is one user.
    bool WillWhisper() const;
    // The owner's check before a line is read or echoed (the room's chat
    // switches); it reports its own refusal. Unset: every line goes.
    std::function<bool(bool whisper)> OnCheckSend;
    // Raises OnSendChat without an echo.
    void SendChatSilently(const QString& chatText);
    // Shows the font text's font, applies it to the editor, hides the font row.
    void ApplyChatFont(const QString& fontText);

    // Automatic reply on with content ("取消回复"), or off ("自动回复", every
    // reply of its menu unchecked).
    void SetAutoReply(const QString& content);
    void StopAutoReply();
    bool autoReplyOn() const { return m_autoReply; }
    const QString& autoReplyContent() const { return m_autoReplyContent; }

    TRollingTipPanel* pnlTop;
    THtmlChatView* hcvPublic;
    TRollingTipPanel* RollingTipPanel;
    THtmlChatView* hcvPrivate;
    QFrame* pnlInput;
    QFrame* pnlToolbar; // the chat functions' buttons
    THtmlChatEdit* hceChat;
    QComboBox* cbbNickNameTo;
    QCheckBox* ckStealthily;
    QCheckBox* ckScroll;
    QPushButton* btnSendMsg;
    QPushButton* btnSelectFont;    // "字体"
    QPushButton* btnSelectEmotion; // "表情"
    QPushButton* btnVIPEmotion;    // "彩字"
    QPushButton* btnMaskOffSet;    // "屏蔽设置"
    QPushButton* btnClearScreen;   // "清屏"
    QPushButton* btnShakeSomeBody; // "抖动"
    QPushButton* btnBet;           // "骰子"
    QPushButton* btnFavorites;     // "收藏房间"
    QPushButton* btnLaba;          // "小喇叭"
    QPushButton* btnRoomNotice;    // "临时公告"
    QPushButton* btnAutoReply;     // "自动回复" / "取消回复"
    QFrame* pnlFont;
    TframeFont* frmFont;
    QMenu* popMaskOffType;
    QMenu* popClear;
    QMenu* popColorWord;
    QMenu* popShortCutReply;
    QMenu* popAutoReply;
    QMenu* popNotify; // the loudspeaker and the system notice, for site staff
    QAction* miLaba;
    QAction* miSendSystem;

signals:
    // The user wants to send what is typed (Enter or the send button); the
    // owner checks its rules, then calls SendTyped.
    void OnWantToSend();
    void OnSendChat(int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
                    const QString& chatText);
    // The user chose another font: its description text.
    void OnChangeFont(const QString& fontText);

private:
    void targetChosen(int index);

    void showWhisperSwitch();
    void applyFont(const ChatFont& font);

    const QStringList& m_filterWords;
    QAction* m_noPublicScroll;
    QAction* m_noPrivateScroll;
    QStringList m_targets{QStringLiteral("0")}; // user IDs beside the combo's items
    int32_t m_targetId = 0;
    QString m_targetNick = QStringLiteral("大家");
    bool m_autoReply = false;
    QString m_autoReplyContent;
};
