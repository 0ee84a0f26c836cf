#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

#include "http/api_call.h"
#include "http/api_reply.h"

// Maps a method and a route path to its handler. Patterns are slash-separated literals and
// "{id}" segments, which match a decimal integer and hand it to the handler in ApiCall::ids.
class Router
{
public:
    enum class Access { Public, SignedIn };
    using Handler = std::function<ApiReply(ApiCall &)>;
    // How a route that answers later gives its answer, once, on the thread that serves
    // requests: with the work that makes it, whose exceptions become refusals exactly as a
    // Handler's would.
    using Finish = std::function<void(const std::function<ApiReply()> &)>;
    // A route whose answer waits for slow work elsewhere (password hashing): it starts that
    // work and returns at once; the work ends by calling Finish.
    using DeferredHandler = std::function<void(ApiCall &, Finish)>;

    struct Route
    {
        QByteArray method; // "GET", "POST"
        QStringList segments;
        Access access;
        Handler handler;          // one of these two is set
        DeferredHandler deferred;
    };

    struct Found
    {
        const Route *route;
        QList<qint64> ids;
    };
    struct MethodNotAllowed
    {
        QByteArrayList allowed;
    };
    struct NotFound
    {
    };
    using Match = std::variant<Found, MethodNotAllowed, NotFound>;

    void add(QByteArray method, const QString &pattern, Access access, Handler handler);
    void get(const QString &pattern, Access access, Handler handler)
    {
        add("GET", pattern, access, std::move(handler));
    }
    void post(const QString &pattern, Access access, Handler handler)
    {
        add("POST", pattern, access, std::move(handler));
    }

    void postDeferred(const QString &pattern, Access access, DeferredHandler handler);

    Match match(const QByteArray &method, const QString &path) const;

private:
    QList<Route> m_routes;
};
