/*
 * Turns reading, sending and deleting in a direct-message thread into service calls. The methods
 * pass the thread id by value to free coroutines, each of which obtains its own ApiClient from the
 * session before making its request.
 */
#include "feed/thread_conversation.h"

#include "client/api_client.h"

namespace {

// Free coroutines with their arguments by value: they outlive the conversation object safely.
QCoro::Task<QCborArray> fetchThread(qint64 threadId, std::optional<qint64> before)
{
    // The client lives in the coroutine's frame, so it stays alive until the awaited request
    // finishes.
    ApiClient client = co_await ApiClient::fromSession();
    co_return co_await client.threadMessages(threadId, before);
}

QCoro::Task<> sendToThread(qint64 threadId, QString body)
{
    ApiClient client = co_await ApiClient::fromSession();
    co_await client.sendMessage(threadId, body);
}

QCoro::Task<> deleteFromThread(qint64 threadId, qint64 messageId)
{
    ApiClient client = co_await ApiClient::fromSession();
    co_await client.deleteMessage(threadId, messageId);
}

} // namespace

void ThreadConversation::setThreadId(qint64 threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
}

QCoro::Task<QCborArray> ThreadConversation::fetch(std::optional<qint64> before) const
{
    // Not a coroutine itself: the id is read now, so a later change of thread does not redirect
    // this request.
    return fetchThread(m_threadId, before);
}

QCoro::Task<> ThreadConversation::send(QString body) const
{
    return sendToThread(m_threadId, std::move(body));
}

QCoro::Task<> ThreadConversation::remove(qint64 messageId) const
{
    return deleteFromThread(m_threadId, messageId);
}
