// Feeds arbitrary request targets through what the service answers by: the route target read
// from the raw target (both address forms, /api/v1/<route> and /api/v1/index.php?r=<route>),
// then the router's match over the service's route patterns. Checks that
// - a target under /api/v1/ without escapes names its path as written;
// - the router finds exactly what an independent reading of the patterns finds: the first
//   route of that method whose literals match and whose {id} segments are 1-18 ASCII digits,
//   with those numbers as ids; otherwise 405 with every method the path has, or 404;
// - whatever target was read comes back the same, path and every query parameter, when it is
//   written again in either address form: the client may send a route by either one.
//
// Input layout: byte 0 picks the method (bits 0-2) and how the rest is read (bits 3-4). With
// bit 4 clear the rest is the target as the network thread hands it over (still
// percent-encoded, any bytes). With bit 4 set, byte 1 picks a route of the table and the rest,
// split at "/", is written into its {id} segments, and bit 3 picks the address form it goes
// into: that way ids of every length and kind reach the router, which random bytes would
// seldom make.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "fuzz_check.h"
#include "http/route_target.h"
#include "http/router.h"

namespace {

// The service's routes (service/routes/*.cpp), and one with two ids, a shape the router
// serves that no route uses yet. The router is the same code for any table; this one has the
// shapes that matter: literals only, ids in the middle and at the end, one path under GET and
// POST, a literal where another route of the same length has an id.
const std::pair<const char *, const char *> routeTable[] = {
    {"POST", "auth/register"},
    {"POST", "auth/login"},
    {"GET", "auth/me"},
    {"POST", "auth/logout"},
    {"POST", "servers/{id}/channels"},
    {"GET", "channels/{id}/messages"},
    {"POST", "channels/{id}/messages"},
    {"POST", "channels/messages/delete"},
    {"GET", "dm/threads"},
    {"GET", "dm/threads/{id}/messages"},
    {"POST", "dm/threads/{id}/messages"},
    {"POST", "dm/messages/delete"},
    {"POST", "dm/open"},
    {"POST", "dm/groups"},
    {"POST", "dm/threads/{id}/leave"},
    {"GET", "friends"},
    {"GET", "friends/requests"},
    {"POST", "friends/requests"},
    {"POST", "friends/respond"},
    {"POST", "friends/cancel"},
    {"POST", "friends/remove"},
    {"POST", "friends/block"},
    {"POST", "friends/unblock"},
    {"GET", "friends/blocked"},
    {"GET", "servers"},
    {"POST", "servers"},
    {"GET", "servers/{id}"},
    {"POST", "servers/{id}/leave"},
    {"POST", "servers/{id}/invites"},
    {"POST", "invites/join"},
    {"GET", "servers/{id}/members"},
    {"GET", "servers/{id}/roles"},
    {"POST", "servers/{id}/roles/assign"},
    {"POST", "servers/{id}/kick"},
    {"POST", "servers/{id}/ban"},
    {"POST", "servers/{id}/roles/{id}"},
};

const QByteArray methods[] = {"GET", "POST", "PUT", "get", ""};

struct Expected
{
    QByteArray method;
    QString pattern;
    QRegularExpression shape;
};

QList<Expected> expectedRoutes()
{
    QList<Expected> list;
    for (const auto &[method, pattern] : routeTable) {
        QStringList parts;
        for (const QString &segment : QString::fromLatin1(pattern).split(u'/'))
            parts.append(segment == QLatin1String("{id}") ? QStringLiteral("([0-9]{1,18})")
                                                          : QRegularExpression::escape(segment));
        list.append({method, QString::fromLatin1(pattern),
                     QRegularExpression(QRegularExpression::anchoredPattern(parts.join(u'/')))});
    }
    return list;
}

const Router &router()
{
    static const Router table = [] {
        Router r;
        for (const auto &[method, pattern] : routeTable)
            r.add(method, QString::fromLatin1(pattern), Router::Access::SignedIn, [](ApiCall &) { return ApiReply{}; });
        return r;
    }();
    return table;
}

void checkMatch(const QByteArray &method, const QString &path)
{
    static const QList<Expected> expected = expectedRoutes();
    const Expected *found = nullptr;
    QList<qint64> ids;
    QByteArrayList allowed;
    for (const Expected &route : expected) {
        const QRegularExpressionMatch match = route.shape.match(path);
        if (!match.hasMatch())
            continue;
        if (route.method == method && !found) {
            found = &route;
            for (int i = 1; i <= match.lastCapturedIndex(); ++i)
                ids.append(match.captured(i).toLongLong());
        }
        if (!found)
            allowed.append(route.method);
    }

    const Router::Match match = router().match(method, path);
    if (found) {
        const auto *hit = std::get_if<Router::Found>(&match);
        fuzzCheck(hit, "the router missed a route", path);
        fuzzCheck(hit->route->method == method, "the router matched a route of another method", path);
        fuzzCheck(hit->route->segments.join(u'/') == found->pattern, "the router matched another route", path);
        fuzzCheck(hit->ids == ids, "the router read other ids", path);
    } else if (!allowed.isEmpty()) {
        const auto *wrong = std::get_if<Router::MethodNotAllowed>(&match);
        fuzzCheck(wrong, "a path with routes of other methods was not refused with 405", path);
        fuzzCheck(wrong->allowed == allowed, "the 405 names other methods", path);
    } else {
        fuzzCheck(std::holds_alternative<Router::NotFound>(match), "the router matched a path no route has", path);
    }
}

// The parameters a handler can ask for. An empty one ("&&", a leading "&") names nothing, and
// QUrlQuery::query() leaves it out when it writes the query again.
QList<std::pair<QString, QString>> parameters(const QUrlQuery &query)
{
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    items.removeIf([](const auto &item) { return item.first.isEmpty() && item.second.isEmpty(); });
    return items;
}

QByteArray pathForm(const RouteTarget &target)
{
    QByteArray bytes = "/api/v1/" + QUrl::toPercentEncoding(target.path, "/");
    if (!target.query.isEmpty())
        bytes += '?' + target.query.query(QUrl::FullyEncoded).toLatin1();
    return bytes;
}

// The route goes after r= as one escaped value: the service undoes escapes once for the whole
// route, so that its own query's escapes come through as the route's query has them.
QByteArray scriptForm(const RouteTarget &target)
{
    QString route = target.path;
    if (!target.query.isEmpty())
        route += u'?' + target.query.query(QUrl::FullyEncoded);
    return "/api/v1/index.php?r=" + QUrl::toPercentEncoding(route);
}

void checkWrittenAgain(const RouteTarget &target, const QByteArray &written, const char *form)
{
    const std::optional<RouteTarget> again = RouteTarget::fromRequestTarget(written);
    fuzzCheck(again.has_value(), form, written);
    fuzzCheck(again->path == target.path, form, written);
    fuzzCheck(parameters(again->query) == parameters(target.query), form, written);
}

QByteArray targetOfRoute(const QByteArray &input, bool scriptForm)
{
    const auto &pattern = routeTable[static_cast<unsigned char>(input[0]) % std::size(routeTable)].second;
    const QByteArrayList ids = input.mid(1).split('/');
    qsizetype next = 0;
    QByteArrayList segments;
    for (const QByteArray &segment : QByteArray(pattern).split('/'))
        segments.append(segment == "{id}" ? ids.value(next++) : segment);
    return (scriptForm ? "/api/v1/index.php?r=" : "/api/v1/") + segments.join('/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray method = methods[(data[0] & 7) % std::size(methods)];
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool fromTable = data[0] & 0x10;
    const QByteArray raw = fromTable && !rest.isEmpty() ? targetOfRoute(rest, data[0] & 0x08) : rest;

    const std::optional<RouteTarget> target = RouteTarget::fromRequestTarget(raw);
    const QByteArray rawPath = raw.left(raw.indexOf('?'));
    if (rawPath.startsWith("/api/v1/") && !rawPath.contains('%') && rawPath != "/api/v1/index.php") {
        fuzzCheck(target.has_value(), "a target under /api/v1/ was not read", raw);
        fuzzCheck(target->path == QString::fromLatin1(rawPath.mid(8)), "the path was not read as written", raw);
    }
    if (!target)
        return 0;

    checkMatch(method, target->path);

    // A route's own "?" cannot be told from the one that starts its query in the second form,
    // and "index.php" is the second form's own name in the first: no route has either.
    if (!target->path.contains(u'?')) {
        checkWrittenAgain(*target, scriptForm(*target), "the target reads differently in the index.php form");
        if (target->path != QLatin1String("index.php"))
            checkWrittenAgain(*target, pathForm(*target), "the target reads differently in the /api/v1/ form");
    }
    return 0;
}
