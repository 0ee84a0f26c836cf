#pragma once

#include <QObject>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <variant>

#include "http/router.h"

// Work too slow for the thread that answers requests (password hashing takes a quarter of a
// second on purpose) runs here, on a few threads of its own; its result comes back to the
// answering thread. (A lower priority for them was tried: it bought auth/me a few
// milliseconds under a login storm and cost the logins half again as long, near the
// client's 15-second limit on a busy machine.) The queue is bounded: past the bound a request is refused at once
// with 503, so a flood of sign-ins costs neither unbounded memory nor everyone's patience.
class WorkerPool : public QObject
{
public:
    // Leaves a core for the threads that serve everyone else.
    static int defaultWorkers();

    // At most `queueLimit` jobs waiting or running at once.
    WorkerPool(int workers, int queueLimit, QObject *parent = nullptr);
    // Drops the jobs not started and waits for the running ones; their answers are dropped.
    ~WorkerPool() override;

    // Runs `work` on a worker, then, back on this object's thread, answers through `finish`
    // with what `then` makes of the result; whatever `work` or `then` throws becomes the
    // answer as it would from any handler. Throws ApiError 503 when the queue is full.
    template<class Result>
    void run(std::function<Result()> work, Router::Finish finish,
             std::function<ApiReply(Result)> then);

private:
    // Takes a place in the queue or throws the 503.
    void reserve();
    // `job` on a worker, then `done` on this object's thread.
    void start(std::function<void()> job, std::function<void()> done);

    QThreadPool m_threads;
    int m_queueLimit;
    int m_queued = 0; // touched on this object's thread only
};

template<class Result>
void WorkerPool::run(std::function<Result()> work, Router::Finish finish,
                     std::function<ApiReply(Result)> then)
{
    reserve();
    using Outcome = std::variant<std::monostate, Result, std::exception_ptr>;
    const auto outcome = std::make_shared<Outcome>();
    start(
        [work = std::move(work), outcome] {
            try {
                outcome->template emplace<1>(work());
            } catch (...) {
                outcome->template emplace<2>(std::current_exception());
            }
        },
        [outcome, finish = std::move(finish), then = std::move(then)] {
            finish([&]() -> ApiReply {
                if (const auto *failure = std::get_if<2>(outcome.get()))
                    std::rethrow_exception(*failure);
                return then(std::move(std::get<1>(*outcome)));
            });
        });
}
