/*
 * Builds the room's own-control strip: a microphone button whose menu sends request codes through
 * OnMicRequest, and two volume sliders with mute toggles that write straight to the sound mixer.
 * SetMicState changes the button's caption and skin name, and re-polishes it so the style sheet
 * picks up the new name. The sliders and toggles have no state of their own beyond what they last
 * wrote to the mixer.
 */
#include "TframeControl.h"

#include "ImageList.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int Width = 242;
constexpr int Height = 55;

struct MicItem
{
    const char* caption;
    int code;
};

// The menu lists the items in this order, and each code is sent unchanged through OnMicRequest;
// captions for codes 1 to 4 also serve as the button's text.
constexpr MicItem MicItems[] = {
    {"公麦", 1}, {"私麦(所有人可连)", 2}, {"私麦(VIP可连)", 3}, {"私麦(需我同意可连)", 4},
    {"下麦", 0},
};

// The button's own words for the state: the kind held, as the menu names
// it, or an invitation.
QString micCaption(int state)
{
    // The state > 0 test keeps the menu's "off" caption (code 0) from ever being used as button
    // text, so 0, −1 or an unknown code all fall through to the invitation.
    for (const MicItem& item : MicItems) {
        if (item.code == state && state > 0)
            return QString::fromUtf8(item.caption);
    }
    return QStringLiteral("我要上麦");
}

} // namespace

// For example, 3 gives "button_mic_state_3", and both 0 and −1 give "button_mic_state_-1".
QString MicButtonSkin(int state)
{
    if (state >= 1 && state <= 4)
        return QStringLiteral("button_mic_state_%1").arg(state);
    if (state == -1 || state == 0)
        return QStringLiteral("button_mic_state_-1");
    return {};
}

TframeControl::TframeControl(const ImageList& pictures, Mixer::Backend& mixer, QWidget* parent)
    : QFrame(parent), m_audio(mixer)
{
    setProperty("skin", QStringLiteral("panel_room_left_bottom"));
    resize(Width, Height);
    setMinimumHeight(Height);

    btnMic = new QPushButton(this);
    btnMic->setGeometry(5, 1, 144, 32);
    btnMic->setFocusPolicy(Qt::NoFocus);
    // The button starts in the "no microphone" look. This must come after btnMic exists, since
    // SetMicState uses it.
    SetMicState(-1);
    popMic = new QMenu(this);
    for (const MicItem& item : MicItems) {
        QAction* action = popMic->addAction(QString::fromUtf8(item.caption));
        action->setData(item.code);
        // An icon is set only when the code indexes an existing picture: with 4 pictures, codes 0
        // to 3 get theirs and code 4 gets none.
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
    btnAdvanceSet = new QPushButton(QStringLiteral("高级设置"), this);
    btnAdvanceSet->setProperty("skin", QStringLiteral("button_control_advance_set"));
    btnAdvanceSet->setGeometry(154, 29, 76, 23);
    btnAdvanceSet->setFocusPolicy(Qt::NoFocus);

    const auto toggle = [this](const QString& skin, const QString& glyph, const QString& hint,
                               QPoint at) {
        auto* button = new QPushButton(glyph, this);
        button->setProperty("skin", skin);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(at.x(), at.y(), 18, 18);
        return button;
    };
    const auto slider = [this](const QString& hint, QPoint at) {
        auto* bar = new QSlider(Qt::Horizontal, this);
        bar->setProperty("skin", QStringLiteral("htrackbar"));
        bar->setToolTip(hint);
        // The full 0 to 65535 scale is used; a single step of 655 is about 1% and a page step of
        // 6553 about 10%.
        bar->setRange(0, 65535);
        bar->setSingleStep(655);
        bar->setPageStep(6553);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setGeometry(at.x(), at.y(), 49, 20);
        return bar;
    };
    btnSendMute = toggle(QStringLiteral("button_volumesend"), QStringLiteral("话"),
                         QStringLiteral("发送静音"), {5, 36});
    tbSendVolume = slider(QStringLiteral("发送音量"), {24, 39});
    btnReceiveMute = toggle(QStringLiteral("button_volumerece"), QStringLiteral("听"),
                            QStringLiteral("接收静音"), {79, 36});
    tbReceiveVolume = slider(QStringLiteral("接收音量"), {102, 37});
    // What the mixer holds now; then every move is written at once.
    tbReceiveVolume->setValue(m_audio.GetVolume(TAudioSet::PlaybackMaster));
    // The send slider shows the louder of the two microphone lines, for example 40000 when
    // recording is at 30000 and playback at 40000. Its first move then sets both lines to the same
    // value.
    tbSendVolume->setValue(std::max(m_audio.GetVolume(TAudioSet::RecordingMicrophone),
                                    m_audio.GetVolume(TAudioSet::PlaybackMicrophone)));
    connect(tbSendVolume, &QSlider::valueChanged, this, [this](int value) {
        m_audio.SetVolume(TAudioSet::RecordingMicrophone, value);
        m_audio.SetVolume(TAudioSet::PlaybackMicrophone, value);
    });
    connect(tbReceiveVolume, &QSlider::valueChanged, this,
            [this](int value) { m_audio.SetVolume(TAudioSet::PlaybackMaster, value); });
    // toggled fires on programmatic setChecked as well as on clicks, so checking these buttons
    // from code also changes the mixer.
    connect(btnSendMute, &QPushButton::toggled, this, [this](bool muted) {
        m_audio.SetMute(TAudioSet::RecordingMicrophone, muted);
        m_audio.SetMute(TAudioSet::PlaybackMicrophone, muted);
    });
    connect(btnReceiveMute, &QPushButton::toggled, this,
            [this](bool muted) { m_audio.SetMute(TAudioSet::PlaybackMaster, muted); });
}

void TframeControl::SetMicState(int state)
{
    btnMic->setProperty("skin", MicButtonSkin(state));
    btnMic->setText(micCaption(state));
    // The skin's look for the new name.
    btnMic->style()->unpolish(btnMic);
    btnMic->style()->polish(btnMic);
}
