#include "TfrmHall.h"

#include "AccountFiles.h"
#include "AppPaths.h"
#include "ConstUtils.h"
#include "HallRules.h"
#include "ImageList.h"
#include "IniFile.h"
#include "Launcher.h"
#include "LobbyRules.h"
#include "MessageBoxes.h"
#include "NavigateManager.h"
#include "NetUtils.h"
#include "ProgramVersion.h"
#include "RoomGiftShop.h"
#include "RoomUsers.h"
#include "TfrmExitMsg.h"
#include "TfrmHideLogon.h"
#include "TfrmLoginHint.h"
#include "TfrmMyGift.h"
#include "TfrmNetChoose.h"
#include "TfrmPersonBank.h"
#include "TfrmRoom.h"
#include "TgSkarn.h"
#include "Vocabulary.h"
#include "WebPanes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor PlaceholderColour(0x99, 0x99, 0x99); // colour value 10066329

QPushButton* toolButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("skin", QStringLiteral("toolbutton"));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmHall::TfrmHall(const ImageList& faces, const ImageList& areas, const QPixmap& hint,
                   QWidget* parent)
    : QWidget(parent), m_faces(faces), m_areas(areas), m_hintPicture(hint), m_entry(*this)
{
    // The gift catalogues load beside the hall, ready before a room needs them.
    if (TgSkarn* data = TgSkarn::instance())
        data->StartGiftLoader();
    setWindowTitle(QStringLiteral("大厅"));
    resize(997, 632);

    m_veltrix.CreateInstance();
    m_session = std::make_unique<HallSession>(m_veltrix.socket());
    m_session->setOwnVersion(OwnVersion(ProgramVersionText()));
    if (!m_session->ReadLobbyServers())
        ShowMessage(this, DamagedInstallationText, QStringLiteral("错误"), QMessageBox::Critical);
    connect(m_session.get(), &HallSession::loginAccepted, this, &TfrmHall::showAccount);

    // Top panel: the account and the tool buttons.
    auto* pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setProperty("skin", QStringLiteral("panel"));
    pnlTop->setFixedHeight(64);
    imgHead = new QLabel(pnlTop);
    imgHead->setFixedSize(48, 48);
    imgHead->setScaledContents(true);
    imgHead->setFrameShape(QFrame::StyledPanel);
    lbName = new QLabel(pnlTop);
    lbGoldScore = new QLabel(QStringLiteral("0"), pnlTop);
    lbGiftScore = new QLabel(QStringLiteral("0"), pnlTop);
    lbLevel = new QLabel(pnlTop);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(2);
    fields->addWidget(new QLabel(QStringLiteral("欢迎您："), pnlTop), 0, 0);
    fields->addWidget(lbName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("等  级："), pnlTop), 0, 2);
    fields->addWidget(lbLevel, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("金  币："), pnlTop), 1, 0);
    fields->addWidget(lbGoldScore, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("积  分："), pnlTop), 1, 2);
    fields->addWidget(lbGiftScore, 1, 3);
    btnHomePage = toolButton(QStringLiteral("官方首页"), pnlTop);
    btnHT = toolButton(QStringLiteral("互动"), pnlTop);
    btnExchange = toolButton(QStringLiteral("积分兑换"), pnlTop);
    btnAddGoldScore = toolButton(QStringLiteral("充值"), pnlTop);
    btnHelp = toolButton(QStringLiteral("帮助"), pnlTop);
    btnVIP = toolButton(QStringLiteral("VIP"), pnlTop);
    btnNetChoose = toolButton(QStringLiteral("网络选择"), pnlTop);
    btnPersonBank = toolButton(QStringLiteral("个人银行"), pnlTop);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 8, 8, 8);
    top->addWidget(imgHead);
    top->addLayout(fields);
    top->addStretch();
    for (QPushButton* button : {btnHomePage, btnHT, btnExchange, btnAddGoldScore, btnHelp, btnVIP,
                                btnNetChoose, btnPersonBank})
        top->addWidget(button);

    // Left panel: the hall areas and the room search.
    auto* pnlLeft = new QFrame(this);
    pnlLeft->setProperty("skin", QStringLiteral("panel"));
    pnlLeft->setFixedWidth(200);
    lbCount = new QLabel(QStringLiteral("0"), pnlLeft);
    lstNavigate = new QListWidget(pnlLeft);
    lstNavigate->setProperty("skin", QStringLiteral("listbox_hall"));
    lstNavigate->setIconSize(QSize(42, 41));
    edtSearch = new QLineEdit(pnlLeft);
    btnSearch = new QPushButton(QStringLiteral("搜索"), pnlLeft);
    btnSearch->setAutoDefault(false);
    edtRoomID = new QLineEdit(pnlLeft);
    btnInRoom = new QPushButton(QStringLiteral("进房间"), pnlLeft);
    btnDebug = new QPushButton(QStringLiteral("调试"), pnlLeft);
    auto* caption = new QLabel(QStringLiteral("大厅列表"), pnlLeft);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* online = new QHBoxLayout;
    online->addWidget(new QLabel(QStringLiteral("当前在线："), pnlLeft));
    online->addWidget(lbCount, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(edtSearch, 1);
    search->addWidget(btnSearch);
    auto* debug = new QHBoxLayout;
    debug->addWidget(edtRoomID, 1);
    debug->addWidget(btnInRoom);
    debug->addWidget(btnDebug);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(6, 6, 6, 6);
    left->addWidget(caption);
    left->addLayout(online);
    left->addWidget(lstNavigate, 1);
    left->addLayout(debug);
    left->addLayout(search);

    // The hall pages come when the hall is first shown (createHallView):
    // the browser engine starts only then, not before the login dialog.
    m_body = new QHBoxLayout;
    m_body->setSpacing(0);
    m_body->addWidget(pnlLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addLayout(m_body, 1);

    // The debug room entry shows only with "loginRoomIP.ini".
    const QString roomIni = AppPaths::appPath(QStringLiteral("loginRoomIP.ini"));
    const bool debugEntry = QFileInfo::exists(roomIni);
    if (debugEntry) {
        const IniFile ini(roomIni);
        m_debugRoomAddress = ini.readString("Room", "IP", QStringLiteral("127.0.0.1"));
        edtRoomID->setText(ini.readString("Room", "RoomID", QStringLiteral("1002")));
    }
    for (QWidget* control : {static_cast<QWidget*>(edtRoomID), static_cast<QWidget*>(btnInRoom),
                             static_cast<QWidget*>(btnDebug)})
        control->setVisible(debugEntry);

    m_navigation = new TNavigateManager(this);
    connect(m_navigation, &TNavigateManager::received, this, &TfrmHall::showNavigation);
    connect(lstNavigate, &QListWidget::itemClicked, this, &TfrmHall::lstNavigateClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmHall::btnSearchClick);
    connect(btnNetChoose, &QPushButton::clicked, this, &TfrmHall::btnNetChooseClick);
    connect(btnPersonBank, &QPushButton::clicked, this, &TfrmHall::btnPersonBankClick);
    connect(btnInRoom, &QPushButton::clicked, this, &TfrmHall::btnInRoomClick);
    const std::pair<QPushButton*, unsigned> pages[] = {{btnHomePage, DeployConst::HomePage},
                                                       {btnHT, DeployConst::HtPage},
                                                       {btnAddGoldScore, DeployConst::RechargePage},
                                                       {btnExchange, DeployConst::ExchangePage},
                                                       {btnHelp, DeployConst::HelpPage}};
    for (const auto& [button, index] : pages)
        connect(button, &QPushButton::clicked, this,
                [index = index] { OpenUrl(GetConstText(index)); });
    edtSearch->installEventFilter(this);
    setSearchPlaceholder(true);
    // At the top left of the screen; shown maximised.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

void TfrmHall::createHallView()
{
    wbHall = CreateWebPane(this);
    if (!wbHall) {
        // The page's place stays, empty.
        m_body->addStretch(1);
        return;
    }
    wbHall->widget()->setContextMenuPolicy(Qt::NoContextMenu);
    // Every navigation of the hall pages goes to the hall first.
    wbHall->setNavigationCheck(
        [this](const QUrl& address) { return wbHallBeforeNavigate2(address.toString()); });
    m_body->addWidget(wbHall->widget(), 1);
    if (!m_pendingPage.isEmpty())
        wbHall->load(m_pendingPage);
}

void TfrmHall::loadPage(const QUrl& address)
{
    if (wbHall)
        wbHall->load(address);
    else
        m_pendingPage = address;
}

TfrmHall::~TfrmHall()
{
    // Room windows report to the hall: none outlives it.
    for (const QPointer<TfrmRoom>& room : std::as_const(m_rooms))
        delete room.data();
    m_navigation->Stop();
    ReleaseAccountLock();
    m_session.reset(); // closes the socket before the library's session goes
    m_veltrix.CloseInstance();
}

void TfrmHall::StartLogin(int mode, const QString& accountText, const QString& password)
{
    m_session->StartLogin(mode, accountText, password);
}

bool TfrmHall::AcquireAccountLock(const QString& accountText)
{
    return m_lock.Acquire(accountText);
}

void TfrmHall::ReleaseAccountLock()
{
    m_lock.Release();
}

void TfrmHall::attach(TfrmLogin& login)
{
    connect(m_session.get(), &HallSession::loginAccepted, &login,
            [&login] { login.LoginResult(0); });
    connect(m_session.get(), &HallSession::loginFailed, &login, &TfrmLogin::ShowLoginError);
    // Queued: the question and the update window run after the session's
    // signal has returned, not inside its socket handling.
    connect(
        m_session.get(), &HallSession::updateRequired, &login,
        [this, &login] {
            login.AskForUpdate();
            close();
        },
        Qt::QueuedConnection);
}

void TfrmHall::showAccount(const HallProtocol::LoginReplyMessage& reply)
{
    setWindowTitle(QStringLiteral("大厅(%1)").arg(reply.nickName));
    imgHead->setPixmap(m_faces.pixmap(reply.faceIndex));
    lbGoldScore->setText(QString::number(reply.gold));
    lbGiftScore->setText(QString::number(reply.points));
    lbName->setText(QStringLiteral("%1(%2)").arg(reply.nickName).arg(reply.accountNumber));
    lbLevel->setText(GetUserTitle(reply.userType, reply.userLevel, reply.weekStar));
    ShowStartPage();
}

void TfrmHall::ShowStartPage()
{
    const QString start =
        FormatConst(DeployConst::HallStartPage,
                    {QString::number(m_session->accountNumber()), m_session->passwordDigest()});
    if (!start.isEmpty())
        loadPage(QUrl(start));
}

void TfrmHall::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_pageAreaMade) {
        m_pageAreaMade = true;
        createHallView();
    }
    if (!m_hint)
        m_hint = new TfrmLoginHint(m_hintPicture, this);
    m_navigation->Start(GetConstText(DeployConst::NavigationData));
    maximise();
}

