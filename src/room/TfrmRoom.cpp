/*
 * Builds the room window and routes its traffic: the connection feeds a sink made of the users,
 * chat, microphones, gifts and notices, whose signals this window passes to its widgets and helper
 * objects. Construction lays out the top bar, the left video column, the chat view and the right
 * panel, then connects them; Create starts the connection afterwards. onEntered fills the identity
 * fields and shows the window, and the first show finishes the setup and drops the creation hint.
 * Sending, shaking and room settings check local rules before calling RoomActions, and a close
 * goes through only when the connection agrees to begin closing.
 */
#include "TfrmRoom.h"

#include "AVEngineLibrary.h"
#include "AppPaths.h"
#include "ChatLines.h"
#include "ChatLinks.h"
#include "ConstUtils.h"
#include "Launcher.h"
#include "MessageBoxes.h"
#include "RoomBroadcasts.h"
#include "RoomChatTools.h"
#include "RoomCreationHint.h"
#include "RoomGiftShop.h"
#include "RoomProfiles.h"
#include "RoomSealShop.h"
#include "RoomSeals.h"
#include "RoomSettingsRules.h"
#include "RoomUserMenu.h"
#include "RoomVideo.h"
#include "SendGate.h"
#include "TGiftPanel.h"
#include "THTMLRoomNote.h"
#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TMaskOffSet.h"
#include "TRollingTipPanel.h"
#include "TUserListPanel.h"
#include "TframeAVShow.h"
#include "TframeChatView.h"
#include "TframeControl.h"
#include "TfrmAbout.h"
#include "TfrmExpertSettings.h"
#include "TfrmPersonMic.h"
#include "TfrmRoomInfo.h"
#include "TgSkarn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A plain frame with the given object name, owned by the parent.
QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

} // namespace

