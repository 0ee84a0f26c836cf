/*
 * Manages friendships, friend requests and blocks. A friendship is one row per pair with the lower
 * user id first, so lookups must sort the two ids; requests and blocks keep their direction,
 * because who sent or blocked decides who may act. A pending request ends either as a friendship,
 * through befriend, or by being deleted when it is refused, cancelled or overtaken by a block.
 * Operations that change something do their checks and statements inside one write call, and the
 * private helpers that modify rows count on being called from there.
 */
#include "store/friends.h"

#include "db/database.h"
#include "http/api_error.h"
#include "store/blocks.h"
#include "store/presence.h"
#include "store/user_lookup.h"

namespace {

// Expects a query that has been executed and selects an id, then a username. The id is whatever
// the query puts first: requestsOf passes request ids, blockedBy passes user ids.
QJsonArray usersOf(SqlStatement &query)
{
    QJsonArray list;
    while (query.next())
        list.append(QJsonObject{{QStringLiteral("id"), query.value(0).toLongLong()},
                                {QStringLiteral("username"), query.value(1).toString()}});
    return list;
}

// Takes the pair in either order, as its callers need not know who asked. Finding nothing to
// delete is fine, which block depends on when no request is pending.
void deleteRequestsBetween(const Database &db, qint64 a, qint64 b)
{
    db.statement(QStringLiteral(
                     "DELETE FROM friend_requests WHERE (sender_id = ? AND receiver_id = ?) "
                     "OR (sender_id = ? AND receiver_id = ?)"))
        .bind(a)
        .bind(b)
        .bind(b)
        .bind(a)
        .exec();
}

} // namespace

QJsonArray Friends::friendsOf(qint64 caller) const
{
    // The CASE picks the other side of the pair: for a friendship stored as (4, 9), caller 4 gets
    // user 9 and caller 9 gets user 4.
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT u.id, u.username, u.last_seen >= ? FROM friendships f "
        "JOIN users u ON u.id = CASE WHEN f.user_low = ? THEN f.user_high ELSE f.user_low END "
        "WHERE f.user_low = ? OR f.user_high = ? ORDER BY u.username"));
    // The threshold comes first, then the caller three times: once for the CASE and once for each
    // side of the WHERE.
    query.bind(m_presence.onlineSince()).bind(caller).bind(caller).bind(caller).exec();
    QJsonArray list;
    while (query.next())
        list.append(QJsonObject{{QStringLiteral("id"), query.value(0).toLongLong()},
                                {QStringLiteral("username"), query.value(1).toString()},
                                {QStringLiteral("online"), query.value(2).toInt() == 1 ? 1 : 0}});
    return list;
}

QJsonObject Friends::requestsOf(qint64 caller) const
{
    // The id in both lists is that of the request, not of the user, because respond and cancel
    // take a request id.
    SqlStatement incoming = m_db.statement(QStringLiteral(
        "SELECT r.id, u.username FROM friend_requests r JOIN users u ON u.id = r.sender_id "
        "WHERE r.receiver_id = ? ORDER BY r.id"));
    incoming.bind(caller).exec();
    SqlStatement outgoing = m_db.statement(QStringLiteral(
        "SELECT r.id, u.username FROM friend_requests r JOIN users u ON u.id = r.receiver_id "
        "WHERE r.sender_id = ? ORDER BY r.id"));
    outgoing.bind(caller).exec();
    return {{QStringLiteral("incoming"), usersOf(incoming)},
            {QStringLiteral("outgoing"), usersOf(outgoing)}};
}

QJsonArray Friends::blockedBy(qint64 caller) const
{
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT u.id, u.username FROM blocks b JOIN users u ON u.id = b.blocked_id "
        "WHERE b.blocker_id = ? ORDER BY u.username"));
    query.bind(caller).exec();
    return usersOf(query);
}

Friends::Request Friends::request(qint64 requestId) const
{
    SqlStatement query = m_db.statement(
        QStringLiteral("SELECT sender_id, receiver_id FROM friend_requests WHERE id = ?"));
    query.bind(requestId).exec();
    if (!query.next())
        throw ApiError::notFound(QStringLiteral("Richiesta di amicizia non trovata."));
    return {query.value(0).toLongLong(), query.value(1).toLongLong()};
}

bool Friends::areFriends(qint64 a, qint64 b) const
{
    SqlStatement query = m_db.statement(
        QStringLiteral("SELECT 1 FROM friendships WHERE user_low = ? AND user_high = ?"));
    // The pair is sorted to match the stored order, so asking about 9 and 4 looks for (4, 9).
    query.bind(qMin(a, b)).bind(qMax(a, b)).exec();
    return query.next();
}

// Requests in both directions are removed, so none outlives the friendship it led to. INSERT OR
// IGNORE leaves an already stored friendship, with its original date, in place instead of failing
// on the duplicate.
void Friends::befriend(qint64 a, qint64 b)
{
    deleteRequestsBetween(m_db, a, b);
    m_db.statement(QStringLiteral(
                       "INSERT OR IGNORE INTO friendships (user_low, user_high, created_at) "
                       "VALUES (?, ?, ?)"))
        .bind(qMin(a, b))
        .bind(qMax(a, b))
        .bind(m_clock())
        .exec();
}

