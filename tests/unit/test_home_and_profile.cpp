// The home screen's sections and layouts, and the "Profilo" section with signing out, through
// the whole app started with a stored session that the HTTPS test server accepts.

#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "foundation/notices.h"
#include "app_harness.h"
#include "quick_items.h"
#include "session/session_store.h"
#include "settings_scope.h"
#include "tls_test_server.h"

namespace {

const QByteArray storedSession = R"({"token":"tok-1","lastServer":7})";
const QByteArray marioAnswer = R"({"user":{"id":3,"username":"mario","email":"mario@example.it","role":"admin"}})";

QString typeOf(const QQuickItem *item)
{
    return QString::fromLatin1(item->metaObject()->className()).section(QStringLiteral("_QMLTYPE_"), 0, 0);
}

void collectOfType(QQuickItem *item, const QString &type, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (typeOf(item) == type)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectOfType(child, type, found);
}

QList<QQuickItem *> itemsOfType(QQuickItem *root, const QString &type)
{
    QList<QQuickItem *> found;
    collectOfType(root, type, found);
    return found;
}

TestResponse silent()
{
    TestResponse response;
    response.action = TestResponse::Action::Silent;
    return response;
}

// The app started on a stored token the server accepts, waiting on its home screen.
class SignedInApp
{
public:
    explicit SignedInApp(QSize initialSize = {})
    {
        // These cases count the requests of the views alone: the unread watcher, with reads of
        // its own, is off, as --watch-interval 0 turns it off.
        AppSettings::instance().watchInterval = std::chrono::milliseconds(0);
        home.writeSession(storedSession);
        server = std::make_unique<TlsTestServer>();
        useTestServer(*server);
        server->setHandler([this](const TestRequest &request) { return answer(request); });
        app = std::make_unique<AppHarness>(initialSize);
    }
    bool reachedHome() { return QTest::qWaitFor([this] { return app->currentScreenType() == "HomeScreen"; }); }

    // The section view the home screen shows now.
    QQuickItem *section() const
    {
        QQuickItem *loader = app->findVisible(QStringLiteral("sectionLoader"), app->currentScreen());
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    // The title of the section's app bar; the desktop workspace, which has none, by its type.
    QString sectionTitle() const
    {
        const QList<QQuickItem *> bars = itemsOfType(section(), QStringLiteral("AppBar"));
        if (bars.size() == 1)
            return bars.constFirst()->property("title").toString();
        return bars.isEmpty() && section() ? typeOf(section()) : QString();
    }
    void open(int destination)
    {
        app->click(app->findVisible(QStringLiteral("navDestination%1").arg(destination), app->currentScreen()));
    }
    QJsonObject session() const { return QJsonDocument::fromJson(home.readSession()).object(); }
    QList<TestRequest> requestsTo(const char *route) const
    {
        QList<TestRequest> matching;
        for (const TestRequest &request : server->requests()) {
            if (request.target.contains(route))
                matching.append(request);
        }
        return matching;
    }

    SettingsScope settings; // the host goes back as it was once the server is gone
    TemporarySessionHome home;
    // What the profile's own auth/me gets; the gate's check before it is always accepted.
    std::function<TestResponse()> profileAnswer = [] { return TestResponse::json(200, marioAnswer); };
    std::function<TestResponse()> logoutAnswer = [] { return TestResponse::json(200, "{}"); };
    // What every other route gets.
    std::function<TestResponse(const TestRequest &)> otherAnswer = [](const TestRequest &) {
        return TestResponse::routeNotFoundHtml();
    };
    int meCalls = 0;
    // Declared after what the server's handler reads, so that they are gone only after it is.
    std::unique_ptr<TlsTestServer> server;
    std::unique_ptr<AppHarness> app;

private:
    TestResponse answer(const TestRequest &request)
    {
        if (request.target.contains("auth/me"))
            return ++meCalls == 1 ? TestResponse::json(200, marioAnswer) : profileAnswer();
        if (request.target.contains("auth/logout"))
            return logoutAnswer();
        return otherAnswer(request);
    }
};

} // namespace

class TestHomeAndProfile : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsWidth_data();
    void layoutFollowsWidth();
    void destinationsSwitchSections_data();
    void destinationsSwitchSections();
    void crossingThresholdKeepsSection();
    void sectionFailureShowsAboveTheNavigationBar();

    void profileShowsUser_data();
    void profileShowsUser();
    void profileWaitsThenReportsFailure_data();
    void profileWaitsThenReportsFailure();
    void profileWithoutTokenGoesToLogin();
    void logoutAlwaysSignsOut_data();
    void logoutAlwaysSignsOut();
    void leavingProfileDuringLogout();
};

