#pragma once

// The rules of a room's settings and texts, shared by the owner's dialog and
// the room service that checks every save: which fields a rank may change,
// the gift speeds, the welcome's style text and its "{style}" marker, the
// byte budgets of the texts, and what HTML a room notice may hold.

#include <QColor>
#include <QString>

// The fields a user of a type and level may change in the settings; the
// third and fourth vice owners, the speed, the switches and the texts are
// everybody's who may open the settings at all.
struct RoomSettingsRights
{
    bool master = false;       // MasterID
    bool viceOwners12 = false; // ViceOwner1 and ViceOwner2
    bool nameAndPassword = false;
};

// Types 49, 50, 235 and 255 (low byte) open and save the settings.
bool MayEditRoomSettings(int userType);
RoomSettingsRights RoomSettingsRightsOf(int userType, int userLevel);

// The gift speeds, items 0-4 of the speed box: 200, 100, 66, 40, 20.
bool IsGiftSpeed(int speed);
// The item showing a stored speed (any number maps to one).
int GiftSpeedItem(int speed);
// The speed of an item; 0 for no item.
int GiftSpeedOfItem(int item);

// The welcome's style: font, shape (0 normal, 1 bold, 2 italic), size in
// points, colour.
struct WelcomeStyle
{
    QString font = QStringLiteral("宋体");
    int shape = 0;
    int size = 9;
    QColor colour = QColor(0, 0, 255);

    bool operator==(const WelcomeStyle&) const = default;
};

// The sizes the style offers; a size read back outside them reads as 9.
inline constexpr int WelcomeSizes[] = {8, 9, 10, 11, 12, 14, 16, 18};

// "font:bold 12pt 宋体;color:#ff0000".
QString WelcomeStyleText(const WelcomeStyle& style);
// The style a style text names; the defaults where it names nothing readable.
WelcomeStyle ReadWelcomeStyle(const QString& text);
// Whether a text is a style text as WelcomeStyleText writes it, with a font
// name the chat's font-name rule accepts: what the room service keeps.
bool IsWelcomeStyleText(const QString& text);

inline constexpr QLatin1StringView WelcomeStyleMarker{"{style}"};

// A stored welcome: the body before the last marker, and the style after it
// (none when there is no marker).
struct WelcomeParts
{
    QString body;
    QString style;
    bool styled = false;
};
WelcomeParts SplitWelcome(const QString& welcome);
// The welcome the memo's text gives: its first line (cut at any line
// break), made safe for HTML, followed by the marker and the style; empty
// when that line is blank.
QString JoinWelcome(const QString& memo, const QString& styleText);

// Budgets in GBK bytes of the record's text fields.
inline constexpr int RoomNameBudget = 50;
inline constexpr int RoomPasswordBudget = 33;
inline constexpr int WelcomeBudget = 500;
inline constexpr int NoticeBudget = 500;
bool FitsBudget(const QString& text, int budgetBytes);

// A room notice is HTML by design: only the allowed elements, attributes and
// styles, no script, event attribute, "url(" or remote picture.
bool IsAllowedNoticeHtml(const QString& html);