TfrmRoom::TfrmRoom(TgSkarn& data, QWidget* hall, RoomCreationHint* hint)
    : QWidget(nullptr, Qt::Window), m_data(data), m_hall(hall), m_hint(hint),
      m_users(data.sealList, data.PngSeal),
      m_chat(data.filterWords,
             [](int category) { return TMaskOffSet::instance().IsMasked(category); }),
      m_sink({m_connection, m_users, m_chat, m_mics, m_gifts, m_notices})
{
    // Each stage reports through the creation hint, which showHint skips when it is null.
    showHint(QStringLiteral("正在创建房间..."));
    setWindowTitle(QStringLiteral("房间"));
    setObjectName(QStringLiteral("frmRoom"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setMinimumSize(800, 480);
    resize(1008, 720);
    // The shake measures time on m_clock: each tick moves the window by the offset Tick gives, and
    // when Tick gives none the timer stops and the window goes back to the geometry saved at
    // Start.
    m_clock.start();
    TimerShake.setInterval(ShakeMotion::TickMs);
    connect(&TimerShake, &QTimer::timeout, this, [this] {
        if (const std::optional<QPoint> offset = m_shake.Tick(m_clock.elapsed())) {
            move(pos() + *offset);
        } else {
            TimerShake.stop();
            setGeometry(m_shake.startRect());
        }
    });

    showHint(QStringLiteral("正在读取房间资源..."));
    LoadSealCatalogue(m_data.sealList, m_data.imgSeal);

    // Received coloured words are shown from the installation's catalogue.
    m_data.colorWordManager.Load(AppPaths::appPath(QStringLiteral("ColorWord")) + u'/');
    // The chat asks for a coloured word's HTML by number, and the lambda reads the manager loaded
    // above at each call.
    m_chat.setColourWords([this](int number) { return m_data.colorWordManager.html(number); });
    m_gifts.SetCatalogues(&m_data.gGiftInfoManager, &m_data.gWorldGiftInfoManager);

    showHint(QStringLiteral("正在初始化房间数据..."));
    buildLayout();
    wireConcerns();
    // A missing background image is passed on as an empty path.
    const QString noteBackground = AppPaths::appPath(QStringLiteral("Dat\\NoteBK.bmp"));
    HTMLRoomNote->Init(QFileInfo::exists(noteBackground) ? noteBackground : QString(),
                       QStringLiteral("#FEE9BC"));
    ChatHorn->Reset(m_data.resources());
}

TfrmRoom::~TfrmRoom()
{
    // The engine goes before the concerns its sink reaches, and the user
    // list before the users it shows.
    m_connection.Shutdown();
    delete pnlUserList;
}

bool TfrmRoom::Create()
{
    // Called after construction, so every signal is already connected when the connection starts
    // feeding the sink; the result is that of the connection's Create.
    return m_connection.Create(&m_sink);
}

void TfrmRoom::buildLayout()
{
    pnlTop = panel(QStringLiteral("pnlTop"), this);
    pnlTop->setProperty("skin", QStringLiteral("panel_room_top"));
    pnlTop->setFixedHeight(49);
    // The filter on the top panel moves the window on a left press and toggles maximised on a
    // double click.
    pnlTop->installEventFilter(this);
    pnlTop->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlTop, &QWidget::customContextMenuRequested, this, &TfrmRoom::showTopPanelMenu);
    lblRoomName = new QLabel(pnlTop);
    lblRoomName->setObjectName(QStringLiteral("lblRoomName"));
    QFont roomNameFont = lblRoomName->font();
    roomNameFont.setBold(true);
    roomNameFont.setPixelSize(14);
    lblRoomName->setFont(roomNameFont);
    lbID = new QLabel(pnlTop);
    lbName = new QLabel(pnlTop);
    // Names come from the server: shown as text, never as markup.
    for (QLabel* label : {lblRoomName, lbID, lbName})
        label->setTextFormat(Qt::PlainText);
    // Hidden until onEntered, or a move of the own user, shows the own type may edit room
    // settings.
    btnRoomOwnerSetting = new QPushButton(QStringLiteral("室主"), pnlTop);
    btnRoomOwnerSetting->setVisible(false);
    HTMLRoomNote = new THTMLRoomNote(pnlTop);
    HTMLRoomNote->setObjectName(QStringLiteral("HTMLRoomNote"));
    auto* identity = new QVBoxLayout;
    identity->setSpacing(2);
    identity->addWidget(lblRoomName);
    auto* account = new QHBoxLayout;
    account->addWidget(new QLabel(QStringLiteral("帐号："), pnlTop));
    account->addWidget(lbID);
    account->addSpacing(12);
    account->addWidget(new QLabel(QStringLiteral("昵称："), pnlTop));
    account->addWidget(lbName);
    account->addStretch();
    identity->addLayout(account);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 3, 4, 3);
    top->addLayout(identity);
    top->addWidget(btnRoomOwnerSetting);
    top->addWidget(HTMLRoomNote, 1);

    pnlLeft = panel(QStringLiteral("pnlLeft"), this);
    pnlLeft->setFixedWidth(252);
    const auto videoFrame = [this](const QString& name) {
        // Each public frame is fixed at the size it chose itself, so the left column's layout
        // cannot stretch it.
        auto* frame = new TframeAVShow(AVEngineFactory(), &m_data.resources(), pnlLeft);
        frame->setObjectName(name);
        frame->setFixedSize(frame->size());
        return frame;
    };
    frameAV1 = videoFrame(QStringLiteral("frameAV1"));
    frameAV2 = videoFrame(QStringLiteral("frameAV2"));
    frameAV3 = videoFrame(QStringLiteral("frameAV3"));
    frameUserCtr = new TframeControl(m_data.imgLstMicro, Mixer::SystemMixer(), pnlLeft);
    frameUserCtr->setObjectName(QStringLiteral("frameUserCtr"));
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(5, 0, 5, 0);
    left->setSpacing(0);
    for (TframeAVShow* frame : {frameAV1, frameAV2, frameAV3})
        left->addWidget(frame);
    left->addWidget(frameUserCtr, 1);

    frameChatView = new TframeChatView(m_data.resources(), m_data.filterWords, this);

    pnlRight = panel(QStringLiteral("pnlRight"), this);
    // Wide enough for the user list's five columns and its scroll bar.
    pnlRight->setFixedWidth(264);
    pnlUserList = new TUserListPanel(m_users, m_data.imgLstUserOrder, m_data.PngSeal,
                                     m_data.pngUserList, pnlRight);
    btnLookMe = new QPushButton(QStringLiteral("我在哪儿"), pnlRight);
    pnlGift = new TGiftPanel(pnlRight);
    pnlUserInfo = panel(QStringLiteral("pnlUserInfo"), pnlRight);
    imgHead = new QLabel(pnlUserInfo);
    // The head picture is as large as one face picture.
    imgHead->setFixedSize(m_data.FaceList.width(), m_data.FaceList.height());
    lblName = new QLabel(pnlUserInfo);
    lblName->setTextFormat(Qt::PlainText);
    auto* info = new QHBoxLayout(pnlUserInfo);
    info->setContentsMargins(2, 2, 2, 2);
    info->addWidget(imgHead);
    info->addWidget(lblName, 1);
    pnlHorn = panel(QStringLiteral("pnlHorn"), pnlRight);
    ChatHorn = new THtmlChatView(pnlHorn);
    ChatHorn->setObjectName(QStringLiteral("ChatHorn"));
    btnAddCards = new QPushButton(QStringLiteral("充值"), pnlHorn);
    btnModifyInfo = new QPushButton(QStringLiteral("修改资料"), pnlHorn);
    auto* hornButtons = new QHBoxLayout;
    hornButtons->addWidget(btnAddCards);
    hornButtons->addWidget(btnModifyInfo);
    auto* horn = new QVBoxLayout(pnlHorn);
    horn->setContentsMargins(0, 0, 0, 0);
    horn->setSpacing(2);
    horn->addWidget(ChatHorn, 1);
    horn->addLayout(hornButtons);
    pnlHorn->setFixedHeight(150);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(2, 2, 2, 2);
    right->setSpacing(2);
    right->addWidget(pnlUserList, 1);
    right->addWidget(btnLookMe);
    right->addWidget(pnlGift);
    right->addWidget(pnlUserInfo);
    right->addWidget(pnlHorn);

    // Only the chat view stretches; the left and right columns have fixed widths.
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(pnlLeft);
    body->addWidget(frameChatView, 1);
    body->addWidget(pnlRight);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(pnlTop);
    window->addLayout(body, 1);
}

