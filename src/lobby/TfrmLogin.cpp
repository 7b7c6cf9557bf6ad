#include "TfrmLogin.h"

#include "AccountFiles.h"
#include "AppPaths.h"
#include "ConstUtils.h"
#include "Launcher.h"
#include "LobbyRules.h"
#include "MessageBoxes.h"
#include "NetTypeSetting.h"
#include "TMaskOffSet.h"
#include "TResDLL.h"
#include "TfrmDownload.h"
#include "TfrmWbRegist.h"
#include "WebPanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString LoginError = QStringLiteral("LoginError");
const QString AskAccount = QStringLiteral("请输入帐号或用户号！");

bool acceptedAccountKey(int key, const QString& text)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return c == ' ' || c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

TfrmLogin::TfrmLogin(LoginHost& host, TResDLL& resources, QWidget* parent)
    : QDialog(parent), m_host(host), m_resources(resources)
{
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    imgLoginbar = new QLabel(this);
    imgLoginbar->setFixedSize(380, 100);
    imgLoginbar->setAlignment(Qt::AlignCenter);
    m_bar = new QMovie(this);
    if (resources.LoadGif(*m_bar, QStringLiteral("imageLoginBar"), QStringLiteral("GIF"))) {
        imgLoginbar->setMovie(m_bar);
        m_bar->start();
    }

    cbbUserID = new QComboBox(this);
    cbbUserID->setEditable(true);
    cbbUserID->setInsertPolicy(QComboBox::NoInsert);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(32);
    cbbServers = new QComboBox(this);
    cbbServers->addItems(
        {QStringLiteral("TivanoOstra-电信登录点"), QStringLiteral("TivanoOstra-网通登录点")});
    cbbServers->setCurrentIndex(ReadNetType() != 0 ? 1 : 0);
    ckNotepwd = new QCheckBox(QStringLiteral("记住密码"), this);
    ckAutoLogin = new QCheckBox(QStringLiteral("自动登录"), this);
    lbFindPwd = new QLabel(this);
    lbFindPwd->setText(QStringLiteral("<a href=\"%1\">密码找回</a>")
                           .arg(GetConstText(DeployConst::FindPassword).toHtmlEscaped()));
    lbFindPwd->setOpenExternalLinks(false);
    connect(lbFindPwd, &QLabel::linkActivated, this, [](const QString& link) { OpenUrl(link); });
    btnLogin = new QPushButton(QStringLiteral("登      录"), this);
    btnLogin->setDefault(false);
    btnLogin->setAutoDefault(false);
    btnVisitorLogin = new QPushButton(QStringLiteral("游客登录"), this);
    btnRegist = new QPushButton(QStringLiteral("注册新帐号"), this);
    for (QPushButton* button : {btnVisitorLogin, btnRegist})
        button->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->addWidget(new QLabel(QStringLiteral("用户名："), this), 0, 0);
    form->addWidget(cbbUserID, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("登录密码："), this), 1, 0);
    form->addWidget(edtPassword, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("选择区域："), this), 2, 0);
    form->addWidget(cbbServers, 2, 1, 1, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(ckNotepwd);
    options->addWidget(ckAutoLogin);
    options->addStretch();
    options->addWidget(lbFindPwd);
    form->addLayout(options, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnVisitorLogin);
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnRegist);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(imgLoginbar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 8, 24, 0);
    body->addLayout(form);
    body->addSpacing(6);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(380, 290);
    // Centred on the screen, also where no window manager places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    cbbUserID->lineEdit()->installEventFilter(this);
    btnLogin->installEventFilter(this);
    connect(cbbUserID, &QComboBox::editTextChanged, this, &TfrmLogin::cbbUserIDChange);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmLogin::edtPasswordKeyPress);
    connect(btnVisitorLogin, &QPushButton::clicked, this, [this] { OpenRegistration(Guest); });
    connect(btnRegist, &QPushButton::clicked, this, [this] { OpenRegistration(Ordinary); });

    LoadAccounts();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::LoadAccounts()
{
    cbbUserID->blockSignals(true);
    cbbUserID->clear();
    edtPassword->clear();
    ckNotepwd->setChecked(false);
    ckAutoLogin->setChecked(false);
    const QStringList accounts = AccountFiles::listAccounts();
    cbbUserID->addItems(accounts);
    const qsizetype last = accounts.indexOf(AccountFiles::lastLogin());
    cbbUserID->setCurrentIndex(accounts.isEmpty() ? -1 : (last >= 0 ? static_cast<int>(last) : 0));
    cbbUserID->blockSignals(false);
    cbbUserIDChange(cbbUserID->currentText());
}

