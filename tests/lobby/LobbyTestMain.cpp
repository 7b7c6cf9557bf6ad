// The lobby's test program registers the room links' scheme before its
// application object exists, as the client's start-up does.

#include "RoomScheme.h"

#include <QApplication>

#include <memory>

std::unique_ptr<QApplication> makeTestApplication(int& argc, char** argv)
{
    RegisterRoomScheme();
    return std::make_unique<QApplication>(argc, argv);
}
