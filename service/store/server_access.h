#pragma once

#include <QtGlobal>

class Database;

// What the caller may do in one server. Every server operation starts here, so a stranger
// learns no more than that the server exists (403) and an unknown id answers 404.
struct ServerAccess
{
    qint64 serverId = 0;
    qint64 ownerId = 0;
    bool isOwner = false;
    bool isAdmin = false; // holds a role that moderates

    // Creating channels, giving roles, kicking and banning.
    bool moderates() const { return isOwner || isAdmin; }

    // The caller's access as a member; ApiError 404 for no such server, 403 for a non-member.
    static ServerAccess ofMember(const Database &db, qint64 caller, qint64 serverId);
    // As ofMember, and 403 unless the caller moderates.
    static ServerAccess ofModerator(const Database &db, qint64 caller, qint64 serverId);

    // Whether the user holds a moderating role there (the owner aside).
    static bool holdsAdminRole(const Database &db, qint64 serverId, qint64 userId);
};
