#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// News about the session that concern the whole window rather than the view that caused it.
// Signing out may end after the profile section that started it has been left; the window
// still has to go to the login screen then.
class SessionEvents : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SessionEvents *instance();
    // The one instance for every QML engine; it is never handed over to an engine.
    static SessionEvents *create(QQmlEngine *, QJSEngine *engine);

signals:
    void signedOut(); // the stored token is gone

private:
    // Private, so that QML cannot make an instance of its own and must ask create().
    SessionEvents() = default;
};
