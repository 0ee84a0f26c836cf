/*
 * Answers HTTP requests by reading the route target, matching it, checking the session where the
 * route wants one and running the handler. These steps produce an Outcome, and a single place at
 * the end writes it as JSON. Handlers refuse by throwing ApiError, whose status and text reach the
 * client; other standard exceptions are logged and answered with a generic 500. A new check
 * belongs among the early returns, before the handler runs.
 */
#include "api_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>

#include "api_error.h"
#include "presence.h"
#include "router.h"
#include "sessions.h"
#include "sql_statement.h"

namespace {

const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");

// Yields {"error":{"message":"..."}}, the one shape shared by refusals here.
QByteArray errorBody(const QString &message)
{
    const QJsonObject body{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Header names compare without regard to case, and the first match wins. An absent header and an
// empty one both come back empty.
QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray bearerToken(const QHttpServerRequest &request)
{
    const QByteArray value = header(request, "Authorization").trimmed();
    constexpr QByteArrayView scheme = "Bearer ";
    // The size test comes first because first() requires that many bytes. "bearer abc" gives
    // "abc"; a bare "Bearer", or another scheme such as "Basic", gives an empty token, which
    // handleRequest treats as not signed in.
    if (value.size() <= scheme.size()
        || QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return value.mid(scheme.size()).trimmed();
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    // Methods without a case share one word, so they match no route unless one is registered under
    // "OTHER", and normally end as 405 or 404.
    default: return "OTHER";
    }
}

// What a request comes to before anything is written, so that early returns and handler replies
// are sent the same way.
struct Outcome
{
    int status;
    QByteArray body;
    QByteArray allow; // only for 405
};

Outcome refusal(int status, const QString &message)
{
    return {status, errorBody(message), {}};
}

} // namespace

ApiServer::ApiServer(const Router &router, Sessions &sessions, Presence &presence,
                     QObject *parent)
    : QAbstractHttpServer(parent), m_router(router), m_sessions(sessions), m_presence(presence)
{
}

bool ApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Run on the spot: a return inside only leaves the lambda, and the response is still written
    // below.
    const auto outcome = [&]() -> Outcome {
        const std::optional<RouteTarget> target = RouteTarget::fromUrl(request.url());
        if (!target)
            return refusal(404, QStringLiteral("Risorsa non trovata."));
        // A body of exactly 1048576 bytes passes, one more is refused. This precedes routing, so
        // an oversized request to an unknown path gets 413, not 404.
        if (request.body().size() > maxBodyBytes)
            return refusal(413, QStringLiteral("La richiesta è troppo grande."));

        const Router::Match match = m_router.match(methodName(request.method()), target->path);
        if (std::holds_alternative<Router::NotFound>(match))
            return refusal(404, QStringLiteral("Risorsa non trovata."));
        if (const auto *wrong = std::get_if<Router::MethodNotAllowed>(&match)) {
            Outcome out = refusal(405, QStringLiteral("Metodo non consentito."));
            out.allow = wrong->allowed.join(", ");
            return out;
        }

        // The other two alternatives have returned by now, so this get cannot throw.
        const auto &found = std::get<Router::Found>(match);
        // The user id and token start empty and stay so on Public routes, even if the client sent
        // an Authorization header.
        ApiCall call{*target, found.ids, request.body(), std::nullopt, {}};
        try {
            if (found.route->access == Router::Access::SignedIn) {
                call.bearerToken = bearerToken(request);
                if (call.bearerToken.isEmpty())
                    return refusal(401, QStringLiteral("Accesso richiesto: effettua il login."));
                // No user for the token means 401. Presence is touched only past this point, so a
                // bad token never marks anyone active, but before the handler, so a call the
                // handler refuses still counts.
                call.userId = m_sessions.userFor(call.bearerToken);
                if (!call.userId)
                    return refusal(401, QStringLiteral(
                                            "Sessione scaduta o non valida: effettua di nuovo il login."));
                m_presence.touch(*call.userId);
            }
            const ApiReply reply = found.route->handler(call);
            // The body is built inside the try, so an exception while serialising it also becomes
            // an error response.
            return {reply.status, reply.bytes(), {}};
        } catch (const ApiError &error) {
            return refusal(error.status(), error.message());
        } catch (const DatabaseError &error) {
            // The details go to the log only; control then falls out of the catch to the 500
            // below.
            qWarning("murvo-service: %s", error.what());
        } catch (const std::exception &error) {
            qWarning("murvo-service: %s while serving %s", error.what(),
                     qPrintable(target->path));
        }
        return refusal(500, QStringLiteral("Errore interno del server. Riprova più tardi."));
    }();

    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(outcome.status);
    // Only the 405 branch fills allow, for example with "GET, POST"; other answers go out without
    // the header.
    if (outcome.allow.isEmpty())
        responder.write(outcome.body, {{"Content-Type", jsonType}, {"Cache-Control", "no-store"}},
                        status);
    else
        responder.write(outcome.body,
                        {{"Content-Type", jsonType},
                         {"Cache-Control", "no-store"},
                         {"Allow", outcome.allow}},
                        status);
    // True tells the base class that the request was handled, so it does not go on to
    // missingHandler.
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest answers everything; this is only here because the base class asks for it.
    makeResponder(request, socket)
        .write(errorBody(QStringLiteral("Risorsa non trovata.")), {{"Content-Type", jsonType}},
               QHttpServerResponder::StatusCode::NotFound);
}