void TfrmRoom::wireConcerns()
{
    // Connection progress goes to the creation hint, which is null after the first show.
    connect(&m_connection, &RoomConnection::hint, this, &TfrmRoom::showHint);
    connect(&m_connection, &RoomConnection::hintHidden, this, &TfrmRoom::hideHint);
    connect(&m_connection, &RoomConnection::systemMessage, &m_chat, &RoomChat::SystemMessage);
    connect(&m_connection, &RoomConnection::entered, this, &TfrmRoom::onEntered);
    connect(&m_connection, &RoomConnection::roomNameChanged, this,
            [this](int32_t room, const QString& name) {
                // Room 1001 named Hall reads (1001)Hall.
                lblRoomName->setText(QStringLiteral("(%1)%2").arg(room).arg(name));
            });
    // The boxes wait until the engine's call has returned; they belong to the
    // hall, and the window may have gone by the time they are answered.
    const auto reportAndClose = [this](const QString& text, const QString& caption,
                                       QMessageBox::Icon icon) {
        const QPointer<TfrmRoom> self(this);
        ShowMessage(m_hall, text, caption, icon);
        if (self)
            close();
    };
    connect(
        &m_connection, &RoomConnection::enterRefused, this,
        [reportAndClose](const QString& reason) {
            reportAndClose(reason, QStringLiteral("登录失败"), QMessageBox::Critical);
        },
        Qt::QueuedConnection);
    connect(
        &m_connection, &RoomConnection::dismissed, this,
        [reportAndClose](const QString& text) {
            reportAndClose(text, QStringLiteral("提示"), QMessageBox::Information);
        },
        Qt::QueuedConnection);

    connect(&m_chat, &RoomChat::publicHtml, frameChatView->hcvPublic, &THtmlChatView::AddHtml);
    // Private lines always reach the private view; the taskbar alert is raised only when alert is
    // set and the room window is not the active one.
    connect(&m_chat, &RoomChat::privateHtml, this, [this](const QString& html, bool alert) {
        frameChatView->hcvPrivate->AddHtml(html);
        if (alert && !isActiveWindow())
            QApplication::alert(this);
    });
    connect(&m_chat, &RoomChat::shakeRequested, this, &TfrmRoom::StartShake);

    connect(&m_notices, &RoomNotices::lowerTip, frameChatView->RollingTipPanel,
            &TRollingTipPanel::SetTip);
    connect(&m_notices, &RoomNotices::upperTip, frameChatView->pnlTop, &TRollingTipPanel::SetTip);
    connect(&m_notices, &RoomNotices::note, HTMLRoomNote, &THTMLRoomNote::SetNote);
    connect(&m_notices, &RoomNotices::loudspeakerLine, ChatHorn, &THtmlChatView::AddHtml);

    connect(frameChatView, &TframeChatView::OnWantToSend, this, &TfrmRoom::sendTyped);
    connect(frameChatView, &TframeChatView::OnSendChat, this, &TfrmRoom::sendChat);
    // The room's switches are checked before a typed line is read or echoed.
    frameChatView->OnCheckSend = [this](bool whisper) { return roomAllows(whisper); };
    // RoomChatTools gets the send paths as callbacks, so its sends pass through the same gate and
    // room checks as typed lines.
    m_chatTools = new RoomChatTools(
        *frameChatView, m_chat, m_connection.actions(), m_data, this, [this] { sendTyped(); },
        [this](int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
               const QString& chatText) { sendChat(toUid, toNick, whisper, autoReply, chatText); });
    connect(frameChatView->btnShakeSomeBody, &QPushButton::clicked, this,
            &TfrmRoom::btnShakeSomeBodyClick);
    connect(frameChatView->btnBet, &QPushButton::clicked, this, &TfrmRoom::btnBetClick);
    connect(frameChatView, &TframeChatView::OnChangeFont, this, [this](const QString& text) {
        m_fonts.Change(FontSlot::Chat, text, TMaskOffSet::instance().path());
    });
    connect(&m_fonts, &RoomFonts::changed, this, &TfrmRoom::fontChanged);
    // Built after m_chatTools, which it takes by reference.
    m_broadcasts = new RoomBroadcasts(*frameChatView, m_chat, m_connection.actions(), *m_chatTools,
                                      m_fonts, this);
    connect(frameChatView->btnFavorites, &QPushButton::clicked, this,
            [this] { m_connection.actions().AddFavourite(); });
    // A pick of the own number never becomes the chat target; the same filter serves the user list
    // and both chat views.
    const auto chooseTarget = [this](int32_t uid, const QString& nickName) {
        if (uid != m_users.ownId())
            frameChatView->SetChatTarget(uid, nickName);
    };
    connect(pnlUserList, &TUserListPanel::OnSelectUser, this, chooseTarget);
    // A user who leaves or is renamed is removed or renamed among the chat targets.
    connect(&m_users, &RoomUsers::userLeft, frameChatView, &TframeChatView::RemoveChatTarget);
    connect(&m_users, &RoomUsers::nickNameChanged, frameChatView,
            &TframeChatView::RenameChatTarget);
    m_userMenu = new RoomUserMenu(m_connection.actions(), m_data.imgLstUserMenu, this);
    // The menu is built for the row selected at the moment of the request; with nothing selected
    // nothing opens.
    connect(pnlUserList, &TUserListPanel::OnUserMenu, this, [this](const QPoint& globalPos) {
        if (const TUserListItem* user = pnlUserList->SelectedUser())
            m_userMenu->Popup(*user, globalPos);
    });
    connect(m_userMenu, &RoomUserMenu::chatTargetChosen, this,
            [this](int32_t uid, const QString& nickName) {
                frameChatView->SetChatTarget(uid, nickName);
                frameChatView->hceChat->setFocus();
            });
    // chooseReceiver reads m_giftShop when called, so the shop is made here, before any signal
    // using it can arrive.
    m_giftShop =
        new RoomGiftShop(*pnlGift, m_data, m_gifts, m_users, m_chat, m_connection.actions(), this);
    const auto chooseReceiver = [this](int32_t uid, const QString& nickName) {
        m_giftShop->ChooseReceiver(uid, nickName);
    };
    connect(m_userMenu, &RoomUserMenu::giftReceiverChosen, this, chooseReceiver);
    connect(pnlUserList, &TUserListPanel::OnSelectUserToGift, this, chooseReceiver);
    connect(m_userMenu, &RoomUserMenu::giftMessageRequested, m_giftShop,
            &RoomGiftShop::ShowGiftMessage);
    connect(m_userMenu, &RoomUserMenu::worldGiftRequested, m_giftShop,
            &RoomGiftShop::ShowWorldGift);
    // RoomVideo gets the three public frames, the own number on demand, and a factory for the
    // floating private frames.
    m_video = new RoomVideo(
        m_mics, {frameAV1, frameAV2, frameAV3}, m_connection.actions(),
        [this] { return m_users.ownId(); }, this,
        [this](int32_t uid) { return makePrivateFrame(uid); }, this);
    connect(&m_users, &RoomUsers::nickNameChanged, m_video, &RoomVideo::NickChanged);
    for (TframeAVShow* frame : {frameAV1, frameAV2, frameAV3}) {
        // Public frames share the snapshot, pick and gift wiring that makePrivateFrame gives the
        // private ones.
        wireVideoFrame(frame);
        // For another user the drop is sent only when the own user type is above 29; otherwise the
        // call does nothing.
        frame->OnCancelMic = [this](int32_t uid, const QString&) {
            // The service takes no one's microphone by their own drop: one's
            // own frame leaves the microphone instead.
            if (uid == m_users.ownId())
                m_video->RequestMyMic(0);
            else if (m_connection.actions().MyInfo().userType > 29)
                m_connection.actions().DropUserMic(uid);
        };
    }
    // A code from the control frame goes straight to RoomVideo, whose micStateChanged reports the
    // state back to the control frame.
    frameUserCtr->OnMicRequest = [this](int32_t code) { m_video->RequestMyMic(code); };
    connect(m_video, &RoomVideo::micStateChanged, frameUserCtr, &TframeControl::SetMicState);
    // The private microphone button follows RoomMics; onEntered disables it until RoomMics enables
    // it again.
    connect(&m_mics, &RoomMics::privateMicManagerEnabled, frameUserCtr->btnPersonMicmanager,
            &QPushButton::setEnabled);
    connect(frameUserCtr->btnPersonMicmanager, &QPushButton::clicked, this,
            &TfrmRoom::showPersonMic);
    connect(frameUserCtr->btnAdvanceSet, &QPushButton::clicked, this, [this] {
        // Made once, owned by the room window, shown without blocking.
        if (!m_expertSettings)
            m_expertSettings = new TfrmExpertSettings(Mixer::SystemMixer(), this);
        m_expertSettings->show();
        m_expertSettings->raise();
    });
    // An open viewer dialog is refreshed with each change; a dialog never opened is not made here.
    connect(&m_mics, &RoomMics::viewersChanged, this, [this] {
        if (m_personMic)
            m_personMic->ShowViewers(m_mics.viewers().viewers());
    });
    m_sealShop = new RoomSealShop(m_data, m_users, m_connection.actions(), this);
    connect(m_userMenu, &RoomUserMenu::sealRequested, m_sealShop, &RoomSealShop::ShowSeals);
    connect(m_userMenu, &RoomUserMenu::clearSealRequested, m_sealShop,
            [this](int32_t uid) { m_sealShop->ClearSeal(uid); });
    m_profiles = new RoomProfiles(m_data, m_users, m_connection, this);
    connect(btnModifyInfo, &QPushButton::clicked, m_profiles, &RoomProfiles::ModifyMyInfo);
    connect(pnlUserList, &TUserListPanel::iconLegendRequested, m_profiles,
            &RoomProfiles::ShowIconLegend);
    // "充值": the recharge page for this room's agent.
    connect(btnAddCards, &QPushButton::clicked, this, [this] {
        // The room owner's number is the agent number in the query: for owner 123 the address ends
        // ?agentID=123.
        OpenUrl(QStringLiteral("%1?agentID=%2")
                    .arg(GetConstText(DeployConst::RechargePage),
                         QString::number(m_connection.actions().RoomOwner())));
    });
    // The own row is selected and shown only when the current tab lists it.
    connect(btnLookMe, &QPushButton::clicked, this,
            [this] { pnlUserList->SelectUser(m_users.ownId()); });
    // Links and picks in both chat views go down the same paths as those from the user list.
    for (THtmlChatView* view : {frameChatView->hcvPublic, frameChatView->hcvPrivate}) {
        connect(view, &THtmlChatView::OnSelect, this, &TfrmRoom::chatLink);
        connect(view, &THtmlChatView::OnSelectToChat, this, chooseTarget);
        connect(view, &THtmlChatView::OnSelectToGift, this, chooseReceiver);
        connect(view, &THtmlChatView::OnFindinUserList, this,
                [this](int32_t uid) { pnlUserList->SelectUser(uid); });
    }

    // Only a change of the own nickname updates the labels, the title and the head picture; the
    // title reads the room number, then the nickname.
    connect(
        &m_users, &RoomUsers::nickNameChanged, this, [this](int32_t uid, const QString& nickName) {
            if (uid != m_users.ownId())
                return;
            lbName->setText(nickName);
            lblName->setText(nickName);
            setWindowTitle(QStringLiteral("%1房间(%2)").arg(roomNumber()).arg(nickName));
            imgHead->setPixmap(m_data.FaceList.pixmap(m_connection.actions().MyInfo().faceIndex));
        });
    connect(btnRoomOwnerSetting, &QPushButton::clicked, this, &TfrmRoom::btnRoomOwnerSettingClick);
    // An owner appointed while inside gets "室主" without entering again.
    connect(&m_users, &RoomUsers::userMoved, this, [this](TUserListItem* user) {
        if (user->UserID == m_users.ownId())
            btnRoomOwnerSetting->setVisible(MayEditRoomSettings(user->UserType));
    });
}

