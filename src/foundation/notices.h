#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Short messages for the user that the window shows in its one snackbar: a state says what to
// show, the window's host shows it, one at a time, the newest replacing the one before. A state
// may have gone away by the time its text is shown; the text still belongs to the window.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // How much of the bottom edge the message takes while it shows, 0 while nothing shows: a
    // floating button bound to it steps aside upwards instead of being covered.
    Q_PROPERTY(qreal shownHeight READ shownHeight NOTIFY shownHeightChanged)

public:
    static Notices *instance();
    // The one instance for every QML engine; it is never handed over to an engine.
    static Notices *create(QQmlEngine *, QJSEngine *engine);

    // Empty texts are dropped: there is nothing to read.
    Q_INVOKABLE void show(const QString &text);

    qreal shownHeight() const { return m_shownHeight; }
    // Only for the window's host, which knows how tall the message it shows is.
    Q_INVOKABLE void setShownHeight(qreal height);

signals:
    void shown(const QString &text);
    void shownHeightChanged();

private:
    // Private, so that QML cannot make an instance of its own and must ask create().
    Notices() = default;

    qreal m_shownHeight = 0;
};
