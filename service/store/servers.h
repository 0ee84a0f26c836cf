#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "clock.h"

class Database;

// Community servers as a whole: making one, the caller's list, a server's channels and
// categories, invites, joining and leaving. Members, roles and moderation are ServerMembers;
// channel messages are Channels. Every operation takes the caller first and checks it through
// ServerAccess.
class Servers
{
public:
    static constexpr qsizetype maxNameCharacters = 100;
    static constexpr int inviteCodeLength = 10;

    Servers(Database &db, Clock clock = systemClock()) : m_db(db), m_clock(std::move(clock)) {}

    // The caller's servers in the order they joined them: id, name, owner_id.
    QJsonArray serversOf(qint64 caller) const;
    // A new server owned by the caller, who also holds its Admin role; it starts with the
    // everyone role and a "generale" channel in a "Canali testuali" category.
    qint64 create(qint64 caller, const QString &name);
    // {server, channels, categories}, each list in its display order.
    QJsonObject detail(qint64 caller, qint64 serverId) const;
    // The owner cannot leave (409): a server always has someone who may moderate it.
    void leave(qint64 caller, qint64 serverId);

    // A new random code that lets anyone not banned join; any member may make one.
    QString createInvite(qint64 caller, qint64 serverId);
    // The server the code opens. Joining again is harmless; a banned user is refused (403).
    qint64 join(qint64 caller, const QString &code);

    // A channel category at the end of the list; only moderators. No route makes categories
    // yet: the demo world uses it.
    qint64 addCategory(qint64 caller, qint64 serverId, const QString &name);

private:
    QString newInviteCode() const;

    Database &m_db;
    Clock m_clock;
};
