#pragma once

// "查看好友信息": another user's number, nickname, scores, login address,
// type, level and face, read-only. Shown from the service's answer to a
// detail query; a user no longer listed shows number, scores and address.

#include <QDialog>

class ImageList;
class QLabel;
class QLineEdit;
class QPushButton;
struct TUserListItem;

class TfrmUserInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserInfo(const ImageList& faces, QWidget* parent = nullptr);

    // Fills the fields (user null: the user has left) and opens the dialog.
    void ShowUserInfo(int32_t uid, int32_t score, int32_t gold, const QString& address,
                      const TUserListItem* user);

    QLineEdit* edtUserID;
    QLineEdit* edtNickName;
    QLineEdit* edtScore;
    QLineEdit* edtGold;
    QLineEdit* edtAddress;
    QLineEdit* edtUserType;
    QLineEdit* edtUserLevel;
    QLabel* imgFace;
    QPushButton* btnClose;

private:
    const ImageList& m_faces;
};
