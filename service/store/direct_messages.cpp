/*
 * Keeps one-to-one and group threads together with their members and messages. A one-to-one thread
 * is stored under its two user ids in ascending order, so both users reach the same row; a group
 * has a name and no such pair. Someone is a current member while their dm_members row has a NULL
 * left_at: leaving sets it, and opening or writing to a one-to-one thread can clear it again.
 * Operations on an existing thread id pass through memberThread before anything else is done with
 * the thread, and messages are then handled by the shared message table code.
 */
#include "store/direct_messages.h"

#include <QHash>
#include <QSet>

#include "db/database.h"
#include "http/api_error.h"
#include "store/blocks.h"
#include "store/message_table.h"
#include "store/message_text.h"
#include "store/presence.h"
#include "store/typed_text.h"
#include "store/user_lookup.h"

namespace {

const QString blockedRefusal = QStringLiteral("Non puoi scrivere a questo utente.");
const MessageTable threadMessages{QStringLiteral("dm_messages"), QStringLiteral("thread_id")};

} // namespace

// One query returns the thread and whether the caller is a current member, so a missing thread (no
// row) can be told from someone else's (a row with a false flag). A user who has left counts as an
// outsider. The peer is the half of the stored pair that is not the caller: for the pair 3 and 8,
// caller 8 gets 3. In a group the peer stays 0 and means nothing, so check isGroup before using
// it.
DirectMessages::Thread DirectMessages::memberThread(qint64 caller, qint64 threadId) const
{
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT t.is_group, t.user_low, t.user_high, "
        "       EXISTS (SELECT 1 FROM dm_members m WHERE m.thread_id = t.id AND m.user_id = ? "
        "               AND m.left_at IS NULL) "
        "FROM dm_threads t WHERE t.id = ?"));
    query.bind(caller).bind(threadId).exec();
    if (!query.next())
        throw ApiError::notFound(QStringLiteral("Conversazione non trovata."));
    if (!query.value(3).toBool())
        throw ApiError::forbidden(QStringLiteral("Non fai parte di questa conversazione."));
    Thread thread;
    thread.isGroup = query.value(0).toInt() == 1;
    if (!thread.isGroup) {
        const qint64 low = query.value(1).toLongLong();
        thread.peer = low == caller ? query.value(2).toLongLong() : low;
    }
    return thread;
}

// Two queries are joined in memory: the first gathers the peers of all the caller's threads, the
// second walks the threads in display order and picks up the peers by thread id. That spares a
// separate peer query for each thread.
QJsonArray DirectMessages::threadsOf(qint64 caller) const
{
    // A one-to-one thread always names its other user, even one who left it: the client labels
    // the thread by that name. A group lists only who is still in it.
    SqlStatement peers = m_db.statement(QStringLiteral(
        "SELECT other.thread_id, u.id, u.username, u.last_seen >= ? "
        "FROM dm_members mine "
        "JOIN dm_threads t ON t.id = mine.thread_id "
        "JOIN dm_members other ON other.thread_id = mine.thread_id AND other.user_id <> mine.user_id "
        "JOIN users u ON u.id = other.user_id "
        "WHERE mine.user_id = ? AND mine.left_at IS NULL "
        "  AND (t.is_group = 0 OR other.left_at IS NULL) "
        "ORDER BY u.username"));
    // The online threshold is bound first because its placeholder stands in the select list, ahead
    // of the caller's. A last_seen equal to the threshold still counts as online.
    peers.bind(m_presence.onlineSince()).bind(caller).exec();
    QHash<qint64, QJsonArray> peersByThread;
    while (peers.next()) {
        // The first peer of a thread creates its array, and later ones keep the username order of
        // the query.
        peersByThread[peers.value(0).toLongLong()].append(QJsonObject{
            {QStringLiteral("id"), peers.value(1).toLongLong()},
            {QStringLiteral("username"), peers.value(2).toString()},
            {QStringLiteral("online"), peers.value(3).toInt() == 1 ? 1 : 0}});
    }

    // The preview is the body with the highest message id, or empty text for a thread without
    // messages.
    SqlStatement threads = m_db.statement(QStringLiteral(
        "SELECT t.id, t.is_group, t.name, "
        "       COALESCE((SELECT body FROM dm_messages WHERE thread_id = t.id "
        "                 ORDER BY id DESC LIMIT 1), '') "
        "FROM dm_members mine JOIN dm_threads t ON t.id = mine.thread_id "
        "WHERE mine.user_id = ? AND mine.left_at IS NULL "
        "ORDER BY t.last_activity DESC, "
        // Within one second the latest message decides, as its id grows with every send.
        "         COALESCE((SELECT MAX(id) FROM dm_messages WHERE thread_id = t.id), 0) DESC, "
        "         t.id DESC"));
    threads.bind(caller).exec();
    QJsonArray list;
    while (threads.next()) {
        const qint64 id = threads.value(0).toLongLong();
        // A group whose other members have all left has no entry in the hash, and value() then
        // gives an empty array.
        list.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("is_group"), threads.value(1).toInt()},
                                {QStringLiteral("name"), threads.value(2).toString()},
                                {QStringLiteral("peers"), peersByThread.value(id)},
                                {QStringLiteral("preview"), threads.value(3).toString()}});
    }
    return list;
}

