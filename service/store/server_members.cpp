/*
 * Lists a server's members and roles, and lets moderators give roles, kick and ban. Reads pass
 * through ServerAccess::ofMember first, changes through ofModerator. Kick and ban share
 * checkTarget for the rules and removeMember for the deletion, and ban then adds the row that
 * Servers::join looks for. Each change runs its checks inside the same write call as its
 * statements, so a failed check throws before anything is modified.
 */
#include "store/server_members.h"

#include <QHash>
#include <QJsonObject>

#include "db/database.h"
#include "http/api_error.h"
#include "store/presence.h"
#include "store/server_access.h"

namespace {

bool isMember(const Database &db, qint64 serverId, qint64 userId)
{
    SqlStatement query = db.statement(
        QStringLiteral("SELECT 1 FROM server_members WHERE server_id = ? AND user_id = ?"));
    query.bind(serverId).bind(userId).exec();
    return query.next();
}

ApiError memberNotFound()
{
    return ApiError::notFound(QStringLiteral("Membro non trovato."));
}

} // namespace

QJsonArray ServerMembers::members(qint64 caller, qint64 serverId) const
{
    // Called for its exceptions: a stranger or an unknown server id ends the request here, and the
    // returned access is not needed.
    ServerAccess::ofMember(m_db, caller, serverId);

    // One query fetches the roles of the whole server, grouped by user below, instead of one query
    // per member. Its ORDER BY fixes the order of the names in each joined string.
    SqlStatement roles = m_db.statement(QStringLiteral(
        "SELECT mr.user_id, r.name FROM member_roles mr JOIN server_roles r ON r.id = mr.role_id "
        "WHERE mr.server_id = ? AND r.is_everyone = 0 ORDER BY r.position, r.id"));
    roles.bind(serverId).exec();
    QHash<qint64, QStringList> rolesByUser;
    while (roles.next())
        rolesByUser[roles.value(0).toLongLong()].append(roles.value(1).toString());

    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT u.id, u.username, u.last_seen >= ? FROM server_members m "
        "JOIN users u ON u.id = m.user_id WHERE m.server_id = ? ORDER BY u.username"));
    query.bind(m_presence.onlineSince()).bind(serverId).exec();
    QJsonArray list;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        // value(id) gives an empty list for a member without extra roles, so "roles" becomes an
        // empty string. With roles Admin and Helper it reads "Admin, Helper".
        list.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("username"), query.value(1).toString()},
                                {QStringLiteral("online"), query.value(2).toInt() == 1 ? 1 : 0},
                                {QStringLiteral("roles"), rolesByUser.value(id).join(QStringLiteral(", "))}});
    }
    return list;
}

QJsonArray ServerMembers::roles(qint64 caller, qint64 serverId) const
{
    ServerAccess::ofMember(m_db, caller, serverId);
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT id, name, is_everyone FROM server_roles WHERE server_id = ? "
        "ORDER BY is_everyone DESC, position, id"));
    query.bind(serverId).exec();
    QJsonArray list;
    while (query.next())
        list.append(QJsonObject{{QStringLiteral("id"), query.value(0).toLongLong()},
                                {QStringLiteral("name"), query.value(1).toString()},
                                {QStringLiteral("is_everyone"), query.value(2).toInt()}});
    return list;
}

void ServerMembers::assignRole(qint64 caller, qint64 serverId, qint64 roleId, qint64 userId)
{
    m_db.write([&] {
        ServerAccess::ofModerator(m_db, caller, serverId);
        // Matching server_id as well makes a role of another server answer 404, so a moderator
        // cannot hand out roles from elsewhere.
        SqlStatement role = m_db.statement(
            QStringLiteral("SELECT is_everyone FROM server_roles WHERE id = ? AND server_id = ?"));
        role.bind(roleId).bind(serverId).exec();
        if (!role.next())
            throw ApiError::notFound(QStringLiteral("Ruolo non trovato."));
        // The everyone role is implied by membership and has no member_roles row, so giving it is
        // refused.
        if (role.value(0).toInt() == 1)
            throw ApiError::badRequest(QStringLiteral("Tutti i membri hanno già questo ruolo."));
        if (!isMember(m_db, serverId, userId))
            throw memberNotFound();
        // OR IGNORE skips a row that would break a uniqueness constraint instead of raising an
        // error.
        m_db.statement(QStringLiteral(
                           "INSERT OR IGNORE INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)"))
            .bind(serverId)
            .bind(userId)
            .bind(roleId)
            .exec();
    });
}

// The order of the checks decides the answer. An owner who targets themselves gets the 400 about
// acting on oneself, not the 403 that protects owners, and a user outside the server gets 404
// before any question of rank.
void ServerMembers::checkTarget(qint64 caller, qint64 serverId, qint64 userId, Action action) const
{
    const ServerAccess access = ServerAccess::ofModerator(m_db, caller, serverId);
    const bool kick = action == Action::Kick;
    if (userId == caller)
        throw ApiError::badRequest(kick ? QStringLiteral("Non puoi espellere te stesso: esci dal server.")
                                        : QStringLiteral("Non puoi bannare te stesso."));
    if (!isMember(m_db, serverId, userId))
        throw memberNotFound();
    if (userId == access.ownerId)
        throw ApiError::forbidden(kick ? QStringLiteral("Il proprietario del server non può essere espulso.")
                                       : QStringLiteral("Il proprietario del server non può essere bannato."));
    // An Admin acting on another Admin stops here with 403; the owner skips the lookup and may act
    // on either kind of member.
    if (!access.isOwner && ServerAccess::holdsAdminRole(m_db, serverId, userId))
        throw ApiError::forbidden(
            kick ? QStringLiteral("Solo il proprietario può espellere un amministratore.")
                 : QStringLiteral("Solo il proprietario può bannare un amministratore."));
}

// Checks nothing itself: callers run checkTarget first, within the same write.
void ServerMembers::removeMember(qint64 serverId, qint64 userId)
{
    // Their roles go with the membership (a cascade); their messages stay in the channels.
    m_db.statement(QStringLiteral("DELETE FROM server_members WHERE server_id = ? AND user_id = ?"))
        .bind(serverId)
        .bind(userId)
        .exec();
}

void ServerMembers::kick(qint64 caller, qint64 serverId, qint64 userId)
{
    m_db.write([&] {
        checkTarget(caller, serverId, userId, Action::Kick);
        removeMember(serverId, userId);
    });
}

// checkTarget requires current membership, so someone who has already left cannot be banned
// through here.
void ServerMembers::ban(qint64 caller, qint64 serverId, qint64 userId)
{
    m_db.write([&] {
        checkTarget(caller, serverId, userId, Action::Ban);
        removeMember(serverId, userId);
        m_db.statement(QStringLiteral(
                           "INSERT OR IGNORE INTO server_bans (server_id, user_id, banned_by, created_at) "
                           "VALUES (?, ?, ?, ?)"))
            .bind(serverId)
            .bind(userId)
            .bind(caller)
            .bind(m_clock())
            .exec();
    });
}
