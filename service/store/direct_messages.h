#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "clock.h"

class Database;
class Presence;
struct MessagePage;

// Direct-message threads, one to one or in groups, and their messages. Every operation takes
// the caller first and decides from the stored membership what that caller may see or do;
// refusals are ApiErrors (404 for a thread or message that does not exist, 403 for one the
// caller has no part in).
class DirectMessages
{
public:
    static constexpr qsizetype maxGroupNameCharacters = 100;
    static constexpr qsizetype minOtherGroupMembers = 2;

    DirectMessages(Database &db, const Presence &presence, Clock clock = systemClock())
        : m_db(db), m_presence(presence), m_clock(std::move(clock))
    {
    }

    // The caller's threads, most recently active first: id, is_group, name, peers, preview.
    QJsonArray threadsOf(qint64 caller) const;
    // One page of a thread's messages, oldest first.
    QJsonArray messages(qint64 caller, qint64 threadId, const MessagePage &page) const;
    // The stored message as the readers will see it.
    QJsonObject send(qint64 caller, qint64 threadId, const QString &body);
    void deleteMessage(qint64 caller, qint64 threadId, qint64 messageId);

    // The one-to-one thread with that user, made on first use; the caller gets it back in
    // their list even after leaving it.
    qint64 open(qint64 caller, const QString &username);
    qint64 createGroup(qint64 caller, const QString &name, const QStringList &usernames);
    void leave(qint64 caller, qint64 threadId);

private:
    struct Thread
    {
        bool isGroup = false;
        qint64 peer = 0; // the other user of a one-to-one thread
    };
    // The thread, when the caller is one of its current members.
    Thread memberThread(qint64 caller, qint64 threadId) const;
    void addMembers(qint64 threadId, const QList<qint64> &members, qint64 now);

    Database &m_db;
    const Presence &m_presence;
    Clock m_clock;
};
