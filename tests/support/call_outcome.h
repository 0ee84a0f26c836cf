#pragma once

#include <QCborValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <type_traits>

#include "client/api_exception.h"
#include "records/json_writer.h"
#include "records/record_error.h"

// One comparable line for how a call of the service client ended: "ok 12" for an id, "ok "
// and the result as JSON for anything else (a text comes out quoted, so that "12" and 12 are
// told apart), "refused " and the service's text, "broken record", or "other failure".
template <typename T>
QCoro::Task<QString> outcome(QCoro::Task<T> task)
{
    try {
        const T result = co_await std::move(task);
        if constexpr (std::is_same_v<T, qint64>)
            co_return QStringLiteral("ok %1").arg(result);
        else
            co_return QStringLiteral("ok ") + QString::fromUtf8(writeJson(QCborValue(result)));
    } catch (const ApiException &e) {
        co_return QStringLiteral("refused ") + e.message();
    } catch (const RecordError &) {
        co_return QStringLiteral("broken record");
    } catch (...) {
        co_return QStringLiteral("other failure");
    }
}
