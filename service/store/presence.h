#pragma once

#include <QHash>

#include "clock.h"

class Database;

// Who is online: a user is online while their last authenticated request is at most
// onlineWindow seconds old. Recording every request would turn each 5-second poll into a
// disk write, so a user's last_seen is written at most once per writeInterval; the window is
// wide enough that a polling client never looks offline between two writes.
class Presence
{
public:
    static constexpr qint64 onlineWindow = 60;
    static constexpr qint64 writeInterval = 20;
    static_assert(writeInterval * 2 < onlineWindow);

    Presence(Database &db, Clock clock = systemClock()) : m_db(db), m_clock(std::move(clock)) {}

    void touch(qint64 userId);

    // For queries: users whose last_seen is at or after this are online.
    qint64 onlineSince() const { return m_clock() - onlineWindow; }
    bool isOnline(qint64 userId) const;

private:
    Database &m_db;
    Clock m_clock;
    QHash<qint64, qint64> m_written; // user id -> when their last_seen was last written
};
