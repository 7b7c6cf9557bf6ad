#pragma once

// The hall's window that tells the user a room is being created; the room
// window writes its progress there and hides it once the room is shown.

#include <QString>

class RoomCreationHint
{
public:
    virtual void ShowHint(const QString& text) = 0;
    virtual void HideHint() = 0;

protected:
    ~RoomCreationHint() = default;
};
