/*
 * End-to-end tests of the hall window of the real program against a real server. The HallEndToEnd
 * fixture brings up the server, the server list, the page addresses and the windows, and each test
 * logs in (or deliberately does not) before driving one part of the hall: the navigation list, the
 * banner, room links, the window state, the search box, the bank, the network choice,
 * registration, hidden entry, the tool buttons and the close question. Dialogs that open modally
 * are answered by handlers registered with AnswerModal or ModalWatcher before the click that opens
 * them. The last test needs no server and checks only that the debug room entry depends on a file
 * beside the program.
 */
#include "DemoData.h"
#include "ImageList.h"
#include "IniFile.h"
#include "Launcher.h"
#include "MessageBoxCatcher.h"
#include "ModalAnswer.h"
#include "NetTypeSetting.h"
#include "ProgramWindows.h"
#include "RecordingLauncher.h"
#include "ServerProcess.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TfrmExitMsg.h"
#include "TfrmHall.h"
#include "TfrmHideLogon.h"
#include "TfrmLogin.h"
#include "TfrmNetChoose.h"
#include "TfrmPersonBank.h"
#include "TfrmWbRegist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A logged-in hall of the real program against a real server.
class HallEndToEnd : public ProgramWindows
{
protected:
    // The order matters: the server is started before it is listed and before the pages are
    // pointed at it, and the windows open last so they start with those settings in place.
    void SetUp() override
    {
        ProgramWindows::SetUp();
        startServer();
        listServers({"127.0.0.1"});
        pointPagesAtServer();
        openWindows();
    }
};

TEST_F(HallEndToEnd, ShowsTheNavigationListAndTheHallPage)
{
    // The demo account is number 10001, which the area page's query is checked for below.
    logIn("demo");
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return hall->lstNavigate->count() == DemoData::AreaCount(); }, 15000));
    // Each list entry holds two lines, the area's name and its online count, and the first area's
    // count reads 0 here.
    EXPECT_EQ(hall->lstNavigate->item(0)->text(), QStringLiteral("热门推荐\n当前在线人数:0"));
    EXPECT_FALSE(hall->lstNavigate->item(0)->icon().isNull());
    EXPECT_EQ(hall->lbCount->text(), "0");
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return pageHolds(QStringLiteral("演示房间")); }, 15000));
    EXPECT_TRUE(pageHolds(QStringLiteral("欢迎您，演示用户")));

    // An area of the list opens its page with the account appended.
    QTest::mouseClick(hall->lstNavigate->viewport(), Qt::LeftButton, {},
                      hall->lstNavigate->visualItemRect(hall->lstNavigate->item(2)).center());
    // The click loads the area's page inside the hall's own view rather than in an outside
    // browser, so the view's address is what gets checked.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return hall->wbHall->url().path() == "/area"; }, 15000));
    EXPECT_TRUE(hall->wbHall->url().query().contains("UserID=10001"));
}

// The banner page replaces the picture while the login window is up, and logging in removes it.
TEST_F(HallEndToEnd, TheBannerPageTakesThePicturesPlaceAndGoesAtLogin)
{
    // The platform's banner holds "successed": its page is shown where the picture was.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return login->wbLoginBar && login->wbLoginBar->widget()->isVisible(); }, 15000));
    QWidget* view = login->wbLoginBar->widget();
    // The page's view takes exactly the picture's geometry, and the picture is emptied so the two
    // are not both shown.
    EXPECT_EQ(view->geometry(), login->imgLoginbar->geometry());
    EXPECT_TRUE(login->imgLoginbar->pixmap().isNull());
    // A QPointer is used because the view is deleted after login; a raw pointer would dangle
    // instead of reading null.
    const QPointer<QWidget> banner(view);
    logIn("demo");
    // The window drops its reference at once during login, while the page itself may be freed
    // later, hence the wait on the QPointer.
    EXPECT_EQ(login->wbLoginBar, nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return banner.isNull(); }, 5000))
        << "the banner's page is freed";
}

