/*
 * Turns requests into stored last_seen times and answers online queries from them, with an
 * in-memory map that thins out the writes.
 */
#include "store/presence.h"

#include "db/database.h"

void Presence::touch(qint64 userId)
{
    const qint64 now = m_clock();
    const auto written = m_written.constFind(userId);
    if (written != m_written.constEnd() && now - *written < writeInterval)
        return;
    m_db.write([&] {
        m_db.statement(QStringLiteral("UPDATE users SET last_seen = ? WHERE id = ?"))
            .bind(now)
            .bind(userId)
            .exec();
    });
    // Noted after the write, so a write that throws leaves the user due for another attempt.
    m_written.insert(userId, now);
}

bool Presence::isOnline(qint64 userId) const
{
    SqlStatement query = m_db.statement(
        QStringLiteral("SELECT 1 FROM users WHERE id = ? AND last_seen >= ?"));
    query.bind(userId).bind(onlineSince()).exec();
    return query.next();
}
