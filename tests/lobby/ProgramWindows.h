#pragma once

// The login dialog and the hall of the real program, on a copy of the
// installation (with its socket library), against a real tivano-server.

#include "ImageList.h"
#include "ServerProcess.h"
#include "TResDLL.h"
#include "TestSupport.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"

#include <QDir>
#include <QTest>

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
    }

    void startServer(const QStringList& arguments = {})
    {
        ASSERT_TRUE(server.start(false, arguments)) << server.errors().toStdString();
    }
    // "loginsl.dat" listing these hosts, all on the server's lobby port.
    void listServers(const QStringList& hosts)
    {
        QByteArray file = "[server]\r\nServerCount=" + QByteArray::number(hosts.size()) +
                          "\r\nServerPort=" + QByteArray::number(server.lobbyPort()) + "\r\n";
        for (int i = 0; i < hosts.size(); ++i)
            file += "Server" + QByteArray::number(i + 1) + "=" + hosts[i].toLatin1() + "\r\n";
        TestSupport::writeFile("loginsl.dat", file);
    }
    // The web pages and the navigation data come from the test's server.
    void pointPagesAtServer()
    {
        QByteArray deploy = TestSupport::readFile("deploy.ini");
        deploy.replace("http://127.0.0.1:8080", server.webBase().toLatin1());
        TestSupport::writeFile("deploy.ini", deploy);
    }
    void openWindows()
    {
        resources.LoadImageStrip(faces, "UserHead", "BMP");
        resources.LoadImageStrip(areas, "HallNavigation", "BMP");
        hall = std::make_unique<TfrmHall>(faces, areas, QPixmap());
        login = std::make_unique<TfrmLogin>(*hall, resources);
        hall->attach(*login);
        login->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(login.get()));
    }

    ServerProcess server;
    TResDLL resources{TestSupport::appDir() + "Skarn.rcc"};
    ImageList faces{40, 40};
    ImageList areas{42, 41};
    std::unique_ptr<TfrmHall> hall;
    std::unique_ptr<TfrmLogin> login;
};
