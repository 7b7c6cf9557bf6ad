/*
 * Shows one microphone holder's audio/video stream in a fixed 242×206 frame and routes user
 * actions on it to callbacks set by the owner. ShowUser and CloseUser fill and empty the frame;
 * each one bumps m_showing, so a queued video-ready notice for an earlier user is dropped. The AV
 * engine, when the factory yields one, reports back through the IAVEngineEvents overrides: first
 * video, spectrum data, clicks and presses. A 500 ms timer polls the pointer to show or hide the
 * top toolbar. Moving the frame switches on an application-wide event filter until the mouse
 * button is released.
 */
#include "TframeAVShow.h"

#include "AppPaths.h"
#include "DebugLog.h"
#include "TResDLL.h"
#include "TSpectrumPanel.h"
#include "VideoFrameRules.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>

namespace {

// The video area is Height − StripHeight = 186 pixels tall; the bottom 20 pixels hold the name
// strip.
constexpr int Width = 242;
constexpr int Height = 206;
constexpr int StripHeight = 20;
// A press must land with local y strictly between 0 and this value to start dragging a floating
// frame.
constexpr int MoveStripHeight = 20;

// A small button of the frame: its glyph, and what it does as a hint.
QPushButton* toolButton(const QString& skin, QWidget* parent, QRect geometry,
                        const QString& glyph = {}, const QString& hint = {})
{
    // NoFocus below keeps clicks on these small buttons from taking keyboard focus away from other
    // widgets.
    auto* button = new QPushButton(glyph, parent);
    button->setToolTip(hint);
    button->setProperty("skin", skin);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A picture over the video area, stretched to it, from the resource bundle.
QLabel* overlay(QWidget* parent, TResDLL* resources, const QString& name, QMovie*& movie)
{
    // The movie is parented to the label, so it is deleted with it. The out-parameter is always
    // set, even when loading fails, but the label only shows it when LoadGif succeeds; otherwise
    // the label stays blank.
    auto* label = new QLabel(parent);
    label->setScaledContents(true);
    label->setGeometry(parent->rect());
    movie = new QMovie(label);
    if (resources && resources->LoadGif(*movie, name, QStringLiteral("GIF"))) {
        label->setMovie(movie);
        movie->start();
    }
    return label;
}

} // namespace

TframeAVShow::TframeAVShow(CreateAVEngineFunction create, TResDLL* resources, QWidget* parent)
    : QFrame(parent)
{
    resize(Width, Height);
    pnlVideo = new QWidget(this);
    pnlVideo->setProperty("skin", QStringLiteral("panel_video_client"));
    pnlVideo->setGeometry(0, 0, Width, Height - StripHeight);
    // The engine draws into pnlVideo and sends its events to this frame. Without a factory,
    // m_engine stays null and every engine call below is skipped.
    if (create)
        m_engine = create(pnlVideo, static_cast<IAVEngineEvents*>(this));
    // These labels are created after the engine, so as later siblings they stack above whatever
    // the engine adds at creation. The wait picture starts hidden and the background shows, which
    // is the empty-frame look that CloseUser restores.
    imgWait = overlay(pnlVideo, resources, QStringLiteral("gifVideoWait"), m_wait);
    imgBack = overlay(pnlVideo, resources, QStringLiteral("gifVideoBack"), m_back);
    imgWait->hide();
    gaugeSpectrum = new TSpectrumPanel(pnlVideo);
    gaugeSpectrum->setObjectName(QStringLiteral("gauge_spectrum"));
    gaugeSpectrum->resize(70, 20);
    gaugeSpectrum->hide();
    QImage bar;
    if (resources &&
        resources->LoadBitmap(bar, QStringLiteral("bmpSpectrumBar"), QStringLiteral("BMP")))
        gaugeSpectrum->SetBarImage(bar);

    pnlTop = new QWidget(this);
    pnlTop->setProperty("skin", QStringLiteral("panel_video_top"));
    // This geometry is only a starting value; placeToolbar later stretches the panel to the video
    // area's x, y and width and keeps its 24-pixel height.
    pnlTop->setGeometry(10, 1, 231, 24);
    pnlTop->hide();
    btnZoomIn = toolButton(QStringLiteral("toolbutton_video_zoomin"), pnlTop, {6, 2, 20, 16},
                           QStringLiteral("⊕"), QStringLiteral("放大"));
    btnVideoSwitch = toolButton(QStringLiteral("toolbutton_video_switch"), pnlTop, {27, 2, 20, 16},
                                QStringLiteral("▣"), QStringLiteral("视频开关"));
    btnVideoSwitch->setCheckable(true);
    btnAudioSwitch = toolButton(QStringLiteral("toolbutton_video_audioswitch"), pnlTop,
                                {48, 2, 20, 16}, QStringLiteral("♪"), QStringLiteral("声音开关"));
    btnAudioSwitch->setCheckable(true);
    btnAudioSwitch->setChecked(true);
    btnCapture = toolButton(QStringLiteral("toolbutton_video_capture"), pnlTop, {69, 2, 20, 16},
                            QStringLiteral("◉"), QStringLiteral("拍照"));
    btnClose = toolButton(QStringLiteral("toolbutton_video_close"), pnlTop, {208, 3, 16, 16},
                          QStringLiteral("×"), QStringLiteral("关闭"));
    // The close button stays hidden, and outside setToolbarButtonsVisible, until MakeFloating
    // shows it.
    btnClose->hide();
    setToolbarButtonsVisible(false);

    pnlBottom = new QWidget(this);
    pnlBottom->setProperty("skin", QStringLiteral("panel_video_bottom"));
    pnlBottom->setGeometry(0, Height - StripHeight, Width, StripHeight);
    imgBadge = new QLabel(pnlBottom);
    imgBadge->setGeometry(5, 2, 16, 16);
    imgBadge->setScaledContents(true);
    lblName = new QLabel(pnlBottom);
    lblName->setGeometry(24, 4, 148, 12);
    lblName->setAlignment(Qt::AlignCenter);
    QFont nameFont(QStringLiteral("宋体"));
    nameFont.setPointSize(9);
    nameFont.setUnderline(true);
    lblName->setFont(nameFont);
    lblName->setCursor(Qt::PointingHandCursor);
    btnGift1 = toolButton(QStringLiteral("toolbutton_video_gift1"), pnlBottom, {178, 2, 27, 16},
                          QStringLiteral("礼物"), QStringLiteral("送快捷礼物"));
    btnGift2 = toolButton(QStringLiteral("toolbutton_video_gift2"), pnlBottom, {205, 2, 12, 16},
                          QStringLiteral("▾"), QStringLiteral("选择礼物"));
    btnMenu = toolButton(QStringLiteral("button_video_menu"), pnlBottom, {219, 3, 12, 14},
                         QStringLiteral("≡"), QStringLiteral("菜单"));
    // The gift buttons stay disabled until ShowUser gets past a successful EnableAudio, and
    // CloseUser disables them again.
    btnGift1->setEnabled(false);
    btnGift2->setEnabled(false);

    popMenu = new QMenu(this);
    miChat = popMenu->addAction(QStringLiteral("选中聊天"));
    miGift = popMenu->addAction(QStringLiteral("选中赠送"));
    miCancelMic = popMenu->addAction(QStringLiteral("取消主持"));
    popMenu->addSeparator();
    miLocate = popMenu->addAction(QStringLiteral("用户定位"));
    connect(miChat, &QAction::triggered, this, [this] {
        if (OnSelectUserToChat)
            OnSelectUserToChat(UserID, NickName);
    });
    connect(miGift, &QAction::triggered, this, [this] {
        if (OnSelectUserToGift)
            OnSelectUserToGift(UserID, NickName);
    });
    connect(miCancelMic, &QAction::triggered, this, [this] {
        if (OnCancelMic)
            OnCancelMic(UserID, NickName);
    });
    connect(miLocate, &QAction::triggered, this, [this] {
        if (OnFindUserInUserList)
            OnFindUserInUserList(UserID, NickName);
    });

    connect(btnZoomIn, &QPushButton::clicked, this, [this] {
        if (m_engine)
            called(m_engine->ZoomIn(), "ZoomIn");
    });
    connect(btnVideoSwitch, &QPushButton::clicked, this, &TframeAVShow::toggleVideo);
    connect(btnAudioSwitch, &QPushButton::clicked, this, &TframeAVShow::toggleAudio);
    connect(btnCapture, &QPushButton::clicked, this, &TframeAVShow::capture);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // The handler may free the frame: nothing of it is touched after.
        if (OnCloseVideo)
            OnCloseVideo(UserID);
    });
    connect(btnGift1, &QPushButton::clicked, this, [this] {
        if (OnGiveGift)
            OnGiveGift(UserID);
    });
    connect(btnGift2, &QPushButton::clicked, this, [this] {
        if (OnSelectGift)
            OnSelectGift(btnGift2->mapToGlobal(btnGift2->rect().bottomRight()));
    });
    // An empty frame opens no menu. The cancel item only appears for MicKind 1.
    connect(btnMenu, &QPushButton::clicked, this, [this] {
        if (UserID == 0)
            return;
        miCancelMic->setVisible(MicKind == 1);
        popMenu->popup(QCursor::pos());
    });
    // Releases on the name and presses on the strip reach eventFilter from construction; the frame
    // itself only joins after MakeFloating.
    lblName->installEventFilter(this);
    pnlBottom->installEventFilter(this);

    // The timer only runs between ShowUser and CloseUser.
    tmrToolbar.setInterval(500);
    connect(&tmrToolbar, &QTimer::timeout, this, &TframeAVShow::placeToolbar);
}

