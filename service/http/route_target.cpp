#include "http/route_target.h"

namespace {

const QString apiPrefix = QStringLiteral("/api/v1/");
const QString scriptPath = QStringLiteral("/api/v1/index.php");

RouteTarget split(const QString &route)
{
    const qsizetype mark = route.indexOf(u'?');
    if (mark < 0)
        return {route, {}};
    return {route.left(mark), QUrlQuery(route.mid(mark + 1))};
}

// The text after "r=" up to the end of the query: the route and everything it carries.
// Percent escapes are undone once, here, for the whole route.
std::optional<QString> routeParameter(const QString &encodedQuery)
{
    qsizetype start = -1;
    if (encodedQuery.startsWith(QLatin1String("r=")))
        start = 2;
    else if (const qsizetype at = encodedQuery.indexOf(QLatin1String("&r=")); at >= 0)
        start = at + 3;
    if (start < 0)
        return std::nullopt;
    return QUrl::fromPercentEncoding(encodedQuery.mid(start).toUtf8());
}

} // namespace

std::optional<RouteTarget> RouteTarget::fromRequestTarget(const QByteArray &target)
{
    // Path and query are set from the raw text, each in tolerant mode, so that a stray "%"
    // or a byte outside ASCII is kept as sent instead of making the whole URL invalid.
    QUrl url;
    const qsizetype mark = target.indexOf('?');
    url.setPath(QString::fromLatin1(mark < 0 ? target : target.left(mark)), QUrl::TolerantMode);
    if (mark >= 0)
        url.setQuery(QString::fromLatin1(target.mid(mark + 1)), QUrl::TolerantMode);
    return fromUrl(url);
}

std::optional<RouteTarget> RouteTarget::fromUrl(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == scriptPath) {
        const std::optional<QString> route = routeParameter(url.query(QUrl::FullyEncoded));
        if (!route)
            return std::nullopt;
        return split(*route);
    }
    if (!path.startsWith(apiPrefix))
        return std::nullopt;
    RouteTarget target{path.mid(apiPrefix.size()), {}};
    if (url.hasQuery())
        target.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    return target;
}
