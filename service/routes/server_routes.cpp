/*
 * Maps the server, invite, member and role paths onto two stores, for signed-in callers. Servers
 * covers the servers themselves, with leaving, inviting and joining; ServerMembers covers the
 * lists of members and roles, role assignment, kicking and banning. The handlers compare no rights
 * themselves: they pass the caller as the first argument of each store call, and a route added
 * here should do the same.
 */
#include "routes/server_routes.h"

#include "routes/signed_in_routes.h"
#include "store/server_members.h"
#include "store/servers.h"

namespace {

QJsonObject serverId(qint64 id)
{
    return {{QStringLiteral("server_id"), id}};
}

} // namespace

void addServerRoutes(Router &router, Servers &servers, ServerMembers &members)
{
    SignedInRoutes routes(router);

    routes.get(QStringLiteral("servers"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("servers"), servers.serversOf(call.caller())}});
    });

    routes.post(QStringLiteral("servers"), [&](ApiCall &call) {
        const QString name = call.json().text(QStringLiteral("name"));
        return ApiReply::created(serverId(servers.create(call.caller(), name)));
    });

    routes.get(QStringLiteral("servers/{id}"), [&](ApiCall &call) {
        // The store's object is the whole answer here, while the lists are wrapped under a key of
        // their own.
        return ApiReply::ok(servers.detail(call.caller(), call.id(0)));
    });

    // Leaving and making an invite are sent without a body: the path says it all.
    routes.command(QStringLiteral("servers/{id}/leave"),
                   [&](ApiCall &call) { servers.leave(call.caller(), call.id(0)); });

    routes.post(QStringLiteral("servers/{id}/invites"), [&](ApiCall &call) {
        return ApiReply::created(
            {{QStringLiteral("code"), servers.createInvite(call.caller(), call.id(0))}});
    });

    routes.post(QStringLiteral("invites/join"), [&](ApiCall &call) {
        // The path names no server: the code alone leads to one, and the id that join() returns
        // tells the client which it was.
        const QString code = call.json().text(QStringLiteral("code"));
        return ApiReply::ok(serverId(servers.join(call.caller(), code)));
    });

    routes.get(QStringLiteral("servers/{id}/members"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("members"), members.members(call.caller(), call.id(0))}});
    });

    routes.get(QStringLiteral("servers/{id}/roles"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("roles"), members.roles(call.caller(), call.id(0))}});
    });

    routes.command(QStringLiteral("servers/{id}/roles/assign"), [&](ApiCall &call) {
        const JsonBody body = call.json();
        // Three integers follow the caller: the server from the path, then the role, then the
        // user. Swapping the last two would still compile, so keep the order in step with
        // assignRole().
        members.assignRole(call.caller(), call.id(0), body.integer(QStringLiteral("role_id")),
                           body.integer(QStringLiteral("user_id")));
    });

    routes.command(QStringLiteral("servers/{id}/kick"), [&](ApiCall &call) {
        members.kick(call.caller(), call.id(0), call.json().integer(QStringLiteral("user_id")));
    });

    routes.command(QStringLiteral("servers/{id}/ban"), [&](ApiCall &call) {
        members.ban(call.caller(), call.id(0), call.json().integer(QStringLiteral("user_id")));
    });
}
