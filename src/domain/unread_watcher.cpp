#include "domain/unread_watcher.h"

#include <QJSEngine>
#include <QSet>

#include <algorithm>
#include <utility>

#include "client/api_client.h"
#include "domain/connection_state.h"
#include "domain/thread_label.h"
#include "domain/unread_text.h"
#include "foundation/app_settings.h"
#include "foundation/arrivals.h"
#include "foundation/mention.h"
#include "records/records.h"
#include "session/session_events.h"

namespace {

const QString threadKeyPrefix = QStringLiteral("dm-");

// The thread a conversation key names ("dm-12": the feeds' key for a thread), if it names one.
std::optional<qint64> threadOfKey(const QString &key)
{
    if (!key.startsWith(threadKeyPrefix))
        return std::nullopt;
    bool ok = false;
    const qint64 id = key.mid(threadKeyPrefix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// What a watch starts from: whether it asks who is signed in, and the previews seen so far.
struct Plan
{
    bool askMe = false;
    QHash<qint64, QString> previews;
};

} // namespace

// What one watch found, as far as it got.
struct UnreadWatcher::Result
{
    std::optional<QString> me;
    bool listed = false; // the thread list was read
    QCborArray threads;
    QHash<qint64, QCborArray> pages; // the newest page of each thread fetched
    bool answered = false;    // the service answered at least one request
    bool unanswered = false;  // the request it ended on got no answer at all
};

namespace {

QCoro::Task<UnreadWatcher::Result> runWatch(ApiClient &client, Plan plan);

} // namespace

UnreadWatcher *UnreadWatcher::instance()
{
    // Never destroyed: it outlives every view and the engine.
    static UnreadWatcher *watcher = new UnreadWatcher;
    return watcher;
}

UnreadWatcher *UnreadWatcher::create(QQmlEngine *, QJSEngine *)
{
    UnreadWatcher *watcher = instance();
    QJSEngine::setObjectOwnership(watcher, QJSEngine::CppOwnership);
    return watcher;
}

UnreadWatcher::UnreadWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, [this] { watchOnce(); });
    connect(&m_state, &ReadState::countsChanged, this, &UnreadWatcher::countsChanged);
    connect(SessionEvents::instance(), &SessionEvents::signedOut, this, &UnreadWatcher::endSession);

    Arrivals *arrivals = Arrivals::instance();
    connect(arrivals, &Arrivals::shown, this, [this](const QObject *view, const QString &conversation, qint64 newestId) {
        if (const std::optional<qint64> thread = threadOfKey(conversation))
            m_state.viewShown(view, *thread, newestId);
        else
            m_state.viewHidden(view); // it shows a channel now
    });
    connect(arrivals, &Arrivals::hidden, this, [this](const QObject *view, const QString &) { m_state.viewHidden(view); });
    connect(arrivals, &Arrivals::sent, this, [this](const QString &conversation) {
        if (threadOfKey(conversation) && m_running)
            watchOnce();
    });
}

QString UnreadWatcher::threadsBadge() const
{
    return unread_text::threadsBadge(unreadThreads());
}

QString UnreadWatcher::threadsBadgeName() const
{
    return unread_text::countName(threadsBadge(), unreadThreads());
}

QString UnreadWatcher::windowTitle() const
{
    return unread_text::windowTitle(unreadMessages());
}

void UnreadWatcher::setWindowActive(bool active)
{
    if (m_state.windowActive() == active)
        return;
    m_state.setWindowActive(active);
    emit windowActiveChanged();
    if (active && m_running)
        watchOnce();
}

void UnreadWatcher::hold()
{
    ++m_holds;
    if (!m_running)
        startSession();
}

void UnreadWatcher::release()
{
    if (m_holds > 0 && --m_holds == 0)
        endSession();
}

void UnreadWatcher::startSession()
{
    const std::chrono::milliseconds interval = AppSettings::instance().watchInterval;
    if (interval.count() <= 0)
        return; // turned off: nothing of this piece runs
    ++m_session;
    m_running = true;
    m_me.reset();
    m_baselineDone = false;
    m_labels.clear();
    m_timer.setInterval(interval);
    m_timer.start();
    emit runningChanged();
    watchOnce();
}

void UnreadWatcher::endSession()
{
    if (!m_running)
        return;
    ++m_session;
    m_running = false;
    m_timer.stop();
    m_me.reset();
    m_baselineDone = false;
    m_labels.clear();
    m_state.forget();
    ConnectionState::instance()->reset();
    emit runningChanged();
}

