/*
 * Turns a client coroutine into a plain blocking call. settle() wraps the task in capture(), which
 * stores either the answer or the exception's text, and waits for that wrapper.
 */
#include "settle.h"

#include "client/api_client.h"
#include "client/api_exception.h"

namespace {

QCoro::Task<Settled> capture(QCoro::Task<QCborMap> task)
{
    Settled settled;
    try {
        settled.answer = co_await task;
    } catch (const ApiException &error) {
        settled.failure = error.message();
    } catch (const std::exception &error) {
        settled.failure = QStringLiteral("not an ApiException: ") + QString::fromUtf8(error.what());
    }
    co_return settled;
}

} // namespace

QString Settled::token() const
{
    return answer ? ApiClient::tokenOf(*answer) : QString();
}

QCborMap Settled::user() const
{
    // Empty as well when the answer has no "user" map.
    return answer ? answer->value(QStringLiteral("user")).toMap() : QCborMap();
}

Settled settle(QCoro::Task<QCborMap> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}
