#pragma once

#include "feed/conversation.h"

// A text channel of a server, each call with a client made from the token stored at that
// moment.
class ChannelConversation : public Conversation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)

public:
    explicit ChannelConversation(QObject *parent = nullptr) : Conversation(parent) {}
    ChannelConversation(qint64 channelId, QObject *parent) : Conversation(parent), m_channelId(channelId) {}

    qint64 channelId() const { return m_channelId; }
    void setChannelId(qint64 channelId);

    QCoro::Task<QCborArray> fetch(std::optional<qint64> before) const override;
    QCoro::Task<> send(QString body) const override;
    QCoro::Task<> remove(qint64 messageId) const override;

signals:
    void channelIdChanged();

private:
    qint64 m_channelId = 0;
};
