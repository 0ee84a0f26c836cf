#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"

// Leaving one direct-message thread from its phone chat screen; the screen's message feed
// shows the thread.
class ChatScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)

public:
    explicit ChatScreenState(QObject *parent = nullptr) : QObject(parent) {}

    qint64 threadId() const { return m_threadId; }
    void setThreadId(qint64 threadId);

    // After the user confirmed: leaves the thread, then asks the view to close.
    Q_INVOKABLE void leave();

signals:
    void threadIdChanged();
    void left();

private:
    qint64 m_threadId = 0;
    OperationRunner m_ops{this};
};
