#pragma once

// The emoticon chooser "选择表情": one page per tab of the catalogue, a
// tool window that stays on top and closes when it loses the focus or on
// Escape. One instance serves the program; whoever opens it names itself
// the receiver of the choice first, and gets (file, tab code) of the face
// chosen, after which the window closes. A receiver that is gone gets nothing.

#include <QPointer>
#include <QWidget>

#include <functional>

class QTabWidget;
class TEmotionManager;
class TframeEmotion;
class TgSkarn;
class TItemHintWindow;

class TfrmEmotion : public QWidget
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString& file, const QString& tabCode)>;

    // Loads the manager when it is not loaded yet and builds every page from
    // the pictures of folder. A face is left out when its picture cannot be
    // read or its tab position names no tab.
    TfrmEmotion(TEmotionManager& manager, const QString& folder);
    ~TfrmEmotion() override;

    void SetReceiver(QObject* receiver, Receiver onChosen);
    // Shows the window with its top-left corner at point, kept on the screen.
    void ShowAt(const QPoint& point);

    const QString& folder() const { return m_folder; }
    TframeEmotion* page(int index) const;
    int pageCount() const;

    QTabWidget* pcEmotions;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose(const QString& file, const QString& tabCode);

    QString m_folder;
    TItemHintWindow* m_hint;
    QPointer<QObject> m_receiver;
    Receiver m_onChosen;
};

// The program's chooser over the data module's emoticon catalogue and the
// installation's "emotions" folder, made on first use and freed with the
// data module.
TfrmEmotion& SharedEmotionChooser(TgSkarn& data);
