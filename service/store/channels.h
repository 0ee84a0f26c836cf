#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "clock.h"

class Database;
struct MessagePage;

// A server's text channels and their messages. Only members read or write; only moderators
// make channels; a message may be deleted by its author alone.
class Channels
{
public:
    static constexpr qsizetype maxNameCharacters = 32;

    // Where a new channel goes. Requests make channels outside every category and without a
    // topic; the demo world places its own.
    struct Placement
    {
        std::optional<qint64> categoryId;
        QString topic;
    };

    Channels(Database &db, Clock clock = systemClock()) : m_db(db), m_clock(std::move(clock)) {}

    // Names are 1 to 32 of a-z, 0-9, "_" and "-" (400 otherwise) and unique in the server (409).
    qint64 create(qint64 caller, qint64 serverId, const QString &name, const Placement &placement = {});

    // One page of a channel's messages, oldest first.
    QJsonArray messages(qint64 caller, qint64 channelId, const MessagePage &page) const;
    // The stored message as the readers will see it.
    QJsonObject send(qint64 caller, qint64 channelId, const QString &body);
    void deleteMessage(qint64 caller, qint64 channelId, qint64 messageId);

private:
    // Throws 404 for an unknown channel and 403 unless the caller is a member of its server.
    void checkMember(qint64 caller, qint64 channelId) const;

    Database &m_db;
    Clock m_clock;
};
