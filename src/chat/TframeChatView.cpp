/*
 * Builds the chat frame and routes typed chat. It lays out a public view and a private view, each
 * below a ticker, above an input panel with a toolbar, a hidden font frame, the editor, a target
 * combo and options. m_targets holds user ids as text at the same indexes as the combo's items;
 * SetChatTarget, RenameChatTarget and RemoveChatTarget keep the two in step, and targetChosen and
 * showWhisperSwitch derive the current target and the whisper check from them. Enter or the send
 * button leads to SendTyped, which lets OnCheckSend veto, then either opens the quick-reply menu
 * or calls SubmitChat. SubmitChat echoes the line into the private view and emits OnSendChat.
 */
#include "TframeChatView.h"

#include "ChatLines.h"
#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TRollingTipPanel.h"
#include "TframeFont.h"

#include "TMaskOffSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

TframeChatView::TframeChatView(TResDLL& resources, const QStringList& filterWords, QWidget* parent)
    : QFrame(parent), m_filterWords(filterWords)
{
    setObjectName(QStringLiteral("frameChatView"));
    pnlTop = new TRollingTipPanel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(22);
    hcvPublic = new THtmlChatView(this);
    hcvPublic->setObjectName(QStringLiteral("hcvPublic"));
    RollingTipPanel = new TRollingTipPanel(this);
    RollingTipPanel->setObjectName(QStringLiteral("RollingTipPanel"));
    RollingTipPanel->setFixedHeight(22);
    hcvPrivate = new THtmlChatView(this);
    hcvPrivate->setObjectName(QStringLiteral("hcvPrivate"));
    // The template page is shown before any line is added, so its style classes apply to later
    // fragments.
    hcvPrivate->Reset(resources);

    pnlInput = new QFrame(this);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    pnlToolbar = new QFrame(pnlInput);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(24);
    // Narrow buttons, each as wide as its caption: the row holds ten.
    pnlToolbar->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
    const auto toolButton = [this](const QString& caption) {
        auto* button = new QPushButton(caption, pnlToolbar);
        button->setFlat(true);
        // A 24-pixel caption gives a 34-pixel minimum width.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 10);
        return button;
    };
    btnSelectFont = toolButton(QStringLiteral("字体"));
    btnSelectEmotion = toolButton(QStringLiteral("表情"));
    btnVIPEmotion = toolButton(QStringLiteral("彩字"));
    btnMaskOffSet = toolButton(QStringLiteral("屏蔽设置"));
    btnClearScreen = toolButton(QStringLiteral("清屏"));
    btnShakeSomeBody = toolButton(QStringLiteral("抖动"));
    btnBet = toolButton(QStringLiteral("骰子"));
    btnFavorites = toolButton(QStringLiteral("收藏房间"));
    btnLaba = toolButton(QStringLiteral("小喇叭"));
    btnRoomNotice = toolButton(QStringLiteral("临时公告"));
    auto* tools = new QHBoxLayout(pnlToolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    for (QPushButton* button :
         {btnSelectFont, btnSelectEmotion, btnVIPEmotion, btnMaskOffSet, btnClearScreen,
          btnShakeSomeBody, btnBet, btnFavorites, btnLaba, btnRoomNotice})
        tools->addWidget(button);
    tools->addStretch();

    // The masks, filled afresh each time from the program's one set.
    popMaskOffType = new QMenu(this);
    connect(btnMaskOffSet, &QPushButton::clicked, this, [this] {
        // The menu is refilled on each click, so its checks follow the current mask set.
        TMaskOffSet::instance().FillMenu(popMaskOffType);
        popMaskOffType->popup(QCursor::pos());
    });
    popClear = new QMenu(this);
    // Clear empties the pane but keeps the view's recent fragments and count.
    popClear->addAction(QStringLiteral("清除公聊信息"), this, [this] { hcvPublic->Clear(); });
    popClear->addAction(QStringLiteral("清除私聊信息"), this, [this] { hcvPrivate->Clear(); });
    m_noPublicScroll = popClear->addAction(QStringLiteral("禁止公屏滚动"));
    m_noPrivateScroll = popClear->addAction(QStringLiteral("禁止私屏滚动"));
    // Each check stops its own view only.
    m_noPublicScroll->setCheckable(true);
    m_noPrivateScroll->setCheckable(true);
    // A checked item turns scrolling off, so the flag is the inverse of the check.
    connect(m_noPublicScroll, &QAction::toggled, this,
            [this](bool stopped) { hcvPublic->EnableScroll = !stopped; });
    connect(m_noPrivateScroll, &QAction::toggled, this,
            [this](bool stopped) { hcvPrivate->EnableScroll = !stopped; });
    connect(btnClearScreen, &QPushButton::clicked, this,
            [this] { popClear->popup(QCursor::pos()); });
    popColorWord = new QMenu(this);
    connect(btnVIPEmotion, &QPushButton::clicked, this,
            [this] { popColorWord->popup(QCursor::pos()); });
    popShortCutReply = new QMenu(this);
    popAutoReply = new QMenu(this);
    popNotify = new QMenu(this);
    miLaba = popNotify->addAction(QStringLiteral("小喇叭"));
    miSendSystem = popNotify->addAction(QStringLiteral("系统公告"));
    hceChat = new THtmlChatEdit(pnlInput);
    hceChat->setObjectName(QStringLiteral("hceChat"));
    hceChat->MaxLength = ChatMaxLength;
    // A few lines of input; the views keep the height.
    hceChat->setMinimumHeight(48);
    hceChat->setMaximumHeight(80);
    cbbNickNameTo = new QComboBox(pnlInput);
    cbbNickNameTo->addItem(QStringLiteral("大家"));
    cbbNickNameTo->setMinimumWidth(110);
    ckStealthily = new QCheckBox(QStringLiteral("悄悄话"), pnlInput);
    ckScroll = new QCheckBox(QStringLiteral("滚屏"), pnlInput);
    ckScroll->setChecked(true);
    btnSendMsg = new QPushButton(QStringLiteral("发送"), pnlInput);
    btnAutoReply = new QPushButton(QStringLiteral("自动回复"), pnlInput);
    auto* options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(cbbNickNameTo);
    options->addWidget(ckStealthily);
    options->addWidget(ckScroll);
    options->addStretch();
    options->addWidget(btnAutoReply);
    options->addWidget(btnSendMsg);
    auto* input = new QVBoxLayout(pnlInput);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(2);
    pnlFont = new QFrame(pnlInput);
    frmFont = new TframeFont(pnlFont);
    auto* fontRow = new QHBoxLayout(pnlFont);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontRow->addWidget(frmFont);
    // The font panel stays hidden until the font button toggles it.
    pnlFont->hide();
    connect(btnSelectFont, &QPushButton::clicked, this,
            [this] { pnlFont->setVisible(!pnlFont->isVisible()); });
    connect(frmFont, &TframeFont::fontChanged, this,
            [this](const ChatFont& font, const QString& text) {
                // The new font goes to the editor first, then its text form goes out through
                // OnChangeFont.
                applyFont(font);
                emit OnChangeFont(text);
            });
    input->addWidget(pnlFont);
    input->addWidget(pnlToolbar);
    input->addWidget(hceChat, 1);
    input->addLayout(options);
    pnlInput->setMinimumHeight(130);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pnlTop);
    // With stretches of 3 and 2, the public view gets three fifths of the spare height and the
    // private view two fifths.
    layout->addWidget(hcvPublic, 3);
    layout->addWidget(RollingTipPanel);
    layout->addWidget(hcvPrivate, 2);
    layout->addWidget(pnlInput);

    connect(hceChat, &THtmlChatEdit::OnEnterChat, this, &TframeChatView::OnWantToSend);
    connect(btnSendMsg, &QPushButton::clicked, this, &TframeChatView::OnWantToSend);
    connect(cbbNickNameTo, &QComboBox::activated, this, &TframeChatView::targetChosen);
    // Sets the whisper box to match the starting target before any choice is made.
    showWhisperSwitch();
    // The switch sets both views without touching the menu's checks.
    connect(ckScroll, &QCheckBox::toggled, this, [this](bool on) {
        hcvPublic->EnableScroll = on;
        hcvPrivate->EnableScroll = on;
    });
}

