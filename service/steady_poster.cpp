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

void SteadyPoster::post()
{
    SqlStatement query = m_db.statement(QStringLiteral("SELECT id FROM users WHERE username = ?"));
    query.bind(m_plan.author).exec();
    if (!query.next())
        return;
    const qint64 author = query.value(0).toLongLong();
    const QString line = QStringLiteral("Messaggio %1").arg(++m_lines);
    // A refusal (not a member, no such channel or thread yet) is the expected answer until the
    // run has made them; each place is tried on its own.
    if (m_plan.channelId > 0) {
        try {
            m_channels.send(author, m_plan.channelId, line);
        } catch (const ApiError &) {
        }
    }
    if (m_plan.threadId > 0) {
        try {
            m_messages.send(author, m_plan.threadId, line);
        } catch (const ApiError &) {
        }
    }
}
