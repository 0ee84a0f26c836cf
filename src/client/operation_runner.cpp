/*
 * Keeps the busy count and sorts failures for the operations that the template run() carries out.
 * run() calls started() before its first await and ended() once the work is over, then hands what
 * failureOf() made of an error to a sink such as toNotices().
 */
#include "client/operation_runner.h"

#include "foundation/notices.h"
#include "client/failure_text.h"

OperationRunner::OperationRunner(QObject *owner) : QObject(owner) {}

void OperationRunner::toNotices(const Failure &failure)
{
    Notices::instance()->show(failure.text);
}

void OperationRunner::refusalsToNotices(const Failure &failure)
{
    if (failure.refusal)
        Notices::instance()->show(failure.text);
}

Failure OperationRunner::failureOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return Failure{refusal.message(), true, refusal.unreachable()};
    } catch (...) {
    }
    return Failure{genericFailureText(), false};
}

void OperationRunner::started()
{
    // Only the step from 0 to 1 signals: when two operations overlap, busyChanged comes at the
    // first start and the last end.
    if (m_running++ == 0)
        emit busyChanged();
}

void OperationRunner::ended()
{
    if (--m_running == 0)
        emit busyChanged();
}
