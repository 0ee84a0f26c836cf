/*
 * Runs the paging, insert and delete statements for whichever message table the struct names.
 * Table and column names are put into the SQL text because placeholders can stand only for values,
 * while ids, texts and limits are bound. Membership is not checked here, so callers must do that
 * first.
 */
#include "store/message_table.h"

#include <limits>

#include "db/database.h"
#include "http/api_error.h"
#include "store/message_text.h"

QJsonArray MessageTable::page(const Database &db, qint64 conversationId, const MessagePage &page) const
{
    SqlStatement query = db.statement(QStringLiteral("SELECT m.id, u.username, m.body, m.created_at "
                                                     "FROM %1 m JOIN users u ON u.id = m.user_id "
                                                     "WHERE m.%2 = ? AND m.id < ? ORDER BY m.id DESC LIMIT ?")
                                          .arg(table, conversationColumn));
    // Without before, the bound is the largest qint64, so one query serves both the newest page
    // and older ones.
    query.bind(conversationId)
        .bind(page.before.value_or(std::numeric_limits<qint64>::max()))
        .bind(page.limit)
        .exec();
    QList<QJsonObject> newestFirst;
    while (query.next())
        newestFirst.append(MessageText::record(query.value(0).toLongLong(), query.value(1).toString(),
                                               query.value(2).toString(), query.value(3).toLongLong()));
    // With messages 1 to 5 and a limit of 2, the query yields 5, 4 and the page reads 4, 5. Asking
    // again with before = 4 gives 2, 3.
    QJsonArray list;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        list.append(*it);
    return list;
}

QJsonObject MessageTable::insert(const Database &db, qint64 conversationId, qint64 author, const QString &text,
                                 qint64 now) const
{
    SqlStatement insert = db.statement(
        QStringLiteral("INSERT INTO %1 (%2, user_id, body, created_at) VALUES (?, ?, ?, ?)")
            .arg(table, conversationColumn));
    insert.bind(conversationId).bind(author).bind(text).bind(now).exec();
    // Read at once: the driver asks SQLite for the connection's latest row, not this one's.
    const qint64 id = insert.lastInsertId();
    // The message row holds only the author's id, but readers are shown the name, so it is fetched
    // for the answer.
    SqlStatement name = db.statement(QStringLiteral("SELECT username FROM users WHERE id = ?"));
    name.bind(author).exec();
    name.next();
    return MessageText::record(id, name.value(0).toString(), text, now);
}

void MessageTable::deleteOwn(const Database &db, qint64 conversationId, qint64 caller, qint64 messageId) const
{
    SqlStatement message = db.statement(
        QStringLiteral("SELECT user_id FROM %1 WHERE id = ? AND %2 = ?").arg(table, conversationColumn));
    message.bind(messageId).bind(conversationId).exec();
    if (!message.next())
        throw ApiError::notFound(QStringLiteral("Messaggio non trovato."));
    if (message.value(0).toLongLong() != caller)
        throw ApiError::forbidden(QStringLiteral("Puoi eliminare solo i tuoi messaggi."));
    // The id alone is enough here, because the lookup above has already tied the message to this
    // conversation and to the caller.
    db.statement(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table)).bind(messageId).exec();
}