// The stream is closed before the engine is released, and both results are ignored here.
TframeAVShow::~TframeAVShow()
{
    if (m_engine) {
        m_engine->CloseStream();
        m_engine->Release();
    }
}

// A negative status counts as failure; for example, OpenStream returning −5 logs "TframeAVShow:
// OpenStream failed with −5" and yields false, while 0 or any positive value passes silently.
bool TframeAVShow::called(int32_t status, const char* operation)
{
    if (status >= 0)
        return true;
    WriteDebugLine(QStringLiteral("TframeAVShow: %1 failed with %2")
                       .arg(QLatin1String(operation))
                       .arg(status));
    return false;
}

void TframeAVShow::ShowUser(bool own, int32_t uid, const QString& nickName, int userType,
                            int userLevel, int micKind, const QString& address, uint16_t port,
                            int32_t value, uint8_t ownByte)
{
    // The last user's badge and spectrum go first.
    if (UserID != 0)
        CloseUser();
    setToolbarButtonsVisible(true);
    ++m_showing;
    UserID = uid;
    NickName = nickName;
    MicKind = micKind;
    lblName->setText(nickName);
    // The toolbar polling starts. The wait picture covers the video until OnVideoOut leads to
    // videoShown.
    tmrToolbar.start();
    imgWait->show();
    imgBack->hide();
    // Parameters are set before OpenStream. The first failure stops everything after it, leaving
    // the wait picture up, the gift buttons disabled and the audio flags as they were.
    if (m_engine) {
        // The UTF-16 copy lives to the end of this block, so the pointer handed to OpenStream
        // stays valid during the call.
        const std::u16string text = address.toStdU16String();
        if (!called(m_engine->SetParameterA(2500), "SetParameterA") ||
            !called(m_engine->SetParameterB(2500), "SetParameterB") ||
            !called(m_engine->OpenStream(text.c_str(), port, value, ownByte), "OpenStream"))
            return;
    }
    // Audio is requested on only for someone else's stream, and the switch button is checked
    // exactly when audio is off, so a checked sound button means muted. The video switch likewise
    // starts unchecked while video is on.
    AudioOn = !own;
    VideoOn = true;
    btnAudioSwitch->setChecked(own);
    btnVideoSwitch->setChecked(false);
    if (m_engine && !called(m_engine->EnableAudio(own ? 0 : 1), "EnableAudio"))
        return;
    btnGift1->setEnabled(true);
    btnGift2->setEnabled(true);
    // The badge file is Dat/<n>.gif under the application path, with n from BadgeNumber. When that
    // file is missing, the previous badge movie is kept.
    const QString badge =
        AppPaths::appPath(QStringLiteral("Dat/%1.gif").arg(BadgeNumber(userType, userLevel)));
    if (QFile::exists(badge)) {
        // The old movie is deleted before the new one is made, so at most one badge movie exists.
        delete m_badge;
        m_badge = new QMovie(badge, QByteArray(), imgBadge);
        imgBadge->setMovie(m_badge);
        m_badge->start();
    }
}

