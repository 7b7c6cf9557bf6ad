#pragma once

// "个人设置": the own nickname, face and password. "确定" checks the boxes
// (CheckProfile) and hands the stored digest, the nickname, the new
// password's digest (empty when it stays) and the face to OnSaveProfile.
// Window-modal, freed when closed.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TByteLimitedEdit;
class TgSkarn;

class TfrmMyInfoSet : public QDialog
{
    Q_OBJECT

public:
    using SaveProfile = std::function<void(const QString& digest, const QString& nickName,
                                           const QString& newDigest, int face)>;

    explicit TfrmMyInfoSet(TgSkarn& data, QWidget* parent = nullptr);

    // Fills the boxes and opens the dialog.
    void ShowProfile(int32_t uid, int face, const QString& nickName, const QString& digest);
    int face() const { return m_face; }

    SaveProfile OnSaveProfile;

    QLineEdit* edtUserID;
    TByteLimitedEdit* edtNickName;
    QLabel* imgFace;
    QCheckBox* ckModifyPassword;
    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtConfirm;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFace(int face);
    void enablePasswords(bool on);
    void confirm();

    TgSkarn& m_data;
    int m_face = 0;
    QString m_digest;
};
