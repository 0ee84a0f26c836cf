/*
 * Leaves the thread with the current id and reports it through left.
 */
#include "screens/threads/chat_screen_state.h"

void ChatScreenState::setThreadId(qint64 threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
}

void ChatScreenState::leave()
{
    // Copied, so a later setThreadId cannot change which thread is left.
    const qint64 thread = m_threadId;
    m_ops.act([thread](ApiClient &client) { return client.leaveThread(thread); },
              [this](const QCborMap &) { emit left(); }, OperationRunner::refusalsToNotices);
}
