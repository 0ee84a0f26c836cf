#pragma once

#include <QByteArray>
#include <QString>

// Password hashing and session tokens. Nothing here logs, and no secret outlives the call
// that needs it longer than the QString/QByteArray holding it.
namespace Secrets {

// Must run once before anything below; false when libsodium cannot start.
bool initialize();

// Argon2id with libsodium's interactive limits, in the self-describing text form that
// verifyPassword reads back (algorithm, parameters and salt included).
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &storedHash);

// Burns the time of a real verification, so that a login for an unknown e-mail address
// answers no faster than one with a wrong password.
void verifyAgainstDummy(const QString &password);

// 32 random bytes as unpadded base64url: what the client stores and sends as its bearer token.
QByteArray newToken();
// What the database keeps instead of the token.
QByteArray tokenHash(const QByteArray &token);

} // namespace Secrets
