/*
 * Hashes and checks passwords through libsodium, and makes random session tokens and the digests
 * stored for them. Passwords get a deliberately slow, salted hash; tokens get a fast one.
 */
#include "store/secrets.h"

#include <QCryptographicHash>

#include <sodium.h>

// The stored hashes must stay Argon2id; a libsodium whose default changed would silently
// start writing something else.
static_assert(crypto_pwhash_ALG_DEFAULT == crypto_pwhash_ALG_ARGON2ID13);

namespace Secrets {

bool initialize()
{
    // sodium_init returns 1 when the library is already running, so a repeated call still counts
    // as success.
    return sodium_init() >= 0;
}

QString hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::bad_alloc(); // the one documented failure: the memory limit
    return QString::fromLatin1(hashed);
}

bool verifyPassword(const QString &password, const QString &storedHash)
{
    const QByteArray utf8 = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size()))
        == 0;
}

void verifyAgainstDummy(const QString &password)
{
    // Hashed once, on the first call, and kept for later ones.
    static const QString dummy = hashPassword(QStringLiteral("no account has this password"));
    verifyPassword(password, dummy);
}

QByteArray newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes become 43 characters once the trailing "=" is dropped.
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                 .toBase64(QByteArray::Base64UrlEncoding
                                           | QByteArray::OmitTrailingEquals);
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

QByteArray tokenHash(const QByteArray &token)
{
    // Unsalted, so the same token gives the same digest and a session can be looked up by it.
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

} // namespace Secrets