void TestHomeAndProfile::layoutFollowsWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wide");

    QTest::newRow("1280") << 1280.0 << true;
    QTest::newRow("just above 900") << 900.01 << true;
    QTest::newRow("900") << 900.0 << true;
    QTest::newRow("899.999") << 899.999 << false;
    QTest::newRow("899.5") << 899.5 << false;
    QTest::newRow("899") << 899.0 << false;
    QTest::newRow("420") << 420.0 << false;
    QTest::newRow("zero, before the first layout") << 0.0 << false;
}

void TestHomeAndProfile::layoutFollowsWidth()
{
    QFETCH(double, width);
    QFETCH(bool, wide);

    SignedInApp signedIn;
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    const int windowWidth = std::max(int(std::ceil(width)), 420);
    app.resize(windowWidth, 800);
    QTRY_COMPARE(app.currentScreen()->width(), qreal(windowWidth));
    // A window is sized in whole pixels (and not below what a phone has): any other width is
    // given to the screen itself.
    if (width != windowWidth)
        app.currentScreen()->setWidth(width);

    QTRY_COMPARE(bool(app.findVisible("navRail")), wide);
    QCOMPARE(bool(app.findVisible("navBar")), !wide);
    QCOMPARE(signedIn.sectionTitle(), wide ? QStringLiteral("DmDesktop") : QStringLiteral("Messaggi"));
    // The home screen has no bar of its own: the only one is the section's, and the desktop
    // workspace has none.
    QCOMPARE(itemsOfType(app.currentScreen(), QStringLiteral("AppBar")).size(), wide ? 0 : 1);
    QVERIFY(!app.findVisible("backButton"));

    if (width == 1280.0)
        saveScreenshot(app.window(), QStringLiteral("home-wide"));
    else if (width == 420.0)
        saveScreenshot(app.window(), QStringLiteral("home-narrow"));
}

void TestHomeAndProfile::destinationsSwitchSections_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("navigation rail") << 1280;
    QTest::newRow("navigation bar") << 420;
}

void TestHomeAndProfile::destinationsSwitchSections()
{
    QFETCH(int, width);

    SignedInApp signedIn;
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    app.resize(width, 800);
    QTRY_VERIFY(app.findVisible(width >= 900 ? "navRail" : "navBar"));

    const QStringList labels = {"Messaggi", "Amici", "Server", "Profilo"};
    QStringList titles = labels;
    if (width >= 900) {
        titles[0] = QStringLiteral("DmDesktop");
        titles[2] = QStringLiteral("ServerDesktop");
    }
    QPointer<QQuickItem> previous = signedIn.section();
    QVERIFY(previous);
    // Back to the first section at the end: coming back builds it again as well.
    for (int index : {1, 2, 3, 0}) {
        signedIn.open(index);
        QTRY_COMPARE(signedIn.sectionTitle(), titles[index]);
        QTRY_VERIFY(previous.isNull());
        previous = signedIn.section();
        for (int other = 0; other < titles.size(); ++other) {
            QQuickItem *destination = app.findVisible(QStringLiteral("navDestination%1").arg(other));
            QVERIFY(destination);
            QCOMPARE(destination->property("label").toString(), labels[other]);
            QCOMPARE(destination->property("selected").toBool(), other == index);
        }
        QCOMPARE(app.stackDepth(), 1);
    }
}

// A refusal in a section reaches the window's one snackbar, which keeps clear of the phone
// layout's navigation bar, and tells a floating button how far to step aside while it shows.
void TestHomeAndProfile::sectionFailureShowsAboveTheNavigationBar()
{
    SignedInApp signedIn;
    signedIn.otherAnswer = [](const TestRequest &request) {
        if (request.method == "POST" && request.target.contains("friends/requests"))
            return TestResponse::json(404, R"({"error":{"message":"Utente non trovato."}})");
        return TestResponse::json(200, R"({"friends":[],"incoming":[],"outgoing":[],"blocked":[]})");
    };
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    app.resize(420, 800);
    QTRY_VERIFY(app.findVisible("navBar"));
    signedIn.open(1);
    QTRY_COMPARE(signedIn.sectionTitle(), QStringLiteral("Amici"));
    QQuickItem *host = app.find("snackbarHost");
    QVERIFY(host);

    app.typeText(app.findVisible("addField"), QStringLiteral("nessuno"));
    app.click(app.findVisible("addButton"));
    QTRY_COMPARE(textOf(app.findVisible("snackbarText", host)), QStringLiteral("Utente non trovato."));
    QVERIFY(waitForFrames(app.window()));
    const QQuickItem *bar = app.findVisible("navBar");
    const qreal hostBottom = host->mapToScene(QPointF(0, host->height())).y();
    const qreal barTop = bar->mapToScene(QPointF(0, 0)).y();
    QVERIFY2(hostBottom < barTop, qPrintable(QStringLiteral("snackbar ends at %1, the bar starts at %2").arg(hostBottom).arg(barTop)));
    QCOMPARE(Notices::instance()->shownHeight(), host->height());
    // Read out as an alert, with the message as its name.
    QAccessible::setActive(true);
    const auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(host);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::AlertMessage);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Utente non trovato."));
    saveScreenshot(app.window(), QStringLiteral("snackbar-narrow"));

    // The newest message takes the place of the one showing; once it has gone, nothing is
    // in the way any more.
    host->setProperty("timeout", 100);
    Notices::instance()->show(QStringLiteral("Un altro avviso."));
    QCOMPARE(textOf(app.find("snackbarText", host)), QStringLiteral("Un altro avviso."));
    QTRY_COMPARE(Notices::instance()->shownHeight(), 0.0);
}

