#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>

#include "client/api_client.h"

// What went wrong in an operation, as the user may read it.
struct Failure
{
    QString text;         // the client's own text for a refusal, the generic text otherwise
    bool refusal = false; // an ApiException: the service, or the way to it, said no
    bool unreachable = false; // no answer of the service at all (ApiException::unreachable)
};

// Runs a state object's operations against the service. The runner belongs to its state
// object (it is its child) and owns what every operation needs around its requests:
//
// - a client with the token stored when the operation starts;
// - a busy count, for the state's loading or sending flag;
// - the split between a refusal (ApiException, with a text for the user) and anything else;
// - the owner's lifetime. The work of an operation only talks to the service and never
//   touches the state; what it found is handed to apply(), on the state, only while the state
//   still exists. When the state goes away (its view closed), its reads still in flight are
//   aborted; actions the user started (a send, a delete, a request) are never aborted: they
//   finish, and only their answers are dropped.
//
// work is a callable taking ApiClient & and returning QCoro::Task<R>; it is kept alive until its
// task ends, so it may capture values (never `this`: the state may be gone when it resumes).
// apply takes R (nothing for void) and runs on the state; onFailure takes a Failure.
//
// A few operations must not use the stored token: signing in or registering (nobody is signed
// in, and a stored session that cannot be read must not stop a new one), and the start-up
// check of a token just read. They hand the runner their own client.
class OperationRunner : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Read, Action };
    using FailureSink = std::function<void(const Failure &)>;

    explicit OperationRunner(QObject *owner);

    bool busy() const { return m_running > 0; }

    // Both start the operation at once. The task they return may be dropped; awaiting it
    // waits until apply() or onFailure() has run (or the owner went away), for the operations
    // that chain another one and for tests.
    template <typename Work, typename Apply>
    QCoro::Task<> read(Work work, Apply apply, FailureSink onFailure)
    {
        return run(Kind::Read, std::move(work), std::move(apply), std::move(onFailure));
    }

    template <typename Work, typename Apply>
    QCoro::Task<> act(Work work, Apply apply, FailureSink onFailure)
    {
        return run(Kind::Action, std::move(work), std::move(apply), std::move(onFailure));
    }

    template <typename Work, typename Apply>
    QCoro::Task<> read(ApiClient client, Work work, Apply apply, FailureSink onFailure)
    {
        return run(Kind::Read, std::move(work), std::move(apply), std::move(onFailure), std::move(client));
    }

    template <typename Work, typename Apply>
    QCoro::Task<> act(ApiClient client, Work work, Apply apply, FailureSink onFailure)
    {
        return run(Kind::Action, std::move(work), std::move(apply), std::move(onFailure), std::move(client));
    }

    // The usual destinations of a failure: the window's snackbar for every failure, or for
    // refusals only (anything else leaves the screen as it was and says nothing).
    static void toNotices(const Failure &failure);
    static void refusalsToNotices(const Failure &failure);

    static Failure failureOf(std::exception_ptr error);

signals:
    void busyChanged();

private:
    // Without a client of its own, the operation gets one with the token stored when it starts.
    template <typename Work, typename Apply>
    QCoro::Task<> run(Kind kind, Work work, Apply apply, FailureSink onFailure,
                      std::optional<ApiClient> ownClient = std::nullopt);

    void started();
    void ended();

    int m_running = 0;
};

template <typename Work, typename Apply>
QCoro::Task<> OperationRunner::run(Kind kind, Work work, Apply apply, FailureSink onFailure,
                                   std::optional<ApiClient> ownClient)
{
    using Result = typename std::invoke_result_t<Work &, ApiClient &>::value_type;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;

    QPointer<OperationRunner> self(this);
    QPointer<QObject> owner = parent();
    started();
    std::exception_ptr error;
    std::optional<Stored> result;
    try {
        if (!ownClient)
            ownClient.emplace(co_await ApiClient::fromSession());
        ApiClient &client = *ownClient;
        if (kind == Kind::Read)
            client.abortWhenGone(owner);
        if constexpr (std::is_void_v<Result>) {
            co_await work(client);
            result.emplace(true);
        } else {
            result.emplace(co_await work(client));
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The runner is the owner's child: when it is gone, so is the owner, and nothing is left
    // to tell.
    if (!self)
        co_return;
    ended();
    if (error) {
        if (onFailure)
            onFailure(failureOf(error));
        co_return;
    }
    if constexpr (std::is_void_v<Result>)
        apply();
    else
        apply(std::move(*result));
}
