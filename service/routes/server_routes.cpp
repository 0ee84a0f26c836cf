#include "routes/server_routes.h"

#include "http/router.h"
#include "store/server_members.h"
#include "store/servers.h"

namespace {

QJsonObject serverId(qint64 id)
{
    return {{QStringLiteral("server_id"), id}};
}

QJsonObject done()
{
    return {{QStringLiteral("ok"), true}};
}

} // namespace

void addServerRoutes(Router &router, Servers &servers, ServerMembers &members)
{
    using Access = Router::Access;

    router.get(QStringLiteral("servers"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("servers"), servers.serversOf(call.caller())}});
    });

    router.post(QStringLiteral("servers"), Access::SignedIn, [&](ApiCall &call) {
        const QString name = call.json().text(QStringLiteral("name"));
        return ApiReply::created(serverId(servers.create(call.caller(), name)));
    });

    router.get(QStringLiteral("servers/{id}"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok(servers.detail(call.caller(), call.id(0)));
    });

    // Leaving and making an invite are sent without a body: the path says it all.
    router.post(QStringLiteral("servers/{id}/leave"), Access::SignedIn, [&](ApiCall &call) {
        servers.leave(call.caller(), call.id(0));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("servers/{id}/invites"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::created(
            {{QStringLiteral("code"), servers.createInvite(call.caller(), call.id(0))}});
    });

    router.post(QStringLiteral("invites/join"), Access::SignedIn, [&](ApiCall &call) {
        const QString code = call.json().text(QStringLiteral("code"));
        return ApiReply::ok(serverId(servers.join(call.caller(), code)));
    });

    router.get(QStringLiteral("servers/{id}/members"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("members"), members.members(call.caller(), call.id(0))}});
    });

    router.get(QStringLiteral("servers/{id}/roles"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("roles"), members.roles(call.caller(), call.id(0))}});
    });

    router.post(QStringLiteral("servers/{id}/roles/assign"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        members.assignRole(call.caller(), call.id(0), body.integer(QStringLiteral("role_id")),
                           body.integer(QStringLiteral("user_id")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("servers/{id}/kick"), Access::SignedIn, [&](ApiCall &call) {
        members.kick(call.caller(), call.id(0), call.json().integer(QStringLiteral("user_id")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("servers/{id}/ban"), Access::SignedIn, [&](ApiCall &call) {
        members.ban(call.caller(), call.id(0), call.json().integer(QStringLiteral("user_id")));
        return ApiReply::ok(done());
    });
}
