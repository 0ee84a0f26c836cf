/*
 * Maps the friends paths onto the Friends store, for signed-in callers. Lists go out as JSON, and
 * changes take their target from the JSON body: a username when sending a request or blocking, a
 * user_id when removing or unblocking, a request_id when answering or cancelling a request. The
 * commands answer the same ok object whatever the store did, unless something throws first.
 */
#include "routes/friend_routes.h"

#include "http/api_error.h"
#include "routes/signed_in_routes.h"
#include "store/friends.h"

void addFriendRoutes(Router &router, Friends &friends)
{
    SignedInRoutes routes(router);

    routes.get(QStringLiteral("friends"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("friends"), friends.friendsOf(call.caller())}});
    });

    routes.get(QStringLiteral("friends/requests"), [&](ApiCall &call) {
        return ApiReply::ok(friends.requestsOf(call.caller()));
    });

    routes.post(QStringLiteral("friends/requests"), [&](ApiCall &call) {
        const QString username = call.json().text(QStringLiteral("username"));
        const Friends::RequestOutcome outcome = friends.sendRequest(call.caller(), username);
        // Sending a request can end in a friendship at once. Any outcome other than Friends is
        // reported as pending, so a value added to the enum would reach the client as pending
        // until it is handled here.
        const bool befriended = outcome == Friends::RequestOutcome::Friends;
        return ApiReply::ok({{QStringLiteral("ok"), true},
                             {QStringLiteral("status"),
                              befriended ? QStringLiteral("friends") : QStringLiteral("pending")}});
    });

    routes.command(QStringLiteral("friends/respond"), [&](ApiCall &call) {
        const JsonBody body = call.json();
        const qint64 requestId = body.integer(QStringLiteral("request_id"));
        const QString action = body.text(QStringLiteral("action"));
        // Tested before the store is called, because the call below only compares with "accept":
        // without this test a misspelt "acept" would be passed on as false, the same as a decline.
        if (action != QLatin1String("accept") && action != QLatin1String("decline"))
            throw ApiError::badRequest(
                QStringLiteral("L'azione deve essere \"accept\" oppure \"decline\"."));
        friends.respond(call.caller(), requestId, action == QLatin1String("accept"));
    });

    routes.command(QStringLiteral("friends/cancel"), [&](ApiCall &call) {
        friends.cancel(call.caller(), call.json().integer(QStringLiteral("request_id")));
    });

    routes.command(QStringLiteral("friends/remove"), [&](ApiCall &call) {
        friends.remove(call.caller(), call.json().integer(QStringLiteral("user_id")));
    });

    routes.command(QStringLiteral("friends/block"), [&](ApiCall &call) {
        friends.block(call.caller(), call.json().text(QStringLiteral("username")));
    });

    routes.command(QStringLiteral("friends/unblock"), [&](ApiCall &call) {
        friends.unblock(call.caller(), call.json().integer(QStringLiteral("user_id")));
    });

    routes.get(QStringLiteral("friends/blocked"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("blocked"), friends.blockedBy(call.caller())}});
    });
}