QCoro::Task<> UnreadWatcher::watchOnce()
{
    if (!m_running || m_watching)
        co_return;
    m_watching = true;
    const int session = m_session;
    Plan plan;
    plan.askMe = !m_me.has_value();
    plan.previews = m_state.previews();
    QPointer<UnreadWatcher> self(this);
    // Never reported: the connection state is what a failure tells, and the next tick tries again.
    QCoro::Task<> watching = m_runner.read(
        [plan](ApiClient &client) { return runWatch(client, plan); },
        [this, session](const Result &result) {
            if (session == m_session)
                apply(result);
        },
        nullptr);
    co_await watching;
    if (!self)
        co_return;
    m_watching = false;
    if (session == m_session)
        schedule();
    emit watchEnded();
}

void UnreadWatcher::apply(const Result &result)
{
    ConnectionState *connection = ConnectionState::instance();
    if (result.answered)
        connection->answered();
    if (result.unanswered)
        connection->unanswered();
    if (result.me)
        m_me = result.me;
    if (!result.listed)
        return;

    QSet<qint64> listed;
    bool complete = true;
    for (const QCborValue &thread : result.threads) {
        const std::optional<qint64> id = records::optionalId(thread);
        if (!id)
            continue; // nothing could open it, nothing counts it
        listed.insert(*id);
        m_labels.insert(*id, threadLabel(thread));
        const QString preview = records::text(thread, u"preview");
        const bool known = m_state.isListed(*id);
        const auto page = result.pages.constFind(*id);
        if (page == result.pages.cend()) {
            // Not fetched: nothing changed, or a thread without messages, or the watch ended
            // before it got there (it is fetched next time).
            if (!known && preview.isEmpty())
                m_state.takeAsRead(*id, preview, 0);
            else if (!known)
                complete = false;
            continue;
        }
        if (!known && !m_baselineDone) {
            qint64 newest = 0;
            for (const QCborValue &message : *page)
                newest = std::max(newest, records::optionalId(message).value_or(0));
            m_state.takeAsRead(*id, preview, newest);
            continue;
        }
        const QList<QCborValue> news = m_state.applyPage(*id, preview, *page, m_me.value_or(QString()));
        if (!news.isEmpty())
            notify(*id, news);
    }
    m_state.keepOnly(listed);
    if (complete && !result.unanswered)
        m_baselineDone = true;
}

void UnreadWatcher::notify(qint64 thread, const QList<QCborValue> &news)
{
    // An open conversation tells of its news through its own feed, never through both.
    if (m_state.isShown(thread))
        return;
    // Told by its first message, or by the first that names the user when one does.
    const QString me = m_me.value_or(QString());
    const auto naming = std::find_if(news.cbegin(), news.cend(), [&me](const QCborValue &message) {
        return mentions(records::text(message, u"body"), me);
    });
    const QCborValue &told = naming != news.cend() ? *naming : news.constFirst();
    Arrival arrival;
    arrival.conversation = threadKeyPrefix + QString::number(thread);
    arrival.author = records::text(told, u"username");
    arrival.text = records::text(told, u"body");
    arrival.more = int(news.size()) - 1;
    arrival.mention = naming != news.cend();
    arrival.opens = true;
    Arrivals::instance()->announce(arrival);
}

void UnreadWatcher::schedule()
{
    if (!m_running)
        return;
    const std::chrono::milliseconds wait = ConnectionState::instance()->nextWait(AppSettings::instance().watchInterval);
    if (m_timer.intervalAsDuration() != wait)
        m_timer.start(wait);
}

void UnreadWatcher::requestOpen(qint64 threadId)
{
    if (!m_running)
        return;
    emit openRequested(threadId, m_labels.value(threadId, QStringLiteral("Chat")));
}

namespace {

QCoro::Task<UnreadWatcher::Result> runWatch(ApiClient &client, Plan plan)
{
    UnreadWatcher::Result result;
    try {
        if (plan.askMe) {
            QCoro::Task<QCborMap> asking = client.me();
            const QCborMap answer = co_await asking;
            result.answered = true;
            const QCborValue username = records::field(answer.value(QStringLiteral("user")), u"username");
            result.me = username.isUndefined() || username.isNull() ? QString() : records::toText(username);
        }
        QCoro::Task<QCborArray> listing = client.threads();
        result.threads = co_await listing;
        result.answered = true;
        result.listed = true;
        // One after the other, so that they share one pooled connection.
        for (const QCborValue &thread : std::as_const(result.threads)) {
            const std::optional<qint64> id = records::optionalId(thread);
            if (!id)
                continue;
            const QString preview = records::text(thread, u"preview");
            const auto seen = plan.previews.constFind(*id);
            const bool fetch = seen == plan.previews.cend() ? !preview.isEmpty() : *seen != preview;
            if (!fetch)
                continue;
            QCoro::Task<QCborArray> fetching = client.threadMessages(*id);
            QCborArray page = co_await fetching;
            result.pages.insert(*id, std::move(page));
        }
    } catch (const ApiException &failure) {
        if (failure.unreachable())
            result.unanswered = true;
        else
            result.answered = true;
    } catch (...) {
        // A broken record: the service did answer.
        result.answered = true;
    }
    co_return result;
}

} // namespace
