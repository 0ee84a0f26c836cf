/*
 * A place is counted on this object's thread, the job runs on a pool thread, and a queued call
 * brings completion back, so m_queued needs no lock.
 */
#include "http/worker_pool.h"

#include <QThread>

#include <algorithm>

#include "http/api_error.h"

int WorkerPool::defaultWorkers()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

WorkerPool::WorkerPool(int workers, int queueLimit, QObject *parent)
    : QObject(parent), m_queueLimit(queueLimit)
{
    m_threads.setMaxThreadCount(std::max(1, workers));
}

WorkerPool::~WorkerPool()
{
    m_threads.clear();
    // A running job still posts to this object, so it must end first.
    m_threads.waitForDone();
}

void WorkerPool::reserve()
{
    if (m_queued >= m_queueLimit)
        throw ApiError(503, QStringLiteral("Il servizio è molto occupato: riprova tra qualche secondo."));
    ++m_queued;
}

void WorkerPool::start(std::function<void()> job, std::function<void()> done)
{
    m_threads.start([this, job = std::move(job), done = std::move(done)] {
        job();
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                // The place is freed first, so done can itself queue new work.
                --m_queued;
                done();
            },
            Qt::QueuedConnection);
    });
}