void TfrmRoom::showHint(const QString& text)
{
    // The hint is optional and is set to null after the first show.
    if (m_hint)
        m_hint->ShowHint(text);
}

void TfrmRoom::hideHint()
{
    if (m_hint)
        m_hint->HideHint();
}

void TfrmRoom::onEntered(const RoomEntered& entry)
{
    const RoomMyInfo me = m_connection.actions().MyInfo();
    setWindowTitle(QStringLiteral("%1房间(%2)").arg(entry.room).arg(me.nickName));
    lblRoomName->setText(QStringLiteral("(%1)%2").arg(entry.room).arg(entry.roomName));
    lbID->setText(QString::number(me.userId));
    lbName->setText(me.nickName);
    btnRoomOwnerSetting->setVisible(MayEditRoomSettings(entry.userType));
    // The private microphone manager starts disabled; RoomMics enables it through
    // privateMicManagerEnabled.
    frameUserCtr->btnPersonMicmanager->setEnabled(false);
    // Entering shows the window, and the first show runs the rest of the setup in showEvent.
    show();
    // The entry time is passed to CheckSendGate with every typed line.
    m_enteredTime = monotonicMs();
    emit roomEntered();
}

void TfrmRoom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs once; later show events skip the setup.
    if (m_shown)
        return;
    m_shown = true;
    const RoomMyInfo me = m_connection.actions().MyInfo();
    imgHead->setPixmap(m_data.FaceList.pixmap(me.faceIndex));
    lblName->setText(me.nickName);
    frameChatView->hcvPublic->Reset(m_data.resources());
    frameChatView->ApplyChatFont(m_fonts.text(FontSlot::Chat));
    m_broadcasts->roomNotice();
    hideHint();
    // The hint served the first entry only; reconnections go without it.
    m_hint = nullptr;
    placeOnScreen();
    // What the user types right away goes into the editor.
    frameChatView->hceChat->setFocus(Qt::OtherFocusReason);
}

