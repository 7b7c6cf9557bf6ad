#pragma once

// One room's concerns and their sink without a window: another user in a
// room for the demo peer and the benchmarks, driven by the real engine.

#include "ImageList.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomSink.h"
#include "RoomUsers.h"
#include "SealCatalogue.h"

#include <QStringList>

struct WindowlessRoom
{
    QStringList filterWords;
    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    RoomConnection connection;
    RoomUsers users{seals, sealPictures};
    RoomChat chat{filterWords, {}};
    RoomMics mics;
    RoomGifts gifts;
    RoomNotices notices;
    RoomSink sink{{connection, users, chat, mics, gifts, notices}};
};
