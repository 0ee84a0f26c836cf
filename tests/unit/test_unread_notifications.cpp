// Notifications of threads that no view shows, from the unread watcher, in the whole app on a
// private session bus with a stand-in notification service (as test_notifications does) and the
// real local service: one per thread and watch, with today's title, body and replacement rules;
// none on the first watch, none while the window is active, none with notifications turned off,
// and never a second one for a conversation that its own view shows (it notifies by itself). A
// click on one brings the window forward and opens the thread: on the phone layout as from the
// conversation list (also from under another conversation), on the desktop as choosing
// "Messaggi" and the thread's row.
//
// "Nothing was notified" is shown by a notification that must come (a sentinel thread's) arriving
// alone: the client's calls reach the service in the order it sent them.

#include <QCborMap>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

#include <QCoro/QCoroTask>

#include "app/arrival_alerts.h"
#include "app_harness.h"
#include "domain/unread_watcher.h"
#include "fake_notification_service.h"
#include "foundation/app_settings.h"
#include "local_service.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "thread_peers.h"

using namespace std::chrono_literals;

namespace {

// The visible row of the thread labelled `label`, in either layout's list.
QQuickItem *rowTitled(AppHarness &app, const QString &label)
{
    return visibleThreadRow(app.window()->contentItem(), label);
}

} // namespace

