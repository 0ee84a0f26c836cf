#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "clock.h"

class Database;
class Presence;

// Friendships, pending friend requests and blocks between users. Every operation takes the
// caller first; a request may be answered only by its receiver and cancelled only by its
// sender, and a block cuts every tie between the two users in both directions.
class Friends
{
public:
    enum class RequestOutcome { Pending, Friends };

    Friends(Database &db, const Presence &presence, Clock clock = systemClock())
        : m_db(db), m_presence(presence), m_clock(std::move(clock))
    {
    }

    QJsonArray friendsOf(qint64 caller) const;           // id, username, online
    QJsonObject requestsOf(qint64 caller) const;         // incoming and outgoing: id, username
    QJsonArray blockedBy(qint64 caller) const;           // id, username

    // A request to someone who already asked the caller is taken as the answer to theirs.
    RequestOutcome sendRequest(qint64 caller, const QString &username);
    void respond(qint64 caller, qint64 requestId, bool accept);
    void cancel(qint64 caller, qint64 requestId);
    void remove(qint64 caller, qint64 userId);
    void block(qint64 caller, const QString &username);
    void unblock(qint64 caller, qint64 userId);

private:
    struct Request
    {
        qint64 sender = 0;
        qint64 receiver = 0;
    };
    Request request(qint64 requestId) const; // 404 when there is no such pending request
    bool areFriends(qint64 a, qint64 b) const;
    void befriend(qint64 a, qint64 b);

    Database &m_db;
    const Presence &m_presence;
    Clock m_clock;
};
