// Seals: stamped on a user present for the seal's price, kept on the account
// until they end or someone pays to clear them, and shown wherever the user
// is.

#include "RoomHouse.h"

#include "Gbk.h"

#include <QDebug>

using namespace RoomProtocol;

namespace {

const QString NoSuchSeal = QStringLiteral("该印章不存在。");
// Seal lengths are given in minutes; this turns them into wall-clock milliseconds.
constexpr int64_t MinuteMs = 60'000;

} // namespace

// The store charges the sender and stamps the target in one step. The seal's end is the stamp time
// plus its minutes, so a 30-minute seal stamped at t ends at t + 1,800,000.
void RoomHouse::stampSeal(Session& sender, const SealRequest& request)
{
    // An unknown key gets the NoSuchSeal notice before any target is looked up or anything is
    // charged.
    const auto seal = m_seals.constFind(request.key());
    if (seal == m_seals.constEnd())
        return notice(sender.connection, NoSuchSeal);
    // Oneself included.
    Session* target = seenTarget(sender, request.to_user());
    if (!target)
        return;
    LedgerEntry entry;
    entry.kind = LedgerKind::Seal;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.receiver = target->account.number;
    entry.room = sender.room;
    entry.gift = seal->Key;
    entry.quantity = 1;
    entry.cost = seal->Value;
    entry.atMs = m_wallClock();
    const StampedSeal stamped{target->account.number, seal->Key,
                              entry.atMs + int64_t(seal->Time) * MinuteMs};
    const TransferOutcome outcome = m_database.stampSeal(entry, stamped);
    if (refusedTransfer(sender, outcome))
        return;
    qInfo().noquote() << "room:" << sender.account.number << "sealed" << stamped.account << "with"
                      << stamped.key;
    moneyMoved(sender.account.number, outcome.gold, outcome.score);
    // Only a known next end is lowered. An unknown one stays unknown, and endSeals reads it from
    // the store at the next tick.
    if (m_nextSealEndMs)
        m_nextSealEndMs = std::min(*m_nextSealEndMs, stamped.endsMs);
    sealMoved(stamped.account, stamped.key);
}

void RoomHouse::clearSeal(Session& sender, const ClearSealRequest& request)
{
    Session* target = seenTarget(sender, request.to_user());
    if (!target)
        return;
    LedgerEntry entry;
    entry.kind = LedgerKind::SealCleared;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.receiver = target->account.number;
    entry.room = sender.room;
    entry.quantity = 1;
    entry.cost = SealClearCost;
    entry.atMs = m_wallClock();
    const TransferOutcome outcome = m_database.clearSeal(entry);
    if (refusedTransfer(sender, outcome))
        return;
    qInfo().noquote() << "room:" << sender.account.number << "cleared the seal of"
                      << entry.receiver;
    moneyMoved(sender.account.number, outcome.gold, outcome.score);
    sealMoved(entry.receiver, 0);
}

// Only sessions of that account whose shown key differs are changed, so a repeat notice is never
// sent. Key 0 is the no-seal value that clearSeal, endSeals and sealChangedElsewhere pass.
void RoomHouse::changeSeal(int32_t account, int32_t key)
{
    Envelope changed;
    changed.mutable_seal_changed()->set_id(account);
    changed.mutable_seal_changed()->set_key(key);
    for (auto& [connection, session] : m_sessions) {
        if (session.account.number != account || session.state.sealKey == key)
            continue;
        session.state.sealKey = key;
        sendToViewers(session, changed);
    }
}

// Local sessions are updated first, then the change goes to the publisher for the other processes.
void RoomHouse::sealMoved(int32_t account, int32_t key)
{
    changeSeal(account, key);
    publish(PlatformEvents::Seal{account, key});
}

void RoomHouse::sealChangedElsewhere(int32_t account)
{
    // A seal stamped elsewhere may end before the next end known here.
    m_nextSealEndMs.reset();
    if (!hasSessions(account))
        return;
    // Read only when this process has a session of the account; an ended or absent seal reads as
    // key 0.
    const std::optional<StampedSeal> seal = m_database.liveSeal(account, m_wallClock());
    changeSeal(account, seal ? seal->key : 0);
}

// Runs every tick but sweeps the store only once the cached earliest end has come. With the next
// end at 5000, a tick at 4999 returns at once; a tick at 5000 ends every due seal and reads the
// next end again.
void RoomHouse::endSeals(int64_t now)
{
    // A failed read leaves the next end unknown: read again at the next tick.
    if (!m_nextSealEndMs)
        m_nextSealEndMs = m_database.nextSealEnd();
    if (!m_nextSealEndMs || now < *m_nextSealEndMs)
        return;
    for (const StampedSeal& ended : m_database.endSeals(now))
        sealMoved(ended.account, 0);
    m_nextSealEndMs = m_database.nextSealEnd();
}
