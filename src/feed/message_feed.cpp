#include "feed/message_feed.h"

#include <QCborMap>

#include <utility>

#include "foundation/app_settings.h"
#include "foundation/arrivals.h"
#include "client/api_client.h"
#include "client/failure_text.h"
#include "records/records.h"

namespace {

QCoro::Task<> nothingToDo()
{
    co_return;
}

// A page and who is signed in when it was read.
struct Page
{
    std::optional<QString> me;
    QCborArray messages;
};

// The page before `before` (the newest without it). With askIdentity, first who is signed in,
// as the service sees it: none when the answer names nobody; without it, `me` as it was.
QCoro::Task<Page> readPage(ApiClient &client, ConversationCalls calls, bool askIdentity, std::optional<QString> me,
                           std::optional<qint64> before)
{
    Page page{std::move(me), {}};
    if (askIdentity) {
        const QCborMap answer = co_await client.me();
        const QCborValue username = records::field(answer.value(QStringLiteral("user")), u"username");
        if (username.isUndefined() || username.isNull())
            page.me = std::nullopt;
        else
            page.me = records::toText(username);
    }
    QCoro::Task<QCborArray> fetching = calls.fetch(client, before);
    page.messages = co_await fetching;
    co_return page;
}

// What a poll brings: the newest page's messages with an integer id, oldest first. Only those
// can be placed after the newest one shown; one without is left out, so that it cannot hold
// back the others, now or in later polls.
//
// A full page that is all newer than what is shown means more came since the last poll than
// one page holds: the pages before it are fetched until they reach what is shown or the start
// of the history, so the burst is shown whole and in order, not just its newest page. An empty
// list has no gap to close: the newest page is what a full load would show. What is shown is
// looked at before each page back, as a full load or another poll may have added to it.
QCoro::Task<QList<QCborValue>> fetchNewest(ApiClient &client, ConversationCalls calls,
                                           QPointer<const MessageListModel> shown, int gapPageLimit)
{
    QCoro::Task<QCborArray> fetching = calls.fetch(client, std::nullopt);
    QCborArray page = co_await fetching;
    QList<QCborValue> fetched;
    std::optional<qint64> oldest;
    for (const QCborValue &message : page) {
        if (const std::optional<qint64> id = records::optionalId(message)) {
            fetched.append(message);
            oldest = oldest ? std::min(*oldest, *id) : *id;
        }
    }
    for (int pagesBack = 0; pagesBack < gapPageLimit; ++pagesBack) {
        const std::optional<qint64> newest = shown ? shown->newestId() : std::nullopt;
        if (!newest || !oldest || *oldest <= *newest || page.size() < Conversation::pageSize)
            break;
        fetching = calls.fetch(client, *oldest);
        page = co_await fetching;
        QList<QCborValue> older;
        const qint64 boundary = *oldest;
        for (const QCborValue &message : page) {
            const std::optional<qint64> id = records::optionalId(message);
            if (id && *id < boundary) {
                older.append(message);
                oldest = std::min(*oldest, *id);
            }
        }
        if (older.isEmpty())
            break;
        fetched = older + fetched;
    }
    co_return fetched;
}

} // namespace

MessageFeed::MessageFeed(QObject *parent) : QObject(parent), m_messages(new MessageListModel(this))
{
    m_pollTimer.setInterval(AppSettings::instance().pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &MessageFeed::poll);
    connect(&m_loads, &OperationRunner::busyChanged, this, &MessageFeed::loadingChanged);
}

MessageFeed::~MessageFeed()
{
    // The view goes away: a notification that would bring the user to it has nowhere to go.
    if (!m_announced.isEmpty())
        Arrivals::instance()->announceViewClosed(m_announced);
    if (!m_shownKey.isEmpty())
        Arrivals::instance()->announceHidden(this, m_shownKey);
}

void MessageFeed::announceShown()
{
    if (!m_started || !m_conversation)
        return;
    const QString key = m_conversation->key();
    const qint64 newest = m_messages->newestId().value_or(0);
    if (key == m_shownKey && newest == m_shownNewest)
        return;
    if (!m_shownKey.isEmpty() && key != m_shownKey)
        Arrivals::instance()->announceHidden(this, m_shownKey);
    m_shownKey = key;
    m_shownNewest = newest;
    Arrivals::instance()->announceShown(this, key, newest);
}

void MessageFeed::setConversation(Conversation *conversation)
{
    if (m_conversation == conversation)
        return;
    m_conversation = conversation;
    emit conversationChanged();
}

void MessageFeed::setIdentityFromService(bool on)
{
    if (m_identityFromService == on)
        return;
    m_identityFromService = on;
    emit settingsChanged();
}