void TframeAVShow::CloseUser()
{
    setToolbarButtonsVisible(false);
    pnlTop->hide();
    // Bumping the counter voids any OnVideoOut lambda still queued for the user being removed.
    ++m_showing;
    UserID = 0;
    MicKind = -1;
    tmrToolbar.stop();
    // The stream closes even when the frame shows nobody; a failure is only logged.
    if (m_engine)
        called(m_engine->CloseStream(), "CloseStream");
    lblName->clear();
    imgBack->show();
    imgWait->hide();
    gaugeSpectrum->hide();
    btnGift1->setEnabled(false);
    btnGift2->setEnabled(false);
    imgBadge->clear();
    // The pointer is reset so that the delete in ShowUser stays harmless on the next call.
    delete m_badge;
    m_badge = nullptr;
}

// Only the stored and shown name change; UserID and the stream are untouched.
void TframeAVShow::Rename(const QString& nickName)
{
    NickName = nickName;
    lblName->setText(nickName);
}

void TframeAVShow::MakeFloating()
{
    m_floating = true;
    btnClose->show();
    installEventFilter(this);
}

void TframeAVShow::setToolbarButtonsVisible(bool visible)
{
    // btnClose is left out on purpose; only MakeFloating controls its visibility.
    for (QPushButton* button : {btnZoomIn, btnVideoSwitch, btnAudioSwitch, btnCapture})
        button->setVisible(visible);
}

