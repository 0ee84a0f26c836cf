#pragma once

#include <QByteArray>

#include <optional>

#include "clock.h"

class Database;

// Bearer tokens: issued at sign-in, looked up on every request, revoked at sign-out. The
// database holds only their hashes.
class Sessions
{
public:
    Sessions(Database &db, qint64 lifetimeSeconds, Clock clock = systemClock())
        : m_db(db), m_lifetime(lifetimeSeconds), m_clock(std::move(clock))
    {
    }

    QByteArray issue(qint64 userId);
    // The signed-in user, or nothing for an unknown, revoked or expired token.
    std::optional<qint64> userFor(const QByteArray &token) const;
    void revoke(const QByteArray &token);

private:
    Database &m_db;
    qint64 m_lifetime;
    Clock m_clock;
};
