/*
 * Reads the limit and before parameters of a query string into a MessagePage and refuses malformed
 * values.
 */
#include "store/message_page.h"

#include "http/api_error.h"

namespace {

std::optional<qint64> integerParameter(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    const QString text = query.queryItemValue(key, QUrl::FullyDecoded);
    // Eighteen digits reach at most 999999999999999999, which fits in a qint64, so the conversion
    // below cannot overflow. Signs and spaces fail the digit check, while 0 passes it and is
    // refused separately for limit.
    bool ok = !text.isEmpty() && text.size() <= 18;
    for (const QChar c : text)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw ApiError::badRequest(
            QStringLiteral("Il parametro \"%1\" deve essere un numero intero positivo.").arg(key));
    return text.toLongLong();
}

} // namespace

MessagePage MessagePage::fromQuery(const QUrlQuery &query)
{
    MessagePage page;
    if (const std::optional<qint64> limit = integerParameter(query, QStringLiteral("limit"))) {
        if (*limit < 1)
            throw ApiError::badRequest(QStringLiteral("Il parametro \"limit\" deve essere almeno 1."));
        page.limit = qMin(*limit, maxLimit);
    }
    page.before = integerParameter(query, QStringLiteral("before"));
    return page;
}
