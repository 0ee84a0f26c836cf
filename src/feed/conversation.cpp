#include "feed/conversation.h"

void ServiceConversation::setId(qint64 id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

ConversationCalls ServiceConversation::calls() const
{
    // Each call holds the id by value and returns the client's own task.
    const qint64 id = m_id;
    if (m_kind == Kind::Thread) {
        return {
            [id](ApiClient &client, std::optional<qint64> before) { return client.threadMessages(id, before); },
            [id](ApiClient &client, QString body) { return client.sendMessage(id, std::move(body)); },
            [id](ApiClient &client, qint64 messageId) { return client.deleteMessage(id, messageId); },
        };
    }
    return {
        [id](ApiClient &client, std::optional<qint64> before) { return client.channelMessages(id, before); },
        [id](ApiClient &client, QString body) { return client.channelSend(id, std::move(body)); },
        [id](ApiClient &client, qint64 messageId) { return client.channelDelete(id, messageId); },
    };
}

QString ServiceConversation::key() const
{
    return (m_kind == Kind::Thread ? QStringLiteral("dm-%1") : QStringLiteral("ch-%1")).arg(m_id);
}
