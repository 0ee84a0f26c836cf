#pragma once

#include "feed/conversation.h"

// A direct-message thread, each call with a client made from the token stored at that moment.
class ThreadConversation : public Conversation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)

public:
    explicit ThreadConversation(QObject *parent = nullptr) : Conversation(parent) {}
    ThreadConversation(qint64 threadId, QObject *parent) : Conversation(parent), m_threadId(threadId) {}

    qint64 threadId() const { return m_threadId; }
    void setThreadId(qint64 threadId);

    QCoro::Task<QCborArray> fetch(std::optional<qint64> before) const override;
    QCoro::Task<> send(QString body) const override;
    QCoro::Task<> remove(qint64 messageId) const override;

signals:
    void threadIdChanged();

private:
    qint64 m_threadId = 0;
};
