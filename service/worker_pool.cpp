/*
 * Runs jobs on a bounded thread pool and brings each one's completion back to the pool object's
 * own thread. A caller takes a place with reserve() and then calls start(); the place is given
 * back just before done() runs.
 */
#include "worker_pool.h"

#include <QThread>

#include <algorithm>

#include "api_error.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

void lowerThisThreadsPriority()
{
#ifdef Q_OS_LINUX
    // QThread priorities do nothing under Linux's normal scheduler; a thread's own nice value
    // does, and keeps hashing from crowding out the threads that answer requests.
    static thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, id_t(gettid()), 5);
        lowered = true;
    }
#endif
}

} // namespace

int WorkerPool::defaultWorkers()
{
    // Leaves one core free, within 1 to 4 workers: 8 cores give 4, a single core still gives 1.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

WorkerPool::WorkerPool(int workers, int queueLimit, QObject *parent)
    : QObject(parent), m_queueLimit(queueLimit)
{
    m_threads.setMaxThreadCount(std::max(1, workers));
}

WorkerPool::~WorkerPool()
{
    // Jobs not yet started are dropped without their done(); running ones are waited for, because
    // they still use this object.
    m_threads.clear();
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
        lowerThisThreadsPriority();
        job();
        // Queued, so m_queued is lowered on this object's thread, not the worker's.
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                --m_queued;
                done();
            },
            Qt::QueuedConnection);
    });
}
