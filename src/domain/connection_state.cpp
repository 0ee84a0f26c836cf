#include "domain/connection_state.h"

#include <QJSEngine>

#include "foundation/app_settings.h"

ConnectionState *ConnectionState::instance()
{
    static ConnectionState *state = new ConnectionState;
    return state;
}

ConnectionState *ConnectionState::create(QQmlEngine *, QJSEngine *)
{
    ConnectionState *state = instance();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void ConnectionState::answered()
{
    m_unansweredInARow = 0;
    setLost(false);
}

void ConnectionState::unanswered()
{
    if (++m_unansweredInARow >= 2)
        setLost(true);
}

void ConnectionState::reset()
{
    m_unansweredInARow = 0;
    setLost(false);
}

std::chrono::milliseconds ConnectionState::nextWait(std::chrono::milliseconds period) const
{
    if (!m_lost)
        return period;
    const AppSettings &settings = AppSettings::instance();
    if (m_lostFor.elapsed() < settings.lostFastRetryPeriod.count())
        return settings.lostRetryInterval;
    return settings.lostSlowRetryInterval;
}

void ConnectionState::setLost(bool lost)
{
    if (m_lost == lost)
        return;
    m_lost = lost;
    if (lost)
        m_lostFor.start();
    emit lostChanged();
}