void TfrmLogin::cbbUserIDChange(const QString& text)
{
    const auto settings = AccountFiles::load(text.trimmed(), AccountFiles::passwordKeyText());
    if (!settings) {
        // Not the fonts of the account chosen before.
        AccountFiles::currentFonts() = AccountFiles::defaultFonts();
        return;
    }
    ckNotepwd->setChecked(settings->rememberPassword);
    edtPassword->setText(settings->rememberPassword ? settings->password : QString());
    AccountFiles::currentFonts() = settings->fonts;
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setInputsLocked(false);
    // The browser engine starts only once the dialog is on screen and painted.
    if (!wbLoginBar)
        QTimer::singleShot(BannerDelayMs, this, &TfrmLogin::loadBanner);
}

void TfrmLogin::loadBanner()
{
    const QString address = GetConstText(DeployConst::LoginBanner);
    if (address.isEmpty() || !isVisible() || wbLoginBar)
        return;
    wbLoginBar = CreateWebPane(this);
    if (!wbLoginBar)
        return;
    // The pane itself, not the member: the member is cleared at login while
    // the view is only about to go.
    WebPane* pane = wbLoginBar;
    QWidget* view = pane->widget();
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->resize(1, 1);
    view->hide();
    pane->onLoadFinished(this, [this, pane, view](bool ok) {
        if (!ok)
            return;
        // Shown only when the page holds the element "successed" (by id, then by name).
        pane->runJavaScript(QStringLiteral("!!(document.getElementById('successed') || "
                                           "document.getElementsByName('successed').length)"),
                            [this, view](const QVariant& found) {
                                // Not there, or the page went before it answered (no value).
                                if (!found.toBool())
                                    return;
                                // The picture gives way; its place in the layout stays.
                                m_bar->stop();
                                imgLoginbar->clear();
                                view->setGeometry(imgLoginbar->geometry());
                                view->raise();
                                view->show();
                            });
    });
    wbLoginBar->load(QUrl(address));
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethod && watched == cbbUserID->lineEdit())
        return cbbUserIDInputMethod(*static_cast<QInputMethodEvent*>(event));
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == btnLogin) {
        // Any character key on the login button acts as a click; Tab still moves on.
        if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return QDialog::eventFilter(watched, event);
        if (btnLogin->isEnabled())
            btnLoginClick();
        return true;
    }
    if (watched == cbbUserID->lineEdit())
        return cbbUserIDKeyPress(key->key(), key->text());
    return QDialog::eventFilter(watched, event);
}

bool TfrmLogin::cbbUserIDKeyPress(int key, const QString& text)
{
    const bool isEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!acceptedAccountKey(key, text))
        return !text.isEmpty(); // a dropped character; navigation keys pass
    if (isEnter) {
        if (cbbUserID->currentText().isEmpty())
            ShowMessage(this, AskAccount, LoginError, QMessageBox::Critical);
        else if (!edtPassword->text().isEmpty())
            edtPassword->setFocus();
        else
            btnLoginClick();
    }
    // Any accepted key forgets the password shown.
    edtPassword->clear();
    ckNotepwd->setChecked(false);
    return isEnter;
}

bool TfrmLogin::cbbUserIDInputMethod(const QInputMethodEvent& event)
{
    // Text composed through an input method obeys the keys' rule: only
    // accepted characters are committed, and committing one forgets the
    // password as a key does. The composition itself is not shown.
    if (event.commitString().isEmpty() && event.preeditString().isEmpty())
        return false;
    QString accepted;
    for (const QChar c : event.commitString()) {
        if (acceptedAccountKey(0, QString(c)))
            accepted += c;
    }
    if (!accepted.isEmpty()) {
        // As for a key: the password shown goes first, and the new text may
        // then bring back an account's remembered one.
        edtPassword->clear();
        ckNotepwd->setChecked(false);
        cbbUserID->lineEdit()->insert(accepted);
    }
    return true;
}

void TfrmLogin::edtPasswordKeyPress()
{
    if (cbbUserID->currentText().isEmpty())
        ShowMessage(this, AskAccount, LoginError, QMessageBox::Critical);
    else if (edtPassword->text().isEmpty())
        ShowMessage(this, QStringLiteral("请输入用户密码！"), LoginError, QMessageBox::Critical);
    else
        btnLoginClick();
}