TEST_F(HallEndToEnd, RoomLinksReachTheRoomRules)
{
    logIn("demo");
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return pageHolds(QStringLiteral("演示房间")); }, 15000));
    // The catcher records message boxes shown while it exists, so the password question can be
    // read without a person answering it.
    MessageBoxCatcher catcher;
    // A locked room asks an ordinary user for its password; cancelling enters nothing.
    hall->wbHall->runJavaScript("document.querySelector('a[href^=\"room:1002\"]').click()");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !catcher.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(catcher.boxes[0].caption, QStringLiteral("请输入房间密码"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("密码"));
    // An open room is entered, in a window of its own; the hall is usable again.
    hall->wbHall->runJavaScript("document.querySelector('a[href^=\"room:1001\"]').click()");
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->windowTitle(), QStringLiteral("1001房间(演示用户)"));
    EXPECT_EQ(room->parentWidget(), nullptr) << "a top-level window with its own taskbar entry";
    // Still one box: entering the open room asked no new question.
    EXPECT_EQ(catcher.boxes.size(), 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hall->isEnabled(); }, 5000));
    EXPECT_TRUE(pageHolds(QStringLiteral("演示房间"))); // the page stayed
}

TEST_F(HallEndToEnd, TheHallIsMaximisedAndNoWindowShowsAnothersCaption)
{
    logIn("demo");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hall->isMaximized(); }, 5000));
    EXPECT_EQ(hall->windowTitle(), QStringLiteral("大厅(演示用户)"));
    // Either no display name is set or it equals the application name, so nothing is appended to
    // the captions checked here.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
                QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    EXPECT_EQ(login->windowTitle(), QStringLiteral("用户登录"));
    // Un-maximised by the user it sits at the top left; activated, it is maximised again.
    hall->showNormal();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !hall->isMaximized(); }, 5000));
    EXPECT_EQ(hall->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    // The activation event is sent straight to the hall, so the test does not depend on the window
    // manager giving it focus.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(hall.get(), &activate);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hall->isMaximized(); }, 5000));
}

TEST_F(HallEndToEnd, SearchBoxPlaceholder)
{
    logIn("demo");
    // The placeholder is held as the box's real text: focus empties it and leaving it empty puts
    // it back.
    EXPECT_EQ(hall->edtSearch->text(), QStringLiteral("房间号 / 名称"));
    hall->edtSearch->setFocus();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hall->edtSearch->hasFocus(); }, 5000));
    EXPECT_TRUE(hall->edtSearch->text().isEmpty());
    hall->lstNavigate->setFocus();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !hall->edtSearch->hasFocus(); }, 5000));
    EXPECT_EQ(hall->edtSearch->text(), QStringLiteral("房间号 / 名称"));

    hall->edtSearch->setFocus();
    // Typing a room number and pressing Return loads the search page, whose result names the
    // locked room.
    QTest::keyClicks(hall->edtSearch, "1002");
    QTest::keyClick(hall->edtSearch, Qt::Key_Return);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return hall->wbHall->url().path() == "/search"; }, 15000));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return pageHolds(QStringLiteral("密码房间")); }, 15000));
}

