#pragma once

// A microphone holder's video frame (242 × 206): the AV control filling the
// video area, a waiting and a background picture over it, the spectrum
// display, a toolbar shown while the pointer is over the frame (zoom, video
// and sound switches, snapshot, and close on floating frames), and a bottom
// strip with the badge, the name, the gift buttons and the menu. Without
// the AV control library the frame shows its pictures and names only.

#include "IAVEngine.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLabel;
class QMenu;
class QMovie;
class QPushButton;
class TResDLL;
class TSpectrumPanel;

class TframeAVShow : public QFrame, private IAVEngineEvents
{
    Q_OBJECT

public:
    using CallBack = std::function<void(int32_t uid)>;
    using SelectUser = std::function<void(int32_t uid, const QString& nickName)>;

    // create: the control library's factory, or null; resources: for the
    // waiting and background pictures (may be null).
    TframeAVShow(CreateAVEngineFunction create, TResDLL* resources, QWidget* parent = nullptr);
    ~TframeAVShow() override;

    // Steps 1-5 of showing a user; a frame still showing someone is emptied
    // first. A failed control call ends it there (a debug line).
    void ShowUser(bool own, int32_t uid, const QString& nickName, int userType, int userLevel,
                  int micKind, const QString& address, uint16_t port, int32_t value,
                  uint8_t ownByte);
    void CloseUser();
    // The shown user's new nickname.
    void Rename(const QString& nickName);
    // A private microphone's frame: the close button, and moving it by its
    // strip, its name or its video.
    void MakeFloating();
    // Where snapshots go: "Users/<account folder>/capture".
    void SetCaptureFolder(const QString& folder) { m_captureFolder = folder; }

    int32_t UserID = 0;
    QString NickName;
    int MicKind = -1;
    bool AudioOn = false;
    bool VideoOn = false;
    int32_t SnapshotCount = 0;

    CallBack OnCloseVideo;
    std::function<void(const QString& path)> OnCaptureVideo;
    SelectUser OnSelectUserToChat;
    SelectUser OnSelectUserToGift;
    SelectUser OnFindUserInUserList;
    SelectUser OnCancelMic;
    CallBack OnGiveGift;
    std::function<void(const QPoint& screenPoint)> OnSelectGift;

    QWidget* pnlVideo;
    QLabel* imgWait;
    QLabel* imgBack;
    TSpectrumPanel* gaugeSpectrum;
    QWidget* pnlTop;
    QPushButton* btnZoomIn;
    QPushButton* btnVideoSwitch;
    QPushButton* btnAudioSwitch;
    QPushButton* btnCapture;
    QPushButton* btnClose;
    QWidget* pnlBottom;
    QLabel* imgBadge;
    QLabel* lblName;
    QPushButton* btnGift1;
    QPushButton* btnGift2;
    QPushButton* btnMenu;
    QMenu* popMenu;
    QAction* miChat;
    QAction* miGift;
    QAction* miCancelMic;
    QAction* miLocate;
    QTimer tmrToolbar;
    IAVEngine* engine() const { return m_engine; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IAVEngineEvents, on the main thread.
    void OnVideoOut() override;
    void OnVolumeOut(uint32_t) override {}
    void OnFFTOut(const int16_t* data, int32_t length) override;
    void OnClick() override;
    void OnMouseDown() override;

    // The control's call succeeded; otherwise a debug line names it.
    bool called(int32_t status, const char* operation);
    void videoShown();
    void selectUser();
    void toggleVideo();
    void toggleAudio();
    void capture();
    void setToolbarButtonsVisible(bool visible);
    void placeToolbar();
    void startMoving();

    IAVEngine* m_engine = nullptr;
    QMovie* m_wait = nullptr;
    QMovie* m_back = nullptr;
    QMovie* m_badge = nullptr;
    QString m_captureFolder;
    uint64_t m_showing = 0; // counts each ShowUser and CloseUser
    bool m_floating = false;
    bool m_moving = false;
    QPoint m_moveFrom;
    QPoint m_frameFrom;
};
