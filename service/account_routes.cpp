/*
 * Registers the register, login, current-account and logout endpoints on the router. The handlers
 * read the call, let the stores do the work and shape the reply; a refusal travels as an ApiError,
 * which the server turns into a response. Handlers keep references to both stores, so these must
 * outlive the router's use of them.
 */
#include "account_routes.h"

#include <QDateTime>
#include <QJsonObject>

#include "accounts.h"
#include "api_error.h"
#include "router.h"
#include "sessions.h"

namespace {

QJsonObject signedIn(Sessions &sessions, const Account &account)
{
    return {{QStringLiteral("token"), QString::fromLatin1(sessions.issue(account.id))},
            {QStringLiteral("user"), account.toJson()}};
}

} // namespace

void addAccountRoutes(Router &router, Accounts &accounts, Sessions &sessions)
{
    using Access = Router::Access;

    router.post(QStringLiteral("auth/register"), Access::Public, [&](ApiCall &call) {
        const JsonBody body = call.json();
        const Account account = accounts.create(
            body.text(QStringLiteral("username")), body.text(QStringLiteral("email")),
            body.text(QStringLiteral("password")), QDateTime::currentSecsSinceEpoch());
        return ApiReply::created(signedIn(sessions, account));
    });

    router.post(QStringLiteral("auth/login"), Access::Public, [&](ApiCall &call) {
        const JsonBody body = call.json();
        const Account account = accounts.authenticate(body.text(QStringLiteral("email")),
                                                      body.text(QStringLiteral("password")));
        return ApiReply::ok(signedIn(sessions, account));
    });

    router.get(QStringLiteral("auth/me"), Access::SignedIn, [&](ApiCall &call) {
        const std::optional<Account> account = accounts.byId(call.caller());
        // A session can name an id for which byId finds no row; that ends as a 401, not as a reply
        // without a user.
        if (!account)
            throw ApiError::unauthorized(QStringLiteral("Account non trovato."));
        return ApiReply::ok({{QStringLiteral("user"), account->toJson()}});
    });

    router.post(QStringLiteral("auth/logout"), Access::SignedIn, [&](ApiCall &call) {
        // The server filled in bearerToken while admitting this call, so the token handed over is
        // the one the request signed in with.
        sessions.revoke(call.bearerToken);
        return ApiReply::ok({{QStringLiteral("ok"), true}});
    });
}
