#include "TfrmDownload.h"

#include "AppPaths.h"
#include "BoldLabel.h"
#include "ConstUtils.h"
#include "Launcher.h"
#include "MessageBoxes.h"
#include "TDownloadServiceHelper.h"
#include "TResDLL.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char ProgramName[] = "update.exe";
constexpr unsigned UpdateAddressConst = 12;

} // namespace

TfrmDownload::TfrmDownload(TResDLL& resources, CreateDownLoadServiceFunction serviceFactory)
    : QDialog(nullptr), m_service(std::make_unique<TDownloadServiceHelper>(serviceFactory))
{
    setWindowTitle(QStringLiteral("软件更新"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    imgDownLoad = new QLabel(this);
    imgDownLoad->setFixedSize(48, 48);
    m_animation = new QMovie(this);
    if (resources.LoadGif(*m_animation, QStringLiteral("gifDownLoad"), QStringLiteral("GIF"))) {
        imgDownLoad->setMovie(m_animation);
        m_animation->start();
    }
    auto* intro =
        new QLabel(QStringLiteral("正在下载聊天室的更新程序，下载完成后将自动运行。"), this);
    intro->setWordWrap(true);

    lblSize = new QLabel(QStringLiteral("0"), this);
    lblProgress = new QLabel(QStringLiteral("0% 正在下载"), this);
    lblSpeed = new QLabel(QStringLiteral("0"), this);
    Gauge = new QProgressBar(this);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    btn1 = new QPushButton(QStringLiteral("取消更新"), this);
    btn2 = new QPushButton(QStringLiteral("全部取消"), this);
    tmr = new QTimer(this);
    tmr->setInterval(1000);

    auto* table = new QGridLayout;
    table->setHorizontalSpacing(24);
    const QStringList columns = {QStringLiteral("任务名"), QStringLiteral("大小(KB)"),
                                 QStringLiteral("进度"), QStringLiteral("速度(KB/S)")};
    for (int column = 0; column < columns.size(); ++column)
        table->addWidget(MakeBoldLabel(columns[column], this), 0, column);
    table->addWidget(new QLabel(QStringLiteral("聊天室"), this), 1, 0);
    table->addWidget(lblSize, 1, 1);
    table->addWidget(lblProgress, 1, 2);
    table->addWidget(lblSpeed, 1, 3);
    table->setColumnStretch(2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(imgDownLoad, 0, Qt::AlignTop);
    top->addWidget(intro, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(table);
    layout->addWidget(Gauge);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedSize(460, 230);

    connect(btn1, &QPushButton::clicked, this, &QWidget::close);
    connect(btn2, &QPushButton::clicked, this, &QWidget::close);
    connect(tmr, &QTimer::timeout, this, &TfrmDownload::tmrTimer);

    m_service->CreateInstance();
}

TfrmDownload::~TfrmDownload() = default; // the helper releases the service

void TfrmDownload::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is shown again; the download is not.
    if (!event->spontaneous() && m_task == 0 && !m_finished)
        startDownload();
}

void TfrmDownload::startDownload()
{
    m_closed = false;
    m_programPath = AppPaths::appDir() + QLatin1String(ProgramName);
    TDownloadRequest request{};
    request.Window = static_cast<uint32_t>(winId());
    const bool fits =
        FillDownloadField(request.FileName, QByteArray(ProgramName)) &&
        FillDownloadField(request.Directory, AppPaths::appDir().toLocal8Bit()) &&
        FillDownloadField(request.Address, GetConstText(UpdateAddressConst).toLocal8Bit());
    if (!m_service->service() || !fits) {
        // Reported as the service reports its failures, once the window is up.
        QCoreApplication::postEvent(this, new TWindowMessageEvent(DownloadMessage::Result, 0));
        return;
    }
    m_task = m_service->service()->StartDownload(request);
}

bool TfrmDownload::event(QEvent* event)
{
    if (event->type() != TWindowMessageEvent::EventType)
        return QDialog::event(event);
    const auto* message = static_cast<TWindowMessageEvent*>(event);
    if (m_closed)
        return true; // the task was stopped; a late word changes nothing
    switch (message->Message) {
    case DownloadMessage::Size:
        sizeKnown(message->Value);
        break;
    case DownloadMessage::Progress:
        progressed(message->Value);
        break;
    case DownloadMessage::Finished:
        finished();
        break;
    case DownloadMessage::Result:
        if (message->Value == 0)
            failed();
        break;
    default:
        break;
    }
    return true;
}

void TfrmDownload::sizeKnown(int64_t total)
{
    m_progress.setTotal(total);
    lblSize->setText(QString::number(m_progress.sizeKB()));
    tmr->start();
    tmrTimer();
}

void TfrmDownload::progressed(int64_t received)
{
    m_progress.setReceived(received);
    Gauge->setValue(m_progress.percent());
    lblProgress->setText(QStringLiteral("%1% 正在下载").arg(m_progress.percent()));
}

void TfrmDownload::tmrTimer()
{
    lblSpeed->setText(QString::number(m_progress.tick()));
}

void TfrmDownload::finished()
{
    m_finished = true;
    tmr->stop();
    // A close question still open is moot: the program is here.
    for (QMessageBox* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        box->reject();
    // The service renamed the program into place only after its hash matched.
    if (!Launcher::instance().startProgram(m_programPath, {}, AppPaths::appDir())) {
        failed();
        return;
    }
    accept();
}

void TfrmDownload::failed()
{
    tmr->stop();
    OpenMessage(this, QStringLiteral("下载错误，请稍后再试！"), QStringLiteral("Error"),
                QMessageBox::Critical);
}

void TfrmDownload::reject()
{
    if (!m_finished &&
        !AskYesNo(this, QStringLiteral("正在下载更新程序，您确定要退出？"), QStringLiteral("提示"),
                  QMessageBox::Information, DefaultAnswer::No))
        return;
    if (!isVisible())
        return; // it finished, with OK, while the question was open
    QDialog::reject();
}

void TfrmDownload::done(int result)
{
    m_closed = true;
    stopTask();
    QDialog::done(result);
}

void TfrmDownload::stopTask()
{
    tmr->stop();
    if (m_task != 0 && m_service->service())
        m_service->service()->StopDownload(m_task);
    m_task = 0;
}
