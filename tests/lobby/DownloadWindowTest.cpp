// The update window over a fake download service: the request it sends,
// the figures it shows for the service's messages (sizes around the
// kilobyte divisor, past 2 GB, progress before the size, more bytes than
// announced), the start of the checked program, the close question, the
// download error, a missing service, and its debug lines.

#include "AppPaths.h"
#include "ConstUtils.h"
#include "FakeDownloadService.h"
#include "MessageBoxCatcher.h"
#include "RecordingLauncher.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TfrmDownload.h"
#include "UpdateProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each step: a total (Size) or bytes received (Progress); then the figures.
struct ProgressCase
{
    const char* name;
    std::vector<std::pair<uint32_t, int64_t>> messages;
    int64_t sizeKB;
    int percent;
};

const ProgressCase progressCases[] = {
    {"no total keeps the gauge",
     {{DownloadMessage::Size, 2000},
      {DownloadMessage::Progress, 1000},
      {DownloadMessage::Size, 0},
      {DownloadMessage::Progress, 1500}},
     0,
     50},
    {"below a kilobyte: bytes",
     {{DownloadMessage::Size, 999}, {DownloadMessage::Progress, 500}},
     0,
     50},
    {"one kilobyte", {{DownloadMessage::Size, 1000}, {DownloadMessage::Progress, 999}}, 1, 0},
    {"whole kilobytes", {{DownloadMessage::Size, 1999}, {DownloadMessage::Progress, 1000}}, 1, 100},
    {"three gigabytes",
     {{DownloadMessage::Size, 3'000'000'000}, {DownloadMessage::Progress, 1'500'000'000}},
     3'000'000,
     50},
    {"progress before the size",
     {{DownloadMessage::Progress, 400},
      {DownloadMessage::Size, 2000},
      {DownloadMessage::Progress, 1000}},
     2,
     50},
    {"more bytes than the size",
     {{DownloadMessage::Size, 10'000}, {DownloadMessage::Progress, 25'000}},
     10,
     100},
};

TEST(UpdateProgress, FiguresForEveryKindOfTotal)
{
    for (const ProgressCase& c : progressCases) {
        UpdateProgress progress;
        for (const auto& [message, value] : c.messages) {
            if (message == DownloadMessage::Size)
                progress.setTotal(value);
            else
                progress.setReceived(value);
        }
        EXPECT_EQ(progress.sizeKB(), c.sizeKB) << c.name;
        EXPECT_EQ(progress.percent(), c.percent) << c.name;
    }
}

TEST(UpdateProgress, SpeedIsKilobytesSinceTheLastTick)
{
    UpdateProgress progress;
    progress.setTotal(3'000'000'000);
    progress.setReceived(2'500'000);
    EXPECT_EQ(progress.tick(), 2500);
    progress.setReceived(2'600'999);
    EXPECT_EQ(progress.tick(), 100);
    EXPECT_EQ(progress.tick(), 0);
    progress.setTotal(3'000'000'000); // a new total counts from zero again
    EXPECT_EQ(progress.tick(), 2600);
}

class UpdateWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFakeDownloadService();
        resources = std::make_unique<TResDLL>(TestSupport::appDir() + "Skarn.rcc");
    }
    void open(CreateDownLoadServiceFunction factory = giveFakeDownloadService)
    {
        window = std::make_unique<TfrmDownload>(*resources, factory);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void post(uint32_t message, int64_t value)
    {
        QCoreApplication::postEvent(window.get(), new TWindowMessageEvent(message, value));
        QCoreApplication::processEvents();
    }
    FakeDownloadService& service() { return fakeDownloadService(); }

    std::unique_ptr<TResDLL> resources;
    std::unique_ptr<TfrmDownload> window;
    RecordingLauncher launcher;
};

TEST_F(UpdateWindow, ShowingRequestsTheUpdateProgramForThisWindow)
{
    open();
    ASSERT_EQ(service().requests.size(), 1u);
    const TDownloadRequest& request = service().requests[0];
    EXPECT_EQ(request.Window, static_cast<uint32_t>(window->winId()));
    EXPECT_STREQ(request.FileName, "update.exe");
    EXPECT_EQ(QString::fromLocal8Bit(request.Directory), AppPaths::appDir());
    EXPECT_EQ(QString::fromLocal8Bit(request.Address), GetConstText(12));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("软件更新"));
    EXPECT_FALSE(window->tmr->isActive()) << "the timer waits for the size";
}

