#pragma once

#include <QUrlQuery>

#include <optional>

// Which slice of a conversation a reader asks for: the newest `limit` messages, or, with
// `before`, the newest `limit` of those older than that id. Threads and channels page alike.
struct MessagePage
{
    static constexpr qint64 maxLimit = 50;

    qint64 limit = maxLimit;
    std::optional<qint64> before;

    // Larger limits are clamped rather than refused: the page size is the service's call.
    // A limit below 1, or a limit or before that is not a plain integer, is a 400.
    static MessagePage fromQuery(const QUrlQuery &query);
};
