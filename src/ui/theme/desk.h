#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The look the desktop workspaces share, and with them the chat kit's pane look: a few fixed
// dark greys laid over the dark theme. The phone screens do not use it.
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
};
