/*
 * Works out what a caller may do in a server from a single query, and turns a missing server or a
 * missing right into an ApiError. ofModerator builds on ofMember, while holdsAdminRole asks about
 * another user and leaves the decision to its caller.
 */
#include "store/server_access.h"

#include "db/database.h"
#include "http/api_error.h"

ServerAccess ServerAccess::ofMember(const Database &db, qint64 caller, qint64 serverId)
{
    // One statement answers all three questions, as this runs before every server request.
    SqlStatement query = db.statement(QStringLiteral(
        "SELECT s.owner_id, "
        "       EXISTS (SELECT 1 FROM server_members WHERE server_id = s.id AND user_id = ?), "
        "       EXISTS (SELECT 1 FROM member_roles mr JOIN server_roles r ON r.id = mr.role_id "
        "               WHERE mr.server_id = s.id AND mr.user_id = ? AND r.is_admin = 1) "
        "FROM servers s WHERE s.id = ?"));
    // The caller is bound twice, once for the membership test and once for the admin-role test;
    // the server id comes last.
    query.bind(caller).bind(caller).bind(serverId).exec();
    // No row means no such server, so 404 is settled before membership; a non-member still gets a
    // row, with 0 in column 1.
    if (!query.next())
        throw ApiError::notFound(QStringLiteral("Server non trovato."));
    if (!query.value(1).toBool())
        throw ApiError::forbidden(QStringLiteral("Non fai parte di questo server."));
    ServerAccess access;
    access.serverId = serverId;
    access.ownerId = query.value(0).toLongLong();
    access.isOwner = access.ownerId == caller;
    access.isAdmin = query.value(2).toBool();
    return access;
}

ServerAccess ServerAccess::ofModerator(const Database &db, qint64 caller, qint64 serverId)
{
    const ServerAccess access = ofMember(db, caller, serverId);
    if (!access.moderates())
        throw ApiError::forbidden(
            QStringLiteral("Solo il proprietario e gli amministratori possono farlo."));
    return access;
}

bool ServerAccess::holdsAdminRole(const Database &db, qint64 serverId, qint64 userId)
{
    SqlStatement query = db.statement(QStringLiteral(
        "SELECT 1 FROM member_roles mr JOIN server_roles r ON r.id = mr.role_id "
        "WHERE mr.server_id = ? AND mr.user_id = ? AND r.is_admin = 1"));
    query.bind(serverId).bind(userId).exec();
    return query.next();
}
