#pragma once

#include <QByteArray>
#include <QPointer>
#include <chrono>
#include <coroutine>

class QNetworkReply;

// Awaits a network reply for at most a time limit. The awaiting coroutine is always resumed
// from the event loop, never from inside one of the reply's own signals, so it may abort and
// release the reply as soon as it runs again. Whatever the reply does after that (a late
// finish, an error while it is aborted) reaches nobody.
//
// The answer body is read as it arrives; once it grows past maxBody bytes (or announces more)
// it is not read on, and the wait ends with Oversize.
class ReplyWait
{
public:
    enum class Outcome { Finished, TimedOut, Oversize };

    ReplyWait(QNetworkReply *reply, std::chrono::milliseconds limit, qint64 maxBody);
    ~ReplyWait();
    ReplyWait(const ReplyWait &) = delete;
    ReplyWait &operator=(const ReplyWait &) = delete;

    // co_await wait.end() gives the outcome. The awaiter only points back here: this object
    // stays where it is while the coroutine is suspended.
    struct Awaiter
    {
        ReplyWait *wait;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> awaiting) const;
        Outcome await_resume() const noexcept { return wait->m_outcome; }
    };
    Awaiter end() { return Awaiter{this}; }

    // The whole answer body once the wait ended with Finished.
    QByteArray takeBody();

    // Whether the request went out on the wire before the wait ended: a failure after that
    // may have reached the service.
    bool requestSent() const noexcept { return m_requestSent; }

private:
    class Watch;

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_limit;
    qint64 m_maxBody;
    QByteArray m_body;
    Watch *m_watch = nullptr; // released with deleteLater(): it may be mid-delivery
    Outcome m_outcome = Outcome::Finished;
    bool m_requestSent = false;
};