void TframeChatView::ApplyChatFont(const QString& fontText)
{
    frmFont->SetFontText(fontText);
    // The font is read back from the frame after parsing, so the editor gets exactly what the
    // frame shows; the panel then closes.
    applyFont(frmFont->GetFont());
    pnlFont->hide();
}

void TframeChatView::applyFont(const ChatFont& font)
{
    hceChat->SetFont(font.bold, font.italic, font.underline, font.name, font.qcolor(), font.size);
}

void TframeChatView::targetChosen(int index)
{
    // A combo index with no entry in m_targets gives -1, which SubmitChat answers with a prompt
    // instead of sending.
    m_targetId = index >= 0 && index < m_targets.size() ? m_targets[index].toInt() : -1;
    m_targetNick = index >= 0 ? cbbNickNameTo->itemText(index) : QString();
    showWhisperSwitch();
}

void TframeChatView::showWhisperSwitch()
{
    // Nobody whispers to everybody.
    if (m_targetId == 0)
        ckStealthily->setChecked(false);
    // The box stays enabled for any nonzero id, including -1; WillWhisper still needs an id above
    // 0.
    ckStealthily->setEnabled(m_targetId != 0);
}

void TframeChatView::SetChatTarget(int32_t uid, const QString& nickName)
{
    // Id 0 is never added as a separate entry.
    if (uid == 0)
        return;
    const QString id = QString::number(uid);
    // A known id is only selected here, and its caption is not renamed; RenameChatTarget changes
    // captions.
    if (!m_targets.contains(id) && !nickName.trimmed().isEmpty()) {
        m_targets << id;
        cbbNickNameTo->addItem(nickName);
    }
    const int index = static_cast<int>(m_targets.indexOf(id));
    cbbNickNameTo->setCurrentIndex(index);
    m_targetId = uid;
    m_targetNick = nickName;
    showWhisperSwitch();
}

