#include "feed/message_feed.h"

#include <QCborMap>

#include "client/api_client.h"
#include "client/api_exception.h"
#include "app/app_settings.h"
#include "client/failure_text.h"
#include "records/records.h"

namespace {

// Who is signed in, as the service sees it: none when the answer names nobody.
QCoro::Task<std::optional<QString>> signedInUsername()
{
    ApiClient client = co_await ApiClient::fromSession();
    const QCborMap answer = co_await client.me();
    const QCborValue username = records::field(answer.value(QStringLiteral("user")), u"username");
    if (username.isUndefined() || username.isNull())
        co_return std::nullopt;
    co_return records::toText(username);
}

std::optional<qint64> integerId(const QCborValue &message)
{
    const QCborValue id = records::field(message, u"id");
    if (!id.isInteger())
        return std::nullopt;
    return id.toInteger();
}

} // namespace

MessageFeed::MessageFeed(QObject *parent) : QObject(parent), m_messages(new MessageListModel(this))
{
    m_pollTimer.setInterval(AppSettings::instance().pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &MessageFeed::poll);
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

void MessageFeed::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    emit loadingChanged();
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

void MessageFeed::reportLoadFailure(std::exception_ptr failure)
{
    if (m_reportsLoadErrors)
        setError(failureText(failure));
}

void MessageFeed::start()
{
    if (m_started)
        return;
    m_started = true;
    // The first tick comes one period after the view was shown, whether or not the first
    // load has finished.
    m_pollTimer.start();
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
    bool ok = false;
    const qint64 id = messageId.toLongLong(&ok);
    if (ok)
        removeMessage(id);
}

void MessageFeed::restart()
{
    m_messages->replaceAll({});
    reload();
}

QCoro::Task<> MessageFeed::fullLoad()
{
    QPointer<MessageFeed> self(this);
    setLoading(true);
    if (m_reportsLoadErrors)
        setError(QString());
    try {
        std::optional<QString> me = m_me;
        if (m_identityFromService) {
            me = co_await signedInUsername();
            if (!self)
                co_return;
        }
        if (!m_conversation)
            throw std::runtime_error("no conversation");
        QCoro::Task<QCborArray> fetching = m_conversation->fetch(std::nullopt);
        const QCborArray page = co_await fetching;
        if (!self)
            co_return;
        applyMe(me);
        m_messages->replaceAll(page);
        emit jumpToEnd();
    } catch (...) {
        if (self)
            reportLoadFailure(std::current_exception());
    }
    if (self)
        setLoading(false);
}

QCoro::Task<> MessageFeed::olderLoad()
{
    QPointer<MessageFeed> self(this);
    try {
        if (m_messages->isEmpty() || !m_conversation)
            co_return;
        const qint64 oldest = m_messages->firstId();
        std::optional<QString> me = m_me;
        if (m_identityFromService) {
            me = co_await signedInUsername();
            if (!self || !m_conversation)
                co_return;
        }
        QCoro::Task<QCborArray> fetching = m_conversation->fetch(oldest);
        const QCborArray page = co_await fetching;
        if (!self)
            co_return;
        // A second press, or a full load, may have changed the head of the list while this
        // page was on its way: put in front only what is still older than the oldest shown.
        // A message whose id cannot be compared is kept; nothing the service sent is dropped
        // unless the list already holds it.
        QList<QCborValue> older;
        older.reserve(page.size());
        std::optional<qint64> head;
        if (!m_messages->isEmpty()) {
            const QCborValue headId = records::field(m_messages->at(0), u"id");
            if (headId.isInteger())
                head = headId.toInteger();
        }
        for (const QCborValue &message : page) {
            const QCborValue id = records::field(message, u"id");
            if (head && id.isInteger() && id.toInteger() >= *head)
                continue;
            older.append(message);
        }
        applyMe(me);
        m_messages->prepend(older);
    } catch (...) {
        if (self)
            reportLoadFailure(std::current_exception());
    }
}

QCoro::Task<> MessageFeed::pollOnce()
{
    QPointer<MessageFeed> self(this);
    try {
        if (!m_conversation)
            co_return;
        QCoro::Task<QCborArray> fetching = m_conversation->fetch(std::nullopt);
        QCborArray page = co_await fetching;
        if (!self)
            co_return;
        // Only a message with an integer id can be placed after the newest one shown; one
        // without is left out, so that it cannot hold back the others, now or in later polls.
        QList<QCborValue> fetched;
        std::optional<qint64> oldest;
        for (const QCborValue &message : page) {
            if (const std::optional<qint64> id = integerId(message)) {
                fetched.append(message);
                oldest = oldest ? std::min(*oldest, *id) : *id;
            }
        }
        // A full page that is all newer than what is shown: more came since the last poll
        // than one page holds. Page back until the pages reach what is shown or the start of
        // the history, so the burst is shown whole and in order, not just its newest page.
        // An empty list has no gap to close: the newest page is what a full load would show.
        for (int pagesBack = 0; pagesBack < m_gapPageLimit; ++pagesBack) {
            const std::optional<qint64> newest = m_messages->newestId();
            if (!newest || !oldest || *oldest <= *newest || page.size() < Conversation::pageSize
                || !m_conversation)
                break;
            fetching = m_conversation->fetch(*oldest);
            page = co_await fetching;
            if (!self)
                co_return;
            QList<QCborValue> older;
            const qint64 boundary = *oldest;
            for (const QCborValue &message : page) {
                const std::optional<qint64> id = integerId(message);
                if (id && *id < boundary) {
                    older.append(message);
                    oldest = std::min(*oldest, *id);
                }
            }
            if (older.isEmpty())
                break;
            fetched = older + fetched;
        }
        // The newest id is taken now, not before asking: whatever a full load, a send's poll
        // or another tick appended meanwhile is not appended again.
        const std::optional<qint64> newest = m_messages->newestId();
        QList<QCborValue> newer;
        for (const QCborValue &message : std::as_const(fetched)) {
            if (!newest || *integerId(message) > *newest)
                newer.append(message);
        }
        if (newer.isEmpty())
            co_return; // nothing new: no model change, no scroll, no repaint
        m_messages->append(newer);
        emit jumpToEnd();
    } catch (...) {
        // A failed poll is not reported, also when a page back failed: showing only what
        // came before the failure would leave the gap for good, while the next tick closes it.
    }
}

QCoro::Task<> MessageFeed::sendDraft()
{
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || m_sending || !m_conversation)
        co_return;
    QPointer<MessageFeed> self(this);
    setSending(true);
    try {
        QCoro::Task<> sending = m_conversation->send(text);
        co_await sending;
        if (!self)
            co_return;
        setDraft(QString());
        emit sent();
        co_await pollOnce();
        if (self && m_messages->isEmpty())
            co_await fullLoad();
    } catch (const ApiException &refused) {
        if (self)
            emit actionFailed(refused.message());
    } catch (...) {
        // Only the service's own refusals are shown for a user action.
    }
    if (self)
        setSending(false);
}

QCoro::Task<> MessageFeed::removeMessage(qint64 messageId)
{
    QPointer<MessageFeed> self(this);
    try {
        if (!m_conversation)
            co_return;
        QCoro::Task<> removing = m_conversation->remove(messageId);
        co_await removing;
        if (self)
            m_messages->removeId(messageId);
    } catch (const ApiException &refused) {
        if (self)
            emit actionFailed(refused.message());
    } catch (...) {
    }
}