TEST_F(HallEndToEnd, BankMovesCoins)
{
    logIn("demo");
    QTest::mouseClick(hall->btnPersonBank, Qt::LeftButton);
    auto* bank = hall->findChild<TfrmPersonBank*>();
    ASSERT_NE(bank, nullptr);
    // The bank opens with the balances, proven by the login password, before anything is typed.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return bank->lblBankScore->text() == "50000"; }, 15000))
        << bank->lblTip5->text().toStdString();
    EXPECT_EQ(bank->lblCarryScore->text(), "100000");
    EXPECT_EQ(bank->lblTip5->text(), QStringLiteral("您请求的操作已经成功完成！"));
    EXPECT_TRUE(bank->edtPassword->isEnabled());
    EXPECT_EQ(bank->windowTitle(), QStringLiteral("个人银行")); // no other window's caption
    // A later query carries the box's password, which the server checks.
    bank->edtPassword->setText("wrong");
    QTest::mouseClick(bank->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return bank->lblTip5->text() == QStringLiteral("密码错误，请重新输入！"); }, 15000));
    // Refused here, nothing sent: not a positive whole number.
    for (const char* amount : {"0", "-5", "abc"}) {
        bank->edtModifyScore->setText(amount);
        QTest::mouseClick(bank->btnConfirm, Qt::LeftButton);
        EXPECT_EQ(bank->lblTip5->text(), QStringLiteral("您输入的金币数量不正确，请重新输入！"))
            << amount;
        EXPECT_TRUE(bank->edtModifyScore->text().isEmpty());
    }
    // The right password goes back first, or the deposit would be refused like the query above;
    // 1,000 moves 100,000 to 99,000 carried and 50,000 to 51,000 banked.
    bank->edtPassword->setText("demo123");
    bank->edtModifyScore->setText("1000");
    QTest::mouseClick(bank->btnConfirm, Qt::LeftButton);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return bank->lblBankScore->text() == "51000"; }, 10000));
    EXPECT_EQ(bank->lblCarryScore->text(), "99000");
    EXPECT_EQ(bank->lblTip5->text(), QStringLiteral("您请求的操作已经成功完成！"));
    // Index 1 switches the same button to withdrawing; taking 500 gives 50,500 banked and 99,500
    // carried.
    bank->cbbOperationType->setCurrentIndex(1);
    EXPECT_EQ(bank->btnConfirm->text(), QStringLiteral("确定取出"));
    bank->edtModifyScore->setText("500");
    QTest::mouseClick(bank->btnConfirm, Qt::LeftButton);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return bank->lblBankScore->text() == "50500"; }, 10000));
    EXPECT_EQ(bank->lblCarryScore->text(), "99500");
    bank->close();
}

