#include "screens/threads/chat_screen_state.h"

#include <QPointer>

#include "client/api_client.h"
#include "client/api_exception.h"

ChatScreenState::ChatScreenState(QObject *parent)
    : QObject(parent), m_conversation(new ThreadConversation(this)), m_feed(new MessageFeed(this))
{
    m_feed->setConversation(m_conversation);
    m_feed->setIdentityFromService(true);
    m_feed->setReportsLoadErrors(true);
}

void ChatScreenState::setThreadId(qint64 threadId)
{
    // Another thread is shown by opening another screen; the id is set once, before the start.
    if (m_conversation->threadId() == threadId)
        return;
    m_conversation->setThreadId(threadId);
    emit threadIdChanged();
}

void ChatScreenState::leave()
{
    leaveThread();
}

QCoro::Task<> ChatScreenState::leaveThread()
{
    QPointer<ChatScreenState> self(this);
    const qint64 thread = threadId();
    try {
        ApiClient client = co_await ApiClient::fromSession();
        co_await client.leaveThread(thread);
        if (self)
            emit left();
    } catch (const ApiException &refused) {
        if (self)
            emit m_feed->actionFailed(refused.message());
    } catch (...) {
        // Only the service's own refusals are shown for a user action.
    }
}
