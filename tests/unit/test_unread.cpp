// Unread messages in the whole app against the local service, in both layouts, with other
// accounts writing to the user (anna) through the service's API: nothing counted on the first
// watch; what others write counted wherever she is (Amici, Server, Profilo), in the window
// title, on the Messaggi destination of the rail or the bar and on the thread's row (bold, with
// its badge), and read out by a screen reader; her own messages never counted; a thread new
// since the last watch; "50+"; opening the thread clears it, but not while the window is in the
// background; sign-out forgets it all; and with the watcher turned off (interval 0) the app asks
// the service nothing beyond what its views ask.

#include <QCborMap>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

#include "accessible_tree.h"
#include "app_harness.h"
#include "client/network_access.h"
#include "domain/connection_state.h"
#include "domain/unread_watcher.h"
#include "foundation/app_settings.h"
#include "local_service.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "thread_peers.h"

using namespace std::chrono_literals;

namespace {

// The visible row of the thread labelled `label`, in either layout's list.
QQuickItem *rowOf(AppHarness &app, const QString &label)
{
    return visibleThreadRow(app.window()->contentItem(), label);
}

// The badge a row shows (empty: none), and whether its title is bold.
QString rowBadge(QQuickItem *row)
{
    for (const QString &name : {QStringLiteral("tileBadge"), QStringLiteral("threadBadge")}) {
        if (QQuickItem *badge = findItem(row, name))
            return badge->isVisible() ? badge->property("text").toString() : QString();
    }
    return QStringLiteral("(no badge item)");
}

bool rowIsBold(QQuickItem *row)
{
    QQuickItem *title = findItem(row, QStringLiteral("tileTitle"));
    if (!title)
        title = findItem(row, QStringLiteral("threadLabel"));
    return title && title->property("font").value<QFont>().bold();
}

// The Messaggi destination of the rail or the bar, and its badge (empty: none).
QString messagesBadge(AppHarness &app)
{
    QQuickItem *destination = app.findVisible(QStringLiteral("navDestination0"));
    QQuickItem *badge = destination ? findItem(destination, QStringLiteral("destinationBadge")) : nullptr;
    if (!badge)
        return destination ? QStringLiteral("(no badge in %1)").arg(QString::fromLatin1(destination->metaObject()->className())) : QStringLiteral("(no destination)");
    return badge->isVisible() ? badge->property("text").toString() : QString();
}

// How many screens of the type exist in the window, shown or not.
int screensOfType(AppHarness &app, const char *type)
{
    int found = 0;
    for (QObject *object : app.window()->findChildren<QObject *>()) {
        if (QString::fromLatin1(object->metaObject()->className()).startsWith(QLatin1String(type) + QLatin1String("_QMLTYPE")))
            ++found;
    }
    return found;
}

// Every route the client asks for, in order, as "auth/me" or "dm/threads/12/messages?limit=50".
class RouteLog
{
public:
    RouteLog()
    {
        m_connection = QObject::connect(&sharedNetwork(), &QNetworkAccessManager::finished, [this](QNetworkReply *reply) {
            const QString path = reply->url().path() + (reply->url().hasQuery() ? QLatin1Char('?') + reply->url().query() : QString());
            m_routes.append(path.section(QStringLiteral("/api/v1/"), 1));
        });
    }
    ~RouteLog() { QObject::disconnect(m_connection); }
    const QStringList &routes() const { return m_routes; }
    int count(const QString &route) const { return int(m_routes.count(route)); }

private:
    QMetaObject::Connection m_connection;
    QStringList m_routes;
};

} // namespace

class TestUnread : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    ThreadPeers m_peers{QStringLiteral("anna")};
    std::unique_ptr<TemporarySessionHome> m_home;
    std::unique_ptr<SettingsScope> m_settings;
    QWindow m_elsewhere; // another application's window, which takes the activation away

    using Peer = ThreadPeers::Peer;
    Peer newPeer(int count = 1) { return m_peers.add(count); }
    bool write(const QString &who, const Peer &peer, const QString &text) { return m_peers.write(peer, who, text); }

    // The app signed in as anna, on the home screen, once the watcher's first watch is done.
    std::unique_ptr<AppHarness> startApp(bool wide)
    {
        m_home->writeSession(sessionWith(m_peers.token(QStringLiteral("anna"))));
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        auto app = std::make_unique<AppHarness>(wide ? QSize(1280, 800) : QSize(420, 800));
        if (!QTest::qWaitFor([&] { return app->currentScreenType() == QLatin1String("HomeScreen"); }, 20000))
            qWarning("the home screen never showed");
        if (!QTest::qWaitFor([&] { return !watched.isEmpty(); }, 20000))
            qWarning("the first watch never ended");
        return app;
    }

    // Waits until the next whole watch has begun and ended.
    static bool nextWatch()
    {
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        return QTest::qWaitFor([&] { return watched.size() >= 2; }, 20000);
    }

    bool toBackground()
    {
        m_elsewhere.requestActivate();
        return QTest::qWaitForWindowActive(&m_elsewhere);
    }

