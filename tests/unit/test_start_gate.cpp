// The start gate, seen through the whole app: what the user ends up on for each kind of stored
// session and each answer of the service, which here is the HTTPS test server.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_engine.h"
#include "app_harness.h"
#include "fifo_feeder.h"
#include "foundation/app_settings.h"
#include "tls_test_server.h"

using namespace std::chrono_literals;

namespace {

const QByteArray meTarget = "/api/v1/auth/me";

TestResponse acceptAnyToken(const TestRequest &request)
{
    if (request.target == meTarget)
        return TestResponse::json(200, R"({"user":{"id":7,"username":"anna","email":"anna@example.it","role":"user"}})");
    return TestResponse::routeNotFoundHtml();
}

QQuickItem *visibleTextItem(QQuickItem *item, const QString &text)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (textOf(item) == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = visibleTextItem(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

class TestStartGate : public QObject
{
    Q_OBJECT

    TlsTestServer m_server;
    AppSettings m_savedSettings;

private slots:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    // Screens are opened by the names Navigation gives them: each leads to a view of the module
    // that loads, and anything else is refused rather than pushed.
    void navigationNamesOnlyRealScreens()
    {
        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent probe(&engine);
        probe.setData("import QtQml\nimport Murvo\nQtObject { property QtObject navigation: Navigation }", QUrl());
        std::unique_ptr<QObject> holder(probe.create());
        QVERIFY2(holder, qPrintable(probe.errorString()));
        QObject *navigation = holder->property("navigation").value<QObject *>();
        QVERIFY(navigation);
        const QVariantList screens = navigation->property("screens").value<QJSValue>().toVariant().toList();
        QCOMPARE(screens.size(), 7);
        for (const QVariant &screen : screens) {
            const QUrl url = screen.toUrl();
            QQmlComponent component(&engine, url);
            QVERIFY2(component.isReady(), qPrintable(url.toString() + component.errorString()));
        }
        const QJSValue checked = engine.toScriptValue(navigation).property(QStringLiteral("checked"));
        const QJSValue known = checked.callWithInstance(engine.toScriptValue(navigation), {engine.toScriptValue(screens.first())});
        QVERIFY(!known.isError());
        const QJSValue unknown = checked.callWithInstance(engine.toScriptValue(navigation),
                                                          {QJSValue(QStringLiteral("qrc:/Murvo/ChatScren.qml"))});
        QVERIFY(unknown.isError());
    }

    void init()
    {
        // A script error in the app's QML (a navigation that found no stack, say) is a fault
        // even when the screen ends up right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^qrc:/Murvo/")));
        m_savedSettings = AppSettings::instance();
        useTestServer(m_server);
        m_server.setHandler(acceptAnyToken);
        m_server.clearRequests();
    }

    void cleanup()
    {
        // The server is shared: a check that met silence or a dropped connection may still
        // have a request on its way after the window closed (seen without any home screen
        // involved); it ends here, not in the next test's count.
        waitForRequestsToEnd();
        AppSettings::instance() = m_savedSettings;
    }

    void withoutTokenGoesStraightToLogin_data()
    {
        QTest::addColumn<QByteArray>("session"); // empty: no file at all
        QTest::newRow("no session file") << QByteArray();
        QTest::newRow("empty token") << QByteArray(R"({"token":""})");
        QTest::newRow("null token") << QByteArray(R"({"token":null,"theme":"dark"})");
        QTest::newRow("no token key") << QByteArray(R"({"theme":"dark"})");
        QTest::newRow("not an object") << QByteArray(R"(["abc"])");
    }

    void withoutTokenGoesStraightToLogin()
    {
        QFETCH(QByteArray, session);
        TemporarySessionHome home;
        if (!session.isEmpty())
            home.writeSession(session);

        AppHarness app;
        // Without a file there is nothing to read: the start opens on the login screen itself.
        // A file, whatever it holds, is for the gate to read.
        QCOMPARE(app.firstScreenType(), session.isEmpty() ? QStringLiteral("LoginScreen") : QStringLiteral("Gate"));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(app.stackDepth(), 1);
        QVERIFY(!app.findVisible(QStringLiteral("errorBox")));
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(home.readSession(), session);
    }

    void acceptedTokenOpensHome()
    {
        TemporarySessionHome home;
        home.writeSession(R"({"token":"tok.EN-42"})");

        AppHarness app;
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QCOMPARE(app.stackDepth(), 1);
        QVERIFY(!app.findVisible(QStringLiteral("backButton")));

        QVERIFY(!m_server.requests().isEmpty());
        const TestRequest first = m_server.requests().constFirst();
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.target, meTarget);
        QCOMPARE(first.headers.value("authorization"), QByteArray("Bearer tok.EN-42"));
        QCOMPARE(home.readSession(), QByteArray(R"({"token":"tok.EN-42"})"));
    }

    // However the check fails, the user lands on a clean login screen and the stored token is
    // left for the next start. Every answer is held back until the progress view has been seen
    // while the check runs.
    void failedCheckFallsBackToLogin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("action");

        const int respond = int(TestResponse::Action::Respond);
        const QByteArray json = "application/json";
        QTest::newRow("rejected (401)") << 401 << json << QByteArray(R"({"error":"Token non valido"})") << respond;
        QTest::newRow("service error (500)") << 500 << json << QByteArray(R"({"error":"Errore interno"})") << respond;
        QTest::newRow("no such route (HTML 404)")
            << 404 << QByteArray("text/html") << QByteArray("<html><body>Not Found</body></html>") << respond;
        QTest::newRow("success without JSON") << 200 << QByteArray("text/plain") << QByteArray("ok") << respond;
        QTest::newRow("connection dropped") << 0 << QByteArray() << QByteArray() << int(TestResponse::Action::Close);
        QTest::newRow("not answering") << 0 << QByteArray() << QByteArray() << int(TestResponse::Action::Silent);
    }

    void failedCheckFallsBackToLogin()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, action);

