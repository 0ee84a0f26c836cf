#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "feed/message_feed.h"

// Find in a conversation: the matches of a query in the bodies of the messages a feed holds
// (case and accents aside), one of them the current one. "Next" goes towards older messages and
// wraps round to the newest; passing the oldest loaded message offers a search in older ones,
// which loads the feed's previous page once and goes on there. The matches follow the list as
// it changes (a poll appending, a page put in front, a message deleted): the current match
// stays the current one, and the view is asked to scroll only when the user moved it.
class ConversationFind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageFeed *feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY matchesChanged)
    // 1 for the newest match, count for the oldest; 0 with no current match.
    Q_PROPERTY(int position READ position NOTIFY matchesChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY matchesChanged)
    // Changes whenever any row's matches may have: rows bind their ranges through it.
    Q_PROPERTY(int revision READ revision NOTIFY matchesChanged)
    Q_PROPERTY(bool passedOldest READ passedOldest NOTIFY matchesChanged)
    Q_PROPERTY(bool searchingOlder READ searchingOlder NOTIFY searchingOlderChanged)

public:
    explicit ConversationFind(QObject *parent = nullptr);

    MessageFeed *feed() const { return m_feed; }
    void setFeed(MessageFeed *feed);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return int(m_matches.size()); }
    int position() const { return m_current < 0 ? 0 : count() - m_current; }
    int currentRow() const { return m_current < 0 ? -1 : m_matches.at(m_current).row; }
    int revision() const { return m_revision; }
    bool passedOldest() const { return m_passedOldest; }
    bool searchingOlder() const { return m_searchingOlder; }

    Q_INVOKABLE void next();     // towards older messages
    Q_INVOKABLE void previous(); // towards newer ones
    // The feed's previous page, once, then the newest match in it.
    Q_INVOKABLE void searchOlder();
    // The matches in one row, each {start, length, current}, in the body's characters.
    Q_INVOKABLE QVariantList rangesIn(int row, int revision = 0) const;

signals:
    void feedChanged();
    void queryChanged();
    void matchesChanged();
    void searchingOlderChanged();
    // The user moved to another match: the view brings currentRow into sight.
    void currentMoved();

private:
    struct Match
    {
        int row = 0;
        qsizetype start = 0;
        qsizetype length = 0;
    };

    void search();
    void researchKeeping(int row, qsizetype start);
    void setCurrent(int index, bool moved);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);

    QPointer<MessageFeed> m_feed;
    QList<QMetaObject::Connection> m_connections;
    QString m_query;
    QString m_folded;
    QList<Match> m_matches; // oldest first
    int m_current = -1;
    int m_revision = 0;
    bool m_passedOldest = false;
    bool m_searchingOlder = false;
};
