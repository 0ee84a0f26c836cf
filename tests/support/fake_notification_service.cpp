/*
 * Exports the object's slots and signals over one D-Bus connection that lasts as long as the
 * object, while start() and stop() take and release the object path and the service name on it.
 * Notify() hands out ids and keeps them in m_open; dismiss() and CloseNotification() take them
 * out, and only an id found there leads to NotificationClosed. What tests read back is recorded
 * apart from the open ids.
 */
#include "fake_notification_service.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QtDebug>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// Why a notification closed, as the service reports it.
constexpr uint dismissedByUser = 2;
constexpr uint closedByCall = 3;

QString nextConnectionName()
{
    // connectToBus() returns the existing connection for a name already in use, so each object
    // gets its own number: 1, then 2.
    static int made = 0;
    return QStringLiteral("fake-notification-service-%1").arg(++made);
}

} // namespace

FakeNotificationService::FakeNotificationService(QObject *parent)
    : QObject(parent), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, nextConnectionName()))
{
}

FakeNotificationService::~FakeNotificationService()
{
    stop();
    const QString name = m_bus.name();
    // Drops this object's own reference, since the connection is not closed while a
    // QDBusConnection still holds it.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

bool FakeNotificationService::start()
{
    if (m_registered)
        return true;
    if (!m_bus.isConnected()) {
        qWarning() << "fake notification service: no session bus:" << m_bus.lastError().message();
        return false;
    }
    // Exported before the name is taken, so a client that sees the name finds the object already
    // there.
    if (!m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        qWarning() << "fake notification service: cannot export its object";
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        qWarning() << "fake notification service: the name is taken (run on a private bus: dbus-run-session)"
                   << reply.error().message();
        // Frees the path again, or the next start() would fail at registerObject().
        m_bus.unregisterObject(objectPath);
        return false;
    }
    m_registered = true;
    return true;
}

void FakeNotificationService::stop()
{
    if (!m_registered)
        return;
    m_bus.interface()->unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
    m_registered = false;
}

void FakeNotificationService::clear()
{
    // m_open and m_lastId stay, so notifications already showing can still be replaced or closed,
    // and ids go on counting up.
    m_notifications.clear();
    m_closed.clear();
    m_capabilityQueries = 0;
}

void FakeNotificationService::invokeAction(uint id, const QString &actionKey)
{
    emit ActionInvoked(id, actionKey);
}

void FakeNotificationService::dismiss(uint id)
{
    if (m_open.removeOne(id))
        emit NotificationClosed(id, dismissedByUser);
}

QStringList FakeNotificationService::busNames() const
{
    const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
    return names.isValid() ? names.value() : QStringList();
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                     const QString &summary, const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expireTimeout)
{
    // A notification that still shows is replaced in place and keeps its id; any other id
    // gets a new one, as the service does.
    uint id = replacesId;
    // With m_lastId at 3 and only 2 open, replacesId 2 returns 2, while 0 or 1 returns 4.
    if (replacesId == 0 || !m_open.contains(replacesId)) {
        id = ++m_lastId;
        m_open.append(id);
    }
    m_notifications.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    return id;
}

void FakeNotificationService::CloseNotification(uint id)
{
    // Recorded even for an id that is not open, so repeated calls show up too.
    m_closed.append(id);
    if (m_open.removeOne(id))
        emit NotificationClosed(id, closedByCall);
}

QStringList FakeNotificationService::GetCapabilities()
{
    ++m_capabilityQueries;
    return m_capabilities;
}

QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    // Qt D-Bus replies with the return value first, then these reference parameters in order.
    vendor = QStringLiteral("Murvo tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-service");
}
