#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A stand-in for the desktop's notification service (org.freedesktop.Notifications) on the
// session bus, for tests run on a private bus (dbus-run-session). It answers the service's
// calls, records every Notify and CloseNotification, and sends its two signals when a test
// says so. It speaks through a bus connection of its own, so the client under test reaches it
// as another peer, through the bus daemon, exactly as it would reach the real service.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0; // what the service answered
    };

    explicit FakeNotificationService(QObject *parent = nullptr);
    ~FakeNotificationService() override;

    // Takes the service's name on the session bus; false (with a warning) when there is no
    // bus or the name is someone else's: it never takes it from a real service.
    bool start();
    // Gives the name up: the bus has no notification service until the next start.
    void stop();

    // What GetCapabilities answers; "actions" and "body" until told otherwise.
    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }

    const QList<Notification> &notifications() const { return m_notifications; }
    const QList<uint> &closed() const { return m_closed; } // ids asked to close, in order
    int capabilityQueries() const { return m_capabilityQueries; }
    void clear();

    // The user clicked a notification (actionKey "default") or one of its actions.
    void invokeAction(uint id, const QString &actionKey);
    // The user dismissed a notification.
    void dismiss(uint id);

    // The names the bus knows now, unique connection names included.
    QStringList busNames() const;

public slots:
    // The service's interface, as freedesktop.org defines it for notification services.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<Notification> m_notifications;
    QList<uint> m_closed;
    QList<uint> m_open;
    uint m_lastId = 0;
    int m_capabilityQueries = 0;
};
