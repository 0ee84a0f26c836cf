#pragma once

#include <QObject>
#include <QString>

#include "foundation/arrivals.h"

class QWindow;

// A platform's way of telling the user of an arrival: one notification per conversation, its
// next one replacing it instead of stacking, and a click on it bringing the window forward.
// Whether to tell at all (the setting, the window in front) is decided above it; a notifier
// that cannot show anything on this desktop drops the arrival silently.
//
// Everything the service or another user wrote is plain text: a notifier whose platform reads
// markup escapes it.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the arrival, replacing the conversation's earlier notification; a click on it
    // brings `window` forward.
    virtual void notify(QWindow *window, const Arrival &arrival) = 0;
    // The conversation's view went away: its notification, if one shows, is closed.
    virtual void withdraw(const QString &conversation) = 0;

signals:
    // The user clicked the conversation's notification, and its window has been brought
    // forward.
    void activated(const QString &conversation);

public:
    // "@marco", "@marco e altri 3 · #generale"; for a message that names the user
    // "@giulia ti ha menzionato · #generale".
    static QString title(const Arrival &arrival);
    // The first line of a message that holds any text, trimmed and cut to a notification's length.
    static QString firstLine(const QString &text);
};
