#pragma once

#include <QJsonArray>

#include "clock.h"

class Database;
class Presence;

// Who is in a server, with which roles, and the moderators' actions on them. Members read;
// the owner and Admins give roles, kick and ban. Nobody acts on the owner, and only the
// owner acts on an Admin, so moderators cannot throw each other out.
class ServerMembers
{
public:
    ServerMembers(Database &db, const Presence &presence, Clock clock = systemClock())
        : m_db(db), m_presence(presence), m_clock(std::move(clock))
    {
    }

    // id, username, online, roles: the names of the roles held beyond the everyone role,
    // joined by ", " in role order (empty when none). Sorted by username.
    QJsonArray members(qint64 caller, qint64 serverId) const;
    // id, name, is_everyone, in role order; the everyone role first.
    QJsonArray roles(qint64 caller, qint64 serverId) const;

    // Giving a role the member already holds is harmless.
    void assignRole(qint64 caller, qint64 serverId, qint64 roleId, qint64 userId);
    void kick(qint64 caller, qint64 serverId, qint64 userId);
    // Removes the member and keeps them from joining again by any invite.
    void ban(qint64 caller, qint64 serverId, qint64 userId);

private:
    enum class Action { Kick, Ban };
    // Checks that the caller may take the action on that member; throws otherwise.
    void checkTarget(qint64 caller, qint64 serverId, qint64 userId, Action action) const;
    void removeMember(qint64 serverId, qint64 userId);

    Database &m_db;
    const Presence &m_presence;
    Clock m_clock;
};
