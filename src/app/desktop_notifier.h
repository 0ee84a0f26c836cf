#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDBusConnection;
class QWindow;

// Tells the user of messages that arrive while the window is in the background: a desktop
// notification through the freedesktop notification service on the session bus, one per
// conversation (its next one replaces it instead of stacking), and the window marked as
// wanting attention. Clicking the notification brings the window forward, where that
// conversation is still shown: its notification is withdrawn when its view goes away.
//
// Nothing happens before a notification is due: the bus is reached the first time one is (not
// at start, not when a view opens), and without a session bus or a notification service the
// notifications are dropped silently. A session bus is only ever the one the environment names
// (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus): none is launched for us.
//
// Everything the service or another user wrote is sent as plain text: the body is escaped for a
// notification service that would read markup in it.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // What one poll brought into one conversation from other people.
    struct Arrival
    {
        QString conversation; // the same for every view of one conversation ("dm-12", "ch-4")
        QString place;        // "#generale" for a channel; empty where the author says it all
        QString author;       // username of the first new message; empty when it names none
        QString text;         // that message's body
        int more = 0;         // how many further new messages of others came with it
    };


    // The one notifier, made on first use; it goes with the application object.
    static DesktopNotifier *instance();
    // The notifier if one has been made, else none; for those who only ever take back.
    static DesktopNotifier *existing();

    // "@marco", "@marco e altri 3 · #generale".
    static QString title(const Arrival &arrival);
    // The first line of a message that holds any text, trimmed and cut to a notification's length.
    static QString firstLine(const QString &text);

    // The arrival in `window`: notified and the window marked, unless notifications are off or
    // the window is the active one.
    void announce(QWindow *window, const Arrival &arrival);
    // The conversation's view went away: its notification, if one shows, is closed. Never reaches
    // for the bus on its own.
    void withdraw(const QString &conversation);

    ~DesktopNotifier() override;

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    explicit DesktopNotifier(QObject *parent);

    // One conversation's notification: the id the service gave it (0: none shows), the arrival
    // waiting to be sent, and where it was shown.
    struct Shown
    {
        uint id = 0;
        std::optional<Arrival> waiting;
        QPointer<QWindow> window;
        bool inFlight = false;  // a Notify is on its way; the next one waits for its id
        bool withdrawn = false; // the view went away while it was on its way
    };

    bool connectBus();
    void askCapabilities();
    void sendWaiting();
    void send(const QString &conversation);
    void close(uint id);

    enum class Bus { Untried, Connected, Absent };
    Bus m_bus = Bus::Untried;
    std::unique_ptr<QDBusConnection> m_connection;
    enum class Capabilities { Unknown, Asking, Known };
    Capabilities m_capabilitiesState = Capabilities::Unknown;
    QStringList m_capabilities;
    QHash<QString, Shown> m_shown;    // by conversation
    QHash<uint, QString> m_conversationOf; // by notification id
};
