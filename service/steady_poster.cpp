#include "steady_poster.h"

#include "db/database.h"
#include "http/api_error.h"
#include "store/channels.h"
#include "store/direct_messages.h"

SteadyPoster::SteadyPoster(Database &db, Channels &channels, DirectMessages &messages, const Plan &plan)
    : m_db(db)
    , m_channels(channels)
    , m_messages(messages)
    , m_plan(plan)
{
    m_timer.setInterval(plan.intervalMs);
    // A precise timer: the pace is what a soak run counts on.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { post(); });
    m_timer.start();
}

qint64 SteadyPoster::authorId() const
{
    // Its own scope: a query still open would hold a read snapshot into the write that
    // follows, which SQLite refuses at once when another connection has written since.
    SqlStatement query = m_db.statement(QStringLiteral("SELECT id FROM users WHERE username = ?"));
    query.bind(m_plan.author).exec();
    return query.next() ? query.value(0).toLongLong() : 0;
}

void SteadyPoster::post()
{
    const qint64 author = authorId();
    if (author == 0)
        return;
    const QString line = QStringLiteral("Messaggio %1").arg(++m_lines);
    // A refusal (not a member, no such channel or thread yet) is the expected answer until the
    // run has made them; a database another connection keeps locked past the wait (a benchmark
    // seeding it) costs the line, never the service. Each place is tried on its own.
    const auto tryPosting = [](auto send) {
        try {
            send();
        } catch (const ApiError &) {
        } catch (const DatabaseError &) {
        }
    };
    if (m_plan.channelId > 0)
        tryPosting([&] { m_channels.send(author, m_plan.channelId, line); });
    if (m_plan.threadId > 0)
        tryPosting([&] { m_messages.send(author, m_plan.threadId, line); });
}
