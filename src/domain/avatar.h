#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a round letter avatar shows for a name, the same wherever a person or a conversation is
// drawn: the letter, and the colour that belongs to the name.
class Avatar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first UTF-16 code unit upper-cased, or "?" for the empty name. Digits, "_" and "@"
    // stand as they are.
    Q_INVOKABLE static QString letter(const QString &name);
    // The hue (0..359) a name is drawn in; the same for every spelling that differs only in case.
    static int hue(const QString &name);
    // That hue at saturation 0.55 and value 0.5, opaque.
    Q_INVOKABLE static QColor color(const QString &name);
};
