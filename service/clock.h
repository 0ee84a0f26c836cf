#pragma once

#include <QDateTime>

#include <functional>

// Seconds since the epoch. Components that expire or throttle take one, so that tests can
// move time instead of sleeping through it.
using Clock = std::function<qint64()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentSecsSinceEpoch(); };
}