bool TfrmHall::event(QEvent* event)
{
    // Maximised again whenever the window is activated.
    if (event->type() == QEvent::WindowActivate)
        maximise();
    return QWidget::event(event);
}

void TfrmHall::maximise()
{
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmHall::showNavigation(const NavigationData& data)
{
    lbCount->setText(data.total);
    m_navigationModel.merge(data.entries);
    const QList<NavigationEntry>& entries = m_navigationModel.entries();
    while (lstNavigate->count() > entries.size())
        delete lstNavigate->takeItem(lstNavigate->count() - 1);
    for (int i = 0; i < entries.size(); ++i) {
        QListWidgetItem* item = i < lstNavigate->count() ? lstNavigate->item(i) : nullptr;
        if (!item) {
            item = new QListWidgetItem(lstNavigate);
            item->setSizeHint(QSize(0, 50));
        }
        const NavigationEntry& entry = entries[i];
        const QString caption = entry.caption();
        item->setText(caption.isEmpty() ? entry.name : entry.name + '\n' + caption);
        item->setIcon(QIcon(m_areas.pixmap(entry.image - 1)));
        item->setData(Qt::UserRole, entry.address);
    }
}

void TfrmHall::lstNavigateClick()
{
    QListWidgetItem* item = lstNavigate->currentItem();
    if (!item)
        return;
    loadPage(QUrl(NavigationAddress(item->data(Qt::UserRole).toString(), m_session->accountNumber(),
                                    m_session->passwordDigest())));
}

void TfrmHall::setSearchPlaceholder(bool shown)
{
    m_searchTyped = !shown;
    QPalette colours = edtSearch->palette();
    colours.setColor(QPalette::Text, shown ? PlaceholderColour : QColor(Qt::black));
    edtSearch->setPalette(colours);
    if (shown)
        edtSearch->setText(SearchPlaceholder);
}

bool TfrmHall::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSearch) {
        if (event->type() == QEvent::FocusIn) {
            if (edtSearch->text() == SearchPlaceholder)
                edtSearch->clear();
            setSearchPlaceholder(false);
        } else if (event->type() == QEvent::FocusOut && edtSearch->text().isEmpty()) {
            setSearchPlaceholder(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                btnSearchClick();
                return true; // the key is swallowed
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmHall::btnSearchClick()
{
    if (!m_searchTyped)
        return;
    const QString address =
        FormatConst(DeployConst::RoomSearchPage,
                    {edtSearch->text(), QString::number(m_session->accountNumber()),
                     m_session->passwordDigest()});
    if (!address.isEmpty())
        loadPage(QUrl(address));
}

void TfrmHall::btnNetChooseClick()
{
    if (!m_netChoose)
        m_netChoose = new TfrmNetChoose(this);
    m_netChoose->exec();
}

void TfrmHall::btnPersonBankClick()
{
    auto* bank = new TfrmPersonBank(this);
    bank->show();
    const QStringList& servers = m_session->lobbyServers().addresses;
    bank->Setup(m_session->accountNumber(), servers.isEmpty() ? QString() : servers.first(),
                m_session->lobbyServers().port, m_session->passwordDigest());
    bank->btnRefreshClick();
}

RoomEntryAccount TfrmHall::entryAccount() const
{
    RoomEntryAccount account;
    account.number = m_session->accountNumber();
    account.userType = m_session->userType();
    account.userLevel = m_session->userLevel();
    account.passwordDigest = m_session->passwordDigest();
    for (const RoomServer& server : m_session->roomServers())
        account.roomServers << server.address;
    return account;
}

QList<int32_t> TfrmHall::openRoomNumbers() const
{
    QList<int32_t> numbers;
    for (const QPointer<TfrmRoom>& room : m_rooms) {
        if (room)
            numbers << room->roomNumber();
    }
    return numbers;
}

TfrmRoom* TfrmHall::openRoom(int32_t roomNumber) const
{
    for (const QPointer<TfrmRoom>& room : m_rooms) {
        if (room && room->roomNumber() == roomNumber)
            return room;
    }
    return nullptr;
}

bool TfrmHall::wbHallBeforeNavigate2(const QString& address)
{
    const RoomEntry::Result result = m_entry.Follow(address, entryAccount(), openRoomNumbers());
    switch (result.outcome) {
    case RoomEntry::Outcome::NotARoom:
        return true;
    case RoomEntry::Outcome::RaiseOpen:
        if (TfrmRoom* open = openRoom(result.login.RoomID)) {
            // Restored only when minimised: a maximised room stays maximised.
            if (open->isMinimized())
                open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
            open->raise();
            open->activateWindow();
        }
        return false;
    case RoomEntry::Outcome::Open:
        OpenRoom(result.login);
        return false;
    default:
        return false;
    }
}

void TfrmHall::RoomLimitReached(const QString& text)
{
    ShowMessage(this, text, QStringLiteral("提示"), QMessageBox::Information);
}

HiddenEntryAnswer TfrmHall::AskHiddenEntry()
{
    if (!m_hideLogon)
        m_hideLogon = new TfrmHideLogon(this);
    HiddenEntryAnswer answer;
    answer.hidden = m_hideLogon->exec() == QDialog::Accepted;
    answer.skipQuestion = m_hideLogon->ckSkip->isChecked();
    return answer;
}

std::optional<QString> TfrmHall::AskRoomPassword()
{
    return AskText(this, QStringLiteral("请输入房间密码"), QStringLiteral("密码"), true);
}

int TfrmHall::openRoomCount() const
{
    return static_cast<int>(openRoomNumbers().size());
}

TfrmRoom* TfrmHall::createRoomWindow(RoomCreationHint* hint)
{
    TgSkarn* data = TgSkarn::instance();
    if (!data)
        return nullptr;
    auto* room = new TfrmRoom(*data, this, hint);
    if (!room->Create()) {
        delete room;
        return nullptr;
    }
    room->SetCloseCallback([this](const TGiftStatistic& statistic) { ShowMyGift(statistic); });
    room->giftShop().SetSimpleGift(m_simpleGift);
    // The fonts read at login; a room's change holds for the next rooms too.
    room->SetFontTexts(AccountFiles::currentFonts());
    connect(room, &TfrmRoom::fontChanged, this, [](FontSlot slot, const QString& text) {
        AccountFiles::currentFonts()[size_t(slot)] = text;
    });
    // The own nickname and face changed from a room show in the hall too.
    connect(&room->users(), &RoomUsers::nickNameChanged, this,
            [this, room](int32_t uid, const QString& nickName) {
                if (uid != room->users().ownId())
                    return;
                setWindowTitle(QStringLiteral("大厅(%1)").arg(nickName));
                lbName->setText(QStringLiteral("%1(%2)").arg(nickName).arg(uid));
                imgHead->setPixmap(m_faces.pixmap(room->connection().actions().MyInfo().faceIndex));
            });
    // What the account spends or earns in a room shows in the hall too.
    connect(&room->gifts(), &RoomGifts::balancesChanged, this, [this](int32_t gold, int32_t score) {
        lbGoldScore->setText(QString::number(gold));
        lbGiftScore->setText(QString::number(score));
    });
    return room;
}

void TfrmHall::enterRoom(TfrmRoom* room, const TRoomLoginInfo& login)
{
    for (const uint32_t server : login.RoomServers)
        room->AddRoomServer(server);
    if (login.ReconnectInterval > 0)
        room->SetReconnectInterval(login.ReconnectInterval);
    room->connection().UseSessionDigest(m_session->sessionDigest());
    room->SetLoginAndEnter(login);
}

void TfrmHall::OpenRoom(const TRoomLoginInfo& login)
{
    if (openRoom(login.RoomID) ||
        !MayOpenAnotherRoom(m_session->userType(), m_session->userLevel(), openRoomCount()))
        return;
    setEnabled(false);
    if (m_hint)
        m_hint->ShowHint(QStringLiteral("正在创建房间..."));
    QCoreApplication::processEvents();
    TfrmRoom* room = createRoomWindow(m_hint);
    if (!room) {
        // The hall is usable again before the box, so that the box can be answered.
        if (m_hint)
            m_hint->hide();
        setEnabled(true);
        ShowMessage(this, QStringLiteral("重要组件丢失，创建房间失败，请重新安装软件！"),
                    QStringLiteral("错误"), QMessageBox::Critical);
        return;
    }
    m_rooms.removeAll(nullptr);
    m_rooms.append(room);
    if (m_hint)
        m_hint->setRoom(room);
    enterRoom(room, login);
}

void TfrmHall::btnInRoomClick()
{
    // The debug entry: no limit, no hint, no reconnection interval.
    const TRoomLoginInfo login = m_entry.DebugEntry(
        edtRoomID->text().toInt(), ResolveHost(m_debugRoomAddress), entryAccount());
    TfrmRoom* room = createRoomWindow(nullptr);
    if (!room) {
        ShowMessage(this, QStringLiteral("重要组件丢失，创建房间失败，请重新安装软件！"),
                    QStringLiteral("错误"), QMessageBox::Critical);
        return;
    }
    m_rooms.removeAll(nullptr);
    m_rooms.append(room);
    enterRoom(room, login);
}

void TfrmHall::ShowMyGift(const TGiftStatistic& statistic)
{
    if (statistic.isEmpty())
        return;
    auto* window = new TfrmMyGift(this, true);
    window->ShowStatistic(statistic);
    window->show();
}

void TfrmHall::closeEvent(QCloseEvent* event)
{
    if (m_session->loggedIn()) {
        if (!m_exitMsg)
            m_exitMsg = new TfrmExitMsg(this);
        const int answer = m_exitMsg->exec();
        if (answer == TfrmExitMsg::ChangeAccount) {
            Launcher::instance().startProgram(QCoreApplication::applicationFilePath(), {}, {});
        } else if (answer != TfrmExitMsg::Exit) {
            event->ignore();
            return;
        }
    }
    for (const QPointer<TfrmRoom>& room : std::as_const(m_rooms)) {
        if (room)
            room->close();
    }
    event->accept();
}
