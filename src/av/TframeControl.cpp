#include "TframeControl.h"

#include "ImageList.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int Width = 242;
constexpr int Height = 55;

struct MicItem
{
    const char* caption;
    int code;
};

constexpr MicItem MicItems[] = {
    {"公麦", 1}, {"私麦(所有人可连)", 2}, {"私麦(VIP可连)", 3}, {"私麦(需我同意可连)", 4},
    {"下麦", 0},
};

// The button's own words for the state: the kind held, as the menu names
// it, or an invitation.
QString micCaption(int state)
{
    for (const MicItem& item : MicItems) {
        if (item.code == state && state > 0)
            return QString::fromUtf8(item.caption);
    }
    return QStringLiteral("我要上麦");
}

} // namespace

QString MicButtonSkin(int state)
{
    if (state >= 1 && state <= 4)
        return QStringLiteral("button_mic_state_%1").arg(state);
    if (state == -1 || state == 0)
        return QStringLiteral("button_mic_state_-1");
    return {};
}

TframeControl::TframeControl(const ImageList& pictures, QWidget* parent) : QFrame(parent)
{
    setProperty("skin", QStringLiteral("panel_room_left_bottom"));
    resize(Width, Height);
    setMinimumHeight(Height);

    btnMic = new QPushButton(this);
    btnMic->setGeometry(5, 1, 144, 32);
    btnMic->setFocusPolicy(Qt::NoFocus);
    SetMicState(-1);
    popMic = new QMenu(this);
    for (const MicItem& item : MicItems) {
        QAction* action = popMic->addAction(QString::fromUtf8(item.caption));
        action->setData(item.code);
        if (item.code < pictures.count())
            action->setIcon(pictures.pixmap(item.code));
        connect(action, &QAction::triggered, this, [this, code = item.code] {
            if (OnMicRequest)
                OnMicRequest(code);
        });
    }
    connect(btnMic, &QPushButton::clicked, this, [this] { popMic->popup(QCursor::pos()); });

    btnPersonMicmanager = new QPushButton(QStringLiteral("私麦管理"), this);
    btnPersonMicmanager->setProperty("skin", QStringLiteral("button_control_mic_manager"));
    btnPersonMicmanager->setGeometry(154, 4, 76, 23);
    btnPersonMicmanager->setFocusPolicy(Qt::NoFocus);
    btnPersonMicmanager->setEnabled(false);
}

void TframeControl::SetMicState(int state)
{
    btnMic->setProperty("skin", MicButtonSkin(state));
    btnMic->setText(micCaption(state));
    // The skin's look for the new name.
    btnMic->style()->unpolish(btnMic);
    btnMic->style()->polish(btnMic);
}