void TestHomeAndProfile::crossingThresholdKeepsSection()
{
    SignedInApp signedIn;
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    app.resize(1280, 800);
    QTRY_VERIFY(app.findVisible("navRail"));
    signedIn.open(2);
    QTRY_COMPARE(signedIn.sectionTitle(), QStringLiteral("ServerDesktop"));

    // The server list below the threshold, the server workspace from it on.
    struct Step
    {
        int width;
        const char *nav;
        const char *section;
    };
    for (const Step step : {Step{899, "navBar", "Server"}, Step{900, "navRail", "ServerDesktop"}}) {
        QPointer<QQuickItem> before = signedIn.section();
        app.resize(step.width, 800);
        QTRY_VERIFY2(app.findVisible(step.nav), step.nav);
        QTRY_VERIFY(before.isNull()); // the section was built afresh for the new layout
        QCOMPARE(signedIn.sectionTitle(), QString::fromLatin1(step.section));
        QCOMPARE(app.findVisible(step.nav)->property("currentIndex").toInt(), 2);
        QVERIFY(app.findVisible("navDestination2")->property("selected").toBool());
    }
}

void TestHomeAndProfile::profileShowsUser_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");

    QTest::newRow("whole user") << marioAnswer << "@mario" << "mario@example.it · admin";
    QTest::newRow("no user") << QByteArray(R"({"ok":true})") << "@" << " · ";
    QTest::newRow("user null") << QByteArray(R"({"user":null})") << "@" << " · ";
    QTest::newRow("user not an object") << QByteArray(R"({"user":"mario"})") << "@" << " · ";
}

void TestHomeAndProfile::profileShowsUser()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, name);
    QFETCH(QString, line);

    // Narrow from the start: the desktop workspace would ask auth/me for itself as well.
    SignedInApp signedIn(QSize(420, 800));
    signedIn.profileAnswer = [answer] { return TestResponse::json(200, answer); };
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    signedIn.open(3);

    QTRY_VERIFY(app.findVisible("profileName"));
    QCOMPARE(signedIn.sectionTitle(), QStringLiteral("Profilo"));
    QCOMPARE(textOf(app.findVisible("profileName")), name);
    QCOMPARE(textOf(app.findVisible("profileLine")), line);
    QCOMPARE(textOf(app.findVisible("profileNote")),
             QStringLiteral("Stesso account del portale web (%1).").arg(signedIn.server->host()));
    QVERIFY(!app.findVisible("profileStatus"));
    QVERIFY(app.findVisible("logoutButton"));

    const QList<TestRequest> me = signedIn.requestsTo("auth/me");
    QCOMPARE(me.size(), 2); // the gate's check, then the section's own
    QCOMPARE(me.last().method, QByteArray("GET"));
    QCOMPARE(me.last().headers.value("authorization"), QByteArray("Bearer tok-1"));

    if (answer == marioAnswer)
        saveScreenshot(app.window(), QStringLiteral("profile"));
}

void TestHomeAndProfile::profileWaitsThenReportsFailure_data()
{
    QTest::addColumn<QByteArray>("sessionOnOpening"); // empty: the stored session stays
    QTest::addColumn<int>("status");                  // 0: the server never answers, then goes away
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");            // {host}: the service's host

    QTest::newRow("service explains") << QByteArray() << 500
                                      << QByteArray(R"({"error":{"message":"Servizio in manutenzione."}})")
                                      << "Servizio in manutenzione.";
    QTest::newRow("service unreachable") << QByteArray() << 0 << QByteArray()
                                         << "Impossibile raggiungere {host}. Controlla la connessione.";
    QTest::newRow("stored token not a text") << QByteArray(R"({"token":5})") << 200 << marioAnswer
                                             << "Errore imprevisto. Riprova.";
}

