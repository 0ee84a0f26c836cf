#include "store/message_page.h"

#include <QJsonObject>

#include <limits>

#include "db/sql_statement.h"
#include "http/api_error.h"
#include "store/message_text.h"

namespace {

std::optional<qint64> integerParameter(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    const QString text = query.queryItemValue(key, QUrl::FullyDecoded);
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

QJsonArray MessagePage::read(SqlStatement &query, qint64 conversationId) const
{
    query.bind(conversationId).bind(before.value_or(std::numeric_limits<qint64>::max())).bind(limit).exec();
    QList<QJsonObject> newestFirst;
    while (query.next())
        newestFirst.append(MessageText::record(query.value(0).toLongLong(), query.value(1).toString(),
                                               query.value(2).toString(), query.value(3).toLongLong()));
    QJsonArray list;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        list.append(*it);
    return list;
}