        // Only the silent service needs the limit to end the check; every other answer is the
        // one that ends it, however long the test holds it back.
        if (TestResponse::Action(action) == TestResponse::Action::Silent)
            AppSettings::instance().attemptTimeout = 400ms;
        m_server.setHandler([=](const TestRequest &) {
            TestResponse response = TestResponse::raw(status, contentType, body);
            response.action = TestResponse::Action(action);
            return response;
        });
        m_server.holdAnswers();
        const auto release = qScopeGuard([this] { m_server.releaseAnswers(); });
        const QByteArray session = R"({"token":"stale","theme":"dark"})";
        TemporarySessionHome home;
        home.writeSession(session);

        AppHarness app;
        QTRY_VERIFY(!m_server.requests().isEmpty());
        QCOMPARE(app.currentScreenType(), QStringLiteral("Gate"));
        QVERIFY(app.findVisible(QStringLiteral("gateProgress")));
        QVERIFY(!app.findVisible(QStringLiteral("gateError")));
        QCOMPARE(m_server.requests().constFirst().headers.value("authorization"), QByteArray("Bearer stale"));

        m_server.releaseAnswers();
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        QCOMPARE(app.stackDepth(), 1);
        QVERIFY(!app.findVisible(QStringLiteral("errorBox")));
        QCOMPARE(home.readSession(), session);
    }

    void tokenThatIsNotTextShowsTheErrorView_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::newRow("number") << QByteArray(R"({"token":42})");
        QTest::newRow("boolean") << QByteArray(R"({"token":false})");
        QTest::newRow("object") << QByteArray(R"({"token":{"value":"abc"}})");
    }

    void tokenThatIsNotTextShowsTheErrorView()
    {
        QFETCH(QByteArray, session);
        TemporarySessionHome home;
        home.writeSession(session);

        AppHarness app;
        QTRY_VERIFY(app.findVisible(QStringLiteral("gateError")));
        QQuickItem *error = app.findVisible(QStringLiteral("gateError"));
        QVERIFY(visibleTextItem(error, QStringLiteral("Avvio non riuscito")));
        QVERIFY(!textOf(app.findVisible(QStringLiteral("gateError"))).isEmpty());
        QVERIFY(!app.findVisible(QStringLiteral("gateProgress")));
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(app.currentScreenType(), QStringLiteral("Gate"));
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(home.readSession(), session); // nothing is thrown away behind the user's back

        home.writeSession(R"({"token":"fixed"})");
        app.click(app.findVisible(QStringLiteral("retryButton")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QCOMPARE(app.stackDepth(), 1);
        QCOMPARE(m_server.requests().constFirst().headers.value("authorization"), QByteArray("Bearer fixed"));
    }

    // session.json is a FIFO here, so opening it blocks the worker until the test writes to it.
    void blockedReadTimesOutAndRetryReadsAfresh()
    {
        TemporarySessionHome home;
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/Murvo")));
        QCOMPARE(::mkfifo(QFile::encodeName(home.sessionFile()).constData(), 0600), 0);
        // Whatever happens, no pool thread is left waiting on the FIFO when the test ends.
        const auto releaseReaders = qScopeGuard([&] {
            feedFifo(home.sessionFile(), QByteArray()); // end of file for a waiting reader
            QThreadPool::globalInstance()->waitForDone(5000);
        });
        constexpr auto firstLimit = 300ms;
        AppSettings::instance().tokenReadTimeout = firstLimit;

        AppHarness app;
        QVERIFY(app.findVisible(QStringLiteral("gateProgress")));
        QTRY_VERIFY(app.findVisible(QStringLiteral("gateError")));
        QCOMPARE(textOf(app.findVisible(QStringLiteral("gateError"))), QStringLiteral("Lettura sessione bloccata."));
        QVERIFY(!app.findVisible(QStringLiteral("gateProgress")));

        // The late read finds a token the service would accept; it must be ignored all the same.
        QVERIFY(feedFifoOnceRead(home.sessionFile(), R"({"token":"late"})"));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        // The finished read reaches the UI thread through the event loop; had it started the
        // check of the token, that request has been answered when the client has none left.
        QVERIFY(waitForRequestsToEnd());
        QVERIFY(app.findVisible(QStringLiteral("gateError")));
        QCOMPARE(app.currentScreenType(), QStringLiteral("Gate"));
        QVERIFY(m_server.requests().isEmpty());

        // Riprova starts a new read with a new limit, taken from the settings as they are now.
        AppSettings::instance().tokenReadTimeout = 5s;
        app.click(app.findVisible(QStringLiteral("retryButton")));
        QTRY_VERIFY(app.findVisible(QStringLiteral("gateProgress")));
        QVERIFY(!app.findVisible(QStringLiteral("gateError")));
        // Only a new read can be waiting on the FIFO; it outlives the first limit. A timer of
        // that length started after Riprova fires after a read limit of the same length would
        // have (timers that come due together fire in the order they were started).
        QTimer pastFirstLimit;
        pastFirstLimit.setSingleShot(true);
        pastFirstLimit.setTimerType(Qt::PreciseTimer);
        QSignalSpy passed(&pastFirstLimit, &QTimer::timeout);
        pastFirstLimit.start(firstLimit);
        QVERIFY(passed.wait(5000));
        QVERIFY(app.findVisible(QStringLiteral("gateProgress")));
        QVERIFY(feedFifoOnceRead(home.sessionFile(), R"({"token":"fresh"})"));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QCOMPARE(app.stackDepth(), 1);
        QCOMPARE(m_server.requests().constFirst().headers.value("authorization"), QByteArray("Bearer fresh"));
    }
};

QTEST_MAIN(TestStartGate)
#include "test_start_gate.moc"
