#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "client/operation_runner.h"
#include "domain/read_state.h"

class QJSEngine;
class QQmlEngine;

// The one watcher of the signed-in user's direct-message threads, beside the views: it learns of
// new messages in threads that no view shows, so that the views can show what is unread (row
// badges, the Messaggi destination's badge, the window title) and the app can tell the user
// (notifications, the tray, the taskbar). It knows no view; views bind to it.
//
// It runs while a home screen holds it (from the moment the first one is shown) until sign-out,
// when its read state is forgotten; with AppSettings::watchInterval 0 it never runs. Each watch
// reads `dm/threads`, and the newest page of every thread whose preview changed since the last
// list, or that is new; the first watch of a session asks `auth/me` first (to tell the user's own
// messages) and is the baseline: everything it finds is read, nothing is notified. A watch runs
// every watchInterval, at once when the window becomes active and after the user sent a
// message; a tick while one is still on its way is skipped. Like every operation it reads the
// token from the session store and goes through the one request pipeline (its requests one
// after the other, over one pooled connection). Its failures are never reported; what they say
// of the connection goes to ConnectionState, which also sets the pace of its retries.
//
// New messages of others in a thread that no view shows are announced through Arrivals, one per
// thread and watch, as the feeds announce theirs; an open conversation is left to its own feed.
class UnreadWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The app's window is the active one (Main.qml binds it).
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
    Q_PROPERTY(int unreadThreads READ unreadThreads NOTIFY countsChanged)
    Q_PROPERTY(int unreadMessages READ unreadMessages NOTIFY countsChanged)
    // The Messaggi destination: its badge (the number of unread threads, empty for none) and
    // what a screen reader hears after the destination's name ("2 non letti", empty for none).
    Q_PROPERTY(QString threadsBadge READ threadsBadge NOTIFY countsChanged)
    Q_PROPERTY(QString threadsBadgeName READ threadsBadgeName NOTIFY countsChanged)
    // "Murvo", "(3) Murvo", "(99+) Murvo".
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY countsChanged)

public:
    static UnreadWatcher *instance();
    // The one instance for every QML engine; it is never handed over to an engine.
    static UnreadWatcher *create(QQmlEngine *, QJSEngine *engine);

    ReadState *readState() { return &m_state; }

    bool running() const { return m_running; }
    bool windowActive() const { return m_state.windowActive(); }
    void setWindowActive(bool active);
    int unreadThreads() const { return m_state.unreadThreads(); }
    int unreadMessages() const { return m_state.unreadMessages(); }
    QString threadsBadge() const;
    QString threadsBadgeName() const;
    QString windowTitle() const;

    // A home screen is shown (hold) or gone (release): the watcher runs while one is held,
    // from a session's first hold until sign-out or the last release.
    void hold();
    void release();

    // A watch now, unless one is on its way; the task ends with it (tests, and the reasons to
    // watch at once).
    QCoro::Task<> watchOnce();

    // The user clicked the notification of a thread no view showed: the views open it.
    void requestOpen(qint64 threadId);

    // What one watch found, as far as it got (its reading lives in the watcher's source).
    struct Result;

signals:
    void runningChanged();
    void windowActiveChanged();
    void countsChanged();
    // The home screen opens the thread, as a tap on its row in the Messaggi section would.
    void openRequested(qint64 threadId, const QString &title);
    // A watch ended, whatever it found (what it found is applied by then).
    void watchEnded();

private:
    // Private, so that QML cannot make an instance of its own and must ask create().
    UnreadWatcher();

    void startSession();
    void endSession();
    void apply(const Result &result);
    void notify(qint64 thread, const QList<QCborValue> &news);
    void schedule();

    ReadState m_state{this};
    QTimer m_timer;
    OperationRunner m_runner{this};
    int m_holds = 0;
    bool m_running = false;
    bool m_watching = false;
    int m_session = 0; // a watch that ends in a later session than it began in is dropped
    std::optional<QString> m_me;
    bool m_baselineDone = false;
    QHash<qint64, QString> m_labels; // what each listed thread is called, for opening it
};
