#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

// Whether the service can be reached, as the unread watcher's reads find it: two reads in a row
// that got no answer at all (a refused, reset or silent connection, no such host, a failed TLS
// handshake) make the connection lost, and the first answer afterwards, whatever it says (a
// refusal too), makes it found again. The views' own loads and polls play no part: they report
// nothing, as they always did. Without the watcher (its interval 0) the connection is never
// lost.
class ConnectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool lost READ lost NOTIFY lostChanged)

public:
    static ConnectionState *instance();
    // The one instance for every QML engine; it is never handed over to an engine.
    static ConnectionState *create(QQmlEngine *, QJSEngine *engine);

    bool lost() const { return m_lost; }

    // A read got an answer of the service.
    void answered();
    // A read got no answer at all.
    void unanswered();
    // The watcher stopped: nothing is known any more.
    void reset();

    // How long the watcher waits before its next read: its own period, or while the connection
    // is lost the fast retry pace for the first period of it, then the slow one (AppSettings).
    std::chrono::milliseconds nextWait(std::chrono::milliseconds period) const;

signals:
    void lostChanged();

private:
    // Private, so that QML cannot make an instance of its own and must ask create().
    ConnectionState() = default;

    void setLost(bool lost);

    int m_unansweredInARow = 0;
    bool m_lost = false;
    QElapsedTimer m_lostFor;
};