QJsonArray DirectMessages::messages(qint64 caller, qint64 threadId, const MessagePage &page) const
{
    memberThread(caller, threadId);
    return threadMessages.page(m_db, threadId, page);
}

QJsonObject DirectMessages::send(qint64 caller, qint64 threadId, const QString &body)
{
    const QString text = MessageText::accepted(body);
    return m_db.write([&] {
        const Thread thread = memberThread(caller, threadId);
        // Blocks stop one-to-one threads only; group members who blocked each other can both go on
        // writing there.
        if (!thread.isGroup && blockedEitherWay(m_db, caller, thread.peer))
            throw ApiError::forbidden(blockedRefusal);
        // One clock reading serves both the message and last_activity, so the thread is sorted by
        // the very time its latest message carries.
        const qint64 now = m_clock();
        const QJsonObject message = threadMessages.insert(m_db, threadId, caller, text, now);
        m_db.statement(QStringLiteral("UPDATE dm_threads SET last_activity = ? WHERE id = ?"))
            .bind(now)
            .bind(threadId)
            .exec();
        // Someone who left a one-to-one conversation gets it back when the other writes, as
        // they would with a new one; a group they left stays left.
        if (!thread.isGroup)
            m_db.statement(QStringLiteral(
                               "UPDATE dm_members SET left_at = NULL WHERE thread_id = ? AND user_id = ?"))
                .bind(threadId)
                .bind(thread.peer)
                .exec();
        return message;
    });
}

void DirectMessages::deleteMessage(qint64 caller, qint64 threadId, qint64 messageId)
{
    m_db.write([&] {
        memberThread(caller, threadId);
        // last_activity stays as it was, while the preview in threadsOf falls back to the newest
        // message that remains.
        threadMessages.deleteOwn(m_db, threadId, caller, messageId);
    });
}

qint64 DirectMessages::open(qint64 caller, const QString &username)
{
    return m_db.write([&] {
        const UserRef peer = userNamed(m_db, username);
        if (peer.id == caller)
            throw ApiError::badRequest(QStringLiteral("Non puoi aprire una conversazione con te stesso."));
        // This comes before the search for an existing thread, so a block also prevents reopening
        // an old one.
        if (blockedEitherWay(m_db, caller, peer.id))
            throw ApiError::forbidden(blockedRefusal);
        // Sorting the ids gives the pair a single key: 12 opening a thread with 5 and 5 opening
        // one with 12 both look for (5, 12).
        const qint64 low = qMin(caller, peer.id);
        const qint64 high = qMax(caller, peer.id);
        const qint64 now = m_clock();

        SqlStatement existing = m_db.statement(QStringLiteral(
            "SELECT id FROM dm_threads WHERE is_group = 0 AND user_low = ? AND user_high = ?"));
        existing.bind(low).bind(high).exec();
        if (existing.next()) {
            const qint64 id = existing.value(0).toLongLong();
            // Only the caller is brought back. A peer who left stays out until the caller writes
            // or the peer opens the thread again.
            m_db.statement(QStringLiteral(
                               "UPDATE dm_members SET left_at = NULL WHERE thread_id = ? AND user_id = ?"))
                .bind(id)
                .bind(caller)
                .exec();
            return id;
        }

        SqlStatement thread = m_db.statement(QStringLiteral(
            "INSERT INTO dm_threads (is_group, name, user_low, user_high, created_at, last_activity) "
            "VALUES (0, '', ?, ?, ?, ?)"));
        thread.bind(low).bind(high).bind(now).bind(now).exec();
        const qint64 id = thread.lastInsertId();
        // Both users become members at once, so the thread is in the peer's list even before a
        // first message.
        addMembers(id, {caller, peer.id}, now);
        return id;
    });
}

