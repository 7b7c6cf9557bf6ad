// The client's start-up: unit initialisation, the application object, the
// data module and the windows, in that order. The login dialog decides
// whether the message loop runs at all.

#include "DebugLog.h"
#include "TgSkarn.h"
#include "TivanoApplication.h"

int main(int argc, char* argv[])
{
    WriteDebugLine(QStringLiteral("start: debug log on"));
    WriteDebugLine(QStringLiteral("start: vocabulary tables"));

    TivanoApplication application(argc, argv);
    WriteDebugLine(QStringLiteral("start: application object"));

    TgSkarn dataModule(&application);
    if (!dataModule.skinData1.isEmpty())
        application.setStyleSheet(dataModule.skinData1);
    WriteDebugLine(QStringLiteral("start: data module created"));

    // The hall window, the login dialog and the simple-gift dialog follow
    // here; the message loop runs only after a successful login.
    WriteDebugLine(QStringLiteral("start: no login dialog, program ends"));
    return 0;
}
