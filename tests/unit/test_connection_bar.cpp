// The connection bar: the real service stopped under a signed-in app (two watches in a row
// without an answer show the bar, above whatever screen shows, announced as an alert), the
// watcher retrying at the lost pace meanwhile, and the service started again on the same port
// (its first answer hides the bar, and unread counting goes on). What a watch meets decides:
// silence, a reset or a dropped connection is "lost"; any answer of the service, a refusal or
// a page that is not JSON included, is not. And the retry pace: fast for the first period,
// slow after it.

#include <QCborMap>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "accessible_tree.h"
#include "app_harness.h"
#include "domain/connection_state.h"
#include "domain/unread_watcher.h"
#include "foundation/app_settings.h"
#include "local_service.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

using namespace std::chrono_literals;

namespace {

const QString barText = QStringLiteral("Connessione persa. Nuovo tentativo in corso\u2026");

QQuickItem *barOf(AppHarness &app)
{
    return app.window()->findChild<QQuickItem *>(QStringLiteral("connectionBar"));
}

bool barShows(AppHarness &app)
{
    QQuickItem *bar = barOf(app);
    return bar && bar->isVisible() && bar->height() > 0;
}

// How many watches end within `ms`.
int watchesWithin(int ms)
{
    QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
    QTest::qWait(ms);
    return int(watched.size());
}

} // namespace

class TestConnectionBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        switchAccessibilityOn();
    }

    // The service goes away under the app and comes back on the same port.
    void lostAndFoundOnTheSamePort_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone, over a conversation") << false;
        QTest::newRow("desktop") << true;
    }

    void lostAndFoundOnTheSamePort()
    {
        QFETCH(bool, wide);
        SettingsScope settings;
        AppSettings::instance().watchInterval = 1000ms;
        AppSettings::instance().lostRetryInterval = 100ms;
        AppSettings::instance().lostFastRetryPeriod = 60s;
        LocalService service;
        QVERIFY(service.start());
        useLocalService(service);
        const QByteArray anna = registerUser(QStringLiteral("anna"));
        const QByteArray giulia = registerUser(QStringLiteral("giulia"));
        const Settled opened = sendAs(giulia, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
        QVERIFY(opened.answer);
        const qint64 thread = opened.answer->value(QStringLiteral("thread_id")).toInteger();
        QVERIFY(sendAs(giulia, QStringLiteral("dm/threads/%1/messages").arg(thread), requestBody(QStringLiteral("body"), QStringLiteral("ciao"))).answer);

        TemporarySessionHome home;
        home.writeSession(sessionWith(anna));
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        AppHarness app(wide ? QSize(1280, 800) : QSize(420, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QTRY_VERIFY(!watched.isEmpty());
        QVERIFY(barOf(app));
        QVERIFY(!barShows(app));
        if (!wide) {
            // A conversation on top of the home screen.
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = app.findVisible(QStringLiteral("threadRow0"))));
            app.click(row);
            QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
        }
        const qreal screenTop = app.currentScreen()->mapToScene(QPointF(0, 0)).y();
        QCOMPARE(screenTop, 0.0);

        service.kill();
        QTRY_VERIFY_WITH_TIMEOUT(barShows(app), 15000);
        QCOMPARE(textOf(app.window()->findChild<QQuickItem *>(QStringLiteral("connectionBarText"))), barText);
        QVERIFY(ConnectionState::instance()->lost());
        // Above the screen, which it pushes down.
        QQuickItem *bar = barOf(app);
        QCOMPARE(bar->mapToScene(QPointF(0, 0)).y(), 0.0);
        QTRY_COMPARE(app.currentScreen()->mapToScene(QPointF(0, 0)).y(), bar->height());
        const QList<AccessibleNode> nodes = accessibleTree(app.window());
        const QList<AccessibleNode> alerts = nodesNamed(nodes, barText);
        QVERIFY2(alerts.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
        QCOMPARE(alerts.constFirst().role, QAccessible::AlertMessage);
        // Meanwhile the watcher tries again at the lost pace, far more often than its own.
        QVERIFY(watchesWithin(1000) >= 4);
        QVERIFY(barShows(app));
        if (!wide)
            QCOMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));

        QVERIFY(service.startOnSamePort());
        QTRY_VERIFY_WITH_TIMEOUT(!barShows(app), 10000);
        QVERIFY(!ConnectionState::instance()->lost());
        QCOMPARE(app.currentScreen()->mapToScene(QPointF(0, 0)).y(), 0.0);
        // Back at its own pace.
        QVERIFY(watchesWithin(700) <= 1);
        // And it counts again: a message while the window is elsewhere... or on another screen.
        if (!wide)
            app.click(app.findVisible(QStringLiteral("backButton")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        app.click(app.findVisible(QStringLiteral("navDestination1")));
        QVERIFY(sendAs(giulia, QStringLiteral("dm/threads/%1/messages").arg(thread), requestBody(QStringLiteral("body"), QStringLiteral("di nuovo qui"))).answer);
        QTRY_COMPARE_WITH_TIMEOUT(app.window()->title(), QStringLiteral("(1) Murvo"), 10000);
        QVERIFY(waitForRequestsToEnd());
    }

    // What a watch meets, on a service that answered the start-up and the home screen and then
    // changes: silence, a reset or a dropped connection is "lost" after two watches; an answer,
    // whatever it says, is not, however long it goes on.
    void whatCountsAsLost_data()
    {
        QTest::addColumn<int>("action"); // TestResponse::Action
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("lost");
        using A = TestResponse::Action;
        QTest::newRow("silence") << int(A::Silent) << 0 << QByteArray() << QByteArray() << true;
        QTest::newRow("reset") << int(A::Reset) << 0 << QByteArray() << QByteArray() << true;
        QTest::newRow("closed without an answer") << int(A::Close) << 0 << QByteArray() << QByteArray() << true;
        QTest::newRow("refused: token no longer valid")
            << int(A::Respond) << 401 << QByteArray("application/json")
            << QByteArray("{\"error\":{\"message\":\"Sessione scaduta.\"}}") << false;
        QTest::newRow("refused: service error")
            << int(A::Respond) << 500 << QByteArray("application/json")
            << QByteArray("{\"error\":{\"message\":\"Errore del server.\"}}") << false;
        QTest::newRow("a proxy's HTML page") << int(A::Respond) << 502 << QByteArray("text/html")
                                            << QByteArray("<html><body>Bad Gateway</body></html>") << false;
    }

    void whatCountsAsLost()
    {
        QFETCH(int, action);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, lost);
        SettingsScope settings;
        AppSettings::instance().watchInterval = 200ms;
        AppSettings::instance().lostRetryInterval = 100ms;
        TlsTestServer server;
        QVERIFY(server.isListening());
        useTestServer(server);
        server.setHandler([](const TestRequest &request) {
            if (request.target.endsWith("auth/me"))
                return TestResponse::json(200, "{\"user\":{\"username\":\"anna\",\"email\":\"anna@example.com\",\"role\":\"user\"}}");
            if (request.target.endsWith("dm/threads"))
                return TestResponse::json(200, "{\"threads\":[]}");
            return TestResponse::json(200, "{}");
        });
        TemporarySessionHome home;
        home.writeSession("{\"token\":\"tok\"}");
        QSignalSpy watched(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
        AppHarness app(QSize(1280, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QTRY_VERIFY(!watched.isEmpty());
        app.click(app.findVisible(QStringLiteral("navDestination3"))); // Profilo, loaded by now
        QVERIFY(waitForRequestsToEnd());
        // A silent service costs a watch two short attempts from here on.
        AppSettings::instance().attemptTimeout = 300ms;

        server.setHandler([=](const TestRequest &) {
            TestResponse response = TestResponse::raw(status, contentType, body);
            response.action = TestResponse::Action(action);
            return response;
        });
        if (lost) {
            QTRY_VERIFY_WITH_TIMEOUT(barShows(app), 10000);
            QVERIFY(ConnectionState::instance()->lost());
        } else {
            // Many watches, all answered: no bar.
            QSignalSpy more(UnreadWatcher::instance(), &UnreadWatcher::watchEnded);
            QTRY_VERIFY_WITH_TIMEOUT(more.size() >= 5, 10000);
            QVERIFY(!barShows(app));
            QVERIFY(!ConnectionState::instance()->lost());
        }
        // Answers again: no bar.
        server.setHandler([](const TestRequest &) { return TestResponse::json(200, "{\"threads\":[]}"); });
        QTRY_VERIFY_WITH_TIMEOUT(!barShows(app), 10000);
        QVERIFY(waitForRequestsToEnd());
    }

    // While lost, the next watch comes at the fast pace for the first period, then at the slow
    // one; once found, at the watcher's own.
    void retryPace()
    {
        SettingsScope settings;
        AppSettings::instance().lostRetryInterval = 5000ms;
        AppSettings::instance().lostSlowRetryInterval = 30000ms;
        AppSettings::instance().lostFastRetryPeriod = 300ms;
        ConnectionState *state = ConnectionState::instance();
        state->reset();
        QCOMPARE(state->nextWait(15000ms), 15000ms);
        state->unanswered();
        QVERIFY(!state->lost()); // one alone is not enough
        QCOMPARE(state->nextWait(15000ms), 15000ms);
        QSignalSpy changed(state, &ConnectionState::lostChanged);
        state->unanswered();
        QVERIFY(state->lost());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state->nextWait(15000ms), 5000ms);
        QTest::qWait(400);
        QCOMPARE(state->nextWait(15000ms), 30000ms);
        state->unanswered();
        QCOMPARE(changed.size(), 1);
        state->answered();
        QVERIFY(!state->lost());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(state->nextWait(15000ms), 15000ms);
        // An answer between two silences starts the count again.
        state->unanswered();
        state->answered();
        state->unanswered();
        QVERIFY(!state->lost());
        state->reset();
    }
};

QTEST_MAIN(TestConnectionBar)
#include "test_connection_bar.moc"
