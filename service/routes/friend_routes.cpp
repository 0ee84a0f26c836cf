#include "routes/friend_routes.h"

#include "http/api_error.h"
#include "http/router.h"
#include "store/friends.h"

namespace {

QJsonObject done()
{
    return {{QStringLiteral("ok"), true}};
}

} // namespace

void addFriendRoutes(Router &router, Friends &friends)
{
    using Access = Router::Access;

    router.get(QStringLiteral("friends"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("friends"), friends.friendsOf(call.caller())}});
    });

    router.get(QStringLiteral("friends/requests"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok(friends.requestsOf(call.caller()));
    });

    router.post(QStringLiteral("friends/requests"), Access::SignedIn, [&](ApiCall &call) {
        const QString username = call.json().text(QStringLiteral("username"));
        const Friends::RequestOutcome outcome = friends.sendRequest(call.caller(), username);
        const bool befriended = outcome == Friends::RequestOutcome::Friends;
        return ApiReply::ok({{QStringLiteral("ok"), true},
                             {QStringLiteral("status"),
                              befriended ? QStringLiteral("friends") : QStringLiteral("pending")}});
    });

    router.post(QStringLiteral("friends/respond"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        const qint64 requestId = body.integer(QStringLiteral("request_id"));
        const QString action = body.text(QStringLiteral("action"));
        if (action != QLatin1String("accept") && action != QLatin1String("decline"))
            throw ApiError::badRequest(
                QStringLiteral("L'azione deve essere \"accept\" oppure \"decline\"."));
        friends.respond(call.caller(), requestId, action == QLatin1String("accept"));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("friends/cancel"), Access::SignedIn, [&](ApiCall &call) {
        friends.cancel(call.caller(), call.json().integer(QStringLiteral("request_id")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("friends/remove"), Access::SignedIn, [&](ApiCall &call) {
        friends.remove(call.caller(), call.json().integer(QStringLiteral("user_id")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("friends/block"), Access::SignedIn, [&](ApiCall &call) {
        friends.block(call.caller(), call.json().text(QStringLiteral("username")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("friends/unblock"), Access::SignedIn, [&](ApiCall &call) {
        friends.unblock(call.caller(), call.json().integer(QStringLiteral("user_id")));
        return ApiReply::ok(done());
    });

    router.get(QStringLiteral("friends/blocked"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("blocked"), friends.blockedBy(call.caller())}});
    });
}