private slots:
    void initTestCase()
    {
        // Before any window: controls set their names up as they are built (accessible_tree.h).
        switchAccessibilityOn();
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
    }

    void cleanup()
    {
        QVERIFY(waitForRequestsToEnd());
        m_settings.reset();
        m_home.reset();
    }

    // What others write while anna is in another section is counted in the window title and on
    // the Messaggi destination, and read out with it; once she goes to Messaggi, the thread's row
    // is bold with its badge, and a reader hears the count after the row's name. What was there
    // before the app started counts for nothing, and her own messages never count.
    void countedWhereverSheIs_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("section");
        for (const bool wide : {false, true}) {
            for (const int section : {1, 2, 3}) {
                const char *names[] = {"Messaggi", "Amici", "Server", "Profilo"};
                QTest::addRow("%s, %s", wide ? "desktop" : "phone", names[section]) << wide << section;
            }
        }
    }

    void countedWhereverSheIs()
    {
        QFETCH(bool, wide);
        QFETCH(int, section);
        const Peer giulia = newPeer(3);
        const Peer quiet = newPeer(1);
        auto app = startApp(wide);
        QVERIFY(app->window()->isActive());
        QCOMPARE(app->window()->title(), QStringLiteral("Murvo"));
        QCOMPARE(UnreadWatcher::instance()->unreadMessages(), 0); // the first watch: all read
        app->click(app->findVisible(QStringLiteral("navDestination%1").arg(section)));
        QVERIFY(nextWatch());
        QCOMPARE(messagesBadge(*app), QString());

        QVERIFY(write(giulia.name, giulia, QStringLiteral("Ci sei?")));
        QVERIFY(write(giulia.name, giulia, QStringLiteral("Rispondi!")));
        QTRY_COMPARE(app->window()->title(), QStringLiteral("(2) Murvo"));
        QCOMPARE(messagesBadge(*app), QStringLiteral("1"));
        QList<AccessibleNode> nodes = accessibleTree(app->window());
        QVERIFY2(!nodesNamed(nodes, QStringLiteral("Messaggi, 1 non letto")).isEmpty(), qPrintable(dumpAccessibleTree(nodes)));
        QVERIFY(accessibilityProblems(nodes).isEmpty());

        // Her own message in the thread counts for nothing.
        QVERIFY(write(QStringLiteral("anna"), giulia, QStringLiteral("Eccomi")));
        QVERIFY(nextWatch());
        QVERIFY(nextWatch());
        QCOMPARE(app->window()->title(), QStringLiteral("(2) Murvo"));

        // A second thread.
        QVERIFY(write(quiet.name, quiet, QStringLiteral("Anche io")));
        QTRY_COMPARE(app->window()->title(), QStringLiteral("(3) Murvo"));
        QCOMPARE(messagesBadge(*app), QStringLiteral("2"));

        app->click(app->findVisible(QStringLiteral("navDestination0")));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(*app, giulia.label())));
        QTRY_COMPARE(rowBadge(row), QStringLiteral("2"));
        QVERIFY(rowIsBold(row));
        nodes = accessibleTree(app->window());
        QVERIFY2(!nodesNamed(nodes, QStringLiteral("%1, Eccomi, 2 non letti").arg(giulia.label())).isEmpty(),
                 qPrintable(dumpAccessibleTree(nodes)));
        QVERIFY2(!nodesNamed(nodes, QStringLiteral("Messaggi, 2 non letti")).isEmpty(), qPrintable(dumpAccessibleTree(nodes)));
        QVERIFY(accessibilityProblems(nodes).isEmpty());

        // Opening giulia's thread reads it; the other stays unread.
        app->click(row);
        QTRY_COMPARE(app->window()->title(), QStringLiteral("(1) Murvo"));
        if (wide) {
            QCOMPARE(messagesBadge(*app), QStringLiteral("1"));
            QCOMPARE(rowBadge(row), QString());
            QVERIFY(!rowIsBold(row));
            QQuickItem *other = rowOf(*app, quiet.label());
            QVERIFY(other);
            QCOMPARE(rowBadge(other), QStringLiteral("1"));
        } else {
            // Back from the chat, once it showed the messages: the list shows the row read.
            QTRY_COMPARE(app->currentScreenType(), QStringLiteral("ChatScreen"));
            QTRY_VERIFY(app->findVisible(QStringLiteral("messageList"))
                        && app->findVisible(QStringLiteral("messageList"))->property("count").toInt() == 6);
            app->click(app->findVisible(QStringLiteral("backButton")));
            // The closed conversation is gone, and so is its poll: it shows nothing any more.
            QTRY_VERIFY(!UnreadWatcher::instance()->readState()->isShown(giulia.thread));
            QTRY_COMPARE(screensOfType(*app, "ChatScreen"), 0);
            QTRY_VERIFY((row = rowOf(*app, giulia.label())));
            QCOMPARE(rowBadge(row), QString());
            QVERIFY(!rowIsBold(row));
            QCOMPARE(messagesBadge(*app), QStringLiteral("1"));
        }
    }

    // Opening a thread while the window is in the background reads nothing; the window
    // becoming active while it shows reads it.
    void notReadInTheBackground_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone") << false;
        QTest::newRow("desktop") << true;
    }

    void notReadInTheBackground()
    {
        QFETCH(bool, wide);
        const Peer marco = newPeer(1);
        auto app = startApp(wide);
        QVERIFY(write(marco.name, marco, QStringLiteral("uno")));
        QVERIFY(write(marco.name, marco, QStringLiteral("due")));
        QTRY_COMPARE(UnreadWatcher::instance()->readState()->count(marco.thread), 2);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(*app, marco.label())));

        QVERIFY(toBackground());
        QVERIFY(!app->window()->isActive());
        app->click(row);
        QTRY_VERIFY(UnreadWatcher::instance()->readState()->isShown(marco.thread));
        QVERIFY(nextWatch());
        QVERIFY(!app->window()->isActive());
        QCOMPARE(UnreadWatcher::instance()->readState()->count(marco.thread), 2);
        QCOMPARE(app->window()->title(), QStringLiteral("(2) Murvo"));

        app->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
        QTRY_COMPARE(app->window()->title(), QStringLiteral("Murvo"));
        QCOMPARE(UnreadWatcher::instance()->readState()->count(marco.thread), 0);
    }

    // More than a page of new messages shows "50+", and adds 50 to the title.
    void fiftyPlus()
    {
        const Peer chatty = newPeer(1);
        auto app = startApp(false);
        for (int i = 1; i <= 55; ++i)
            QVERIFY(write(chatty.name, chatty, QStringLiteral("messaggio %1").arg(i)));
        QTRY_COMPARE(app->window()->title(), QStringLiteral("(50) Murvo"));
        // The list shows the thread's newest preview once it loads again.
        app->click(app->findVisible(QStringLiteral("refreshButton")));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(*app, chatty.label())));
        QTRY_COMPARE(rowBadge(row), QStringLiteral("50+"));
        const QString name = QStringLiteral("%1, messaggio 55, 50+ non letti").arg(chatty.label());
        QTRY_VERIFY2(!nodesNamed(accessibleTree(app->window()), name).isEmpty(),
                     qPrintable(dumpAccessibleTree(accessibleTree(app->window()))));
    }

    // A thread that was not there at the last watch: all of its messages of others count. One
    // that was already there when the app started counts for nothing, however much it holds.
    void newThreadSinceLastWatch()
    {
        const Peer before = newPeer(7);
        auto app = startApp(true);
        QCOMPARE(UnreadWatcher::instance()->unreadThreads(), 0);
        QCOMPARE(UnreadWatcher::instance()->readState()->count(before.thread), 0);
        const Peer after = newPeer(3);
        QTRY_COMPARE(UnreadWatcher::instance()->readState()->count(after.thread), 3);
        QCOMPARE(app->window()->title(), QStringLiteral("(3) Murvo"));
        QCOMPARE(messagesBadge(*app), QStringLiteral("1"));
        // The column lists it once it loads again, with its badge.
        app->click(app->findVisible(QStringLiteral("refreshButton")));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(*app, after.label())));
        QCOMPARE(rowBadge(row), QStringLiteral("3"));
    }

    // Signing out forgets what was unread; signing in again starts from a first watch that
    // counts nothing.
    void signOutForgets()
    {
        const Peer lucia = newPeer(1);
        auto app = startApp(false);
        QVERIFY(write(lucia.name, lucia, QStringLiteral("non letto")));
        QTRY_COMPARE(app->window()->title(), QStringLiteral("(1) Murvo"));

        app->click(app->findVisible(QStringLiteral("navDestination3")));
        QQuickItem *logout = nullptr;
        QTRY_VERIFY((logout = app->findVisible(QStringLiteral("logoutButton"))));
        app->click(logout);
        QTRY_COMPARE(app->currentScreenType(), QStringLiteral("LoginScreen"));
        QVERIFY(!UnreadWatcher::instance()->running());
        QCOMPARE(UnreadWatcher::instance()->unreadMessages(), 0);
        QCOMPARE(app->window()->title(), QStringLiteral("Murvo"));
        QVERIFY(UnreadWatcher::instance()->readState()->previews().isEmpty());

        // Nothing is watched on the sign-in screens (once what was on its way has ended).
        QVERIFY(waitForRequestsToEnd());
        RouteLog log;
        QTest::qWait(1000);
        QCOMPARE(log.count(QStringLiteral("dm/threads")), 0);

        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        app->typeText(app->find(QStringLiteral("emailField")), QStringLiteral("anna@example.com"));
        app->typeText(app->find(QStringLiteral("passwordField")), QStringLiteral("correct horse"));
        app->click(app->find(QStringLiteral("loginButton")));
        QTRY_COMPARE(app->currentScreenType(), QStringLiteral("HomeScreen"));
        // Signing out ended the old token: the cases after this one use the new one.
        const QJsonObject session = QJsonDocument::fromJson(m_home->readSession()).object();
        m_peers.setToken(QStringLiteral("anna"), session.value(QStringLiteral("token")).toString().toLatin1());
        QTRY_VERIFY(!watched.isEmpty());
        QVERIFY(UnreadWatcher::instance()->running());
        QCOMPARE(UnreadWatcher::instance()->unreadMessages(), 0);
        QCOMPARE(app->window()->title(), QStringLiteral("Murvo"));
    }

    // With the watcher turned off, the app is what it was: no watcher, no count, and no request
    // beyond those the views make (the start gate's auth/me, then the section's own loads).
    void turnedOff_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone") << false;
        QTest::newRow("desktop") << true;
    }

    void turnedOff()
    {
        QFETCH(bool, wide);
        AppSettings::instance().watchInterval = 0ms;
        const Peer paolo = newPeer(1);
        RouteLog log;
        m_home->writeSession(sessionWith(m_peers.token(QStringLiteral("anna"))));
        AppHarness app(wide ? QSize(1280, 800) : QSize(420, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QTRY_COMPARE(log.count(QStringLiteral("dm/threads")), 1); // Messaggi's own first load
        app.click(app.findVisible(QStringLiteral("navDestination1"))); // Amici
        QTRY_VERIFY(log.count(QStringLiteral("friends/blocked")) == 1);
        QVERIFY(write(paolo.name, paolo, QStringLiteral("nessuno lo conta")));
        // As long as ten watches of the interval the other cases use.
        QTest::qWait(3000);
        QVERIFY(waitForRequestsToEnd());

        QVERIFY(!UnreadWatcher::instance()->running());
        QCOMPARE(app.window()->title(), QStringLiteral("Murvo"));
        QCOMPARE(messagesBadge(app), QString());
        QVERIFY(!ConnectionState::instance()->lost());
        // The gate's check; Messaggi's first load (with who is signed in, on the desktop); Amici's.
        QStringList expected{QStringLiteral("auth/me")};
        if (wide)
            expected << QStringLiteral("auth/me");
        expected << QStringLiteral("dm/threads") << QStringLiteral("friends") << QStringLiteral("friends/requests")
                 << QStringLiteral("friends/blocked")
                 // The test's own message, through the same pipeline.
                 << QStringLiteral("dm/threads/%1/messages").arg(paolo.thread);
        QCOMPARE(log.routes(), expected);
    }
};

QTEST_MAIN(TestUnread)
#include "test_unread.moc"
