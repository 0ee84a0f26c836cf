#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The window asks, while it is made, whether the start can open on the login screen straight
// away: with no session file there is nothing for the gate to read or to check.
class StoredSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // True only when no session file exists; a file system slower than a few tens of
    // milliseconds counts as "maybe", and the gate finds out.
    Q_INVOKABLE bool knownAbsent() const;
};
