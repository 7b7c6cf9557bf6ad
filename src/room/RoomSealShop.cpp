/*
 * Runs the seal dialogs for a user picked in the room. ShowSeals makes the stamp window once,
 * parented to the room window, and retargets it on each call. ClearSeal runs a parentless
 * confirmation modally and clears the seal through RoomActions.
 */
#include "RoomSealShop.h"

#include "RoomActions.h"
#include "RoomUsers.h"
#include "TfrmClearSeal.h"
#include "TfrmSeal.h"
#include "TgSkarn.h"

#include <QPointer>

RoomSealShop::RoomSealShop(TgSkarn& data, RoomUsers& users, RoomActions& actions, QWidget* window)
    : QObject(window), m_data(data), m_users(users), m_actions(actions), m_window(window)
{
}

void RoomSealShop::ShowSeals(int32_t uid, const QString& nickName)
{
    if (!m_seals) {
        m_seals = new TfrmSeal(m_data.sealList, m_data.imgSeal, m_window);
        connect(m_seals, &TfrmSeal::OnStampSeal, this,
                [this](int32_t target, int32_t key, const QString& nick) {
                    m_actions.GiveSeal(target, key, nick);
                });
    }
    m_seals->SetTarget(uid, nickName);
    m_seals->show();
    m_seals->raise();
}

void RoomSealShop::ClearSeal(int32_t uid)
{
    // A window of its own, not kept above the room's.
    if (!m_clearSeal) {
        m_clearSeal = new TfrmClearSeal;
        // With no parent, nothing else deletes the dialog, so its deletion is tied to this
        // object's destruction.
        connect(this, &QObject::destroyed, m_clearSeal, &QObject::deleteLater);
    }
    // exec runs a nested event loop in which this object may be destroyed; the guard keeps its
    // members from being used after that.
    const QPointer<RoomSealShop> alive(this);
    if (m_clearSeal->exec() != QDialog::Accepted || !alive)
        return;
    // The user may have left while the question was open.
    if (const TUserListItem* user = m_users.FindUser(uid))
        m_actions.ClearSeal(uid, user->NickName);
}