TEST_F(HallEndToEnd, NetworkChoiceRoundTrip)
{
    // The stored choice outlives the test, so it is set to 0 first for a known start and restored
    // at the end.
    WriteNetType(0);
    logIn("demo");
    QObject context;
    // The answer is registered before the click so it is waiting when the modal dialog shows.
    AnswerModal<TfrmNetChoose>(&context, [](TfrmNetChoose* choice) {
        choice->crbNetcom->setChecked(true);
        QTest::mouseClick(choice->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(hall->btnNetChoose, Qt::LeftButton);
    EXPECT_EQ(ReadNetType(), 1);
    bool checkedAgain = false;
    // The second dialog must open with the saved choice already ticked; it is cancelled, leaving
    // the setting as it was.
    AnswerModal<TfrmNetChoose>(&context, [&](TfrmNetChoose* choice) {
        checkedAgain = choice->crbNetcom->isChecked();
        QTest::mouseClick(choice->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(hall->btnNetChoose, Qt::LeftButton);
    EXPECT_TRUE(checkedAgain);
    WriteNetType(0);
}

TEST_F(HallEndToEnd, GuestLoginMarksTheAccount)
{
    QTest::mouseClick(login->btnVisitorLogin, Qt::LeftButton);
    // Guest login goes through the server without a typed account, so the wait is longer than the
    // others.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 30000));
    const QString account = login->currentAccountText();
    EXPECT_TRUE(hall->windowTitle().startsWith(QStringLiteral("大厅(游客")));
    // The account shown in the login window names the folder whose Config.dat marks the user type
    // as guest.
    EXPECT_EQ(IniFile(TestSupport::appDir() + "Users/" + account + "/Config.dat")
                  .readString("user", "type"),
              "guest");
}

TEST_F(HallEndToEnd, RegistrationPageCreatesAnAccountThatLogsIn)
{
    // The first finished load is the form, which is filled and submitted once; any later load is
    // the result page, which is closed as a user would close it.
    bool submitted = false;
    QObject context;
    AnswerModal<TfrmWbRegist>(&context, [&](TfrmWbRegist* registration) {
        WebPane* page = registration->wbRgst;
        QTimer::singleShot(20000, registration, &QWidget::close); // never hang the test
        page->onLoadFinished(registration, [&, registration, page](bool) {
            if (!submitted) {
                submitted = true;
                page->runJavaScript("document.getElementById('nickname').value = '新用户';"
                                    "document.getElementById('password').value = 'secret123';"
                                    "document.getElementById('confirm').value = 'secret123';"
                                    "document.getElementById('register').click();");
            } else {
                registration->close(); // the user closes the window on the result page
            }
        });
    });
    MessageBoxCatcher catcher;
    login->OpenRegistration(TfrmLogin::Ordinary);
    // On failure the flag and the first caught box's text show how far registration got.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 30000))
        << submitted << " "
        << (catcher.boxes.isEmpty() ? std::string() : catcher.boxes[0].text.toStdString());
    EXPECT_EQ(hall->windowTitle(), QStringLiteral("大厅(新用户)"));
    // The new account's password is carried back into the login box and used to log in.
    EXPECT_EQ(login->edtPassword->text(), "secret123");
}

TEST_F(HallEndToEnd, EscInTheRegistrationWindowStillReadsThePage)
{
    // Esc on the window, and Esc while the page has the keyboard (the page
    // leaves the key to the window).
    for (const bool inPage : {false, true}) {
        SCOPED_TRACE(inPage ? "in the page" : "on the window");
        QString account;
        QString password;
        // The window is created with the login window as its parent, and it is expected to free
        // itself after Esc.
        auto* registration = new TfrmWbRegist(login.get());
        registration->SetCallback([&](const QString& a, const QString& p) {
            account = a;
            password = p;
        });
        bool loaded = false;
        registration->wbRgst->onLoadFinished(registration, [&](bool) { loaded = true; });
        // The page holds an account and a password where the window reads them, so Esc must hand
        // both to the callback even though no real registration happened.
        registration->wbRgst->setHtml(
            "<p id='Account'>10099</p><p name='LogonPassword'>abc123</p>");
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded; }, 15000));
        registration->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(registration));
        QPointer<TfrmWbRegist> alive(registration);
        QWidget* target = registration;
        // For the in-page case the test waits until the web view or one of its children really has
        // the keyboard, then sends Esc to that widget.
        if (inPage) {
            registration->activateWindow();
            registration->wbRgst->widget()->setFocus();
            QWidget* view = registration->wbRgst->widget();
            ASSERT_TRUE(TestSupport::waitUntil(
                [&] {
                    QWidget* focus = QApplication::focusWidget();
                    return focus && (focus == view || view->isAncestorOf(focus));
                },
                5000));
            target = QApplication::focusWidget();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !account.isEmpty(); }, 15000));
        EXPECT_EQ(account, "10099");
        EXPECT_EQ(password, "abc123");
        EXPECT_TRUE(TestSupport::waitUntil([&] { return alive.isNull(); }, 5000))
            << "the window frees itself";
    }
}