Friends::RequestOutcome Friends::sendRequest(qint64 caller, const QString &username)
{
    return m_db.write([&] {
        const UserRef other = userNamed(m_db, username);
        if (other.id == caller)
            throw ApiError::badRequest(QStringLiteral("Non puoi inviare una richiesta a te stesso."));
        // A block by either side is refused with the same words, so the answer does not tell the
        // caller who blocked whom.
        if (blockedEitherWay(m_db, caller, other.id))
            throw ApiError::forbidden(QStringLiteral("Non puoi inviare una richiesta a questo utente."));
        if (areFriends(caller, other.id))
            throw ApiError::conflict(QStringLiteral("Siete già amici."));

        // The search covers both directions and the sender tells them apart. The caller's own
        // request is a repeat and a conflict; one from the other user means both want the
        // friendship, so it is made at once. If 7 has asked 3 and 3 now asks 7, the row found has
        // sender 7, and befriend deletes it and stores (3, 7).
        SqlStatement pending = m_db.statement(QStringLiteral(
            "SELECT sender_id FROM friend_requests WHERE (sender_id = ? AND receiver_id = ?) "
            "OR (sender_id = ? AND receiver_id = ?)"));
        pending.bind(caller).bind(other.id).bind(other.id).bind(caller).exec();
        if (pending.next()) {
            if (pending.value(0).toLongLong() == caller)
                throw ApiError::conflict(QStringLiteral("Hai già inviato una richiesta a questo utente."));
            befriend(caller, other.id);
            return RequestOutcome::Friends;
        }
        m_db.statement(QStringLiteral(
                           "INSERT INTO friend_requests (sender_id, receiver_id, created_at) VALUES (?, ?, ?)"))
            .bind(caller)
            .bind(other.id)
            .bind(m_clock())
            .exec();
        return RequestOutcome::Pending;
    });
}

void Friends::respond(qint64 caller, qint64 requestId, bool accept)
{
    m_db.write([&] {
        // Reading the request inside the write means that one already answered or cancelled ends
        // here with a 404.
        const Request pending = request(requestId);
        if (pending.receiver != caller)
            throw ApiError::forbidden(QStringLiteral("Solo chi riceve la richiesta può rispondere."));
        // befriend deletes the request itself, so only a refusal needs its own delete. A refusal
        // leaves nothing behind that would stop the sender from asking again.
        if (accept)
            befriend(pending.sender, pending.receiver);
        else
            m_db.statement(QStringLiteral("DELETE FROM friend_requests WHERE id = ?")).bind(requestId).exec();
    });
}

void Friends::cancel(qint64 caller, qint64 requestId)
{
    m_db.write([&] {
        // An unknown id already ends in request(), before senders are compared.
        if (request(requestId).sender != caller)
            throw ApiError::forbidden(QStringLiteral("Solo chi ha inviato la richiesta può annullarla."));
        m_db.statement(QStringLiteral("DELETE FROM friend_requests WHERE id = ?")).bind(requestId).exec();
    });
}

void Friends::remove(qint64 caller, qint64 userId)
{
    m_db.write([&] {
        SqlStatement removed = m_db.statement(
            QStringLiteral("DELETE FROM friendships WHERE user_low = ? AND user_high = ?"));
        removed.bind(qMin(caller, userId)).bind(qMax(caller, userId)).exec();
        // The number of deleted rows tells whether there was a friendship, which saves a lookup
        // beforehand. Either of the two friends may end it.
        if (removed.rowsAffected() == 0)
            throw ApiError::notFound(QStringLiteral("Questo utente non è tra i tuoi amici."));
    });
}

void Friends::block(qint64 caller, const QString &username)
{
    m_db.write([&] {
        const UserRef other = userNamed(m_db, username);
        if (other.id == caller)
            throw ApiError::badRequest(QStringLiteral("Non puoi bloccare te stesso."));
        // Pending requests and the friendship go in the same write that stores the block, so the
        // two users are not left both tied and blocked. Message threads are not touched here;
        // sending and opening check blockedEitherWay for themselves.
        deleteRequestsBetween(m_db, caller, other.id);
        m_db.statement(QStringLiteral("DELETE FROM friendships WHERE user_low = ? AND user_high = ?"))
            .bind(qMin(caller, other.id))
            .bind(qMax(caller, other.id))
            .exec();
        // Blocking again changes nothing and is no mistake worth refusing.
        m_db.statement(QStringLiteral(
                           "INSERT OR IGNORE INTO blocks (blocker_id, blocked_id, created_at) VALUES (?, ?, ?)"))
            .bind(caller)
            .bind(other.id)
            .bind(m_clock())
            .exec();
    });
}

void Friends::unblock(qint64 caller, qint64 userId)
{
    m_db.write([&] {
        // Only the caller's own block is matched. If both users blocked each other, the other
        // block stays and blockedEitherWay still answers true. What block removed, the friendship
        // and any requests, does not come back.
        SqlStatement removed = m_db.statement(
            QStringLiteral("DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?"));
        removed.bind(caller).bind(userId).exec();
        if (removed.rowsAffected() == 0)
            throw ApiError::notFound(QStringLiteral("Non hai bloccato questo utente."));
    });
}
