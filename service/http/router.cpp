/*
 * Patterns are split at slashes when registered; a lookup splits the path the same way and
 * compares segment by segment, in registration order. The first route that fits both path and
 * method wins. Found points into m_routes, so adding a route afterwards can leave an earlier
 * result dangling.
 */
#include "http/router.h"

namespace {

const QString idSegment = QStringLiteral("{id}");

// Plain decimal digits only: "+7", "-1", " 7" and "7.0" name no record. Eighteen digits keep
// every accepted value inside qint64.
bool parseId(const QString &segment, qint64 *id)
{
    if (segment.isEmpty() || segment.size() > 18)
        return false;
    for (const QChar c : segment) {
        if (c < u'0' || c > u'9')
            return false;
    }
    *id = segment.toLongLong();
    return true;
}

bool matches(const QStringList &pattern, const QStringList &segments, QList<qint64> *ids)
{
    if (pattern.size() != segments.size())
        return false;
    // Ids collected by an earlier pattern that failed half-way must not leak into this one.
    ids->clear();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // "dm/threads/{id}" against "dm/threads/7" gives ids [7]; against "dm/threads/x" it fails.
        if (pattern[i] == idSegment) {
            qint64 id = 0;
            if (!parseId(segments[i], &id))
                return false;
            ids->append(id);
        } else if (pattern[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

void Router::add(QByteArray method, const QString &pattern, Access access, Handler handler)
{
    m_routes.append({std::move(method), pattern.split(u'/'), access, std::move(handler), {}});
}

void Router::postDeferred(const QString &pattern, Access access, DeferredHandler handler)
{
    m_routes.append({"POST", pattern.split(u'/'), access, {}, std::move(handler)});
}

Router::Match Router::match(const QByteArray &method, const QString &path) const
{
    // Splitting keeps empty segments, so "dm//threads" or a trailing slash match nothing.
    const QStringList segments = path.split(u'/');
    QByteArrayList allowed;
    QList<qint64> ids;
    for (const Route &route : m_routes) {
        if (!matches(route.segments, segments, &ids))
            continue;
        if (route.method == method)
            return Found{&route, ids};
        // The path fits under another method; the scan goes on, since a later route may have the
        // right one.
        allowed.append(route.method);
    }
    if (!allowed.isEmpty())
        return MethodNotAllowed{allowed};
    return NotFound{};
}
