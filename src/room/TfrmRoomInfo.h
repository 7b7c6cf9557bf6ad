#pragma once

// "房间信息": the owner's dialog of a room's settings and texts, on the tabs
// "功能设置" (owners, name, password, gift speed, switches), "迎宾设置" (the
// owner's greeting and its style) and "公告管理" (three notices). It edits
// copies of the room's settings and texts and hands them back through
// OnSave, all at once with "确定" or one field at a time with the buttons
// beside the fields. Not modal; closing only hides it.

#include "RoomInfoEdit.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TfrmRoomInfo : public QDialog
{
    Q_OBJECT

public:
    using SaveCallback = std::function<void(const RoomSettingsCopy& settings, bool settingsChanged,
                                            const RoomTextsCopy& texts, bool textsChanged)>;

    explicit TfrmRoomInfo(QWidget* room);

    // Fills the controls from the copies, applies the rank's rights and shows
    // "功能设置".
    void LoadRoomInfo(const RoomSettingsCopy& settings, const RoomTextsCopy& texts, int ownType,
                      int ownLevel);

    SaveCallback OnSave;
    // The room's settings and texts as they are now: a single-field button
    // changes its field on them, so what others saved since the opening
    // stays. Unset: the copies loaded at the opening.
    std::function<RoomSettingsCopy()> CurrentSettings;
    std::function<RoomTextsCopy()> CurrentTexts;

    QTabWidget* pcRoomManage;
    QWidget* tbInfoManage;
    QWidget* tbActionManage;
    QWidget* tbWelcomeManage;
    QWidget* tbNotifyManage;
    QLineEdit* edtRoomMaster;
    QPushButton* btnSetRoomOwner;
    std::array<QLineEdit*, 4> edtRoomOwner;       // edtRoomOwner1-4
    std::array<QPushButton*, 4> btnSetRoomOwnerN; // btnSetRoomOwner1-4
    QLineEdit* editRoomName;
    QPushButton* btnSetRoomName;
    QLineEdit* edtPwd;
    QPushButton* btnSetRoomPwd;
    QComboBox* cbbSpeed;
    QPushButton* btnSetSpeed;
    QCheckBox* chkBet;
    QCheckBox* chkCloseRoom;
    QCheckBox* chkFreeAddPubMic;
    QCheckBox* chkFreeAddPriMic;
    QCheckBox* chkSendColorWord;
    QCheckBox* chkDisableEnterInfo;
    QCheckBox* chkDisablePubChat;
    QCheckBox* chkDisablePriChat;
    QCheckBox* chkDisableRoomNotice;
    QPlainTextEdit* memoRoomNotify;
    QComboBox* CmbWelcomeStyle;
    QComboBox* CmbWelcomeShape;
    QComboBox* CmbWelcomeSize;
    QComboBox* CmbWelcomeColor;
    std::array<QPlainTextEdit*, 3> MemoNotify; // MemoNotify1-3
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void buildActionTab();
    void buildWelcomeTab();
    void buildNotifyTab();
    void showFields(const RoomInfoFields& fields);
    RoomInfoFields fields() const;
    void showStyle(const WelcomeStyle& style);
    WelcomeStyle style() const;
    void btnOKClick();
    // A single-field button's outcome: saved at once, or refused.
    void saveField(const RoomInfoFieldSave& save);
    RoomSettingsCopy fieldBase() const;
    void refuse(const QString& text, RoomInfoTab tab);

    RoomSettingsCopy m_settings;
    RoomTextsCopy m_texts;
};
