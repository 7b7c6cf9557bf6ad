/*
 * Builds the single chooser window and hands a choice to whoever named itself receiver last. Each
 * tab of the manager gets a TframeEmotion page; faces are sorted onto pages by their tab position,
 * then every page is laid out. A chosen signal from any page goes to choose, which calls the
 * receiver and closes. Closing, Escape and losing activation all end in hideEvent, which clears
 * every page's hover and the hint.
 */
#include "TfrmEmotion.h"

#include "AppPaths.h"
#include "ChooserWindow.h"
#include "EmotionGrid.h"
#include "TEmotionManager.h"
#include "TItemHintWindow.h"
#include "TframeEmotion.h"
#include "TgSkarn.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmEmotion::TfrmEmotion(TEmotionManager& manager, const QString& folder)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_folder(folder)
{
    setObjectName(QStringLiteral("frmEmotion"));
    setWindowTitle(QStringLiteral("选择表情"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_hint = new TItemHintWindow(this);
    if (!manager.loaded())
        manager.Load(folder);
    pcEmotions = new QTabWidget(this);
    QList<TframeEmotion*> pages;
    for (const TEmotionTab& tab : manager.tabs()) {
        auto* page = new TframeEmotion(folder, m_hint, pcEmotions);
        // Ampersands are doubled so the tab shows them instead of taking them as shortcut marks.
        pcEmotions->addTab(page, QString(tab.name).replace(u'&', QStringLiteral("&&")));
        connect(page, &TframeEmotion::chosen, this, &TfrmEmotion::choose);
        pages << page;
    }
    for (const TEmotionFace& face : manager.faces()) {
        // Positions are 1-based: position 1 goes to the first page, while 0 or a position past the
        // last tab drops the face.
        const int position = FaceTabPosition(face.tab);
        if (position >= 1 && position <= pages.size())
            pages[position - 1]->AddFace(face);
    }
    // Pages are laid out only after all faces are added, since AddFace does not redraw.
    for (TframeEmotion* page : pages)
        page->LayoutPages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pcEmotions);
    // Switching tabs clears every page's hover, so no preview or frame is left on the page just
    // hidden.
    connect(pcEmotions, &QTabWidget::currentChanged, this, [this] {
        for (int i = 0; i < pageCount(); ++i)
            page(i)->ClearHover();
    });
    adjustSize();
    // The size is fixed at what the pages need.
    setFixedSize(size());
}

TfrmEmotion::~TfrmEmotion() = default;

TframeEmotion* TfrmEmotion::page(int index) const
{
    return qobject_cast<TframeEmotion*>(pcEmotions->widget(index));
}

int TfrmEmotion::pageCount() const
{
    return pcEmotions->count();
}

void TfrmEmotion::SetReceiver(QObject* receiver, Receiver onChosen)
{
    m_receiver = receiver;
    m_onChosen = std::move(onChosen);
}

void TfrmEmotion::ShowAt(const QPoint& point)
{
    ShowChooserAt(*this, point);
}

void TfrmEmotion::choose(const QString& file, const QString& tabCode)
{
    // The receiver and its callback are taken first: a receiver may open
    // the chooser again from its callback.
    const QPointer<QObject> receiver = m_receiver;
    const Receiver onChosen = m_onChosen;
    if (receiver && onChosen)
        onChosen(file, tabCode);
    close();
}

void TfrmEmotion::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Clicking outside makes the visible window inactive, which closes it.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void TfrmEmotion::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmEmotion::hideEvent(QHideEvent* event)
{
    for (int i = 0; i < pageCount(); ++i)
        page(i)->ClearHover();
    m_hint->HideHint();
    QWidget::hideEvent(event);
}

TfrmEmotion& SharedEmotionChooser(TgSkarn& data)
{
    if (!data.emotionChooser) {
        data.emotionChooser = std::make_unique<TfrmEmotion>(
            data.emotionManager, AppPaths::appPath(QStringLiteral("emotions")) + u'/');
    }
    return static_cast<TfrmEmotion&>(*data.emotionChooser);
}
