#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// What the signed-in user has read of their direct-message threads, for one session and in
// memory only (the client keeps no file beyond the session file): per thread, the last-read
// message id, the preview the thread list showed when the thread was last fetched, and what
// the last fetch of its newest page found unread. The unread watcher fills it; the message
// views tell it, through the watcher, what they show.
//
// A thread's unread messages are the messages of others with an id greater than its last-read
// id, as its newest page shows them; a full page of them may hide more, and counts as 50. The
// user's own messages never count. A thread is read while a view shows it and the window is
// active: its last-read id follows the newest message shown, and its count is 0 meanwhile.
//
// The counts that views show (count(), unreadThreads(), unreadMessages()) are those; a change
// is announced per thread and as a whole.
class ReadState : public QObject
{
    Q_OBJECT

public:
    explicit ReadState(QObject *parent = nullptr);

    // Whether the thread has been seen in a list of threads (taken as read, or fetched).
    bool isListed(qint64 thread) const;
    // The preview seen for each listed thread: what the next list is compared with.
    QHash<qint64, QString> previews() const;

    // The thread as first seen: everything in it up to newestId is read.
    void takeAsRead(qint64 thread, const QString &preview, qint64 newestId);
    // The thread's newest page (oldest first), fetched because its preview changed or it is new
    // since the first watch. Answers the messages of others in it that no fetch had found
    // before (unread or not), oldest first: what the user has not been told of yet.
    QList<QCborValue> applyPage(qint64 thread, const QString &preview, const QCborArray &page,
                                const QString &me);
    // The thread list no longer holds the others: the user left them.
    void keepOnly(const QSet<qint64> &threads);
    // Sign-out: nothing is left.
    void forget();

    // What the views say. A view (any object, as a key only) shows the thread up to newestId.
    void setWindowActive(bool active);
    bool windowActive() const { return m_windowActive; }
    void viewShown(const void *view, qint64 thread, qint64 newestId);
    void viewHidden(const void *view);
    bool isShown(qint64 thread) const;

    // The unread count of a thread as shown: 0 … 50.
    int count(qint64 thread) const;
    int unreadThreads() const { return m_unreadThreads; }
    // The sum of the counts (a "50+" thread adds 50).
    int unreadMessages() const { return m_unreadMessages; }

signals:
    void threadCountChanged(qint64 thread);
    void countsChanged();
    // The sum grew while the window is not the active one.
    void grew();

private:
    struct Entry
    {
        bool listed = false;
        QString preview;
        qint64 lastRead = 0;
        QList<qint64> unread;   // ids of others' messages newer than lastRead, as last fetched
        bool beyondPage = false; // that page was all newer: more may stand before it
        qint64 pageOldest = 0;   // the oldest id of that page
        qint64 newestSeen = 0;   // the newest id any fetch found
    };

    int rawCount(const Entry &entry) const;
    void markRead(qint64 thread, qint64 upTo);
    // The views' newest message of the thread, across the views that show it; none when none do.
    std::optional<qint64> newestShown(qint64 thread) const;
    // Recomputes the counts as shown and announces what changed.
    void refresh();

    QHash<qint64, Entry> m_threads;
    struct View
    {
        qint64 thread = 0;
        qint64 newest = 0;
    };
    QHash<const void *, View> m_views;
    bool m_windowActive = false;
    QHash<qint64, int> m_counts; // as last announced, only threads with a count
    int m_unreadThreads = 0;
    int m_unreadMessages = 0;
};