void TestHomeAndProfile::profileWaitsThenReportsFailure()
{
    QFETCH(QByteArray, sessionOnOpening);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);

    SignedInApp signedIn(QSize(420, 800)); // only the profile asks auth/me, as above
    const QString host = signedIn.server->host();
    signedIn.profileAnswer = [status, answer] { return status ? TestResponse::json(status, answer) : silent(); };
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    if (!sessionOnOpening.isEmpty())
        signedIn.home.writeSession(sessionOnOpening);
    signedIn.open(3);
    QTRY_COMPARE(signedIn.sectionTitle(), QStringLiteral("Profilo"));

    if (status == 0) {
        QTRY_COMPARE(signedIn.requestsTo("auth/me").size(), 2);
        QCOMPARE(textOf(app.findVisible("profileStatus")), QStringLiteral("Caricamento…"));
        QVERIFY(!app.findVisible("profileDetails"));
        signedIn.server.reset();
    }

    expected.replace(QStringLiteral("{host}"), host);
    QTRY_COMPARE(textOf(app.findVisible("profileStatus")), expected);
    QVERIFY(!app.findVisible("profileDetails"));
    QCOMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
}

void TestHomeAndProfile::profileWithoutTokenGoesToLogin()
{
    SignedInApp signedIn;
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    signedIn.home.writeSession(R"({"lastServer":7})");
    waitForRequestsToEnd(); // the Messaggi section's own loads
    signedIn.server->clearRequests();

    signedIn.open(3);
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(app.stackDepth(), 1);
    QVERIFY(!app.findVisible("backButton"));
    QVERIFY(signedIn.server->requests().isEmpty());
}

void TestHomeAndProfile::logoutAlwaysSignsOut_data()
{
    QTest::addColumn<int>("status");       // 0: the connection is dropped without an answer
    QTest::addColumn<bool>("serverGone");  // nothing listens any more

    QTest::newRow("accepted") << 200 << false;
    QTest::newRow("server error") << 500 << false;
    QTest::newRow("connection dropped") << 0 << false;
    QTest::newRow("unreachable") << 200 << true;
}

void TestHomeAndProfile::logoutAlwaysSignsOut()
{
    QFETCH(int, status);
    QFETCH(bool, serverGone);

    SignedInApp signedIn;
    signedIn.logoutAnswer = [status] {
        if (status)
            return TestResponse::json(status, R"({"error":{"message":"Errore interno."}})");
        TestResponse dropped;
        dropped.action = TestResponse::Action::Close;
        return dropped;
    };
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    signedIn.open(3);
    QTRY_VERIFY(app.findVisible("profileName"));
    if (serverGone)
        signedIn.server.reset();

    app.click(app.findVisible("logoutButton"));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QCOMPARE(app.stackDepth(), 1);
    QVERIFY(!app.findVisible("backButton"));
    QCOMPARE(signedIn.session(), QJsonObject({{"lastServer", 7}}));

    if (!serverGone) {
        const QList<TestRequest> logout = signedIn.requestsTo("auth/logout");
        QVERIFY(!logout.isEmpty());
        QCOMPARE(logout.first().method, QByteArray("POST"));
        QCOMPARE(logout.first().target, QByteArray("/api/v1/auth/logout"));
        QCOMPARE(logout.first().headers.value("authorization"), QByteArray("Bearer tok-1"));
    }
}

void TestHomeAndProfile::leavingProfileDuringLogout()
{
    SignedInApp signedIn;
    QVERIFY(signedIn.reachedHome());
    AppHarness &app = *signedIn.app;
    app.resize(1280, 800);
    signedIn.open(3);
    QTRY_VERIFY(app.findVisible("profileName"));

    // The answer to the sign-out waits until the section that asked for it is gone.
    signedIn.server->holdAnswers();
    app.click(app.findVisible("logoutButton"));
    QTRY_COMPARE(signedIn.requestsTo("auth/logout").size(), 1);
    signedIn.open(0);
    QTRY_COMPARE(signedIn.sectionTitle(), QStringLiteral("DmDesktop"));
    signedIn.server->releaseAnswers();

    QTRY_VERIFY(!signedIn.session().contains("token"));
    QCOMPARE(signedIn.session(), QJsonObject({{"lastServer", 7}}));
    // The section that started the sign-out is gone, yet the user lands on the login screen.
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QCOMPARE(app.stackDepth(), 1);
}

QTEST_MAIN(TestHomeAndProfile)
#include "test_home_and_profile.moc"