void TfrmRoom::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each time the window becomes active the chat editor takes the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        frameChatView->hceChat->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmRoom::placeOnScreen()
{
    const QScreen* display = screen();
    if (!display)
        return;
    const QRect work = display->availableGeometry();
    // Screens wider than 1024 pixels get the window centred in the work area, the others get the
    // whole work area; a 1920 by 1040 work area and a 1024 by 760 frame give left 448 and top 140.
    if (display->geometry().width() > 1024) {
        const QRect frame = frameGeometry();
        move(work.left() + (work.width() - frame.width()) / 2,
             work.top() + (work.height() - frame.height()) / 2);
    } else {
        setGeometry(work);
    }
}

void TfrmRoom::closeEvent(QCloseEvent* event)
{
    // A close the connection refuses is ignored, and the window stays.
    if (!m_connection.BeginClose()) {
        event->ignore();
        return;
    }
    // Delete-on-close is set only once the close is accepted, so a refused close keeps the window
    // alive.
    setAttribute(Qt::WA_DeleteOnClose);
    m_mics.EndAll();
    // The gift statistics go to the close callback before the window is deleted.
    if (m_closeCallback)
        m_closeCallback(m_gifts.statistic());
    event->accept();
}

qint64 TfrmRoom::monotonicMs()
{
    // The steady clock: setting the computer's clock back must not hold lines back.
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

void TfrmRoom::StartShake()
{
    // Start keeps the current geometry to return to and the clock's time as its origin.
    m_shake.Start(geometry(), m_clock.elapsed());
    TimerShake.start();
}

bool TfrmRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlTop) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // XOR toggles the maximised flag alone, leaving other state flags as they are.
            setWindowState(windowState() ^ Qt::WindowMaximized);
            return true;
        }
        // A maximised window, or one without a native handle, passes the press on instead of
        // starting the system move.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !(windowState() & Qt::WindowMaximized) && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRoom::sendTyped()
{
    const RoomMyInfo me = m_connection.actions().MyInfo();
    const TUserListItem* own = m_users.FindUser(me.userId);
    SendGateState gate;
    // A ban on either the own info or the own row in the list blocks sending.
    gate.banned = me.chatBanned || (own && own->ChatBanned);
    gate.ownType = me.userType;
    gate.nowMs = monotonicMs();
    gate.enteredMs = m_enteredTime;
    gate.lastSendMs = m_lastSendTime;
    gate.length = frameChatView->hceChat->ChatTextLength();
    gate.maxLength = frameChatView->hceChat->MaxLength;
    const SendRefusal refusal = CheckSendGate(gate);
    // Too long is the only refusal shown in a message box; the others go to the chat as a system
    // line.
    if (refusal == SendRefusal::TooLong) {
        ShowMessage(this, SendRefusalText(refusal), QStringLiteral("错误"), QMessageBox::Critical);
        return;
    }
    if (refusal != SendRefusal::None) {
        m_chat.SystemMessage(SendRefusalText(refusal));
        return;
    }
    // The send time is recorded only when the gate lets the line through, so refused attempts do
    // not move it.
    m_lastSendTime = gate.nowMs;
    frameChatView->SendTyped();
}

