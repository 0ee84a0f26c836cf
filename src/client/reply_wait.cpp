#include "client/reply_wait.h"

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <utility>

// The listening end of one wait. It lives apart from the awaiter so that a signal queued for it
// can still be delivered (and ignored) after the coroutine has moved on.
class ReplyWait::Watch : public QObject
{
public:
    Watch(ReplyWait *wait, std::coroutine_handle<> awaiting) : m_wait(wait), m_awaiting(awaiting)
    {
        QNetworkReply *reply = wait->m_reply;
        // Queued: the coroutine must not run inside the reply's own signal, where aborting or
        // releasing the reply pulls the ground from under Qt.
        connect(reply, &QNetworkReply::finished, this, [this] { settle(Outcome::Finished); },
                Qt::QueuedConnection);
        // The body is taken in as it comes, so that the bytes held never run far past the limit.
        connect(reply, &QNetworkReply::readyRead, this, [this] { takeIn(); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64, qint64 total) {
                    if (m_wait && total > m_wait->m_maxBody)
                        settle(Outcome::Oversize);
                },
                Qt::QueuedConnection);
        // Only a flag is set here, so the direct connection is harmless.
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (m_wait)
                m_wait->m_requestSent = true;
        });

        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { settle(Outcome::TimedOut); });
        m_timer.start(wait->m_limit);
    }

    // The awaiter is going away: nothing may reach it any more.
    void forget()
    {
        stopListening();
        m_wait = nullptr;
        m_awaiting = {};
        deleteLater();
    }

private:
    void takeIn()
    {
        if (!m_awaiting || !m_wait || !m_wait->m_reply)
            return;
        m_wait->m_body += m_wait->m_reply->readAll();
        if (m_wait->m_body.size() > m_wait->m_maxBody)
            settle(Outcome::Oversize);
    }

    void settle(Outcome outcome)
    {
        // A finish and a time-out can both be on their way; the first one decides.
        if (!m_awaiting || !m_wait)
            return;
        stopListening();
        m_wait->m_outcome = outcome;
        std::exchange(m_awaiting, {}).resume();
        // The coroutine may have destroyed the awaiter, and with it called forget(): this
        // object is then only waiting for its deferred delete.
    }

    void stopListening()
    {
        m_timer.stop();
        if (m_wait && m_wait->m_reply)
            m_wait->m_reply->disconnect(this);
    }

    ReplyWait *m_wait;
    std::coroutine_handle<> m_awaiting;
    QTimer m_timer;
};

ReplyWait::ReplyWait(QNetworkReply *reply, std::chrono::milliseconds limit, qint64 maxBody)
    : m_reply(reply), m_limit(limit), m_maxBody(maxBody)
{
}

ReplyWait::~ReplyWait()
{
    if (m_watch)
        m_watch->forget();
}

QByteArray ReplyWait::takeBody()
{
    if (m_reply)
        m_body += m_reply->readAll();
    return std::exchange(m_body, {});
}

bool ReplyWait::Awaiter::await_ready() const noexcept
{
    return !wait->m_reply || wait->m_reply->isFinished();
}

void ReplyWait::Awaiter::await_suspend(std::coroutine_handle<> awaiting) const
{
    wait->m_watch = new Watch(wait, awaiting);
}
