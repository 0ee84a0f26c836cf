#pragma once

#include <QCborArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "client/api_client.h"

// The requests that reach a conversation, as values. A feed's operation holds them, and may
// outlive the conversation object: a view that closes drops its conversation while a send it
// started is still carried out. Oldest first in both pages: fetch without before is the newest
// page (at most pageSize); with it, the page of up to pageSize messages older than that id.
struct ConversationCalls
{
    std::function<QCoro::Task<QCborArray>(ApiClient &, std::optional<qint64> before)> fetch;
    std::function<QCoro::Task<QCborMap>(ApiClient &, QString body)> send;
    std::function<QCoro::Task<QCborMap>(ApiClient &, qint64 messageId)> remove;
};

// What a message view reads from and writes to: a direct-message thread or a channel. The
// feed knows nothing else of where its messages live.
class Conversation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a view is given a thread or a channel")
    // What a desktop notification names beside the author: "#generale" for a channel; empty
    // for a thread, whose author says where the message is.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString &title)
    {
        if (m_title == title)
            return;
        m_title = title;
        emit titleChanged();
    }

    // The most messages one page holds; a shorter page has reached the start of the history.
    static constexpr qsizetype pageSize = ApiClient::messagePageSize;

    // The calls as the conversation is now (its id at this moment).
    virtual ConversationCalls calls() const = 0;
    // The same for every view of one conversation, told apart from every other one.
    virtual QString key() const { return QStringLiteral("c-%1").arg(quintptr(this)); }

signals:
    void titleChanged();

private:
    QString m_title;
};

// A conversation on the service, a thread or a channel: the two differ only in the requests
// that reach them. The views name them ThreadConversation and ChannelConversation.
class ServiceConversation : public Conversation
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a view is given a thread or a channel")

public:
    enum class Kind { Thread, Channel };

    ServiceConversation(Kind kind, qint64 id, QObject *parent) : Conversation(parent), m_kind(kind), m_id(id) {}

    Kind kind() const { return m_kind; }
    qint64 id() const { return m_id; }

    ConversationCalls calls() const override;
    QString key() const override;

signals:
    void idChanged();

protected:
    void setId(qint64 id);

private:
    Kind m_kind;
    qint64 m_id;
};
