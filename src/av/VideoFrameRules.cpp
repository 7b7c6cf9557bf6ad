/*
 * Holds video frame rules without widgets: BadgeNumber chooses between the type code and the level
 * code, and NextSnapshotName advances a counter held by the caller until exists rejects the name.
 */
#include "VideoFrameRules.h"

int BadgeNumber(int userType, int userLevel)
{
    const int low = userType & 0xFF;
    if (low == 49 || low == 50 || low == 100 || low == 200)
        return userType;
    const int hundreds = userLevel / 100;
    if (hundreds == 10 || hundreds == 20)
        return userLevel;
    return userType;
}

QString NextSnapshotName(const QString& folder, int32_t uid, int32_t& counter,
                         const std::function<bool(const QString&)>& exists)
{
    QString name;
    do {
        // The counter rises before each test: starting at 4 with uid 7, "<folder>/7005.bmp" is the
        // first name tried.
        ++counter;
        name = QStringLiteral("%1/%2%3.bmp")
                   .arg(folder)
                   .arg(uid)
                   .arg(counter, 3, 10, QLatin1Char('0'));
    } while (exists(name));
    return name;
}
