#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <QVariantMap>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <atomic>
#include <utility>

#include <unistd.h>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

// A connection of our own, apart from Qt's shared session connection: it is opened only when a
// notification is due and closed with the notifier. Each attempt has a name of its own, since
// an attempt on a hung bus may end long after its notifier, and Qt hands out an existing
// connection to whoever asks for its name.
QString nextConnectionName()
{
    static std::atomic<int> made = 0;
    return QStringLiteral("murvo-notifications-%1").arg(++made);
}

// A file path as a D-Bus address value: bytes outside the few that may stand as they are are
// written %XX.
QString busAddressOfSocket(const QString &path)
{
    QString address = QStringLiteral("unix:path=");
    for (const char byte : path.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*')
            address += QLatin1Char(char(c));
        else
            address += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return address;
}

// The session bus the environment names; empty when it names none. Never "autolaunch:", which
// could start a bus daemon of its own for us.
QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        return {};
    const QString socket = runtimeDir + QStringLiteral("/bus");
    return QFileInfo::exists(socket) ? busAddressOfSocket(socket) : QString();
}

// Waits until the bus at `address` says its first word of the authentication (whatever it
// says), on a socket of our own; false when it closes the connection first. Qt connects to a
// bus on its one D-Bus thread, which libdbus blocks for as long as a bus that took the
// connection stays silent, and the application waits for that thread on its way out: a bus is
// handed to Qt only once it is known to speak. Only Unix sockets are looked at this way; any
// other address goes to Qt as it is.
bool busSpeaks(const QString &address)
{
    const QString first = address.section(QLatin1Char(';'), 0, 0);
    if (!first.startsWith(QLatin1String("unix:")))
        return true;
    QString path;
    bool abstract = false;
    for (const QString &pair : first.mid(5).split(QLatin1Char(','))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8()));
        if (key == QLatin1String("path") || key == QLatin1String("abstract")) {
            path = value;
            abstract = key == QLatin1String("abstract");
        }
    }
    if (path.isEmpty())
        return true;
    QLocalSocket socket;
    if (abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(path);
    if (!socket.waitForConnected(-1))
        return false;
    socket.write(QByteArray("\0AUTH EXTERNAL ", 15) + QByteArray::number(uint(getuid())).toHex() + "\r\n");
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(-1))
            return false;
    }
    return true;
}

// On X11 an activation carries the time of the last event the window saw; a window system takes
// one older than its last change of focus for focus stealing and refuses it. The click on the
// notification is the user's own request, so the activation is stamped with the server's time
// of now. (Qt keeps that time behind its platform interface only.)
void stampActivationNow(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = window->screen();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !native || !screen)
        return;
    using SetAppTime = void (*)(QScreen *, quint32);
    const auto setAppTime = reinterpret_cast<SetAppTime>(native->nativeResourceFunctionForScreen(QByteArrayLiteral("setapptime")));
    const auto now = quint32(reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), screen)));
    if (setAppTime && now != 0)
        setAppTime(screen, now);
}

QDBusMessage notificationsCall(const QString &method)
{
    return QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsInterface, method);
}

} // namespace

// One attempt to reach the bus, shared with the thread that makes it. The notifier may go away
// while the thread still waits on the bus; whichever of the two is left then closes the
// connection.
struct DesktopNotifier::Attempt
{
    QMutex mutex;
    QString name;
    bool abandoned = false; // the notifier went away
    bool posted = false;    // the thread handed its connection to the notifier's event loop
};

DesktopNotifier::DesktopNotifier(QObject *parent) : Notifier(parent) {}

DesktopNotifier::~DesktopNotifier()
{
    if (m_attempt) {
        const QMutexLocker locker(&m_attempt->mutex);
        m_attempt->abandoned = true;
        // A connection posted but not taken yet is dropped with this notifier's events.
        if (m_attempt->posted)
            QDBusConnection::disconnectFromBus(m_attempt->name);
    }
    if (m_connection) {
        const QString name = m_connection->name();
        m_connection.reset();
        QDBusConnection::disconnectFromBus(name);
    }
}

void DesktopNotifier::notify(QWindow *window, const Arrival &arrival)
{
    if (m_bus == Bus::Untried)
        connectBus();
    if (m_bus == Bus::Absent)
        return;
    Shown &shown = m_shown[arrival.conversation];
    shown.waiting = arrival; // what an earlier poll left waiting is out of date now
    shown.window = window;
    shown.withdrawn = false;
    if (m_bus == Bus::Connecting)
        return; // sent once the bus is reached
    if (m_capabilitiesState == Capabilities::Known)
        send(arrival.conversation);
    else if (m_capabilitiesState == Capabilities::Unknown)
        askCapabilities();
}

void DesktopNotifier::withdraw(const QString &conversation)
{
    const auto it = m_shown.find(conversation);
    if (it == m_shown.end())
        return;
    if (it->inFlight) {
        // Its id is not known yet: it is closed when it is.
        it->withdrawn = true;
        it->waiting.reset();
        return;
    }
    if (it->id != 0) {
        close(it->id);
        m_conversationOf.remove(it->id);
    }
    m_shown.erase(it);
}

