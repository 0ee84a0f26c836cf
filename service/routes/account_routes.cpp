/*
 * Puts the four auth paths on the router and turns what the account and session stores return into
 * JSON. Registering and signing in go in three stages: the handler reads the fields and asks the
 * database, a worker does the slow password step, and a continuation takes the worker's result and
 * builds the reply with a newly issued token. The other two paths need a signed-in caller and
 * answer directly. The handlers hold the stores and the pool by reference, so these must live as
 * long as the routes are served.
 */
#include "routes/account_routes.h"

#include <QDateTime>
#include <QJsonObject>

#include "http/api_error.h"
#include "http/router.h"
#include "http/worker_pool.h"
#include "routes/signed_in_routes.h"
#include "store/accounts.h"
#include "store/secrets.h"
#include "store/sessions.h"

namespace {

QJsonObject signedIn(Sessions &sessions, const Account &account)
{
    return {{QStringLiteral("token"), QString::fromLatin1(sessions.issue(account.id))},
            {QStringLiteral("user"), account.toJson()}};
}

} // namespace

void addAccountRoutes(Router &router, Accounts &accounts, Sessions &sessions, WorkerPool &workers)
{
    using Access = Router::Access;

    // Hashing and checking passwords run on the workers; the rest (fields, the database,
    // the session) stays here.
    router.postDeferred(QStringLiteral("auth/register"), Access::Public, [&](ApiCall &call, Router::Finish finish) {
        const JsonBody body = call.json();
        const NewAccount account = accounts.checkNew(body.text(QStringLiteral("username")),
                                                     body.text(QStringLiteral("email")),
                                                     body.text(QStringLiteral("password")));
        // Copied out so that the worker's lambda holds only this string and touches neither the
        // request nor the stores.
        const QString password = account.password;
        workers.run<QString>([password] { return Secrets::hashPassword(password); }, std::move(finish),
                             [&accounts, &sessions, account](const QString &hash) {
                                 // insert() can still refuse with a conflict here, when another
                                 // registration took the name or address while the hash was being
                                 // computed.
                                 const Account made = accounts.insert(account, hash, QDateTime::currentSecsSinceEpoch());
                                 return ApiReply::created(signedIn(sessions, made));
                             });
    });

    router.postDeferred(QStringLiteral("auth/login"), Access::Public, [&](ApiCall &call, Router::Finish finish) {
        const JsonBody body = call.json();
        const QString password = body.text(QStringLiteral("password"));
        const std::optional<Credentials> stored = accounts.credentials(body.text(QStringLiteral("email")));
        // An unknown address leaves the hash empty, which sends the worker to the dummy check:
        // password work is done either way.
        const QString hash = stored ? stored->passwordHash : QString();
        workers.run<bool>(
            [password, hash] {
                if (hash.isEmpty()) {
                    Secrets::verifyAgainstDummy(password);
                    return false;
                }
                return Secrets::verifyPassword(password, hash);
            },
            std::move(finish),
            [&sessions, stored](bool matches) {
                // Both failures end in the same refusal, so the answer does not tell an unknown
                // address from a wrong password. Past this test stored is known to hold a value,
                // which the next line relies on.
                if (!stored || !matches)
                    throw Accounts::refusal();
                return ApiReply::ok(signedIn(sessions, stored->account));
            });
    });

    SignedInRoutes routes(router);

    routes.get(QStringLiteral("auth/me"), [&](ApiCall &call) {
        const std::optional<Account> account = accounts.byId(call.caller());
        if (!account)
            throw ApiError::unauthorized(QStringLiteral("Account non trovato."));
        return ApiReply::ok({{QStringLiteral("user"), account->toJson()}});
    });

    routes.command(QStringLiteral("auth/logout"), [&](ApiCall &call) { sessions.revoke(call.bearerToken); });
}