void TfrmLogin::btnLoginClick()
{
    if (cbbUserID->currentText().isEmpty() || edtPassword->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("帐号和密码不能为空！"), QStringLiteral("登录错误"),
                    QMessageBox::Critical);
        edtPassword->setFocus();
        return;
    }
    setInputsLocked(true);
    m_host.StartLogin(1, cbbUserID->currentText(), edtPassword->text());
}

void TfrmLogin::setInputsLocked(bool locked)
{
    cbbUserID->setEnabled(!locked);
    edtPassword->setEnabled(!locked);
    btnLogin->setEnabled(!locked);
}

void TfrmLogin::LoginResult(int kind)
{
    if (kind == 1) {
        reject();
        return;
    }
    if (!m_host.AcquireAccountLock(cbbUserID->currentText())) {
        m_host.ReleaseAccountLock();
        ShowMessage(this, QStringLiteral("该用户号已经在本机上登录了！"), QStringLiteral("提示"),
                    QMessageBox::Critical);
        setInputsLocked(false);
        return;
    }
    m_currentAccount = cbbUserID->currentText();
    SaveAccount();
    // The dialog is not shown again: the banner's page and its renderer go.
    if (wbLoginBar) {
        wbLoginBar->widget()->deleteLater();
        wbLoginBar = nullptr;
    }
    accept();
}

void TfrmLogin::ShowLoginError(const QString& text)
{
    m_loginKind = Failed;
    ShowMessage(this, text, QStringLiteral("登录失败"), QMessageBox::Critical);
    edtPassword->clear();
    setInputsLocked(false);
    edtPassword->setFocus();
}

void TfrmLogin::AskForUpdate()
{
    if (AskYesNo(this, QStringLiteral("您的软件需要更新才能够正常登录，请选择“是”"),
                 QStringLiteral("提示"), QMessageBox::Information)) {
        hide();
        ShowUpdate();
    }
    LoginResult(1); // either way the program ends
}

bool TfrmLogin::ShowUpdate()
{
    if (!m_download)
        m_download = std::make_unique<TfrmDownload>(m_resources);
    return m_download->exec() == QDialog::Accepted;
}

void TfrmLogin::setAllInputsEnabled(bool enabled)
{
    for (QWidget* input : {static_cast<QWidget*>(cbbUserID), static_cast<QWidget*>(edtPassword),
                           static_cast<QWidget*>(lbFindPwd), static_cast<QWidget*>(ckNotepwd),
                           static_cast<QWidget*>(btnVisitorLogin), static_cast<QWidget*>(btnLogin),
                           static_cast<QWidget*>(btnRegist)})
        input->setEnabled(enabled);
}

void TfrmLogin::OpenRegistration(int mode)
{
    m_loginKind = mode;
    auto* registration = new TfrmWbRegist(this);
    registration->SetMode(mode);
    registration->SetPromotion(
        ReadPromotionNumber(AppPaths::appPath(QStringLiteral("loginsl.dat"))));
    registration->SetCallback(
        [this](const QString& account, const QString& password) { LoginWith(account, password); });
    if (mode == Guest) {
        // A guest page that fails or never loads ends as a failed connection.
        connect(registration, &TfrmWbRegist::pageFailed, this,
                [this] { ShowLoginError(QStringLiteral("与服务器连接超时！请检查网络状况！")); });
        setAllInputsEnabled(false);
        registration->StartGuest();
        ckNotepwd->setChecked(true);
    } else {
        registration->showRegistration();
    }
}

void TfrmLogin::LoginWith(const QString& account, const QString& password)
{
    setAllInputsEnabled(true);
    if (account.isEmpty() || password.isEmpty()) {
        // No guest account came back: the next login is an ordinary one, and
        // must not mark its account as a guest's.
        if (m_loginKind == Guest)
            m_loginKind = Ordinary;
        return;
    }
    cbbUserID->setEditText(account);
    edtPassword->setText(password);
    btnLoginClick();
}

void TfrmLogin::SaveAccount()
{
    const QString account = cbbUserID->currentText();
    AccountFiles::saveAfterLogin(account, m_loginKind == Guest, ckNotepwd->isChecked(),
                                 edtPassword->text(), AccountFiles::passwordKeyText());
    const QString config = AccountFiles::configPath(account);
    if (config.isEmpty())
        return;
    TMaskOffSet::instance().SetPath(config);
    TMaskOffSet::instance().Load();
}
