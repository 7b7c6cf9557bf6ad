#pragma once

// The password digest of the account logged in. The hall's session sets it
// at login; the hall's pages, search, navigation and bank and every room's
// entries read it when they use it, so a password changed from a room
// counts everywhere once the service has confirmed it.

#include <QString>

class SessionDigest
{
public:
    explicit SessionDigest(QString digest = {}) : m_current(std::move(digest)) {}

    const QString& current() const { return m_current; }
    void set(QString digest) { m_current = std::move(digest); }

private:
    QString m_current;
};
