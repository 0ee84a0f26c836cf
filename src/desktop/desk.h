#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The look the desktop workspaces share: a few fixed dark greys laid over the dark theme, and
// the rule that gives every name its own avatar colour. The phone screens do not use it.
class Desk : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor chat READ chat CONSTANT)
    Q_PROPERTY(QColor input READ input CONSTANT)
    Q_PROPERTY(QColor selected READ selected CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)

public:
    using QObject::QObject;

    static QColor panel() { return QColor::fromRgba(0xFF2B2D31); }    // side columns, emoji tray
    static QColor chat() { return QColor::fromRgba(0xFF313338); }     // the chat pane
    static QColor input() { return QColor::fromRgba(0xFF383A40); }    // the composer box
    static QColor selected() { return QColor::fromRgba(0xFF404249); } // the open conversation
    static QColor muted() { return QColor::fromRgba(0xFF949BA4); }    // secondary text, hints
    static QColor divider() { return QColor::fromRgba(0xFF232428); }  // under the pane's header

    // The hue (0..359) a name is drawn in; the same for every spelling that differs only in case.
    static int avatarHue(const QString &name);
    // That hue at saturation 0.55 and value 0.5, opaque.
    Q_INVOKABLE static QColor avatarColor(const QString &name);
    // The first UTF-16 code unit upper-cased, or "?" for the empty name.
    Q_INVOKABLE static QString avatarLetter(const QString &name);
};
