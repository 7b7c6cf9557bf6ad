#pragma once

// The video frame's rules without widgets: the badge picture beside the
// name, and the names of snapshots.

#include <QString>

#include <cstdint>
#include <functional>

// The number naming the badge file "Dat/<n>.gif": the type code when its low
// byte is 49, 50, 100 or 200; else the level code when it is of the 10 or 20
// hundreds; else the type code.
int BadgeNumber(int userType, int userLevel);

// The next free snapshot name in folder for the user: the counter goes up
// by one, then on while "<folder>/<uid><counter %.3d>.bmp" exists.
QString NextSnapshotName(const QString& folder, int32_t uid, int32_t& counter,
                         const std::function<bool(const QString&)>& exists);
