#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "foundation/notifier.h"

class QDBusConnection;

// Notifications through the freedesktop notification service on the session bus (Linux), one
// per conversation: its next one replaces it instead of stacking. Clicking one brings its
// window forward, where that conversation is still shown: its notification is withdrawn when
// its view goes away.
//
// Nothing happens before a notification is due: the bus is reached the first time one is (not
// at start, not when a view opens), and without a session bus or a notification service the
// notifications are dropped silently. A session bus is only ever the one the environment names
// (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus): none is launched for us.
//
// Connecting to a bus is a blocking exchange, which a bus that takes the connection and never
// answers holds up for good: it runs on a thread of its own, and what arrives meanwhile waits
// for it here. The window never waits on the bus, and neither does Qt's one D-Bus thread (nor
// the way out of the application, which waits for that thread): the bus is handed to Qt only
// once it has spoken.
class DesktopNotifier : public Notifier
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    ~DesktopNotifier() override;

    void notify(QWindow *window, const Arrival &arrival) override;
    // Never reaches for the bus on its own.
    void withdraw(const QString &conversation) override;

    enum class Bus { Untried, Connecting, Connected, Absent };
    Bus bus() const { return m_bus; }

signals:
    // The attempt to reach the bus ended, either way.
    void busSettled();
    // The notification service answered what it can show, or the bus said there is none.
    void serviceChecked(bool present);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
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
    struct Attempt;

    void connectBus();
    void onBusConnected(const QDBusConnection &connection);
    void dropWaiting();
    void askCapabilities();
    void send(const QString &conversation);
    void close(uint id);

    Bus m_bus = Bus::Untried;
    std::shared_ptr<Attempt> m_attempt; // while connecting
    std::unique_ptr<QDBusConnection> m_connection;
    enum class Capabilities { Unknown, Asking, Known };
    Capabilities m_capabilitiesState = Capabilities::Unknown;
    QStringList m_capabilities;
    QHash<QString, Shown> m_shown;    // by conversation
    QHash<uint, QString> m_conversationOf; // by notification id
};
