/*
 * Builds a composing dialog from a Form and routes its font and its sending. Font changes from the
 * frame are applied to the editor at once, and reported as fontTextChanged only when the text
 * differs from the one held, which SetFontText also sets. Send runs the length check, the owner's
 * check and the delivery in that order; subclasses add rows through body() and set the delivery
 * through setDelivery.
 */
#include "TfrmBroadcast.h"

#include "MessageBoxes.h"
#include "THtmlChatEdit.h"
#include "TframeFont.h"

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBroadcast::TfrmBroadcast(const Form& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), m_form(form)
{
    setObjectName(form.objectName);
    setWindowTitle(form.caption);
    setFont(QFont(QStringLiteral("宋体"), 9));
    lblHint = new QLabel(form.label, this);
    pnlFont = new QWidget(this);
    pnlFont->setObjectName(QStringLiteral("pnlFont"));
    frmFont = new TframeFont(pnlFont);
    auto* fontRow = new QHBoxLayout(pnlFont);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontRow->addWidget(frmFont);
    // With a fixed size the size box is hidden and applyFont uses that size instead of the
    // frame's.
    if (form.fontSize)
        frmFont->cmbFontSize->hide();
    connect(frmFont, &TframeFont::fontChanged, this,
            [this](const ChatFont& font, const QString& text) {
                applyFont(font);
                // For the same text as held, the editor is still updated but nothing is reported,
                // so one text is never announced twice.
                if (text == m_fontText)
                    return;
                m_fontText = text;
                emit fontTextChanged(text);
            });
    htmlchtdt = new THtmlChatEdit(this);
    htmlchtdt->setObjectName(QStringLiteral("htmlchtdt"));
    htmlchtdt->MaxLength = form.maxLength;
    htmlchtdt->setMinimumSize(360, 96);
    btnSend = new QPushButton(form.sendCaption, this);
    btnSend->setObjectName(form.sendName);
    connect(btnSend, &QPushButton::clicked, this, &TfrmBroadcast::Send);
    // Enter belongs to the editor alone: no button is pressed by it elsewhere.
    btnSend->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    btn2 = nullptr;
    btnEmotion = nullptr;
    if (form.composingButtons) {
        btn2 = new QPushButton(QStringLiteral("字体"), this);
        btnEmotion = new QPushButton(QStringLiteral("表情"), this);
        btn2->setAutoDefault(false);
        btnEmotion->setAutoDefault(false);
        buttons->addWidget(btn2);
        buttons->addWidget(btnEmotion);
        // 字体 only toggles the panel's visibility.
        pnlFont->hide();
        connect(btn2, &QPushButton::clicked, this,
                [this] { pnlFont->setVisible(!pnlFont->isVisible()); });
        // Emitted on press, with the cursor's screen position, so the owner can place the chooser
        // there.
        connect(btnEmotion, &QPushButton::pressed, this,
                [this] { emit emotionRequested(QCursor::pos()); });
        // Only composing dialogs send on Enter.
        connect(htmlchtdt, &THtmlChatEdit::OnEnterChat, btnSend, &QPushButton::click);
    }
    buttons->addStretch();
    buttons->addWidget(btnSend);

    // m_body sits above the font panel and editor, so a subclass's rows come right after the
    // label.
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(lblHint);
    labelRow->addStretch();
    m_body->addLayout(labelRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(m_body);
    layout->addWidget(pnlFont);
    layout->addWidget(htmlchtdt, 1);
    layout->addLayout(buttons);
    resize(440, 250);
}

void TfrmBroadcast::SetFontText(const QString& text)
{
    // The text is held before the frame shows the font; the frame does not emit while showing, so
    // the font is applied to the editor here.
    m_fontText = text;
    frmFont->SetFontText(text);
    applyFont(frmFont->GetFont());
}

void TfrmBroadcast::applyFont(const ChatFont& font)
{
    // A fixed Form size overrides the font's own size.
    htmlchtdt->SetFont(font.bold, font.italic, font.underline, font.name, font.qcolor(),
                       m_form.fontSize.value_or(font.size));
}

void TfrmBroadcast::Open()
{
    show();
    raise();
    activateWindow();
    htmlchtdt->FocusEditor();
}

bool TfrmBroadcast::Send()
{
    // The length check comes first and shows its message box; the editor is not read.
    if (htmlchtdt->ChatTextLength() > htmlchtdt->MaxLength) {
        ShowMessage(this, QStringLiteral("您输入的字数超过最大字符限制！"), m_form.lengthCaption,
                    m_form.lengthIcon);
        return false;
    }
    // A missing delivery or a refusing owner check returns before the editor is read.
    if (!m_deliver || (OnCheckSend && !OnCheckSend()))
        return false; // the text stays in the editor
    const QString chatText = htmlchtdt->ReadChatInfo();
    // An empty chat text sends nothing.
    if (chatText.isEmpty())
        return false;
    m_deliver(chatText);
    // The dialog stays open for the next line.
    htmlchtdt->FocusEditor();
    return true;
}
