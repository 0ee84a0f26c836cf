#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

#include "http/json_body.h"
#include "http/route_target.h"

// One request as a handler sees it, after routing and authentication.
struct ApiCall
{
    RouteTarget target;
    QList<qint64> ids; // the integer path parameters, in the order the pattern names them
    QByteArray body;
    std::optional<qint64> userId; // set on every route that requires a signed-in caller
    QByteArray bearerToken;       // as sent; only logout needs it again

    qint64 id(qsizetype index) const { return ids.at(index); }
    qint64 caller() const { return *userId; }
    JsonBody json() const { return JsonBody::parse(body); }
};
