// Feeds arbitrary query strings of a message route through what reads them: the route target
// (in the address form byte 0 picks) and MessagePage, the before/limit reading that threads and
// channels share. Checks that
// - the query never changes which route is named;
// - a page is refused with a 400 and nothing else, and exactly when an independent reading of
//   the first "limit" and "before" parameters finds one that is not 1-18 ASCII digits, or a
//   limit of 0;
// - an accepted page has a limit between 1 and 50 (a larger one clamped, not refused), a
//   missing limit gives 50, and before is the number sent;
// - the page, written back as the client writes its page requests, reads as the same page in
//   both address forms.
//
// Input layout: byte 0 picks the address form, the rest is the route's query string as sent.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <optional>
#include <utility>

#include "fuzz_check.h"
#include "http/api_error.h"
#include "http/route_target.h"
#include "store/message_page.h"

namespace {

const QByteArray route = "dm/threads/7/messages";

QByteArray targetOf(bool scriptForm, const QByteArray &query)
{
    return (scriptForm ? "/api/v1/index.php?r=" : "/api/v1/") + route + '?' + query;
}

// What a parameter must be read as: nothing when absent, the number when it is one, and a
// refusal (an empty optional inside) when it is present and not a plain number.
std::optional<std::optional<qint64>> parameter(const QUrlQuery &query, const QString &key)
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != key)
            continue;
        bool digits = !value.isEmpty() && value.size() <= 18;
        for (const QChar c : value)
            digits = digits && c.unicode() >= '0' && c.unicode() <= '9';
        if (!digits)
            return std::optional<qint64>();
        return std::optional<qint64>(value.toLongLong());
    }
    return std::nullopt;
}

std::optional<MessagePage> pageOf(const RouteTarget &target)
{
    try {
        return MessagePage::fromQuery(target.query);
    } catch (const ApiError &error) {
        fuzzCheck(error.status() == 400, "a page was refused with a status other than 400");
        return std::nullopt;
    }
}

RouteTarget read(const QByteArray &target)
{
    const std::optional<RouteTarget> read = RouteTarget::fromRequestTarget(target);
    fuzzCheck(read && read->path == QString::fromLatin1(route), "the query changed the route", target);
    return *read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool scriptForm = data[0] & 1;
    const QByteArray query(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray target = targetOf(scriptForm, query);

    const RouteTarget routeTarget = read(target);
    const std::optional<MessagePage> page = pageOf(routeTarget);

    const auto limit = parameter(routeTarget.query, QStringLiteral("limit"));
    const auto before = parameter(routeTarget.query, QStringLiteral("before"));
    const bool refusable = (limit && (!*limit || **limit < 1)) || (before && !*before);
    fuzzCheck(page.has_value() != refusable, page ? "a page was read from a bad parameter"
                                                  : "a page was refused though its parameters are numbers",
              target);
    if (!page)
        return 0;

    fuzzCheck(page->limit >= 1 && page->limit <= MessagePage::maxLimit, "the limit left its bounds", target);
    fuzzCheck(page->limit == (limit ? qMin(**limit, MessagePage::maxLimit) : MessagePage::maxLimit),
              "the limit is not the one sent, clamped", target);
    fuzzCheck(page->before == (before ? *before : std::nullopt), "before is not the one sent", target);

    // As the client asks for its pages: "?limit=N", then "&before=ID" for older ones.
    QByteArray again = "limit=" + QByteArray::number(page->limit);
    if (page->before)
        again += "&before=" + QByteArray::number(*page->before);
    for (const bool form : {false, true}) {
        const std::optional<MessagePage> same = pageOf(read(targetOf(form, again)));
        fuzzCheck(same && same->limit == page->limit && same->before == page->before,
                  "the page read back differently", targetOf(form, again));
    }
    return 0;
}
