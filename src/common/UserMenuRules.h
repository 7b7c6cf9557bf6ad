#pragma once

// The user menu of a room: which entries a user sees and may use on a chosen
// user (or on oneself), and the captions that follow the chosen user's state.
// The room window shows the menu by it; the room service carries out an
// operation only when its entry is both shown and enabled for the sender.

#include <QString>

#include <array>
#include <cstdint>

// In the menu's order.
enum class UserMenuEntry
{
    AddMic,
    AddRoomManager,
    AddTmpManager,
    InquiryIP,
    DropUser,
    BlackUser,
    DropAndBalckUser,
    DropAndBlackIP,
    CancelPriMic,
    UserInfo,
    SelectGiveUser,
    GiftAttachMessage,
    GiveWorldGiftProp,
    Seal,
    ClearSeal,
    SelectToChat,
    ReqMic,
    BanChat,
    AddVIPMic,
};
inline constexpr int UserMenuEntryCount = 19;

// The user who opens the menu, and the room's owners.
struct UserMenuViewer
{
    int userType = 0;
    int userLevel = 0;
    int32_t userId = 0;
    int32_t masterId = 0;
    std::array<int32_t, 4> viceOwners{};
};

// The chosen user as the list shows it.
struct UserMenuTarget
{
    int32_t userId = 0;
    int userType = 0;
    int micMode = 0;
    bool chatBanned = false;
    int sealImage = -1; // below 0: no seal
};

struct UserMenuItem
{
    bool visible = true;
    bool enabled = true;
    QString caption;
};

class UserMenuState
{
public:
    UserMenuState();

    UserMenuItem& operator[](UserMenuEntry entry) { return m_items[index(entry)]; }
    const UserMenuItem& operator[](UserMenuEntry entry) const { return m_items[index(entry)]; }
    // Shown and enabled: the user can choose it.
    bool offers(UserMenuEntry entry) const;

private:
    static size_t index(UserMenuEntry entry) { return static_cast<size_t>(entry); }

    std::array<UserMenuItem, UserMenuEntryCount> m_items;
};

// The caption an entry has before any opening.
QString UserMenuCaption(UserMenuEntry entry);

// The menu for the viewer on the target. previousTmpManagerCaption is the
// caption the temporary-manager entry had after the previous opening; it
// stays when the target's type is above 29.
UserMenuState UserMenuFor(const UserMenuViewer& viewer, const UserMenuTarget& target,
                          const QString& previousTmpManagerCaption);

// The details query's own rule, beside the menu's: types from 235, type 50,
// level 2025 and the level rights of 1060-1099.
bool MayQueryUserDetail(int userType, int userLevel);

// Microphone mode 1 is the public microphone, 2-4 the private kinds (5 is
// waiting for a public microphone).
bool IsPrivateMicMode(int micMode);