void MessageFeed::setReportsLoadErrors(bool on)
{
    if (m_reportsLoadErrors == on)
        return;
    m_reportsLoadErrors = on;
    emit settingsChanged();
}

void MessageFeed::setMissingAuthor(const QString &text)
{
    if (m_missingAuthor == text)
        return;
    m_missingAuthor = text;
    m_messages->setMissingAuthor(text);
    emit settingsChanged();
}

void MessageFeed::setMe(const QString &me)
{
    applyMe(me);
}

void MessageFeed::applyMe(std::optional<QString> me)
{
    if (m_me == me)
        return;
    m_me = std::move(me);
    m_messages->setMe(m_me);
    emit meChanged();
}

void MessageFeed::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void MessageFeed::setAtEnd(bool atEnd)
{
    if (m_atEnd == atEnd)
        return;
    m_atEnd = atEnd;
    emit atEndChanged();
}

void MessageFeed::setSending(bool on)
{
    if (m_sending == on)
        return;
    m_sending = on;
    emit sendingChanged();
}

void MessageFeed::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void MessageFeed::reportLoadFailure(const Failure &failure)
{
    if (m_reportsLoadErrors)
        setError(failure.text);
}

void MessageFeed::start()
{
    if (m_started)
        return;
    m_started = true;
    // The first tick comes one period after the view was shown, whether or not the first
    // load has finished.
    m_pollTimer.start();
    announceShown();
    reload();
}

void MessageFeed::reload()
{
    fullLoad();
}

void MessageFeed::loadOlder()
{
    olderLoad();
}

void MessageFeed::poll()
{
    pollOnce();
}

void MessageFeed::send()
{
    sendDraft();
}

void MessageFeed::remove(const QVariant &messageId)
{
    if (const std::optional<qint64> id = records::idFromView(messageId))
        removeMessage(*id);
}

void MessageFeed::restart()
{
    m_pollsBringNews = false;
    m_messages->replaceAll({});
    reload();
}

QCoro::Task<> MessageFeed::fullLoad()
{
    if (m_reportsLoadErrors)
        setError(QString());
    if (!m_conversation) {
        reportLoadFailure(Failure{genericFailureText(), false});
        return nothingToDo();
    }
    const ConversationCalls calls = m_conversation->calls();
    const bool askIdentity = m_identityFromService;
    const std::optional<QString> me = m_me;
    return m_loads.read(
        [calls, askIdentity, me](ApiClient &client) { return readPage(client, calls, askIdentity, me, std::nullopt); },
        [this](Page page) {
            applyMe(std::move(page.me));
            m_messages->replaceAll(page.messages);
            m_pollsBringNews = true;
            emit jumpToEnd();
            announceShown();
        },
        [this](const Failure &failure) { reportLoadFailure(failure); });
}

QCoro::Task<> MessageFeed::olderLoad()
{
    if (m_messages->isEmpty() || !m_conversation)
        return nothingToDo();
    qint64 oldest = 0;
    try {
        oldest = m_messages->firstId();
    } catch (...) {
        reportLoadFailure(OperationRunner::failureOf(std::current_exception()));
        return nothingToDo();
    }
    const ConversationCalls calls = m_conversation->calls();
    const bool askIdentity = m_identityFromService;
    const std::optional<QString> me = m_me;
    return m_ops.read(
        [calls, askIdentity, me, oldest](ApiClient &client) { return readPage(client, calls, askIdentity, me, oldest); },
        [this](Page page) {
            // A second press, or a full load, may have changed the head of the list while this
            // page was on its way: put in front only what is still older than the oldest shown.
            // A message whose id cannot be compared is kept; nothing the service sent is
            // dropped unless the list already holds it.
            QList<QCborValue> older;
            older.reserve(page.messages.size());
            std::optional<qint64> head;
            if (!m_messages->isEmpty())
                head = m_messages->idAt(0);
            for (const QCborValue &message : std::as_const(page.messages)) {
                const std::optional<qint64> id = records::optionalId(message);
                if (head && id && *id >= *head)
                    continue;
                older.append(message);
            }
            applyMe(std::move(page.me));
            m_messages->prepend(older);
        },
        [this](const Failure &failure) { reportLoadFailure(failure); });
}

QCoro::Task<> MessageFeed::pollOnce()
{
    if (!m_conversation)
        return nothingToDo();
    const ConversationCalls calls = m_conversation->calls();
    QPointer<const MessageListModel> shown = m_messages;
    const int pageLimit = AppSettings::instance().pollGapPages;
    // A failed poll is not reported, also when a page back failed: showing only what came
    // before the failure would leave the gap for good, while the next tick closes it.
    return m_ops.read(
        [calls, shown, pageLimit](ApiClient &client) { return fetchNewest(client, calls, shown, pageLimit); },
        [this](const QList<QCborValue> &fetched) { appendNewer(fetched); }, nullptr);
}

