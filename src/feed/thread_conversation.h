/*
 * Fixes ServiceConversation to the Thread kind and exposes its id to QML as threadId.
 */
#pragma once

#include "feed/conversation.h"

// A direct-message thread.
class ThreadConversation : public ServiceConversation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 threadId READ id WRITE setThreadId NOTIFY idChanged)

public:
    // Lets QML create the object without arguments; the id is 0 until threadId is set.
    explicit ThreadConversation(QObject *parent = nullptr) : ThreadConversation(0, parent) {}
    ThreadConversation(qint64 threadId, QObject *parent) : ServiceConversation(Kind::Thread, threadId, parent) {}

    qint64 threadId() const { return id(); }
    void setThreadId(qint64 threadId) { setId(threadId); }
};
