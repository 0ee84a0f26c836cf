#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "store/message_page.h"

class Database;

// Where one kind of conversation keeps its messages (dm_messages by thread_id,
// channel_messages by channel_id). Both tables have the same columns, so reading a page,
// posting and deleting are one piece of code; who may do each stays with the caller, which
// checks membership first. The names are the service's own constants, never request input.
struct MessageTable
{
    QString table;
    QString conversationColumn;

    // One page, oldest first. Read newest first below `before` and turned around, so a page
    // always ends at its newest message.
    QJsonArray page(const Database &db, qint64 conversationId, const MessagePage &page) const;
    // Stores an already accepted text and answers the message as its readers will see it.
    QJsonObject insert(const Database &db, qint64 conversationId, qint64 author, const QString &text,
                       qint64 now) const;
    // 404 for a message that is not in this conversation, 403 for one the caller did not write.
    void deleteOwn(const Database &db, qint64 conversationId, qint64 caller, qint64 messageId) const;
};
