/*
 * Creates text channels and reads, posts and deletes the messages in them. Rights belong to the
 * server, not to the channel: message operations first resolve the channel to its server and
 * require membership there, then hand over to the message table code bound to channel_messages.
 * Creating a channel asks for moderator rights instead. Operations that change something run their
 * checks of rights and their statements inside one write call.
 */
#include "store/channels.h"

#include <QRegularExpression>

#include "db/database.h"
#include "http/api_error.h"
#include "store/message_table.h"
#include "store/message_text.h"
#include "store/server_access.h"

namespace {

const MessageTable channelMessages{QStringLiteral("channel_messages"), QStringLiteral("channel_id")};

} // namespace

void Channels::checkMember(qint64 caller, qint64 channelId) const
{
    // The channel row supplies the server whose membership counts, so an unknown channel is
    // refused before membership is looked at.
    SqlStatement channel = m_db.statement(QStringLiteral("SELECT server_id FROM channels WHERE id = ?"));
    channel.bind(channelId).exec();
    if (!channel.next())
        throw ApiError::notFound(QStringLiteral("Canale non trovato."));
    ServerAccess::ofMember(m_db, caller, channel.value(0).toLongLong());
}

qint64 Channels::create(qint64 caller, qint64 serverId, const QString &name, const Placement &placement)
{
    // Anchored as a whole: "$" alone would also accept a name followed by a line break.
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_-]{1,32}")));
    return m_db.write([&] {
        // Rights before the name: a stranger learns nothing from a name being refused.
        ServerAccess::ofModerator(m_db, caller, serverId);
        if (!allowed.match(name).hasMatch())
            throw ApiError::badRequest(QStringLiteral(
                "Il nome del canale può avere da 1 a 32 caratteri tra a-z, 0-9, \"_\" e \"-\"."));
        SqlStatement taken = m_db.statement(
            QStringLiteral("SELECT 1 FROM channels WHERE server_id = ? AND name = ?"));
        taken.bind(serverId).bind(name).exec();
        if (taken.next())
            throw ApiError::conflict(QStringLiteral("Esiste già un canale con questo nome."));
        // Matching id and server together makes a category of another server look the same as a
        // missing one.
        if (placement.categoryId) {
            SqlStatement category = m_db.statement(
                QStringLiteral("SELECT 1 FROM channel_categories WHERE id = ? AND server_id = ?"));
            category.bind(*placement.categoryId).bind(serverId).exec();
            if (!category.next())
                throw ApiError::notFound(QStringLiteral("Categoria non trovata."));
        }

        // A new channel goes last in the server's list.
        SqlStatement insert = m_db.statement(QStringLiteral(
            "INSERT INTO channels (server_id, category_id, name, topic, position, created_at) "
            "SELECT ?, ?, ?, ?, COALESCE(MAX(position) + 1, 0), ? FROM channels WHERE server_id = ?"));
        // MAX over a server without channels still yields one row, holding NULL, so the first
        // channel gets position 0. With positions 0 and 4 the next one is 5: gaps are not filled.
        // The server id is bound twice, once as the stored value and once to limit the MAX.
        insert.bind(serverId)
            .bind(placement.categoryId ? QVariant(*placement.categoryId) : QVariant())
            .bind(name)
            // A null QString binds as SQL NULL; "no topic" is stored as the empty text.
            .bind(placement.topic.isNull() ? QStringLiteral("") : placement.topic.trimmed())
            .bind(m_clock())
            .bind(serverId)
            .exec();
        return insert.lastInsertId();
    });
}

QJsonArray Channels::messages(qint64 caller, qint64 channelId, const MessagePage &page) const
{
    checkMember(caller, channelId);
    return channelMessages.page(m_db, channelId, page);
}

QJsonObject Channels::send(qint64 caller, qint64 channelId, const QString &body)
{
    const QString text = MessageText::accepted(body);
    return m_db.write([&] {
        // Membership is checked in the same write as the insert, not ahead of it.
        checkMember(caller, channelId);
        return channelMessages.insert(m_db, channelId, caller, text, m_clock());
    });
}

void Channels::deleteMessage(qint64 caller, qint64 channelId, qint64 messageId)
{
    m_db.write([&] {
        checkMember(caller, channelId);
        // The channel id goes along so that a message of another channel is not found here, even
        // if the caller wrote it.
        channelMessages.deleteOwn(m_db, channelId, caller, messageId);
    });
}