void TframeAVShow::placeToolbar()
{
    // The frame's rectangle in screen coordinates, compared with the pointer on every timer tick.
    const QRect screenRect(mapToGlobal(QPoint(0, 0)), size());
    const QPoint pointer = QCursor::pos();
    // The comparisons are strict and QRect's right() is left + width − 1, so edge pixels count as
    // outside. A frame at screen (100, 50) shows the toolbar only for x from 101 to 340 and y from
    // 51 to 254.
    const bool inside = pointer.x() > screenRect.left() && pointer.x() < screenRect.right() &&
                        pointer.y() > screenRect.top() && pointer.y() < screenRect.bottom();
    if (inside) {
        pnlTop->setGeometry(pnlVideo->x(), pnlVideo->y(), pnlVideo->width(), pnlTop->height());
        pnlTop->show();
        // Raising keeps the toolbar above the overlays and the spectrum gauge, which may have been
        // raised since.
        pnlTop->raise();
    } else {
        pnlTop->hide();
    }
}

void TframeAVShow::toggleVideo()
{
    // The click has already flipped the checkable button, so flipping it back leaves an empty
    // frame's button unchanged.
    if (UserID == 0) {
        btnVideoSwitch->setChecked(!btnVideoSwitch->isChecked());
        return;
    }
    // The flag flips before the engine call. If EnableVideo fails, the flag keeps its new value
    // but the background picture is not shown.
    VideoOn = !VideoOn;
    if (m_engine && !called(m_engine->EnableVideo(VideoOn ? 1 : 0), "EnableVideo"))
        return;
    if (!VideoOn)
        imgBack->show();
    gaugeSpectrum->update();
}

void TframeAVShow::toggleAudio()
{
    // This mirrors toggleVideo: an empty frame undoes the click's check change.
    if (UserID == 0) {
        btnAudioSwitch->setChecked(!btnAudioSwitch->isChecked());
        return;
    }
    AudioOn = !AudioOn;
    if (m_engine && !called(m_engine->EnableAudio(AudioOn ? 1 : 0), "EnableAudio"))
        return;
    // The gauge hides on every successful switch, either way; the next non-zero FFT data shows it
    // again.
    gaugeSpectrum->hide();
}

