/*
 * Issues session tokens, resolves them to users and revokes them. The token itself goes back to
 * the caller, while the table is written and searched by its hash.
 */
#include "store/sessions.h"

#include "db/database.h"
#include "store/secrets.h"

QByteArray Sessions::issue(qint64 userId)
{
    const QByteArray token = Secrets::newToken();
    const qint64 now = m_clock();
    m_db.write([&] {
        // Expired rows are swept here rather than on a timer: sign-ins are rare enough, and
        // the lookup refuses expired tokens on its own anyway.
        m_db.statement(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"))
            .bind(now)
            .exec();
        // A session issued at 1000 with a lifetime of 3600 works through 4599; at 4600 userFor
        // refuses it and the sweep may delete it.
        m_db.statement(QStringLiteral(
                           "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) "
                           "VALUES (?, ?, ?, ?)"))
            .bind(Secrets::tokenHash(token))
            .bind(userId)
            .bind(now)
            .bind(now + m_lifetime)
            .exec();
    });
    return token;
}

std::optional<qint64> Sessions::userFor(const QByteArray &token) const
{
    // A request without a token is answered without a query.
    if (token.isEmpty())
        return std::nullopt;
    SqlStatement query = m_db.statement(
        QStringLiteral("SELECT user_id FROM sessions WHERE token_hash = ? AND expires_at > ?"));
    query.bind(Secrets::tokenHash(token)).bind(m_clock()).exec();
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Revoking an unknown token deletes no row and raises no error.
void Sessions::revoke(const QByteArray &token)
{
    m_db.write([&] {
        m_db.statement(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"))
            .bind(Secrets::tokenHash(token))
            .exec();
    });
}
