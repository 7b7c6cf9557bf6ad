/*
 * Runs the advanced sound dialog: three sound modes, five mixer volume sliders, a microphone boost
 * check box, and links that open the desktop's volume program or the local video dialog. Each
 * control writes to the mixer the moment the user changes it. showEvent reads the mixer back into
 * the controls with signals blocked, so opening the dialog changes nothing.
 */
#include "TfrmExpertSettings.h"

#include "AppPaths.h"
#include "Launcher.h"
#include "TfrmVideoWizzard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>

namespace {

struct VolumeRow
{
    const char* caption;
    TAudioSet::Line line;
};

} // namespace

std::optional<ProgramCall>
VolumeControlProgram(const std::function<QString(const QString& name)>& findExecutable)
{
    // pavucontrol wins when found. alsamixer is used only when a terminal emulator is also found,
    // run as "<terminal> -e <alsamixer path>". With neither, the result is empty.
    const QString pulse = findExecutable(QStringLiteral("pavucontrol"));
    if (!pulse.isEmpty())
        return ProgramCall{pulse, {}};
    const QString alsa = findExecutable(QStringLiteral("alsamixer"));
    const QString terminal = findExecutable(QStringLiteral("x-terminal-emulator"));
    if (!alsa.isEmpty() && !terminal.isEmpty())
        return ProgramCall{terminal, {QStringLiteral("-e"), alsa}};
    return std::nullopt;
}

TfrmExpertSettings::TfrmExpertSettings(Mixer::Backend& mixer, QWidget* parent)
    : QDialog(parent), m_audio(mixer)
{
    setObjectName(QStringLiteral("frmExpertSettings"));
    setWindowTitle(QStringLiteral("高级设置"));
    setFixedSize(385, 450);

    auto* modes = new QGroupBox(QStringLiteral("请根据您的需要进行选择："), this);
    modes->setGeometry(10, 8, 365, 104);
    rbKaraoke = new QRadioButton(QStringLiteral("在麦上唱歌，打开混音"), modes);
    rbSpeech = new QRadioButton(QStringLiteral("在麦上对话，只需要麦克风声音"), modes);
    rbMusic = new QRadioButton(QStringLiteral("只在麦上放歌，麦克风静音"), modes);
    // The group makes the radio buttons exclusive, so choosing one unchecks the previous one; the
    // if (on) tests below ignore that unchecking.
    auto* group = new QButtonGroup(this);
    int top = 24;
    for (QRadioButton* box : {rbKaraoke, rbSpeech, rbMusic}) {
        box->setGeometry(16, top, 330, 20);
        group->addButton(box);
        top += 25;
    }
    // Ticked at creation without applying: no mode is applied on opening.
    rbKaraoke->setChecked(true);
    connect(rbKaraoke, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_audio.SetKaraokeMode();
    });
    connect(rbSpeech, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_audio.SetSpeechMode();
    });
    connect(rbMusic, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_audio.SetMusicMode();
    });

    // Each row writes its new slider through the given pointer into a member, which is why the
    // members are passed by address.
    const auto sliders = [this](const QString& title, int at,
                                std::initializer_list<std::pair<VolumeRow, QSlider**>> rows) {
        auto* box = new QGroupBox(title, this);
        // The height grows 30 pixels per row: the three playback rows make 120, ending at y 242;
        // the two recording rows at 250 make 90, ending at 340, just above the links at 350.
        box->setGeometry(10, at, 365, 30 + 30 * static_cast<int>(rows.size()));
        int y = 24;
        for (const auto& [row, slider] : rows) {
            auto* caption = new QLabel(QString::fromUtf8(row.caption), box);
            caption->setGeometry(16, y, 80, 20);
            *slider = new QSlider(Qt::Horizontal, box);
            (*slider)->setProperty("skin", QStringLiteral("htrackbar"));
            (*slider)->setRange(0, 65535);
            (*slider)->setSingleStep(655);
            (*slider)->setPageStep(6553);
            (*slider)->setGeometry(100, y, 180, 20);
            // Every value change writes to the mixer at once; showEvent blocks these signals while
            // it loads values.
            connect(*slider, &QSlider::valueChanged, this,
                    [this, line = row.line](int value) { m_audio.SetVolume(line, value); });
            y += 30;
        }
        return box;
    };
    QGroupBox* playback = sliders(QStringLiteral("播放源控制："), 122,
                                  {{{"总音量", TAudioSet::PlaybackMaster}, &tbMaster},
                                   {{"伴奏", TAudioSet::PlaybackWave}, &tbWave},
                                   {{"麦克风", TAudioSet::PlaybackMicrophone}, &tbPlaybackMic}});
    ckMicBoost = new QCheckBox(QStringLiteral("加强"), playback);
    ckMicBoost->setGeometry(292, 84, 60, 20);
    // Only a tick by the user writes the boost.
    connect(ckMicBoost, &QCheckBox::clicked, this, [this](bool on) { m_audio.SetMicBoost(on); });
    sliders(QStringLiteral("录音源控制："), 250,
            {{{"立体声混音", TAudioSet::RecordingStereoMix}, &tbStereoMix},
             {{"麦克风", TAudioSet::RecordingMicrophone}, &tbRecordingMic}});

    lblMoreVolume = new QLabel(QStringLiteral("<a href=\"more\">更多音量调节</a>"), this);
    lblMoreVolume->setGeometry(16, 350, 120, 20);
    // When no volume program is found, the link does nothing.
    connect(lblMoreVolume, &QLabel::linkActivated, this, [] {
        const auto call = VolumeControlProgram(
            [](const QString& name) { return QStandardPaths::findExecutable(name); });
        if (call)
            Launcher::instance().startProgram(call->program, call->arguments, {});
    });

    lblLocalVideo = new QLabel(QStringLiteral("<a href=\"video\">打开本地视频</a>"), this);
    lblLocalVideo->setGeometry(150, 350, 120, 20);
    connect(lblLocalVideo, &QLabel::linkActivated, this, [this] {
        // The video dialog is made once, parented to this dialog, and reused on later clicks.
        if (!m_videoDialog)
            m_videoDialog =
                new TfrmVideoWizzard(Video::SystemCameras(), Video::SystemCameraControls(),
                                     AppPaths::appPath(QStringLiteral("AVSet.ini")), this);
        m_videoDialog->show();
        m_videoDialog->raise();
    });

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setGeometry(290, 410, 80, 26);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmExpertSettings::showEvent(QShowEvent* event)
{
    const struct
    {
        QSlider* slider;
        TAudioSet::Line line;
    } volumes[] = {{tbMaster, TAudioSet::PlaybackMaster},
                   {tbWave, TAudioSet::PlaybackWave},
                   {tbPlaybackMic, TAudioSet::PlaybackMicrophone},
                   {tbStereoMix, TAudioSet::RecordingStereoMix},
                   {tbRecordingMic, TAudioSet::RecordingMicrophone}};
    for (const auto& volume : volumes) {
        // The blocker lasts one iteration, so loading each value does not write it back to the
        // mixer.
        const QSignalBlocker quiet(volume.slider);
        volume.slider->setValue(m_audio.GetVolume(volume.line));
    }
    // setChecked does not emit clicked, so loading the boost state writes nothing.
    ckMicBoost->setChecked(m_audio.GetMicBoost());
    QDialog::showEvent(event);
}
