#pragma once

// What the server keeps instead of a password: a salted PBKDF2-HMAC-SHA256
// hash of the client's MD5 digest, as "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (hex). The iteration count travels with each verifier, so a changed
// setting still checks older ones.

#include <QString>

namespace PasswordVerifier {

QString make(const QString& digest, int iterations);
bool check(const QString& verifier, const QString& digest);

} // namespace PasswordVerifier
