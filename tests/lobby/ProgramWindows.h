#pragma once

// The login dialog and the hall of the real program with its data module, on
// a copy of the installation (with its socket and engine libraries), against
// a real tivano-server.

#include "ServerProcess.h"
#include "TestSupport.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"
#include "TfrmRoom.h"
#include "TgSkarn.h"
#include "WebPane.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

class ProgramWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::installDist());
        QDir(TestSupport::appDir() + "Users").removeRecursively();
    }
    void TearDown() override
    {
        login.reset();
        hall.reset();
        data.reset();
    }

    void startServer(const QStringList& arguments = {})
    {
        ASSERT_TRUE(server.start(false, arguments)) << server.errors().toStdString();
    }
    void listServers(const QStringList& hosts) { TestSupport::listLobbyServers(server, hosts); }
    void pointPagesAtServer() { TestSupport::pointPagesAt(server); }
    void openWindows()
    {
        data = std::make_unique<TgSkarn>();
        hall = std::make_unique<TfrmHall>(data->FaceList, data->imgLstNavigation, QPixmap());
        login = std::make_unique<TfrmLogin>(*hall, data->resources());
        hall->attach(*login);
        login->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(login.get()));
    }

    // Logs in with the demo password and shows the hall.
    void logIn(const QString& account)
    {
        login->cbbUserID->setEditText(account);
        login->edtPassword->setText("demo123");
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 20000));
        hall->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hall.get()));
    }

    // The window of that room once it has been entered (shown), or none.
    static TfrmRoom* roomWindow(int32_t room)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<TfrmRoom*>(window);
            if (frame && frame->roomNumber() == room && frame->isVisible())
                return frame;
        }
        return nullptr;
    }
    // Whether the hall's page now holds the text.
    bool pageHolds(const QString& text)
    {
        // Shared with the callback, which may come after this returns.
        struct Answer
        {
            bool done = false;
            bool found = false;
        };
        const auto answer = std::make_shared<Answer>();
        hall->wbHall->toPlainText([answer, text](const QString& page) {
            answer->found = page.contains(text);
            answer->done = true;
        });
        return TestSupport::waitUntil([&] { return answer->done; }, 15000) && answer->found;
    }
    static TfrmRoom* waitForRoom(int32_t room, int timeoutMs = 15000)
    {
        TestSupport::waitUntil([room] { return roomWindow(room) != nullptr; }, timeoutMs);
        return roomWindow(room);
    }

    ServerProcess server;
    // The data module of the program, as start-up creates it.
    std::unique_ptr<TgSkarn> data;
    std::unique_ptr<TfrmHall> hall;
    std::unique_ptr<TfrmLogin> login;
};