void TframeAVShow::capture()
{
    // A snapshot needs an engine, a shown user and a capture folder; without any one, the click
    // does nothing.
    if (!m_engine || UserID == 0 || m_captureFolder.isEmpty())
        return;
    QDir().mkpath(m_captureFolder);
    // NextSnapshotName gets the folder, the user, the counter and a test for whether a file
    // already exists on disk.
    const QString name = NextSnapshotName(m_captureFolder, UserID, SnapshotCount,
                                          [](const QString& path) { return QFile::exists(path); });
    const std::u16string path = name.toStdU16String();
    int32_t written = 0;
    if (!called(m_engine->SaveSnapshot(path.c_str(), &written), "SaveSnapshot"))
        return;
    // Only a written flag of exactly 1 reports the file; any other value stays silent, even when
    // the call succeeds.
    if (written == 1 && OnCaptureVideo)
        OnCaptureVideo(name);
}

void TframeAVShow::OnVideoOut()
{
    // Answered after the control's event has returned, unless the frame has
    // been emptied or shows someone else by then.
    QMetaObject::invokeMethod(
        this,
        [this, showing = m_showing] {
            // The lambda captured the counter when it was queued. Any ShowUser or CloseUser in
            // between changes it, so a late notice cannot hide the pictures over another user's or
            // an empty frame.
            if (showing == m_showing && UserID != 0)
                videoShown();
        },
        Qt::QueuedConnection);
}

void TframeAVShow::videoShown()
{
    imgWait->hide();
    imgBack->hide();
    // The gauge sits at the bottom-left with a 2-pixel margin: with a 186-pixel video area and a
    // 20-pixel gauge, y = 186 − 20 − 2 = 164.
    gaugeSpectrum->move(2, pnlVideo->height() - gaugeSpectrum->height() - 2);
    gaugeSpectrum->raise();
}

void TframeAVShow::OnFFTOut(const int16_t* data, int32_t length)
{
    // All-zero data leaves the gauge as it is. A negative length is treated as 0, and none_of over
    // an empty range is true, so such data is ignored too.
    if (std::none_of(data, data + std::max(length, 0), [](int16_t v) { return v != 0; }))
        return;
    gaugeSpectrum->show();
    gaugeSpectrum->ShowSpectrum(data, length);
}

void TframeAVShow::OnClick()
{
    selectUser();
}

// A click selects the user for chat, gift and list position at once, calling each callback that is
// set, even when UserID is 0.
void TframeAVShow::selectUser()
{
    if (OnSelectUserToChat)
        OnSelectUserToChat(UserID, NickName);
    if (OnSelectUserToGift)
        OnSelectUserToGift(UserID, NickName);
    if (OnFindUserInUserList)
        OnFindUserInUserList(UserID, NickName);
}

void TframeAVShow::OnMouseDown()
{
    // Only MicKind values above 1 let the engine's mouse press start a drag; 1 and −1 do not.
    if (MicKind > 1)
        startMoving();
}

void TframeAVShow::startMoving()
{
    m_moving = true;
    m_moveFrom = QCursor::pos();
    m_frameFrom = pos();
    // The filter is installed on the whole application, so mouse moves anywhere keep dragging
    // until a release removes it again.
    qApp->installEventFilter(this);
}

bool TframeAVShow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_moving) {
        if (event->type() == QEvent::MouseMove) {
            // The frame keeps its offset from the cursor: starting at (300, 200) with the press at
            // (320, 210), a cursor at (350, 260) moves it to (330, 250).
            move(m_frameFrom + QCursor::pos() - m_moveFrom);
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_moving = false;
            qApp->removeEventFilter(this);
        }
        // While dragging, every event passes on unchanged, including the release that ended the
        // drag.
        return false;
    }
    if (watched == lblName && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        selectUser();
    }
    // A floating frame moves by a left press alone near the top of the
    // frame, its strip or its name.
    if (m_floating && event->type() == QEvent::MouseButtonPress &&
        (watched == this || watched == pnlBottom || watched == lblName)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // Only a plain left press with no other button or modifier counts. The x bound uses the
        // frame's width even when the press lands on the strip or the name.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
            mouse->modifiers() == Qt::NoModifier && at.y() > 0 && at.y() < MoveStripHeight &&
            at.x() > 0 && at.x() < width()) {
            startMoving();
            // Returning true consumes the press, so the name label never receives it.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
