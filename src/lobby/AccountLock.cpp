#include "AccountLock.h"

#include "ConstUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

AccountLock::AccountLock() = default;

AccountLock::~AccountLock()
{
    Release();
}

QString AccountLock::lockPath(const QString& accountText)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray key = (GetConstText(DeployConst::HomePage) + accountText.trimmed()).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    return QDir(folder).filePath(QStringLiteral("Hall-%1.lock").arg(hash));
}

bool AccountLock::Acquire(const QString& accountText)
{
    Release();
    auto lock = std::make_unique<QLockFile>(lockPath(accountText));
    // Never stale by age: only a dead owner frees it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

void AccountLock::Release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}