TEST_F(HallEndToEnd, StaffAreAskedAboutHiddenEntryUntilTheySkipIt)
{
    // The patrol account is asked about hidden entry and is not asked for room passwords.
    logIn("patrol"); // type 70 may enter hidden, and needs no room passwords
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return pageHolds(QStringLiteral("密码房间")); }, 15000));
    int asked = 0;
    QObject context;
    // The watcher returns false for any other window, leaving it alone, and true once it has
    // answered the hidden-entry question.
    ModalWatcher answering(&context, [&](QWidget* window) {
        auto* question = qobject_cast<TfrmHideLogon*>(window);
        if (!question)
            return false;
        ++asked;
        question->ckSkip->setChecked(true);
        QTest::mouseClick(question->btnYes, Qt::LeftButton);
        return true;
    });
    MessageBoxCatcher catcher;
    // Each attempt closes the room and waits until its window is gone, so the next waitForRoom
    // cannot find the old one.
    for (int i = 0; i < 2; ++i) {
        hall->wbHall->runJavaScript("document.querySelector('a[href^=\"room:1002\"]').click()");
        // No password box for staff: the room is entered.
        TfrmRoom* room = waitForRoom(1002);
        ASSERT_NE(room, nullptr) << "attempt " << i;
        room->close();
        ASSERT_TRUE(TestSupport::waitUntil([] { return !roomWindow(1002); }, 5000));
    }
    EXPECT_EQ(asked, 1); // "下次不提示" was ticked the first time
    EXPECT_TRUE(catcher.boxes.isEmpty());
}

TEST_F(HallEndToEnd, ToolButtonsOpenThePlatformsPages)
{
    logIn("demo");
    // The launcher records each page opened, in order, so the list below follows the order of the
    // button clicks.
    RecordingLauncher launcher;
    for (QPushButton* button :
         {hall->btnHomePage, hall->btnHT, hall->btnAddGoldScore, hall->btnExchange, hall->btnHelp})
        QTest::mouseClick(button, Qt::LeftButton);
    const QString web = server.webBase();
    EXPECT_EQ(launcher.opened, (QStringList{web + "/", web + "/ht", web + "/recharge",
                                            web + "/exchange", web + "/help"}));
}

TEST_F(HallEndToEnd, ClosingAsksWhetherToExitOrChangeAccount)
{
    logIn("demo");
    RecordingLauncher launcher;
    QObject context;
    // Rejecting the question leaves the hall open and starts nothing; choosing to change account
    // closes the hall and starts the program's own file again.
    auto answer = [&](bool changeAccount) {
        AnswerModal<TfrmExitMsg>(&context, [changeAccount](TfrmExitMsg* exit) {
            if (changeAccount)
                QTest::mouseClick(exit->btnChangeAccount, Qt::LeftButton);
            else
                exit->reject(); // closing the question keeps the hall
        });
    };
    answer(false);
    hall->close();
    EXPECT_TRUE(hall->isVisible());
    EXPECT_TRUE(launcher.started.isEmpty());
    answer(true);
    hall->close();
    EXPECT_FALSE(hall->isVisible());
    EXPECT_EQ(launcher.started, QStringList{QCoreApplication::applicationFilePath()});
}

TEST(HallDebugEntry, ShowsOnlyWithItsFile)
{
    // This test has no fixture and no server; it only installs the program's files next to the
    // test.
    ASSERT_TRUE(TestSupport::installDist());
    ImageList faces{40, 40};
    ImageList areas{42, 41};
    // The file is removed first, and the first hall lives only in its own scope, so it is built
    // and destroyed without the debug entry before the file is written.
    QFile::remove(TestSupport::appDir() + "loginRoomIP.ini");
    {
        TfrmHall hall(faces, areas, QPixmap());
        EXPECT_TRUE(hall.btnInRoom->isHidden());
    }
    TestSupport::writeFile("loginRoomIP.ini", "[Room]\r\nIP=127.0.0.1\r\n");
    TfrmHall hall(faces, areas, QPixmap());
    EXPECT_FALSE(hall.btnInRoom->isHidden());
    EXPECT_FALSE(hall.edtRoomID->isHidden());
    // With the file present, the room button and the room number field are shown, and the field
    // reads 1002.
    EXPECT_EQ(hall.edtRoomID->text(), "1002");
    // The file is removed again so later hall windows start without the debug entry.
    QFile::remove(TestSupport::appDir() + "loginRoomIP.ini");
}

} // namespace