void TframeChatView::RenameChatTarget(int32_t uid, const QString& nickName)
{
    const int index = static_cast<int>(m_targets.indexOf(QString::number(uid)));
    if (uid == 0 || index < 0)
        return;
    // Only the caption changes, plus the current nickname when this entry is selected; the id
    // stays where it is.
    cbbNickNameTo->setItemText(index, nickName);
    if (index == cbbNickNameTo->currentIndex())
        m_targetNick = nickName;
}

void TframeChatView::RemoveChatTarget(int32_t uid)
{
    const int index = static_cast<int>(m_targets.indexOf(QString::number(uid)));
    // Removing the selected target falls back to item 0 with id 0, and unchecks the whisper box.
    if (index == cbbNickNameTo->currentIndex()) {
        cbbNickNameTo->setCurrentIndex(0);
        m_targetId = 0;
        m_targetNick = QStringLiteral("大家");
        showWhisperSwitch();
    }
    // Index 0 is never removed, so the first entry always stays.
    if (index > 0) {
        m_targets.removeAt(index);
        cbbNickNameTo->removeItem(index);
    }
}

bool TframeChatView::WillWhisper() const
{
    // Whispering needs both the check and a real user id, so id 0 or -1 always sends openly.
    return ckStealthily->isChecked() && m_targetId > 0;
}

void TframeChatView::SendTyped()
{
    if (OnCheckSend && !OnCheckSend(WillWhisper()))
        return; // the text stays in the editor
    const QString chatText = hceChat->ReadChatInfo();
    // Sending with an empty editor opens the quick-reply menu at the cursor instead.
    if (chatText.isEmpty())
        popShortCutReply->popup(QCursor::pos());
    else
        SubmitChat(chatText);
}

void TframeChatView::SubmitChat(const QString& chatText)
{
    // Id -1 means the combo item has no id, so a prompt is shown in the private view and nothing
    // is sent.
    if (m_targetId < 0) {
        hcvPrivate->AddHtml(SystemMessageHtml(QStringLiteral("请选择聊天对象！")) +
                            QStringLiteral("<BR>"));
        return;
    }
    const bool whisper = WillWhisper();
    // SubmitChat consults OnCheckSend itself, so callers that skip SendTyped are checked too.
    if (OnCheckSend && !OnCheckSend(whisper))
        return;
    // A checked whisper to id 5 gives Whisper; unchecked, id 0 gives ToEverybody and id 5 gives
    // ToOne.
    const OwnLineKind kind = whisper           ? OwnLineKind::Whisper
                             : m_targetId == 0 ? OwnLineKind::ToEverybody
                                               : OwnLineKind::ToOne;
    // The own line is echoed with the filter words and the current time before the signal goes
    // out.
    hcvPrivate->AddHtml(OwnMessageLine(kind, m_targetId, m_targetNick, chatText, m_filterWords,
                                       QTime::currentTime()));
    hceChat->FocusEditor();
    emit OnSendChat(m_targetId, m_targetNick, whisper, false, chatText);
}

void TframeChatView::SendChatSilently(const QString& chatText)
{
    // A silent send shows no echo, never whispers, skips OnCheckSend, and ignores empty text.
    if (!chatText.isEmpty())
        emit OnSendChat(m_targetId, m_targetNick, false, false, chatText);
}

void TframeChatView::SetAutoReply(const QString& content)
{
    // The button's caption changes to cancel while an auto reply is active.
    m_autoReply = true;
    m_autoReplyContent = content;
    btnAutoReply->setText(QStringLiteral("取消回复"));
}

void TframeChatView::StopAutoReply()
{
    m_autoReply = false;
    m_autoReplyContent.clear();
    // Every auto-reply item is unchecked, so the menu shows no active choice.
    for (QAction* item : popAutoReply->actions())
        item->setChecked(false);
    btnAutoReply->setText(QStringLiteral("自动回复"));
}
