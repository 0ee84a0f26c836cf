/*
 * Takes a request through target parsing, route matching, the session check and the handler, and
 * hands the resulting answer to respond. Requests without a matching route are refused before a
 * handler or the session store is involved. The rest runs inside guarded, which turns exceptions
 * into refusals, and an empty result from it means that a deferred route will answer through its
 * own callback.
 */
#include "http/api_server.h"

#include <optional>

#include "db/sql_statement.h"
#include "http/api_error.h"
#include "http/router.h"
#include "store/presence.h"
#include "store/sessions.h"

namespace {

// Gives an empty token when the header is missing, names another scheme or has nothing after it.
// The scheme is compared without regard to case, so "bearer abc" yields "abc". The size test comes
// first because first() needs at least that many bytes.
QByteArray bearerToken(const HttpRequest &request)
{
    const QByteArray value = request.authorization.trimmed();
    constexpr QByteArrayView scheme = "Bearer ";
    if (value.size() <= scheme.size()
        || QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return value.mid(scheme.size()).trimmed();
}

// Runs what makes an answer; whatever it throws becomes a refusal instead.
template<class Work>
std::optional<HttpAnswer> guarded(const QString &path, Work &&work)
{
    try {
        return work();
    } catch (const ApiError &error) {
        HttpAnswer refusal = HttpAnswer::refusal(error.status(), error.message());
        // A 503 is treated as temporary, so the client is told to try again in two seconds.
        if (error.status() == 503)
            refusal.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "2"));
        return refusal;
    } catch (const DatabaseError &error) {
        qWarning("murvo-service: %s", error.what());
    } catch (const std::exception &error) {
        qWarning("murvo-service: %s while serving %s", error.what(), qPrintable(path));
    }
    // Both logged cases end here: the details stay in the log and the caller gets a general
    // message.
    return HttpAnswer::refusal(500, QStringLiteral("Errore interno del server. Riprova più tardi."));
}

HttpAnswer answerOf(const ApiReply &reply)
{
    return {reply.status, reply.bytes(), {}};
}

} // namespace

ApiServer::ApiServer(const Router &router, Sessions &sessions, Presence &presence,
                     QObject *parent)
    : QObject(parent), m_router(router), m_sessions(sessions), m_presence(presence)
{
}

void ApiServer::serve(const HttpRequest &request, const HttpFront::Respond &respond)
{
    const std::optional<RouteTarget> target = RouteTarget::fromRequestTarget(request.target);
    if (!target) {
        respond(HttpAnswer::refusal(404, QStringLiteral("Risorsa non trovata.")));
        return;
    }
    const Router::Match match = m_router.match(request.method, target->path);
    if (std::holds_alternative<Router::NotFound>(match)) {
        respond(HttpAnswer::refusal(404, QStringLiteral("Risorsa non trovata.")));
        return;
    }
    if (const auto *wrong = std::get_if<Router::MethodNotAllowed>(&match)) {
        HttpAnswer refusal = HttpAnswer::refusal(405, QStringLiteral("Metodo non consentito."));
        // A 405 has to name the methods that the path does accept.
        refusal.headers.append(std::pair<QByteArray, QByteArray>("Allow", wrong->allowed.join(", ")));
        respond(refusal);
        return;
    }

    const auto &found = std::get<Router::Found>(match);
    const QString path = target->path;
    ApiCall call{*target, found.ids, request.body, std::nullopt, {}};
    const std::optional<HttpAnswer> answer = guarded(path, [&]() -> std::optional<HttpAnswer> {
        // The user id is set before the handler runs, because ApiCall::caller() dereferences it
        // unchecked.
        if (found.route->access == Router::Access::SignedIn) {
            call.bearerToken = bearerToken(request);
            if (call.bearerToken.isEmpty())
                return HttpAnswer::refusal(401, QStringLiteral("Accesso richiesto: effettua il login."));
            call.userId = m_sessions.userFor(call.bearerToken);
            if (!call.userId)
                return HttpAnswer::refusal(401, QStringLiteral(
                                                    "Sessione scaduta o non valida: effettua di nuovo il login."));
            // Presence is touched only once the token has led to a user, so a refused call does
            // not count as activity.
            m_presence.touch(*call.userId);
        }
        if (found.route->handler)
            return answerOf(found.route->handler(call));
        // The callback may run after serve has returned, hence the copies of path and respond. It
        // needs its own guarded, since the outer one no longer covers work done later.
        // Dereferencing the result is fine here: this work yields an answer or throws, and a throw
        // becomes a refusal.
        found.route->deferred(call, [path, respond](const std::function<ApiReply()> &work) {
            respond(*guarded(path, [&] { return std::optional(answerOf(work())); }));
        });
        return std::nullopt;
    });
    if (answer)
        respond(*answer);
}