class TestUnreadNotifications : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    ThreadPeers m_peers{QStringLiteral("anna")};
    FakeNotificationService m_fake;
    QWindow m_elsewhere;
    std::unique_ptr<TemporarySessionHome> m_home;
    std::unique_ptr<SettingsScope> m_settings;

    using Peer = ThreadPeers::Peer;
    Peer newPeer(int count = 1) { return m_peers.add(count); }
    bool write(const Peer &peer, const QString &text, const QString &who = QString())
    {
        return m_peers.write(peer, who.isEmpty() ? peer.name : who, text);
    }

    struct Running
    {
        std::unique_ptr<AppHarness> app;
        std::unique_ptr<ArrivalAlerts> alerts;
    };

    // The app signed in as anna, with what main() adds to its window, after the first watch.
    Running startApp(bool wide)
    {
        m_home->writeSession(sessionWith(m_peers.token(QStringLiteral("anna"))));
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        Running running;
        running.app = std::make_unique<AppHarness>(wide ? QSize(1280, 800) : QSize(420, 800));
        running.alerts = std::make_unique<ArrivalAlerts>(running.app->window());
        if (!QTest::qWaitFor([&] { return running.app->currentScreenType() == QLatin1String("HomeScreen") && !watched.isEmpty(); }, 20000))
            qWarning("the home screen or its first watch never came");
        return running;
    }

    bool toBackground()
    {
        m_elsewhere.requestActivate();
        return QTest::qWaitForWindowActive(&m_elsewhere);
    }

    // A thread of its own gets a message that must be notified, and it is the only notification
    // since `before`: nothing else was sent ahead of it.
    void expectOnlySentinel(qsizetype before)
    {
        const Peer sentinel = newPeer(0);
        QVERIFY(write(sentinel, QStringLiteral("sentinella")));
        if (AppSettings::instance().watchInterval > 10s)
            QCoro::waitFor(UnreadWatcher::instance()->watchOnce());
        QTRY_VERIFY_WITH_TIMEOUT(m_fake.notifications().size() > before, 10000);
        QCOMPARE(m_fake.notifications().size(), before + 1);
        QCOMPARE(m_fake.notifications().at(before).summary, sentinel.label());
        QCOMPARE(m_fake.notifications().at(before).body, QStringLiteral("sentinella"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session (ctest does)");
        QVERIFY(m_fake.start());
        QGuiApplication::setDesktopFileName(QStringLiteral("app.murvo.Murvo"));
        QVERIFY(m_service.start());
        useLocalService(m_service);
        QVERIFY(m_peers.registerAs(QStringLiteral("anna")));
        m_elsewhere.resize(200, 200);
        m_elsewhere.show();
    }

    void init()
    {
        m_home = std::make_unique<TemporarySessionHome>();
        m_settings = std::make_unique<SettingsScope>();
        AppSettings::instance().watchInterval = 300ms;
        m_fake.clear();
    }

    void cleanup()
    {
        QVERIFY(waitForRequestsToEnd());
        m_settings.reset();
        m_home.reset();
    }

    // One notification per thread and watch, as a poll's: the first new message of others and
    // how many more came with it; the next one replaces it. Nothing for what the first watch
    // found, nor for the user's own messages.
    void notifiesThreadsNotOpen()
    {
        // The test says when to watch.
        AppSettings::instance().watchInterval = 1h;
        UnreadWatcher *watcher = UnreadWatcher::instance();
        const Peer giulia = newPeer(5); // there before: the first watch takes it as read
        const Peer ugo = newPeer(0);
        Running running = startApp(true);
        QVERIFY(toBackground());
        QCoro::waitFor(watcher->watchOnce());
        QVERIFY(write(ugo, QStringLiteral("il primo")));
        QCoro::waitFor(watcher->watchOnce());
        QTRY_COMPARE(m_fake.notifications().size(), 1); // ugo's, and nothing of the first watch
        QCOMPARE(m_fake.notifications().at(0).summary, ugo.label());

        const qsizetype before = m_fake.notifications().size();
        QVERIFY(write(giulia, QStringLiteral("Ciao anna!\nCome va?")));
        QCoro::waitFor(watcher->watchOnce());
        QTRY_COMPARE(m_fake.notifications().size(), before + 1);
        const FakeNotificationService::Notification first = m_fake.notifications().at(before);
        QCOMPARE(first.summary, giulia.label());
        QCOMPARE(first.body, QStringLiteral("Ciao anna!"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.actions, QStringList({QStringLiteral("default"), QStringLiteral("Apri")}));
        QCOMPARE(first.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));

        // Three in one watch, one of them her own: the first of the others' and "e altri 1",
        // in place of the one before.
        QVERIFY(write(giulia, QStringLiteral("uno")));
        QVERIFY(write(giulia, QStringLiteral("mio"), QStringLiteral("anna")));
        QVERIFY(write(giulia, QStringLiteral("due")));
        QCoro::waitFor(watcher->watchOnce());
        QTRY_COMPARE(m_fake.notifications().size(), before + 2);
        const FakeNotificationService::Notification second = m_fake.notifications().at(before + 1);
        QCOMPARE(second.replacesId, first.id);
        QCOMPARE(second.summary, giulia.label() + QStringLiteral(" e altri 1"));
        QCOMPARE(second.body, QStringLiteral("uno"));
        QCOMPARE(watcher->readState()->count(giulia.thread), 3);
        QCOMPARE(running.app->window()->title(), QStringLiteral("(4) Murvo"));

        // A message that names her tells of the watch, whatever came before it in the same one.
        QVERIFY(write(giulia, QStringLiteral("prima")));
        QVERIFY(write(giulia, QStringLiteral("@Anna, ci sei?")));
        QCoro::waitFor(watcher->watchOnce());
        QTRY_COMPARE(m_fake.notifications().size(), before + 3);
        const FakeNotificationService::Notification named = m_fake.notifications().at(before + 2);
        QCOMPARE(named.summary, giulia.label() + QStringLiteral(" ti ha menzionato"));
        QCOMPARE(named.body, QStringLiteral("@Anna, ci sei?"));

        // Her own message alone says nothing; a watch that finds nothing new says nothing.
        QVERIFY(write(giulia, QStringLiteral("ancora mio"), QStringLiteral("anna")));
        QCoro::waitFor(watcher->watchOnce());
        QCoro::waitFor(watcher->watchOnce());
        expectOnlySentinel(before + 3);
    }

    // Nothing while the window is active, nothing with notifications turned off; the counts go
    // on all the same.
    void quiet_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window active") << true;
        QTest::newRow("turned off") << false;
    }

    void quiet()
    {
        QFETCH(bool, active);
        const Peer marco = newPeer(1);
        Running running = startApp(false);
        if (!active) {
            QVERIFY(toBackground());
            AppSettings::instance().notifications = false;
        } else {
            QVERIFY(running.app->window()->isActive());
        }
        QVERIFY(write(marco, QStringLiteral("zitto")));
        QTRY_COMPARE(UnreadWatcher::instance()->readState()->count(marco.thread), 1);
        AppSettings::instance().notifications = true;
        QVERIFY(toBackground());
        expectOnlySentinel(0);
    }

    // A thread its own view shows notifies through that view's poll alone: once per poll, never
    // a second time from the watcher.
    void neverBoth_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone chat screen") << false;
        QTest::newRow("desktop pane") << true;
    }

    void neverBoth()
    {
        QFETCH(bool, wide);
        AppSettings::instance().pollInterval = 300ms;
        const Peer sara = newPeer(1);
        Running running = startApp(wide);
        AppHarness &app = *running.app;
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowTitled(app, sara.label())));
        app.click(row);
        QTRY_VERIFY(UnreadWatcher::instance()->readState()->isShown(sara.thread));
        // Its first page is in: what comes next is news for its poll.
        QTRY_VERIFY(app.findVisible(QStringLiteral("messageList"))
                    && app.findVisible(QStringLiteral("messageList"))->property("count").toInt() == 1);
        QVERIFY(toBackground());

        QVERIFY(write(sara, QStringLiteral("Una volta sola")));
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        // Several watches later, still the one.
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        QTRY_VERIFY(watched.size() >= 3);
        QCOMPARE(UnreadWatcher::instance()->readState()->count(sara.thread), 1); // unread all the same
        expectOnlySentinel(1);
        QCOMPARE(m_fake.notifications().at(0).summary, sara.label());
    }

    // A click on the notification of a thread that no view shows brings the window forward and
    // opens the thread, reading it.
    void clickOpensTheThread_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("underAnother"); // another conversation is open on top
        QTest::newRow("phone, from Amici") << false << false;
        QTest::newRow("phone, over another conversation") << false << true;
        QTest::newRow("desktop, from Profilo") << true << false;
    }

    void clickOpensTheThread()
    {
        QFETCH(bool, wide);
        QFETCH(bool, underAnother);
        const Peer other = newPeer(1);
        const Peer luca = newPeer(1);
        Running running = startApp(wide);
        AppHarness &app = *running.app;
        if (underAnother) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = rowTitled(app, other.label())));
            app.click(row);
            QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
            QCOMPARE(app.currentScreen()->property("title").toString(), other.label());
        } else {
            app.click(app.findVisible(wide ? QStringLiteral("navDestination3") : QStringLiteral("navDestination1")));
        }
        QVERIFY(toBackground());
        QVERIFY(write(luca, QStringLiteral("Apri qui")));
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        QCOMPARE(m_fake.notifications().at(0).summary, luca.label());
        QCOMPARE(UnreadWatcher::instance()->readState()->count(luca.thread), 1);

        m_fake.invokeAction(m_fake.notifications().at(0).id, QStringLiteral("default"));
        QTRY_VERIFY(app.window()->isActive());
        if (wide) {
            QTRY_VERIFY(app.findVisible(QStringLiteral("chatPane")));
            QCOMPARE(textOf(app.findVisible(QStringLiteral("paneTitle"))), luca.label());
            QQuickItem *destination = app.findVisible(QStringLiteral("navDestination0"));
            QVERIFY(destination && destination->property("selected").toBool());
        } else {
            QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
            QCOMPARE(app.currentScreen()->property("title").toString(), luca.label());
            QCOMPARE(app.stackDepth(), 2); // the one under it was closed
        }
        QTRY_COMPARE(UnreadWatcher::instance()->readState()->count(luca.thread), 0);
        QCOMPARE(app.window()->title(), QStringLiteral("Murvo"));
    }
};

QTEST_MAIN(TestUnreadNotifications)
#include "test_unread_notifications.moc"
