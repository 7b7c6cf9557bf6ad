/*
 * Lays out seven read-only fields in a two-column grid with the face to their right. Each call of
 * ShowUserInfo fills them and then opens the dialog. The nickname, type, level and face come from
 * the user list entry only when one is given. The number, scores and address always come from the
 * caller.
 */
#include "TfrmUserInfo.h"

#include "ImageList.h"
#include "Records.h"
#include "Vocabulary.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmUserInfo::TfrmUserInfo(const ImageList& faces, QWidget* parent)
    : QDialog(parent, Qt::Window), m_faces(faces)
{
    setObjectName(QStringLiteral("frmUserInfo"));
    setWindowTitle(QStringLiteral("查看好友信息"));
    setFixedSize(379, 188);

    // Two columns of read-only fields, the face at the right.
    const auto field = [this](const QString& text, int column, int row) {
        auto* caption = new QLabel(text, this);
        // Each column is 156 pixels wide and each row 30 high: column 1, row 2 puts the caption at
        // (168, 74) and the box at (226, 74).
        caption->setGeometry(12 + column * 156, 14 + row * 30, 56, 22);
        auto* box = new QLineEdit(this);
        box->setGeometry(70 + column * 156, 14 + row * 30, 92, 22);
        box->setReadOnly(true);
        return box;
    };
    edtUserID = field(QStringLiteral("用户号码"), 0, 0);
    edtNickName = field(QStringLiteral("用户昵称"), 1, 0);
    edtScore = field(QStringLiteral("积分"), 0, 1);
    edtGold = field(QStringLiteral("金币"), 1, 1);
    edtAddress = field(QStringLiteral("登录IP"), 0, 2);
    edtUserType = field(QStringLiteral("用户类型"), 1, 2);
    edtUserLevel = field(QStringLiteral("用户等级"), 0, 3);
    imgFace = new QLabel(this);
    // Sized from the face list's images; the list is held by reference and has to outlive the
    // dialog.
    imgFace->setGeometry(327, 14, m_faces.width(), m_faces.height());
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setGeometry(289, 152, 78, 25);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmUserInfo::ShowUserInfo(int32_t uid, int32_t score, int32_t gold, const QString& address,
                                const TUserListItem* user)
{
    edtUserID->setText(QString::number(uid));
    edtScore->setText(QString::number(score));
    edtGold->setText(QString::number(gold));
    edtAddress->setText(address);
    edtNickName->setText(user ? user->NickName : QString());
    edtUserType->setText(user ? GetUserTypeName(user->UserType) : QString());
    edtUserLevel->setText(user ? GetUserLevelName(user->UserLevel) : QString());
    // Without a user the face is cleared, so none from an earlier call remains.
    if (user)
        imgFace->setPixmap(m_faces.pixmap(user->FaceIndex));
    else
        imgFace->clear();
    open();
}
