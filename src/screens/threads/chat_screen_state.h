#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"
#include "feed/message_feed.h"
#include "feed/thread_conversation.h"

// One direct-message thread on the phone layout: the message feed over the thread, and
// leaving it.
class ChatScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qint64 threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    Q_PROPERTY(MessageFeed *feed READ feed CONSTANT)

public:
    explicit ChatScreenState(QObject *parent = nullptr);

    qint64 threadId() const { return m_conversation->threadId(); }
    void setThreadId(qint64 threadId);
    MessageFeed *feed() const { return m_feed; }

    // After the user confirmed: leaves the thread, then asks the view to close.
    Q_INVOKABLE void leave();

    void classBegin() override {}
    void componentComplete() override { m_feed->start(); }

signals:
    void threadIdChanged();
    void left();

private:
    ThreadConversation *m_conversation;
    MessageFeed *m_feed;
    OperationRunner m_ops{this};
};
