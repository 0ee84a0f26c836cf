#pragma once

#include <QCborMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// How an ApiClient call ended: its answer, or the text of its ApiException (or a note for any
// other failure). QCoro's waitFor of this version never returns from a task that throws, so
// every call is settled inside a coroutine of our own that cannot throw.
struct Settled
{
    std::optional<QCborMap> answer;
    QString failure;

    QString token() const;
    QCborMap user() const;
};

Settled settle(QCoro::Task<QCborMap> task);
