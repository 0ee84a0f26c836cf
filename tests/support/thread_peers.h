#pragma once

// People who each have a direct-message thread with the user under test and write in it through
// the service's API, for the tests of what the client learns of threads it does not show; and the
// row a list shows for such a thread. Header-only: each test executable gets its own copy.

#include <QCborMap>
#include <QHash>
#include <QQuickItem>
#include <QString>

#include <utility>

#include "service_calls.h"

class ThreadPeers
{
public:
    struct Peer
    {
        QString name;
        qint64 thread = 0;
        QString label() const { return QLatin1Char('@') + name; }
    };

    explicit ThreadPeers(QString user) : m_user(std::move(user)) {}

    QByteArray token(const QString &name) const { return m_tokens.value(name); }
    void setToken(const QString &name, const QByteArray &token) { m_tokens.insert(name, token); }
    bool registerAs(const QString &name)
    {
        m_tokens.insert(name, registerUser(name));
        return !m_tokens.value(name).isEmpty();
    }

    // Someone new with a thread with the user, and `count` messages of theirs already in it.
    Peer add(int count = 1)
    {
        Peer peer;
        peer.name = QStringLiteral("amico%1").arg(++m_made);
        registerAs(peer.name);
        const Settled opened = sendAs(token(peer.name), QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), m_user));
        peer.thread = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        for (int i = 1; i <= count; ++i)
            write(peer, peer.name, QStringLiteral("prima %1").arg(i));
        return peer;
    }

    // A message in the peer's thread, written by `author` (the peer or the user).
    bool write(const Peer &peer, const QString &author, const QString &text) const
    {
        const Settled sent = sendAs(token(author), QStringLiteral("dm/threads/%1/messages").arg(peer.thread),
                                    requestBody(QStringLiteral("body"), text));
        return sent.answer.has_value();
    }

private:
    QString m_user;
    QHash<QString, QByteArray> m_tokens;
    int m_made = 0;
};

// The visible row of the thread labelled `label` under `root`, in either layout's list.
inline QQuickItem *visibleThreadRow(QQuickItem *root, const QString &label)
{
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (!item || !item->isVisible())
            continue;
        if (item->objectName().startsWith(QLatin1String("threadRow"))
            && (item->property("title").toString() == label || item->property("label").toString() == label))
            return item;
        items.append(item->childItems());
    }
    return nullptr;
}
