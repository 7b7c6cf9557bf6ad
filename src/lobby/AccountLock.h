#pragma once

// Keeps one account from logging in twice on this computer: a lock file in
// the user's runtime directory named after a hash of the platform's home
// address and the account text. A lock left by a dead process does not block.

#include <QString>

#include <memory>

class QLockFile;

class AccountLock
{
public:
    AccountLock();
    ~AccountLock();

    // True when the lock was granted to this process.
    bool Acquire(const QString& accountText);
    void Release();
    bool isHeld() const { return m_lock != nullptr; }

    // The lock file's path for an account text.
    static QString lockPath(const QString& accountText);

private:
    std::unique_ptr<QLockFile> m_lock;
};
