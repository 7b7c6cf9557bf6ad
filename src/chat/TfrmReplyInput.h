#pragma once

// "输入": one reply content typed with emoticons, at most 200 bytes. The
// content arrives as text with emoticon codes and is shown with its
// pictures 100 ms after the dialog shows; "表情" opens the program's
// emoticon chooser for it.

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;
class THtmlChatEdit;

class TfrmReplyInput : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReplyInput(QWidget* parent);

    // The content to edit, as a reply content (emoticon codes).
    void SetContent(const QString& content);
    // Shows the dialog modally to its owner; the content read back when it
    // closes with OK and fits 200 bytes, else empty (a longer content is
    // refused with a message).
    QString Execute();

    QLabel* lblHint;
    QPushButton* btnEmotion;
    THtmlChatEdit* hceInput;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openEmotions();

    QString m_expanded;
};
