#include "screens/threads/chat_screen_state.h"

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
    const qint64 thread = threadId();
    m_ops.act([thread](ApiClient &client) { return client.leaveThread(thread); },
              [this](const QCborMap &) { emit left(); }, OperationRunner::refusalsToNotices);
}