void MessageFeed::appendNewer(const QList<QCborValue> &fetched)
{
    // The newest id is taken now, not before asking: whatever a full load, a send's poll or
    // another tick appended meanwhile is not appended again.
    const std::optional<qint64> newest = m_messages->newestId();
    QList<QCborValue> newer;
    for (const QCborValue &message : fetched) {
        if (!newest || *records::optionalId(message) > *newest)
            newer.append(message);
    }
    const bool news = std::exchange(m_pollsBringNews, true);
    if (newer.isEmpty())
        return; // nothing new: no model change, no scroll, no repaint
    // Whether the list sat at its end is known only until the new rows go in below it.
    const bool atEnd = m_atEnd;
    m_messages->append(newer);
    emit jumpToEnd();
    if (news)
        announceArrivals(newer.size());
    // The oldest go only from a list the user follows at its end: one scrolled back to read
    // keeps everything, however long it stays there.
    const int cap = AppSettings::instance().viewMessageCap;
    if (atEnd && m_messages->count() > cap)
        m_messages->removeFirst(m_messages->count() - cap);
    announceShown();
}

void MessageFeed::announceArrivals(qsizetype count)
{
    if (!m_conversation)
        return;
    // One announcement for the poll: the first new message of others (the first that names
    // the user, if one does), and how many more came.
    Arrival arrival;
    bool any = false;
    const qsizetype end = m_messages->count();
    for (qsizetype row = end - count; row < end; ++row) {
        const QModelIndex index = m_messages->index(int(row));
        if (m_messages->data(index, MessageListModel::OwnRole).toBool())
            continue;
        const bool mention = m_messages->data(index, MessageListModel::MentionRole).toBool();
        if (any) {
            ++arrival.more;
            if (!mention || arrival.mention)
                continue;
        }
        any = true;
        arrival.author = m_messages->usernameAt(row);
        arrival.text = m_messages->bodyAt(row);
        arrival.mention = mention;
    }
    if (!any)
        return;
    arrival.conversation = m_conversation->key();
    arrival.place = m_conversation->title();
    m_announced = arrival.conversation;
    Arrivals::instance()->announce(arrival);
}

QString MessageFeed::draftAfterSend(const QString &draft, const QString &sent)
{
    if (!draft.startsWith(sent))
        return draft;
    qsizetype rest = sent.size();
    while (rest < draft.size() && draft.at(rest).isSpace())
        ++rest;
    return draft.mid(rest);
}

QCoro::Task<> MessageFeed::sendDraft()
{
    // The field stays editable while the message is on its way: what the user adds meanwhile
    // is theirs to keep, so success takes away only the text that went out.
    const QString sentDraft = m_draft;
    const QString text = sentDraft.trimmed();
    if (text.isEmpty() || m_sending || !m_conversation)
        co_return;
    QPointer<MessageFeed> self(this);
    const ConversationCalls calls = m_conversation->calls();
    const QString key = m_conversation->key();
    setSending(true);
    // This frame outlives the feed when the view closes (the action is carried to its end), so
    // apply may note the outcome here.
    bool delivered = false;
    // Only the service's own refusals are shown for a user action.
    QCoro::Task<> sending = m_ops.act(
        [calls, text](ApiClient &client) { return calls.send(client, text); },
        [this, &delivered, sentDraft](const QCborMap &) {
            delivered = true;
            setDraft(draftAfterSend(m_draft, sentDraft));
            emit sent();
        },
        OperationRunner::refusalsToNotices);
    co_await sending;
    if (delivered)
        Arrivals::instance()->announceSent(key);
    if (!self)
        co_return;
    if (delivered) {
        QCoro::Task<> polling = pollOnce();
        co_await polling;
        if (self && m_messages->isEmpty()) {
            QCoro::Task<> loading = fullLoad();
            co_await loading;
        }
    }
    if (self)
        setSending(false);
}

QCoro::Task<> MessageFeed::removeMessage(qint64 messageId)
{
    if (!m_conversation)
        return nothingToDo();
    const ConversationCalls calls = m_conversation->calls();
    return m_ops.act([calls, messageId](ApiClient &client) { return calls.remove(client, messageId); },
                     [this, messageId](const QCborMap &) { m_messages->removeId(messageId); },
                     OperationRunner::refusalsToNotices);
}
