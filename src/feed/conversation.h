#pragma once

#include <QCborArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

// What a message view reads from and writes to: a direct-message thread or a channel. The
// feed knows nothing else of where its messages live.
//
// A view may drop its conversation while a request is on its way, so every task returned
// here must not touch the object once it has started: implementations copy what they need
// (an id) into a free coroutine and return its task.
class Conversation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a view is given a thread or a channel")

public:
    using QObject::QObject;

    // The most messages one page holds; a shorter page has reached the start of the history.
    static constexpr qsizetype pageSize = 50;

    // Without before, the newest page (at most pageSize); with it, the page of up to pageSize
    // messages older than that id. Oldest first in both cases.
    virtual QCoro::Task<QCborArray> fetch(std::optional<qint64> before) const = 0;
    virtual QCoro::Task<> send(QString body) const = 0;
    virtual QCoro::Task<> remove(qint64 messageId) const = 0;
};