void TfrmRoom::btnShakeSomeBodyClick()
{
    const int32_t target = frameChatView->targetId();
    const qint64 now = monotonicMs();
    // CheckShake gets the time of the last shake sent; it changes below only after every check
    // passes.
    switch (CheckShake(m_connection.actions().MyInfo().userType, target, now, m_lastShakeTime)) {
    case ShakeRefusal::NoRight:
        m_chat.SystemMessage(QStringLiteral("您没有发送窗口抖动的权限。"));
        return;
    case ShakeRefusal::NoTarget:
        m_chat.SystemMessage(QStringLiteral("请选择一个有效用户。"));
        return;
    case ShakeRefusal::TooOften:
        m_chat.SystemMessage(QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
        return;
    case ShakeRefusal::None:
        break;
    }
    m_lastShakeTime = now;
    // The target's nickname goes through NickHtml before joining the system line, and the own
    // window shakes too.
    m_chat.SystemMessage(QStringLiteral("您向%1(%2)发送了一个窗口抖动。")
                             .arg(NickHtml(frameChatView->targetNick()), QString::number(target)));
    m_connection.actions().ShakeUser(target);
    StartShake();
}

void TfrmRoom::btnBetClick()
{
    // Only levels IsVip accepts roll the dice; the others get the VIP notice in the chat.
    if (IsVip(m_connection.actions().MyInfo().userLevel))
        m_connection.actions().RollDice(1);
    else
        m_chat.SystemMessage(VipNotice());
}

bool TfrmRoom::roomAllows(bool whisper)
{
    const RoomActions& actions = m_connection.actions();
    // A user type of 255 passes every room switch.
    if (actions.MyInfo().userType == 255)
        return true;
    if (whisper && !actions.AllowsPrivateChat()) {
        m_chat.SystemMessage(QStringLiteral("本房间不允许私聊！"));
        return false;
    }
    if (!whisper && !actions.AllowsPublicChat()) {
        m_chat.SystemMessage(QStringLiteral("本房间不允许公聊！"));
        return false;
    }
    return true;
}

void TfrmRoom::sendChat(int32_t toUid, const QString& toNick, bool whisper, bool autoReply,
                        const QString& chatText)
{
    // Blank text is dropped without a word; a room refusal writes its own system line in
    // roomAllows.
    if (chatText.trimmed().isEmpty() || !roomAllows(whisper))
        return;
    m_connection.actions().SendChat(toUid, toNick, whisper, autoReply, chatText);
}

void TfrmRoom::btnRoomOwnerSettingClick()
{
    RoomActions& actions = m_connection.actions();
    const RoomMyInfo me = actions.MyInfo();
    constexpr int ViceOwnerType = 49;
    // Only the low byte of the user type is compared with ViceOwnerType.
    if ((me.userType & 0xFF) < ViceOwnerType) {
        ShowMessage(this, QStringLiteral("您不是本房间房主，不能查看房间信息！"),
                    QStringLiteral("提示"), QMessageBox::Critical);
        return;
    }
    // The dialog is made once, and its callbacks read the current settings and texts through
    // RoomActions at each call.
    if (!m_roomInfo) {
        m_roomInfo = new TfrmRoomInfo(this);
        m_roomInfo->OnSave = [this](const RoomSettingsCopy& settings, bool settingsChanged,
                                    const RoomTextsCopy& texts, bool textsChanged) {
            m_connection.actions().SaveRoomSettings(settings, settingsChanged, texts, textsChanged);
        };
        m_roomInfo->CurrentSettings = [this] { return m_connection.actions().Settings(); };
        m_roomInfo->CurrentTexts = [this] { return m_connection.actions().Texts(); };
    }
    // Every click loads the dialog again with the current settings, texts, type and level.
    m_roomInfo->LoadRoomInfo(actions.Settings(), actions.Texts(), me.userType, me.userLevel);
}

void TfrmRoom::chatLink(const QString& address)
{
    const ChatLink link = ParseChatLink(address);
    // A link counts as other only for a number above 0 that is not the own one, so user, answer
    // and watch actions on 0 or oneself are skipped.
    const bool other = link.number > 0 && link.number != m_users.ownId();
    RoomActions& actions = m_connection.actions();
    switch (link.kind) {
    case ChatLink::Kind::User:
        if (other)
            pnlUserList->SelectUser(link.number);
        break;
    case ChatLink::Kind::Relay:
        m_broadcasts->Relay(link.relay);
        break;
    case ChatLink::Kind::Answer:
        // A request is answered only when the link carries an answer and names another user.
        if (other && link.answer)
            actions.AnswerMicRequest(link.number, link.agree);
        // Answered, or not to be answered: the request's links go, its text stays.
        frameChatView->hcvPrivate->UnlinkAnchors(MicAnswerLinks(link.number));
        break;
    case ChatLink::Kind::Watch:
    case ChatLink::Kind::WatchFromArrow:
        if (other)
            actions.ConnectPrivateMic(link.number);
        // A watch from an arrow also removes the arrow picture named by the link's line number,
        // whoever the number names.
        if (link.kind == ChatLink::Kind::WatchFromArrow)
            frameChatView->hcvPrivate->RemoveNamedPicture(MicArrowName(link.lineNumber));
        break;
    case ChatLink::Kind::None:
        break;
    }
}

void TfrmRoom::wireVideoFrame(TframeAVShow* frame)
{
    // Snapshots go beside the account's settings.
    const QString accountSettings = TMaskOffSet::instance().path();
    // Without a settings path the frame's capture folder is left as it is.
    if (!accountSettings.isEmpty())
        frame->SetCaptureFolder(
            QFileInfo(accountSettings).dir().filePath(QStringLiteral("capture")));
    frame->OnCaptureVideo = [this](const QString& path) {
        m_chat.ChatFrameNotice(QStringLiteral("您拍的照片路径是: ") + path);
    };
    frame->OnSelectUserToChat = [this](int32_t uid, const QString& nickName) {
        if (uid != m_users.ownId())
            frameChatView->SetChatTarget(uid, nickName);
    };
    frame->OnSelectUserToGift = [this](int32_t uid, const QString& nickName) {
        if (uid != m_users.ownId())
            m_giftShop->ChooseReceiver(uid, nickName);
    };
    frame->OnFindUserInUserList = [this](int32_t uid, const QString&) {
        pnlUserList->SelectUser(uid);
    };
    frame->OnGiveGift = [this](int32_t uid) { m_giftShop->SendQuickGift(uid); };
    frame->OnSelectGift = [this](const QPoint& at) { m_giftShop->ShowSimpleGift(at); };
}

TframeAVShow* TfrmRoom::makePrivateFrame(int32_t uid)
{
    auto* frame = new TframeAVShow(AVEngineFactory(), &m_data.resources(), this);
    // Each private frame is named f with the user number, such as f1234, sized like the first
    // public frame and made floating before its wiring.
    frame->setObjectName(QStringLiteral("f%1").arg(uid));
    frame->resize(frameAV1->size());
    frame->MakeFloating();
    wireVideoFrame(frame);
    return frame;
}

void TfrmRoom::showPersonMic()
{
    // Mode 5 waits for a public microphone: not a private one.
    const int16_t mode = m_connection.actions().MyInfo().micMode;
    // Modes up to 1, and mode 5, are refused with a notice in the chat frame.
    if (mode <= 1 || mode == 5) {
        m_chat.ChatFrameNotice(QStringLiteral("您没有上私麦，不能查看私麦管理。"));
        return;
    }
    // The dialog is made once; its cuts go to the connection, and viewersChanged keeps it filled
    // afterwards.
    if (!m_personMic) {
        m_personMic = new TfrmPersonMic(this);
        m_personMic->OnCutViewer = [this](int32_t uid) {
            m_connection.actions().CutMicViewer(uid);
        };
    }
    m_personMic->ShowViewers(m_mics.viewers().viewers());
    m_personMic->show();
    m_personMic->raise();
}

void TfrmRoom::showTopPanelMenu(const QPoint& pos)
{
    QMenu menu(this);
    // The about window is made at each choice, with the room window as its parent.
    menu.addAction(QStringLiteral("关于 ZedaRavu(&A)"), this, [this] {
        auto* about = new TfrmAbout(this);
        about->show();
    });
    // exec blocks until the menu closes, so the menu on the stack outlives its use.
    menu.exec(pnlTop->mapToGlobal(pos));
}
