// The main of every test program: an offscreen QApplication, a private
// runtime directory, settings in Qt's test locations and a temporary
// application directory.

#include "HungTestWatchdog.h"
#include "WebPanes.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

// The application object of a test program; a test program that needs the
// client's own defines this function itself.
__attribute__((weak)) std::unique_ptr<QApplication> makeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No crash box: nobody would answer it offscreen. Crash tests name their own.
    qputenv("TIVANO_CRASHBOX", "");
    // A runtime folder of its own (the account locks live there), so that
    // neither a running client nor another test program holds its locks; a
    // helper process run by a test shares its parent's.
    QTemporaryDir runtime(QDir::tempPath() + "/tivano-test-runtime-XXXXXX");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
        qEnvironmentVariableIsEmpty("TIVANO_APP_DIR")) {
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // A test program run by another (a helper process) shares its folder.
    QTemporaryDir appDir(QDir::tempPath() + "/tivano-test-app-XXXXXX");
    if (qEnvironmentVariableIsEmpty("TIVANO_APP_DIR"))
        qputenv("TIVANO_APP_DIR", QFile::encodeName(appDir.path() + '/'));
    QStandardPaths::setTestModeEnabled(true);
    // The banner, hall and registration pages, as in the program.
    PrepareForWebPanes();

    // The arguments as given, for a restart after a hung test.
    const std::vector<char*> arguments(argv, argv + argc);
    const std::unique_ptr<QApplication> application = makeTestApplication(argc, argv);
    FinishPreparingForWebPanes();
    ::testing::InitGoogleTest(&argc, argv);
    HungTestWatchdog::Install(static_cast<int>(arguments.size()),
                              const_cast<char**>(arguments.data()));
    const int result = RUN_ALL_TESTS();
    if (const std::string hangs = HungTestWatchdog::EarlierHangs(); !hangs.empty()) {
        std::printf("[  HUNG    ] these tests did not finish and failed: %s\n", hangs.c_str());
        return 1;
    }
    return result;
}
