#include "domain/read_state.h"

#include <algorithm>

#include "client/api_client.h"
#include "domain/unread_text.h"
#include "records/records.h"

ReadState::ReadState(QObject *parent) : QObject(parent) {}

bool ReadState::isListed(qint64 thread) const
{
    const auto it = m_threads.constFind(thread);
    return it != m_threads.cend() && it->listed;
}

QHash<qint64, QString> ReadState::previews() const
{
    QHash<qint64, QString> previews;
    for (auto it = m_threads.cbegin(); it != m_threads.cend(); ++it) {
        if (it->listed)
            previews.insert(it.key(), it->preview);
    }
    return previews;
}

void ReadState::takeAsRead(qint64 thread, const QString &preview, qint64 newestId)
{
    Entry &entry = m_threads[thread];
    entry.listed = true;
    entry.preview = preview;
    entry.lastRead = std::max(entry.lastRead, newestId);
    entry.newestSeen = std::max(entry.newestSeen, newestId);
    entry.unread.clear();
    entry.beyondPage = false;
    refresh();
}

QList<QCborValue> ReadState::applyPage(qint64 thread, const QString &preview, const QCborArray &page,
                                       const QString &me)
{
    Entry &entry = m_threads[thread];
    // What a view shows while the window is active is read, whatever the page says.
    if (m_windowActive) {
        if (const std::optional<qint64> shown = newestShown(thread))
            entry.lastRead = std::max(entry.lastRead, *shown);
    }
    QList<QCborValue> news;
    QList<qint64> unread;
    bool allNewer = true;
    std::optional<qint64> oldest;
    qint64 newest = 0;
    for (const QCborValue &message : page) {
        const std::optional<qint64> id = records::optionalId(message);
        if (!id)
            continue; // cannot be placed against the last-read id
        oldest = oldest ? std::min(*oldest, *id) : *id;
        newest = std::max(newest, *id);
        if (*id <= entry.lastRead) {
            allNewer = false;
            continue;
        }
        // A message without an author is somebody else's.
        const QCborValue author = records::field(message, u"username");
        const bool own = !author.isUndefined() && !author.isNull() && records::toText(author) == me;
        if (own)
            continue;
        unread.append(*id);
        if (*id > entry.newestSeen)
            news.append(message);
    }
    std::sort(unread.begin(), unread.end());
    entry.listed = true;
    entry.preview = preview;
    entry.unread = unread;
    entry.beyondPage = page.size() >= ApiClient::messagePageSize && allNewer && !unread.isEmpty();
    entry.pageOldest = oldest.value_or(0);
    entry.newestSeen = std::max(entry.newestSeen, newest);
    refresh();
    return news;
}

void ReadState::keepOnly(const QSet<qint64> &threads)
{
    bool removed = false;
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (threads.contains(it.key())) {
            ++it;
        } else {
            it = m_threads.erase(it);
            removed = true;
        }
    }
    if (removed)
        refresh();
}

void ReadState::forget()
{
    m_threads.clear();
    refresh();
}

void ReadState::setWindowActive(bool active)
{
    if (m_windowActive == active)
        return;
    m_windowActive = active;
    if (active) {
        for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
            markRead(it->thread, it->newest);
    }
    refresh();
}

void ReadState::viewShown(const void *view, qint64 thread, qint64 newestId)
{
    m_views.insert(view, View{thread, newestId});
    if (m_windowActive)
        markRead(thread, newestId);
    refresh();
}

void ReadState::viewHidden(const void *view)
{
    if (m_views.remove(view))
        refresh();
}

bool ReadState::isShown(qint64 thread) const
{
    return newestShown(thread).has_value();
}

std::optional<qint64> ReadState::newestShown(qint64 thread) const
{
    std::optional<qint64> newest;
    for (const View &view : m_views) {
        if (view.thread == thread)
            newest = std::max(newest.value_or(0), view.newest);
    }
    return newest;
}

void ReadState::markRead(qint64 thread, qint64 upTo)
{
    // A thread no list has shown yet (one just opened) keeps what was shown of it, so that its
    // first fetch does not count it.
    Entry &entry = m_threads[thread];
    entry.lastRead = std::max(entry.lastRead, upTo);
    entry.unread.removeIf([&entry](qint64 id) { return id <= entry.lastRead; });
    if (entry.beyondPage && entry.lastRead >= entry.pageOldest)
        entry.beyondPage = false;
}

int ReadState::rawCount(const Entry &entry) const
{
    if (entry.beyondPage)
        return unread_text::pageCount;
    return std::min<int>(int(entry.unread.size()), unread_text::pageCount);
}

int ReadState::count(qint64 thread) const
{
    return m_counts.value(thread, 0);
}

void ReadState::refresh()
{
    QHash<qint64, int> counts;
    int messages = 0;
    for (auto it = m_threads.cbegin(); it != m_threads.cend(); ++it) {
        if (m_windowActive && isShown(it.key()))
            continue;
        if (const int n = rawCount(*it); n > 0) {
            counts.insert(it.key(), n);
            messages += n;
        }
    }
    if (counts == m_counts)
        return;
    QSet<qint64> changed;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (m_counts.value(it.key(), 0) != it.value())
            changed.insert(it.key());
    }
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        if (!counts.contains(it.key()))
            changed.insert(it.key());
    }
    const int before = m_unreadMessages;
    m_counts = counts;
    m_unreadThreads = int(counts.size());
    m_unreadMessages = messages;
    for (const qint64 thread : std::as_const(changed))
        emit threadCountChanged(thread);
    emit countsChanged();
    if (messages > before && !m_windowActive)
        emit grew();
}