TEST_F(UpdateWindow, MessagesMoveTheFiguresAndTheEndStartsTheProgram)
{
    for (const ProgressCase& c : progressCases) {
        window = nullptr;
        open();
        for (const auto& [message, value] : c.messages)
            post(message, value);
        EXPECT_EQ(window->lblSize->text(), QString::number(c.sizeKB)) << c.name;
        EXPECT_EQ(window->Gauge->value(), c.percent) << c.name;
        if (c.messages.back().first == DownloadMessage::Progress) {
            EXPECT_EQ(window->lblProgress->text(), QStringLiteral("%1% 正在下载").arg(c.percent))
                << c.name;
        }
    }
    // The last window: its 25 000 bytes came within the timer's second.
    EXPECT_TRUE(window->tmr->isActive());
    EXPECT_EQ(window->lblSpeed->text(), "0");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return window->lblSpeed->text() == "25"; }, 3000));

    QSignalSpy ended(window.get(), &QDialog::finished);
    post(DownloadMessage::Finished, 0);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0][0].toInt(), QDialog::Accepted);
    EXPECT_EQ(launcher.started, QStringList{AppPaths::appDir() + "update.exe"});
    EXPECT_FALSE(window->tmr->isActive());
}

TEST_F(UpdateWindow, ClosingMidwayAsksFirstWithNoAsTheDefault)
{
    struct Row
    {
        const char* answer; // a button's text, or "" for Enter
        bool closes;
    };
    for (const Row row : {Row{"是", true}, Row{"否", false}, Row{"", false}}) {
        resetFakeDownloadService();
        launcher.started.clear();
        open();
        post(DownloadMessage::Size, 100'000);
        QString question;
        AnswerModal<QMessageBox>(window.get(), [&](QMessageBox* box) {
            question = box->windowTitle() + "|" + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("否"));
            if (*row.answer == 0) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QString::fromUtf8(row.answer))
                    button->click();
            }
        });
        QTest::mouseClick(window->btn1, Qt::LeftButton);
        EXPECT_EQ(question, QStringLiteral("提示|正在下载更新程序，您确定要退出？")) << row.answer;
        EXPECT_EQ(window->isVisible(), !row.closes) << row.answer;
        EXPECT_EQ(service().stopped, row.closes
                                         ? std::vector<int32_t>{FakeDownloadService::TaskNumber}
                                         : std::vector<int32_t>{})
            << row.answer;
        // A word from the task still on its way changes nothing once closed.
        post(DownloadMessage::Finished, 0);
        EXPECT_EQ(launcher.started.isEmpty(), row.closes) << row.answer;
        window = nullptr;
    }
}

TEST_F(UpdateWindow, FinishingWhileTheCloseQuestionIsOpenStartsTheProgram)
{
    open();
    QPointer<QMessageBox> question;
    AnswerModal<QMessageBox>(window.get(), [&](QMessageBox* box) {
        question = box; // left unanswered: the download ends first
        QCoreApplication::postEvent(window.get(),
                                    new TWindowMessageEvent(DownloadMessage::Finished, 0));
    });
    QTest::mouseClick(window->btn1, Qt::LeftButton);
    EXPECT_TRUE(question.isNull() || !question->isVisible()) << "the question went";
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(launcher.started, QStringList{AppPaths::appDir() + "update.exe"});
}

TEST_F(UpdateWindow, AProgramThatWillNotStartIsAnErrorAndClosingThenAsksNothing)
{
    launcher.startSucceeds = false;
    open();
    MessageBoxCatcher catcher;
    post(DownloadMessage::Finished, 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 5000));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("下载错误，请稍后再试！"));
    EXPECT_TRUE(window->isVisible()) << "no OK for a program that did not start";
    QTest::mouseClick(window->btn2, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    QTest::qWait(100);
    EXPECT_EQ(catcher.boxes.size(), 1) << "no question after the download finished";
}

TEST_F(UpdateWindow, ADownloadErrorOrNoServiceIsShownAndTheWindowStays)
{
    for (const bool bound : {true, false}) {
        open(bound ? giveFakeDownloadService : giveNoDownloadService);
        MessageBoxCatcher catcher(QStringLiteral("是"));
        if (bound)
            post(DownloadMessage::Result, 0);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 5000));
        EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("下载错误，请稍后再试！"));
        EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(window->isVisible());
        window->close(); // asks, and "是" closes
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(catcher.boxes.size(), 2);
        EXPECT_EQ(catcher.boxes[1].text, QStringLiteral("正在下载更新程序，您确定要退出？"));
        window = nullptr;
    }
}

TEST_F(UpdateWindow, ItsLifeWritesTheHelpersDebugLines)
{
    const std::string output =
        debugLinesOf([&] { TfrmDownload download(*resources, giveFakeDownloadService); });
    EXPECT_EQ(output, "TDownLoadServiceHelper.Create called\n"
                      "TDownLoadServiceHelper.CloseInstance() successed\n"
                      "TDownLoadServiceHelper.CreateInstance successed\n"
                      "TDownLoadServiceHelper.CloseInstance() successed\n"
                      "TDownLoadServiceHelper.Destroy called\n");
    EXPECT_EQ(service().references, 0);
}

} // namespace