void DesktopNotifier::connectBus()
{
    // One try for the run: the environment that names the bus does not change.
    const QString address = sessionBusAddress();
    if (address.isEmpty()) {
        m_bus = Bus::Absent;
        emit busSettled();
        return;
    }
    m_bus = Bus::Connecting;
    auto attempt = std::make_shared<Attempt>();
    attempt->name = nextConnectionName();
    m_attempt = attempt;
    QThread *thread = QThread::create([attempt, address, notifier = this] {
        QDBusConnection connection(QString{});
        if (busSpeaks(address))
            connection = QDBusConnection::connectToBus(address, attempt->name);
        if (!connection.isConnected()) {
            connection = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(attempt->name);
        }
        QMutexLocker locker(&attempt->mutex);
        if (attempt->abandoned) {
            locker.unlock();
            if (connection.isConnected()) {
                connection = QDBusConnection(QString());
                QDBusConnection::disconnectFromBus(attempt->name);
            }
            return;
        }
        attempt->posted = true;
        QMetaObject::invokeMethod(notifier, [notifier, connection] { notifier->onBusConnected(connection); }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void DesktopNotifier::onBusConnected(const QDBusConnection &connection)
{
    m_attempt.reset();
    if (!connection.isConnected()) {
        m_bus = Bus::Absent;
        m_shown.clear(); // nothing of it was ever shown
        emit busSettled();
        return;
    }
    m_connection = std::make_unique<QDBusConnection>(connection);
    // Both signals go to every client of the service: only ids this notifier was given count.
    m_connection->connect(notificationsService, notificationsPath, notificationsInterface,
                          QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint,QString)));
    m_connection->connect(notificationsService, notificationsPath, notificationsInterface,
                          QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint,uint)));
    m_bus = Bus::Connected;
    emit busSettled();
    // What arrived while the bus was being reached (and was not withdrawn since).
    if (!m_shown.isEmpty())
        askCapabilities();
}

void DesktopNotifier::dropWaiting()
{
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        it->waiting.reset();
        if (it->id == 0 && !it->inFlight)
            it = m_shown.erase(it);
        else
            ++it;
    }
}

void DesktopNotifier::askCapabilities()
{
    m_capabilitiesState = Capabilities::Asking;
    auto *watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(notificationsCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isError()) {
            // No notification service (or a broken one): what waited is dropped, and the next
            // notification asks again, in case one has started since.
            m_capabilitiesState = Capabilities::Unknown;
            dropWaiting();
            emit serviceChecked(false);
            return;
        }
        m_capabilities = reply.value();
        m_capabilitiesState = Capabilities::Known;
        emit serviceChecked(true);
        const QStringList waiting = m_shown.keys();
        for (const QString &conversation : waiting)
            send(conversation);
    });
}

void DesktopNotifier::send(const QString &conversation)
{
    const auto it = m_shown.find(conversation);
    if (it == m_shown.end() || it->inFlight || !it->waiting)
        return;
    const Arrival arrival = *std::exchange(it->waiting, std::nullopt);

    // The service may read markup in the body (a subset of HTML, links and images among it):
    // what someone wrote is shown as written, never as markup.
    QString body = firstLine(arrival.text);
    if (m_capabilities.contains(QStringLiteral("body-markup")))
        body = body.toHtmlEscaped();
    // Where the service has no actions, a click on the notification does nothing of ours.
    QStringList actions;
    if (m_capabilities.contains(QStringLiteral("actions")))
        actions << QStringLiteral("default") << QStringLiteral("Apri");
    const QVariantMap hints{
        {QStringLiteral("category"), QStringLiteral("im.received")},
        {QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()},
    };
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    call << QStringLiteral("Murvo") << uint(it->id) << QGuiApplication::desktopFileName() << title(arrival) << body << actions
         << hints << int(-1);
    it->inFlight = true;

    auto *watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, conversation](QDBusPendingCallWatcher *pending) {
        pending->deleteLater();
        const QDBusPendingReply<uint> reply = *pending;
        const auto shown = m_shown.find(conversation);
        if (shown == m_shown.end())
            return;
        shown->inFlight = false;
        if (reply.isError()) {
            // The service went away or refused: ask it anew with the next notification.
            m_capabilitiesState = Capabilities::Unknown;
            shown->waiting.reset();
            if (shown->withdrawn)
                close(shown->id);
            if (shown->withdrawn || shown->id == 0) {
                m_conversationOf.remove(shown->id);
                m_shown.erase(shown);
            }
            return;
        }
        const uint id = reply.value();
        if (shown->id != id) {
            m_conversationOf.remove(shown->id);
            shown->id = id;
        }
        m_conversationOf.insert(id, conversation);
        if (shown->withdrawn) {
            close(id);
            m_conversationOf.remove(id);
            m_shown.erase(shown);
            return;
        }
        send(conversation); // a later poll's arrival that waited for this id
    });
}

void DesktopNotifier::close(uint id)
{
    if (m_connection && id != 0) {
        QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
        call << id;
        m_connection->send(call);
    }
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    const auto conversation = m_conversationOf.constFind(id);
    if (actionKey != QLatin1String("default") || conversation == m_conversationOf.cend())
        return;
    const QString key = *conversation;
    const auto shown = m_shown.constFind(key);
    if (shown == m_shown.cend() || !shown->window)
        return;
    QWindow *window = shown->window;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    stampActivationNow(window);
    window->requestActivate();
    emit activated(key);
}

void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    if (!m_conversationOf.contains(id))
        return;
    const auto shown = m_shown.find(m_conversationOf.take(id));
    if (shown == m_shown.end() || shown->id != id)
        return;
    // Its next arrival is a new notification; the number may be given to someone else's.
    shown->id = 0;
    if (!shown->inFlight && !shown->waiting)
        m_shown.erase(shown);
}
