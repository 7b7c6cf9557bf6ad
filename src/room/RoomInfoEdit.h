#pragma once

// What the room information dialog does with its controls, without the
// widgets: loading the room's copies into the controls' values, "确定"
// building the new copies with both changed flags, and the single-field
// buttons. Refusals name their text and the tab that shows the field.

#include "RoomActions.h"
#include "RoomSettingsRules.h"

#include <QString>

#include <array>
#include <optional>

// The tabs of the dialog, in order.
enum class RoomInfoTab
{
    Info,
    Action,
    Welcome,
    Notify
};

// The controls' values. The "disable" switches show their fields inverted.
struct RoomInfoFields
{
    QString master;
    std::array<QString, 4> viceOwners;
    QString name;
    QString password;
    int speedItem = -1;
    bool bet = false;
    bool closeRoom = false;
    bool freePublicMic = false;
    bool freePrivateMic = false;
    bool colourWords = false;
    bool disableEnterInfo = false;
    bool disablePublicChat = false;
    bool disablePrivateChat = false;
    bool disableRoomNotice = false;
    QString welcome;
    WelcomeStyle style;
    std::array<QString, 3> notices;
};

// The controls for the copies. A welcome without a style keeps the style the
// controls showed.
RoomInfoFields LoadRoomInfoFields(const RoomSettingsCopy& settings, const RoomTextsCopy& texts,
                                  const WelcomeStyle& shownStyle);

struct RoomInfoSave
{
    RoomSettingsCopy settings;
    RoomTextsCopy texts;
    bool settingsChanged = false;
    bool textsChanged = false;
    QString refusal; // empty: saved
    RoomInfoTab tab = RoomInfoTab::Action;
};

// "确定": the new copies from the controls, against the copies loaded.
RoomInfoSave SaveRoomInfo(const RoomInfoFields& fields, const RoomSettingsCopy& loaded,
                          const RoomTextsCopy& loadedTexts);

// A single-field button: the settings with that one field from its control,
// nothing when the field is unchanged, or a refusal.
struct RoomInfoFieldSave
{
    std::optional<RoomSettingsCopy> settings;
    QString refusal;
};
// owner 0: MasterID, 1-4: ViceOwner1-4.
RoomInfoFieldSave SaveOwnerField(const RoomSettingsCopy& loaded, int owner, const QString& text);
RoomInfoFieldSave SaveNameField(const RoomSettingsCopy& loaded, const QString& text);
RoomInfoFieldSave SavePasswordField(const RoomSettingsCopy& loaded, const QString& text);
RoomInfoFieldSave SaveSpeedField(const RoomSettingsCopy& loaded, int item);
