#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

// The route a request names, whichever of the two address forms it came by:
//   /api/v1/dm/threads/7/messages?limit=50
//   /api/v1/index.php?r=dm/threads/7/messages?limit=50
// In the second form the route's own query follows "r=" verbatim, second question mark
// included, so the query string cannot be read as ordinary key=value pairs.
struct RouteTarget
{
    QString path;    // "dm/threads/7/messages", no leading or trailing slash
    QUrlQuery query; // the route's own query: limit, before, ...

    // Nothing when the URL is outside /api/v1 or the index.php form lacks r=.
    static std::optional<RouteTarget> fromUrl(const QUrl &url);
    // The same from a request line's target as the client sent it ("/api/v1/...?...", still
    // percent-encoded, any bytes): what the service answers by.
    static std::optional<RouteTarget> fromRequestTarget(const QByteArray &target);
};
