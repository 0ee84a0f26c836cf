#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

#include "api_call.h"
#include "api_reply.h"

// Maps a method and a route path to its handler. Patterns are slash-separated literals and
// "{id}" segments, which match a decimal integer and hand it to the handler in ApiCall::ids.
class Router
{
public:
    enum class Access { Public, SignedIn };
    using Handler = std::function<ApiReply(ApiCall &)>;

    struct Route
    {
        QByteArray method; // "GET", "POST"
        QStringList segments;
        Access access;
        Handler handler;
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

    Match match(const QByteArray &method, const QString &path) const;

private:
    QList<Route> m_routes;
};