// Adds one row per id, all with the same join time, and relies on its callers to run it inside
// their write. The ids must be distinct: open passes two different users and createGroup has
// already dropped repeats.
void DirectMessages::addMembers(qint64 threadId, const QList<qint64> &members, qint64 now)
{
    for (const qint64 member : members)
        m_db.statement(QStringLiteral("INSERT INTO dm_members (thread_id, user_id, joined_at) VALUES (?, ?, ?)"))
            .bind(threadId)
            .bind(member)
            .bind(now)
            .exec();
}

qint64 DirectMessages::createGroup(qint64 caller, const QString &name, const QStringList &usernames)
{
    const QString title = typedText(name, maxGroupNameCharacters,
                                    QStringLiteral("Il gruppo ha bisogno di un nome."),
                                    QStringLiteral("Il nome del gruppo supera i %1 caratteri."));

    return m_db.write([&] {
        // The caller may list themselves or someone twice; what counts is who else is in it.
        QList<qint64> others;
        // Starting with the caller in the set makes their own name count as a repeat, and
        // comparing ids rather than names settles the rest. If ann lists ann, bob and bob, only
        // bob remains; that is one other member where two are needed, so the group is refused.
        QSet<qint64> seen{caller};
        for (const QString &username : usernames) {
            const UserRef user = userNamed(m_db, username);
            if (seen.contains(user.id))
                continue;
            // Only blocks between the caller and each invited user count; two invited users who
            // blocked each other can still end up in the same group.
            if (blockedEitherWay(m_db, caller, user.id))
                throw ApiError::forbidden(
                    QStringLiteral("Non puoi aggiungere %1 al gruppo.").arg(user.username));
            seen.insert(user.id);
            others.append(user.id);
        }
        if (others.size() < minOtherGroupMembers)
            throw ApiError::badRequest(
                QStringLiteral("Un gruppo ha bisogno di almeno %1 altri partecipanti.")
                    .arg(minOtherGroupMembers));

        const qint64 now = m_clock();
        // A group stores no user pair, and open searches only threads with is_group = 0, so the
        // same people can share several groups.
        SqlStatement thread = m_db.statement(QStringLiteral(
            "INSERT INTO dm_threads (is_group, name, created_at, last_activity) VALUES (1, ?, ?, ?)"));
        thread.bind(title).bind(now).bind(now).exec();
        const qint64 id = thread.lastInsertId();
        // The caller is added only after the size check, which must count the others alone.
        others.prepend(caller);
        addMembers(id, others, now);
        return id;
    });
}

void DirectMessages::leave(qint64 caller, qint64 threadId)
{
    m_db.write([&] {
        // Since former members are refused here, leaving twice is a 403 and does not overwrite the
        // first left_at. The row is kept rather than deleted because threadsOf still names a
        // one-to-one peer who left, and send and open restore membership by clearing left_at on
        // that row.
        memberThread(caller, threadId);
        m_db.statement(QStringLiteral(
                           "UPDATE dm_members SET left_at = ? WHERE thread_id = ? AND user_id = ?"))
            .bind(m_clock())
            .bind(threadId)
            .bind(caller)
            .exec();
    });
}
