/*
 * Converts between the room's settings and texts and the fields of the room-information editor,
 * and checks edits before they are saved. LoadRoomInfoFields fills the fields. SaveRoomInfo builds
 * complete new settings from every field, checks the name, password, welcome and notices in that
 * order, and reports what changed. Each Save…Field function handles one field and returns new
 * settings only when that field's value really changes. Owner numbers that do not parse keep their
 * old value.
 */
#include "RoomInfoEdit.h"

namespace {

const QString NoRoomName = QStringLiteral("房间名不能为空！");
const QString TooLong = QStringLiteral("您输入的字数超过最大字符限制！");
const QString NoticeRefused = QStringLiteral("公告含有不允许的内容，请修改后再保存。");

// A number typed into an owner's edit; the old value when it is no number.
int32_t numberOr(const QString& text, int32_t old)
{
    bool ok = false;
    const int32_t number = text.trimmed().toInt(&ok);
    // Example: " 42 " gives 42; "12a" gives the old value.
    return ok ? number : old;
}

int32_t& ownerOf(RoomSettingsCopy& settings, int owner)
{
    // Owner 0 is the master; owners 1 to 4 are viceOwners[0] to [3]; the caller keeps owner within
    // 0 to 4.
    return owner == 0 ? settings.masterId : settings.viceOwners[static_cast<size_t>(owner - 1)];
}

// The name as kept: trimmed, within its budget, not empty.
QString nameRefusal(const QString& name)
{
    // The name is expected to be trimmed already; emptiness is checked before the length budget.
    if (name.isEmpty())
        return NoRoomName;
    return FitsBudget(name, RoomNameBudget) ? QString() : TooLong;
}

} // namespace

RoomInfoFields LoadRoomInfoFields(const RoomSettingsCopy& settings, const RoomTextsCopy& texts,
                                  const WelcomeStyle& shownStyle)
{
    RoomInfoFields fields;
    fields.master = QString::number(settings.masterId);
    for (size_t i = 0; i < 4; ++i)
        fields.viceOwners[i] = QString::number(settings.viceOwners[i]);
    fields.name = settings.roomName;
    // The editor shows a password only when the room has one in force.
    fields.password = settings.hasPassword ? settings.password : QString();
    fields.speedItem = GiftSpeedItem(settings.giftSpeed);
    fields.bet = settings.allowDice;
    fields.closeRoom = settings.roomClosed;
    fields.freePublicMic = settings.freePublicMic;
    fields.freePrivateMic = settings.freePrivateMic;
    fields.colourWords = settings.allowColourWords;
    // The fields hold "disable" switches and the settings hold "allow/show" ones, so each is
    // inverted on the way in and out.
    fields.disableEnterInfo = !settings.showEnterLeave;
    fields.disablePublicChat = !settings.allowPublicChat;
    fields.disablePrivateChat = !settings.allowPrivateChat;
    fields.disableRoomNotice = !settings.allowTempNotice;
    const WelcomeParts welcome = SplitWelcome(texts.welcome);
    fields.welcome = welcome.body;
    // A welcome that carries its own style uses that style; otherwise the style being shown is
    // used.
    fields.style = welcome.styled ? ReadWelcomeStyle(welcome.style) : shownStyle;
    fields.notices = texts.notices;
    return fields;
}

