#pragma once

// What the three composing dialogs of a room's broadcasts share: a label,
// the chat editor "htmlchtdt" with its length limit, the font frame on
// "pnlFont" applied to the editor, and the send button. Sending checks the
// length (a message box), then the owner's check (ban, gold), and only then
// reads the editor and hands the chat text on; every refusal keeps the text.
// The dialog belongs to its room window, stays above it, and closing only
// hides it.

#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class THtmlChatEdit;
class TframeFont;
struct ChatFont;

class TfrmBroadcast : public QDialog
{
    Q_OBJECT

public:
    struct Form
    {
        QString objectName;
        QString caption;
        QString label;
        int maxLength = 0;
        QString sendCaption;
        QString sendName;
        // "字体" and "表情" buttons and Enter sending, the font panel hidden
        // at start; without them the panel always shows and Enter does nothing.
        bool composingButtons = true;
        QMessageBox::Icon lengthIcon = QMessageBox::Warning;
        QString lengthCaption;
        std::optional<int> fontSize; // a fixed size: the size box hidden
    };

    // The owner's check before the editor is read; it reports its own
    // refusal. Unset: nothing is checked.
    std::function<bool()> OnCheckSend;

    // Shows the font text's font and applies it to the editor.
    void SetFontText(const QString& text);
    const QString& fontText() const { return m_fontText; }
    // Shows the dialog above its room window with the editor focused.
    void Open();
    // The send button: length, the owner's check, then the chat text goes
    // on; false when nothing went.
    bool Send();

    QLabel* lblHint;
    QPushButton* btn2;       // "字体"; nullptr without composing buttons
    QPushButton* btnEmotion; // "表情"; nullptr without composing buttons
    QWidget* pnlFont;
    TframeFont* frmFont;
    THtmlChatEdit* htmlchtdt;
    QPushButton* btnSend;

signals:
    // The user chose another font: its text, now held.
    void fontTextChanged(const QString& text);
    // "表情" was pressed at this point of the screen.
    void emotionRequested(const QPoint& at);

protected:
    TfrmBroadcast(const Form& form, QWidget* parent);

    // Where the chat text goes; without it nothing is read or sent.
    void setDelivery(std::function<void(const QString& chatText)> deliver)
    {
        m_deliver = std::move(deliver);
    }
    // The rows at the top, below the label, for a dialog's own controls.
    QVBoxLayout* body() const { return m_body; }

private:
    void applyFont(const ChatFont& font);

    Form m_form;
    QString m_fontText;
    QVBoxLayout* m_body;
    std::function<void(const QString&)> m_deliver;
};
