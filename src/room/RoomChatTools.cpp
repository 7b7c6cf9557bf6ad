/*
 * Handles the chat area's tools: the emoticon chooser, the coloured-word menu, the quick-reply
 * menu and the automatic reply. Choices from the frame's menus arrive as QActions, whose position
 * or data selects the item. Quick and automatic replies come from two TReply lists read from the
 * same reply file, and an entry with negative data opens the editing dialog instead. Texts go out
 * through the two callbacks given at construction, or through SendChatSilently for coloured words.
 */
#include "RoomChatTools.h"

#include "ChatEditorText.h"
#include "ChatLines.h"
#include "RoomActions.h"
#include "RoomChat.h"
#include "SendGate.h"
#include "TEmotionManager.h"
#include "THtmlChatEdit.h"
#include "TframeChatView.h"
#include "TfrmEmotion.h"
#include "TfrmReplyEdit.h"
#include "TgSkarn.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {

const QString NoVipEmotion = QStringLiteral("您还不能发送会员表情，升级成VIP后才可以使用！");
const QString NoColourWords = QStringLiteral("本房间屏蔽了彩字功能。");

} // namespace

RoomChatTools::RoomChatTools(TframeChatView& frame, RoomChat& chat, RoomActions& actions,
                             TgSkarn& data, QWidget* window, SendTyped sendTyped, SendChat sendChat,
                             const QString& replyFile)
    : QObject(window), m_frame(frame), m_chat(chat), m_actions(actions), m_data(data),
      m_window(window), m_sendTyped(std::move(sendTyped)), m_sendChat(std::move(sendChat)),
      m_shortCut(TReply::ShortCut, replyFile), m_auto(TReply::Auto, replyFile)
{
    connect(frame.btnSelectEmotion, &QPushButton::clicked, this,
            [this] { OpenEmotions(&m_frame, m_frame.hceChat, QCursor::pos()); });

    // Actions are added in catalogue order, so an action's menu position is its item's index; the
    // handler below relies on this and turns position 0 into colour word number 1.
    for (const TColorWordItem& item : data.colorWordManager.items())
        frame.popColorWord->addAction(CaptionText(item.name));
    connect(frame.popColorWord, &QMenu::triggered, this, [this](QAction* item) {
        SendColorWord(static_cast<int>(m_frame.popColorWord->actions().indexOf(item)));
    });

    m_shortCut.FillMenu(frame.popShortCutReply, false);
    connect(frame.popShortCutReply, &QMenu::triggered, this, &RoomChatTools::quickReplyChosen);

    fillAutoReplies();
    connect(frame.btnAutoReply, &QPushButton::clicked, this, &RoomChatTools::autoReplyPressed);
    connect(frame.popAutoReply, &QMenu::triggered, this, &RoomChatTools::autoReplyChosen);
    connect(&chat, &RoomChat::autoReplyRequested, this, &RoomChatTools::AnswerAutoReply);
}

void RoomChatTools::OpenEmotions(QObject* receiver, THtmlChatEdit* editor, const QPoint& at)
{
    TfrmEmotion& chooser = SharedEmotionChooser(m_data);
    // The chooser is shared, so its receiver and callback are replaced on every open, and an
    // emoticon goes into the editor of whoever opened it last.
    chooser.SetReceiver(receiver, [this, editor](const QString& file, const QString& tabCode) {
        InsertEmotion(editor, file, tabCode);
    });
    chooser.ShowAt(at);
}

void RoomChatTools::InsertEmotion(THtmlChatEdit* editor, const QString& file,
                                  const QString& tabCode)
{
    const RoomMyInfo me = m_actions.MyInfo();
    // Permission is checked when the emoticon is inserted, with the rank at that moment.
    if (!MaySendEmotion(me.userType, me.userLevel, tabCode)) {
        m_chat.ChatFrameNotice(NoVipEmotion);
        return;
    }
    editor->InsertImage(SharedEmotionChooser(m_data).folder(), file);
}

void RoomChatTools::SendColorWord(int position)
{
    // indexOf gives -1 for an action that is not in the menu.
    if (position < 0)
        return;
    if (!m_actions.AllowsColourWords()) {
        m_chat.ChatFrameNotice(NoColourWords);
        return;
    }
    m_frame.SendChatSilently(ColorWordText(position + 1));
}

void RoomChatTools::quickReplyChosen(QAction* item)
{
    const int index = item->data().toInt();
    if (index < 0) {
        if (editReplies(m_shortCut))
            m_shortCut.FillMenu(m_frame.popShortCutReply, false);
        return;
    }
    // The reply replaces whatever the editor holds, then goes out through the typed-send path like
    // a typed line.
    m_frame.hceChat->SetHtml(ExpandEmoticons(m_shortCut.GetReply(index)));
    m_sendTyped();
}

void RoomChatTools::autoReplyPressed()
{
    if (!IsVip(m_actions.MyInfo().userLevel)) {
        m_chat.SystemMessage(VipNotice());
        return;
    }
    // The button toggles: with a reply in force it stops that reply, otherwise it opens the menu
    // to choose one.
    if (m_frame.autoReplyOn())
        m_frame.StopAutoReply();
    else
        m_frame.popAutoReply->popup(QCursor::pos());
}

void RoomChatTools::autoReplyChosen(QAction* item)
{
    const int index = item->data().toInt();
    if (index < 0) {
        if (editReplies(m_auto))
            fillAutoReplies();
        return;
    }
    // isChecked reports the state after the trigger, so choosing the checked entry again stops the
    // reply.
    if (item->isChecked())
        m_frame.SetAutoReply(m_auto.GetReply(index));
    else
        m_frame.StopAutoReply();
}

void RoomChatTools::fillAutoReplies()
{
    m_auto.FillMenu(m_frame.popAutoReply, true);
    // The reply in force keeps its check mark when it is still listed.
    if (!m_frame.autoReplyOn())
        return;
    // Only the first checkable entry whose text equals the reply in force gets checked.
    for (QAction* item : m_frame.popAutoReply->actions()) {
        if (item->isCheckable() &&
            m_auto.GetReply(item->data().toInt()) == m_frame.autoReplyContent()) {
            item->setChecked(true);
            return;
        }
    }
}

bool RoomChatTools::editReplies(TReply& replies)
{
    // The hall stays usable beside the dialog, so the room may close while
    // it is open: the dialog then goes with the room, and nothing of the
    // room is touched again.
    const QPointer<TfrmReplyEdit> dialog = new TfrmReplyEdit(m_window);
    dialog->SetReplies(&replies);
    const bool saved = dialog->Execute();
    if (!dialog)
        return false;
    // The dialog is deleted here rather than left to the window, so each edit makes a fresh one.
    delete dialog;
    return saved;
}

void RoomChatTools::AnswerAutoReply(int32_t uid, const QString& nickName)
{
    const QString& content = m_frame.autoReplyContent();
    // Nothing is sent when automatic reply is off or its text is empty.
    if (!m_frame.autoReplyOn() || content.isEmpty())
        return;
    // The reply goes out as a non-whisper marked as automatic, in the chat editor's current font
    // style.
    m_sendChat(uid, nickName, false, true, ChatTextOf(m_frame.hceChat->FontStyle, content));
}
