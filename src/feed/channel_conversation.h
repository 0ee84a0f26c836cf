#pragma once

#include "feed/conversation.h"

// A text channel of a server.
class ChannelConversation : public ServiceConversation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 channelId READ id WRITE setChannelId NOTIFY idChanged)

public:
    explicit ChannelConversation(QObject *parent = nullptr) : ChannelConversation(0, parent) {}
    ChannelConversation(qint64 channelId, QObject *parent) : ServiceConversation(Kind::Channel, channelId, parent) {}

    qint64 channelId() const { return id(); }
    void setChannelId(qint64 channelId) { setId(channelId); }
};