RoomInfoSave SaveRoomInfo(const RoomInfoFields& fields, const RoomSettingsCopy& loaded,
                          const RoomTextsCopy& loadedTexts)
{
    RoomInfoSave save;
    RoomSettingsCopy& s = save.settings;
    // Copying the loaded settings first keeps every value that has no field in the editor.
    s = loaded;
    s.masterId = numberOr(fields.master, loaded.masterId);
    for (size_t i = 0; i < 4; ++i)
        s.viceOwners[i] = numberOr(fields.viceOwners[i], loaded.viceOwners[i]);
    s.roomName = fields.name.trimmed();
    const QString password = fields.password.trimmed();
    s.hasPassword = !password.isEmpty();
    s.password = password;
    s.giftSpeed = GiftSpeedOfItem(fields.speedItem);
    s.allowDice = fields.bet;
    s.roomClosed = fields.closeRoom;
    s.freePublicMic = fields.freePublicMic;
    s.freePrivateMic = fields.freePrivateMic;
    s.allowColourWords = fields.colourWords;
    s.showEnterLeave = !fields.disableEnterInfo;
    s.allowPublicChat = !fields.disablePublicChat;
    s.allowPrivateChat = !fields.disablePrivateChat;
    s.allowTempNotice = !fields.disableRoomNotice;
    save.texts.welcome = JoinWelcome(fields.welcome, WelcomeStyleText(fields.style));
    save.texts.notices = fields.notices;

    // The first failed check sets the refusal and returns at once, with both changed flags left at
    // their defaults; tab tells the editor which page to open.
    if (const QString refusal = nameRefusal(s.roomName); !refusal.isEmpty()) {
        save.refusal = refusal;
        return save;
    }
    if (!FitsBudget(s.password, RoomPasswordBudget)) {
        save.refusal = TooLong;
        return save;
    }
    if (!FitsBudget(save.texts.welcome, WelcomeBudget)) {
        save.refusal = TooLong;
        save.tab = RoomInfoTab::Welcome;
        return save;
    }
    for (const QString& notice : save.texts.notices) {
        if (!FitsBudget(notice, NoticeBudget) || !IsAllowedNoticeHtml(notice)) {
            // A notice that is too long is reported as too long, even if its HTML is also refused;
            // only a notice within the budget gets NoticeRefused.
            save.refusal = FitsBudget(notice, NoticeBudget) ? NoticeRefused : TooLong;
            save.tab = RoomInfoTab::Notify;
            return save;
        }
    }
    save.settingsChanged = !s.sameValues(loaded);
    save.textsChanged = !(save.texts == loadedTexts);
    return save;
}

RoomInfoFieldSave SaveOwnerField(const RoomSettingsCopy& loaded, int owner, const QString& text)
{
    RoomInfoFieldSave save;
    RoomSettingsCopy settings = loaded;
    int32_t& field = ownerOf(settings, owner);
    field = numberOr(text, field);
    // When the parsed number equals the old one, or the text is no number, settings stays empty
    // and nothing is saved.
    if (!settings.sameValues(loaded))
        save.settings = settings;
    return save;
}

RoomInfoFieldSave SaveNameField(const RoomSettingsCopy& loaded, const QString& text)
{
    RoomInfoFieldSave save;
    const QString name = text.trimmed();
    save.refusal = nameRefusal(name);
    // A refused name, or one equal to the loaded name, leaves settings empty.
    if (save.refusal.isEmpty() && name != loaded.roomName) {
        save.settings = loaded;
        save.settings->roomName = name;
    }
    return save;
}

RoomInfoFieldSave SavePasswordField(const RoomSettingsCopy& loaded, const QString& text)
{
    RoomInfoFieldSave save;
    const QString password = text.trimmed();
    if (!FitsBudget(password, RoomPasswordBudget)) {
        save.refusal = TooLong;
        return save;
    }
    const bool present = !password.isEmpty();
    // Example: no password before and an empty field now gives no change; "abc" before and an
    // empty field now clears hasPassword.
    if (present != loaded.hasPassword || (present && password != loaded.password)) {
        save.settings = loaded;
        save.settings->hasPassword = present;
        save.settings->password = password;
    }
    return save;
}

RoomInfoFieldSave SaveSpeedField(const RoomSettingsCopy& loaded, int item)
{
    RoomInfoFieldSave save;
    const int speed = GiftSpeedOfItem(item);
    // An item that maps to speed 0, or to the current speed, saves nothing.
    if (speed != 0 && speed != loaded.giftSpeed) {
        save.settings = loaded;
        save.settings->giftSpeed = speed;
    }
    return save;
}
