#include "feed/channel_conversation.h"

#include "client/api_client.h"

namespace {

// Free coroutines with their arguments by value: they outlive the conversation object safely.
QCoro::Task<QCborArray> fetchChannel(qint64 channelId, std::optional<qint64> before)
{
    ApiClient client = co_await ApiClient::fromSession();
    co_return co_await client.channelMessages(channelId, before);
}

QCoro::Task<> sendToChannel(qint64 channelId, QString body)
{
    ApiClient client = co_await ApiClient::fromSession();
    co_await client.channelSend(channelId, body);
}

QCoro::Task<> deleteFromChannel(qint64 channelId, qint64 messageId)
{
    ApiClient client = co_await ApiClient::fromSession();
    co_await client.channelDelete(channelId, messageId);
}

} // namespace

void ChannelConversation::setChannelId(qint64 channelId)
{
    if (m_channelId == channelId)
        return;
    m_channelId = channelId;
    emit channelIdChanged();
}

QCoro::Task<QCborArray> ChannelConversation::fetch(std::optional<qint64> before) const
{
    return fetchChannel(m_channelId, before);
}

QCoro::Task<> ChannelConversation::send(QString body) const
{
    return sendToChannel(m_channelId, std::move(body));
}

QCoro::Task<> ChannelConversation::remove(qint64 messageId) const
{
    return deleteFromChannel(m_channelId, messageId);
}
