/*
 * Keeps one SessionEvents for C++ and QML, made on first use.
 */
#include "session/session_events.h"

#include <QJSEngine>

SessionEvents *SessionEvents::instance()
{
    static SessionEvents *events = new SessionEvents;
    return events;
}

SessionEvents *SessionEvents::create(QQmlEngine *, QJSEngine *)
{
    SessionEvents *events = instance();
    // Keeps an engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(events, QJSEngine::CppOwnership);
    return events;
}
