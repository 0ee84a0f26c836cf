// The tray icon where the desktop has a StatusNotifierItem host (most Linux desktops): it is the
// platform's icon, registered with the watcher on the session bus, with the tooltip and the
// menu entries the app gave it; the host's click activates it and the host's menu runs the
// entries. On a private session bus, against a watcher of the test's own, under Xvfb.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/tray_icon.h"
#include "x11_test_main.h"

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// What a host's watcher offers, answering on a connection and a thread of its own (the icon
// asks it whether a host runs with a call that waits for the answer).
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        m_items << service;
        emit registered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void registered(const QString &service);

private:
    QStringList m_items;
};

struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// A menu layout as the dbusmenu protocol sends it: (ia{sv}av), the children wrapped in variants.
MenuNode readNode(const QDBusArgument &argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children << readNode(qvariant_cast<QDBusArgument>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

// The tooltip's title out of StatusNotifierItem's (sa(iiay)ss).
QString toolTipTitle(const QDBusArgument &argument)
{
    QString iconName;
    QString title;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title;
    argument.endStructure();
    return title;
}

// Calls that the app's side answers in this very thread: made without blocking, and waited for
// with the event loop running.
QDBusMessage callAndWait(const QDBusMessage &call)
{
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
        return QDBusMessage(); // invalid: the caller's check of the reply's type fails
    return pending.reply();
}

} // namespace

class TestTraySni : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs the private session bus the test runs on");
        m_watcherThread.start();
        m_watcher.moveToThread(&m_watcherThread);
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
        QVERIFY(bus.registerObject(watcherPath, &m_watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(bus.registerService(watcherService));
    }

    void cleanupTestCase()
    {
        m_watcherThread.quit();
        m_watcherThread.wait();
    }

    void registersWithTheHost()
    {
        QVERIFY(TrayIcon::isSystemTrayAvailable());
        // The watcher answers on its own thread: what it is told reaches this one queued, for as
        // long as this case runs.
        QString service;
        QObject listening;
        connect(&m_watcher, &FakeWatcher::registered, &listening, [&service](const QString &name) { service = name; });
        TrayIcon tray(nullptr);
        int opened = 0;
        int quit = 0;
        tray.addMenuEntry(QStringLiteral("Apri Murvo"), [&] { ++opened; });
        tray.addMenuEntry(QStringLiteral("Esci"), [&] { ++quit; });
        QImage picture(22, 22, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        tray.setIcon(QIcon(QPixmap::fromImage(picture)));
        tray.setToolTip(QStringLiteral("Murvo \u2014 2 messaggi non letti"));
        tray.show();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isEmpty(), 5000);

        // The tooltip, as the host reads it.
        QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
        QDBusMessage reply = callAndWait(get);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto toolTip = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant());
        QCOMPARE(toolTipTitle(toolTip), QStringLiteral("Murvo \u2014 2 messaggi non letti"));

        // The menu the host draws: the entries in order; its click on one runs it.
        get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        reply = callAndWait(get);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString menuPath = qvariant_cast<QDBusObjectPath>(
            qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant()).path();
        QVERIFY(!menuPath.isEmpty());
        QDBusMessage layout = QDBusMessage::createMethodCall(service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                             QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList();
        reply = callAndWait(layout);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const MenuNode root = readNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
        QStringList labels;
        for (const MenuNode &child : root.children)
            labels << child.properties.value(QStringLiteral("label")).toString();
        QCOMPARE(labels, QStringList({QStringLiteral("Apri Murvo"), QStringLiteral("Esci")}));
        QDBusMessage event = QDBusMessage::createMethodCall(service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                            QStringLiteral("Event"));
        event << root.children.at(1).id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        QCOMPARE(callAndWait(event).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(quit, 1);
        QCOMPARE(opened, 0);

        // The host's click on the icon.
        QSignalSpy activated(&tray, &TrayIcon::activated);
        QDBusMessage activate = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << 10 << 10;
        QCOMPARE(callAndWait(activate).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.size(), 1);

        // Hidden, it leaves the bus.
        tray.hide();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
    }

    // An icon that goes while it shows (the app ending) leaves the bus too.
    void leavesTheBusWhenItGoes()
    {
        QString service;
        QObject listening;
        connect(&m_watcher, &FakeWatcher::registered, &listening, [&service](const QString &name) { service = name; });
        {
            TrayIcon tray(nullptr);
            tray.addMenuEntry(QStringLiteral("Esci"), [] {});
            tray.setToolTip(QStringLiteral("Murvo"));
            tray.show();
            QTRY_VERIFY_WITH_TIMEOUT(!service.isEmpty(), 5000);
        }
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
    }

private:
    QThread m_watcherThread;
    FakeWatcher m_watcher;
};

MURVO_X11_TEST_MAIN(TestTraySni)

#include "test_tray_sni.moc"
