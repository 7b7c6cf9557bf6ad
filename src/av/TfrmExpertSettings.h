#pragma once

// "高级设置": the sound mode, five mixer volumes and the microphone boost,
// the desktop's fuller volume control, and the video device dialog.

#include "TAudioSet.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TfrmVideoWizzard;

// The desktop's volume control: pavucontrol, else alsamixer in a terminal,
// whichever findExecutable finds first (its path, or empty when missing).
struct ProgramCall
{
    QString program;
    QStringList arguments;
};
std::optional<ProgramCall>
VolumeControlProgram(const std::function<QString(const QString& name)>& findExecutable);

class TfrmExpertSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExpertSettings(Mixer::Backend& mixer, QWidget* parent = nullptr);

    QRadioButton* rbKaraoke;
    QRadioButton* rbSpeech;
    QRadioButton* rbMusic;
    // Playback: the master, the accompaniment, the microphone; recording:
    // the stereo mix, the microphone.
    QSlider* tbMaster;
    QSlider* tbWave;
    QSlider* tbPlaybackMic;
    QSlider* tbStereoMix;
    QSlider* tbRecordingMic;
    QCheckBox* ckMicBoost;
    QLabel* lblMoreVolume;
    QLabel* lblLocalVideo;
    QPushButton* btnClose;

protected:
    // Every showing reads the mixer again, writing nothing.
    void showEvent(QShowEvent* event) override;

private:
    TAudioSet m_audio;
    TfrmVideoWizzard* m_videoDialog = nullptr; // made on first use
};
