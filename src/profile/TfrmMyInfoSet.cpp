/*
 * Builds the own-profile dialog at fixed positions, fills it through ShowProfile and, on 确定,
 * passes the boxes to CheckProfile. A refusal is shown without blocking; acceptance hands the
 * values to OnSaveProfile and closes the dialog. A click on the face opens the shared face picker,
 * whose choice comes back through setFace. The three password boxes follow the check box in both
 * enabled state and skin.
 */
#include "TfrmMyInfoSet.h"

#include "MessageBoxes.h"
#include "ProfileForm.h"
#include "TByteLimitedEdit.h"
#include "TfrmSelectFace.h"
#include "TgSkarn.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace {

// Maximum length, in characters, of each password box.
constexpr int PasswordLength = 20;
// Handed to TByteLimitedEdit as the nickname box's limit.
constexpr int NickNameBytes = 30;

QLabel* caption(const QString& text, int y, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(16, y, 70, 22);
    return label;
}

} // namespace

TfrmMyInfoSet::TfrmMyInfoSet(TgSkarn& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmMyInfoSet"));
    setWindowTitle(QStringLiteral("个人设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(284, 269);

    caption(QStringLiteral("用户号码"), 14, this);
    edtUserID = new QLineEdit(this);
    edtUserID->setGeometry(90, 14, 176, 22);
    edtUserID->setReadOnly(true);
    caption(QStringLiteral("用户昵称"), 44, this);
    edtNickName = new TByteLimitedEdit(NickNameBytes, this);
    edtNickName->setGeometry(90, 44, 176, 22);
    edtNickName->setProperty("skin", QStringLiteral("edit"));
    caption(QStringLiteral("头像"), 84, this);
    imgFace = new QLabel(this);
    // The face label takes the face list's image size, so a face fills it exactly.
    imgFace->setGeometry(90, 74, m_data.FaceList.width(), m_data.FaceList.height());
    imgFace->setToolTip(QStringLiteral("点击选择"));
    imgFace->setCursor(Qt::PointingHandCursor);
    imgFace->installEventFilter(this);

    ckModifyPassword = new QCheckBox(QStringLiteral("是否修改密码"), this);
    ckModifyPassword->setGeometry(16, 124, 200, 22);
    const auto password = [this](const QString& text, int y) {
        caption(text, y, this);
        auto* box = new QLineEdit(this);
        box->setGeometry(90, y, 176, 22);
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(PasswordLength);
        return box;
    };
    edtOldPassword = password(QStringLiteral("旧密码"), 152);
    edtNewPassword = password(QStringLiteral("新密码"), 180);
    edtConfirm = password(QStringLiteral("密码确认"), 208);
    // Starts disabled to match the check box, which starts unticked.
    enablePasswords(false);
    connect(ckModifyPassword, &QCheckBox::toggled, this, [this](bool on) {
        enablePasswords(on);
        // Unticking empties the boxes, so ticking again starts with empty ones.
        if (!on) {
            for (QLineEdit* box : {edtOldPassword, edtNewPassword, edtConfirm})
                box->clear();
        }
    });

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setGeometry(104, 238, 78, 25);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(190, 238, 78, 25);
    connect(btnOk, &QPushButton::clicked, this, &TfrmMyInfoSet::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMyInfoSet::ShowProfile(int32_t uid, int face, const QString& nickName,
                                const QString& digest)
{
    edtUserID->setText(QString::number(uid));
    edtNickName->setText(nickName);
    setFace(face);
    // The stored digest is kept for the old-password check and is passed back unchanged to
    // OnSaveProfile.
    m_digest = digest;
    enablePasswords(ckModifyPassword->isChecked());
    edtNickName->setFocus();
    // open() makes the dialog window-modal and returns at once; the result arrives later through
    // confirm or reject.
    open();
}

void TfrmMyInfoSet::setFace(int face)
{
    m_face = face;
    imgFace->setPixmap(m_data.FaceList.pixmap(face));
}

void TfrmMyInfoSet::enablePasswords(bool on)
{
    for (QLineEdit* box : {edtOldPassword, edtNewPassword, edtConfirm}) {
        box->setEnabled(on);
        // Only enabled boxes get the edit skin; unpolish and polish make the style apply the
        // changed property at once.
        box->setProperty("skin", on ? QStringLiteral("edit") : QString());
        box->style()->unpolish(box);
        box->style()->polish(box);
    }
}

void TfrmMyInfoSet::confirm()
{
    const ProfileOutcome outcome =
        CheckProfile({edtNickName->text(), ckModifyPassword->isChecked(), edtOldPassword->text(),
                      edtNewPassword->text(), edtConfirm->text(), m_digest});
    // CheckProfile decides the order of refusals; password refusals clear all three boxes before
    // the message is shown.
    if (!outcome.accepted()) {
        if (outcome.emptyPasswords) {
            for (QLineEdit* box : {edtOldPassword, edtNewPassword, edtConfirm})
                box->clear();
        }
        // No nested loop: the room (and this dialog) may close meanwhile.
        OpenMessage(this, outcome.error, outcome.caption, QMessageBox::Critical);
        return;
    }
    // OnSaveProfile may be unset; the dialog still accepts and closes.
    if (OnSaveProfile)
        OnSaveProfile(m_digest, outcome.nickName, outcome.newDigest, m_face);
    accept();
}

bool TfrmMyInfoSet::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the face opens the picker, and the event is then consumed.
    if (watched == imgFace && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The dialog is the picker's owner, so if it is freed before a choice is made, the
        // callback is not called.
        SharedFacePicker(m_data).ShowAt(QCursor::pos(), this, [this](int face) {
            if (face >= 0) // an empty cell chooses nothing
                setFace(face);
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
