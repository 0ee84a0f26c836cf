// Signing in and creating an account: what each form sends, what it keeps, what it tells the
// user, and where it leads. The service is the real HTTPS test server.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app_harness.h"
#include "quick_items.h"
#include "screens/account/login_screen_state.h"
#include "screens/account/register_screen_state.h"
#include "session/session_store.h"
#include "tls_test_server.h"

namespace {

// Exercises signing in and registering at two levels: the state objects alone, driven through
// their properties, and the whole window, driven by clicks and keys. Every test sets up its own
// session home and test server and calls useTestServer() before a form can send anything. Where a
// request is expected, a handler decides the answer. The checks then compare the requests the
// server recorded, the token left in the session store, and the error text or screen the user ends
// up with.
const QString genericFailure = QStringLiteral("Errore imprevisto. Riprova.");
// Compared word for word with what the form shows, so a change of wording in the application must
// be repeated here.
const QString usernameRuleText = QStringLiteral("Username 3-20 caratteri [a-z0-9_].");
const QString passwordRuleText = QStringLiteral("Password minimo 8 caratteri.");

// Looks for the route anywhere in the target, so callers can leave out the "/api/v1/" prefix.
bool isRoute(const TestRequest &request, const char *route)
{
    return request.target.contains(route);
}

QJsonObject bodyOf(const TestRequest &request)
{
    // A body that is not a JSON object gives an empty object, so a malformed request fails the
    // comparisons that follow instead of stopping the test here.
    return QJsonDocument::fromJson(request.body).object();
}

// Comparing the complete list of keys also catches a field that should not have been sent, which
// looking up single values would miss.
QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Both forms are driven through their properties, so that the failure cases run against each
// one the same way.
class Form
{
public:
    // Any text other than "login" selects registration.
    explicit Form(const QString &screen) : m_login(screen == QLatin1String("login"))
    {
        if (m_login)
            m_state = std::make_unique<LoginScreenState>();
        else
            m_state = std::make_unique<RegisterScreenState>();
        // The signal is named by text because the object is held as a plain QObject and the two
        // forms announce success with different signals.
        m_done = std::make_unique<QSignalSpy>(m_state.get(), m_login ? SIGNAL(signedIn()) : SIGNAL(registered()));
    }

    void fill(const QString &email, const QString &password)
    {
        // The name is valid, so registration gets past its own checks and the outcome depends on
        // the service and the session file.
        if (!m_login)
            m_state->setProperty("username", QStringLiteral("mario_1"));
        m_state->setProperty("email", email);
        m_state->setProperty("password", password);
    }
    // Called by name on an object of the same thread, so it runs directly, and busy() can be
    // checked as soon as this returns.
    void submit() { QMetaObject::invokeMethod(m_state.get(), m_login ? "doLogin" : "doRegister"); }

    QString errorText() const { return m_state->property("errorText").toString(); }
    bool busy() const { return m_state->property("busy").toBool(); }
    qsizetype completions() const { return m_done->size(); }
    // The part of the address this form must call, to be checked with isRoute().
    const char *route() const { return m_login ? "auth/login" : "auth/register"; }

private:
    bool m_login;
    std::unique_ptr<QObject> m_state;
    // Declared after the state it watches, so it is destroyed first.
    std::unique_ptr<QSignalSpy> m_done;
};

// The title shown in the app bar of a screen (the first bar found under it).
QString barTitle(QQuickItem *root)
{
    if (!root)
        return {};
    // The class name of a type written in QML ends in a generated number, so only its beginning
    // can be compared.
    if (QString::fromLatin1(root->metaObject()->className()).startsWith(QLatin1String("AppBar_QMLTYPE")))
        return root->property("title").toString();
    for (QQuickItem *child : root->childItems()) {
        const QString title = barTitle(child);
        // Null means that no bar was found under this child and the search goes on with the next
        // one. The first title found depth first ends it.
        if (!title.isNull())
            return title;
    }
    return {};
}

} // namespace

class TestAccountScreens : public QObject
{
    Q_OBJECT

private slots:
    // A screen left behind by one test may still have requests out (the home screen loads its
    // section after a registration); they must end before the next test counts its own.
    void cleanup() { waitForRequestsToEnd(); }

    void loginSendsCredentialsAndStoresToken_data();
    void loginSendsCredentialsAndStoresToken();
    void failedAttemptsShowTextAndStoreNothing_data();
    void failedAttemptsShowTextAndStoreNothing();
    void laterSuccessClearsEarlierError();
    void registrationChecksNameThenPassword_data();
    void registrationChecksNameThenPassword();

    void loginAndRegistrationScreens();
    void busyButton_data();
    void busyButton();
    void enterWhileBusyStartsAnotherSignIn();
    void registrationLeavesHomeAsOnlyScreen();

    void keyboardOrder_data();
    void keyboardOrder();
    void typedFormIsSentWithEnter_data();
    void typedFormIsSentWithEnter();
};

void TestAccountScreens::loginSendsCredentialsAndStoresToken_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sentEmail");

    // The email is trimmed, the password is not: "  segreta " must arrive with its spaces, as they
    // may be part of it.
    QTest::newRow("spaces around both") << "  mario@example.it \t" << "  segreta " << "mario@example.it";
    // The login form has no checks of its own, so even an empty form is left for the service to
    // judge.
    QTest::newRow("empty fields are sent too") << "" << "" << "";
    QTest::newRow("password of spaces only") << "a@b.it" << "   " << "a@b.it";
}

void TestAccountScreens::loginSendsCredentialsAndStoresToken()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, sentEmail);

    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    server.setHandler([](const TestRequest &) { return TestResponse::json(200, R"({"token":"tok-42"})"); });

    LoginScreenState state;
    QSignalSpy signedIn(&state, &LoginScreenState::signedIn);
    state.setEmail(email);
    state.setPassword(password);
    state.doLogin();
    // Checked before the event loop runs again, so the form must be busy from the call itself and
    // not from some later moment.
    QVERIFY(state.busy());
    QTRY_COMPARE(signedIn.size(), 1);

    QCOMPARE(server.requests().size(), 1);
    const TestRequest request = server.requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/v1/auth/login"));
    const QJsonObject body = bodyOf(request);
    // The body holds these two fields and nothing else.
    QCOMPARE(keysOf(body), QStringList({"email", "password"}));
    QCOMPARE(body.value("email").toString(), sentEmail);
    QCOMPARE(body.value("password").toString(), password);

    // The token must already be readable from the store by the time signedIn has been received,
    // since what follows a sign-in relies on it.
    QCOMPARE(SessionStore::readNow(), std::optional<QString>(QStringLiteral("tok-42")));
    QCOMPARE(state.errorText(), QString());
}

void TestAccountScreens::failedAttemptsShowTextAndStoreNothing_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("unwritableSession");
    QTest::addColumn<QString>("expected");

    // Each of the six cases is run for both forms, which gives twelve rows named like "login: no
    // token".
    for (const char *screen : {"login", "register"}) {
        // Fills the first column and returns the row, so each line below goes on with the status.
        auto row = [screen](const char *name) -> QTestData & { return QTest::addRow("%s: %s", screen, name) << QString::fromLatin1(screen); };
        row("service explains") << 401 << QByteArray(R"({"error":{"message":"Credenziali non valide."}})") << false
                                << "Credenziali non valide.";
        // Here "error" is a text and not an object with a message, so the form has only the status
        // to show: 409 gives "Errore 409".
        row("service refuses without a message") << 409 << QByteArray(R"({"error":"taken"})") << false
                                                  << "Errore 409";
        // A success status is not enough: the token must be a text, and a number, a null or a
        // missing one counts as an unexpected error.
        row("token is a number") << 200 << QByteArray(R"({"token":42})") << false << genericFailure;
        row("token is null") << 200 << QByteArray(R"({"token":null})") << false << genericFailure;
        row("no token") << 200 << QByteArray(R"({"user":{"id":1}})") << false << genericFailure;
        // The service accepts, but a token that cannot be stored must still count as a failed
        // attempt.
        row("session file cannot be written") << 200 << QByteArray(R"({"token":"tok-1"})") << true
                                              << genericFailure;
    }
}

void TestAccountScreens::failedAttemptsShowTextAndStoreNothing()
{
    QFETCH(QString, screen);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, unwritableSession);
    QFETCH(QString, expected);

    TemporarySessionHome home;
    if (unwritableSession) {
        // A file where the session folder should be: the folder cannot be made, whoever runs this.
        QFile blocker(QDir(home.path()).filePath(QStringLiteral("Murvo")));
        // Opening for writing creates the file, which then stays in the way for the whole test.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    TlsTestServer server;
    useTestServer(server);
    server.setHandler([&](const TestRequest &) { return TestResponse::json(status, answer); });

    Form form(screen);
    form.fill(QStringLiteral("mario@example.it"), QStringLiteral("password1"));
    form.submit();
    QVERIFY(form.busy());
    // The end of the busy state marks the end of the attempt, so the results are compared after
    // it.
    QTRY_VERIFY(!form.busy());

    QCOMPARE(form.errorText(), expected);
    // The success signal must stay silent in every one of these cases, or the user would be led on
    // without a stored token.
    QCOMPARE(form.completions(), 0);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(isRoute(server.requests().constFirst(), form.route()));
    // Either there is no session file or no token can be read from it. The first covers the
    // blocked folder, where the file cannot exist.
    QVERIFY(!QFile::exists(home.sessionFile()) || !SessionStore::readNow());
}

void TestAccountScreens::laterSuccessClearsEarlierError()
{
    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    int calls = 0;
    server.setHandler([&](const TestRequest &) {
        return ++calls == 1 ? TestResponse::json(401, R"({"error":{"message":"Credenziali non valide."}})")
                            : TestResponse::json(200, R"({"token":"tok-2"})");
    });

    LoginScreenState state;
    QSignalSpy signedIn(&state, &LoginScreenState::signedIn);
    // The fields are left empty on purpose, as the answer here depends on the count of calls and
    // not on what is sent.
    state.doLogin();
    QTRY_COMPARE(state.errorText(), QStringLiteral("Credenziali non valide."));
    QVERIFY(!state.busy());

    state.doLogin();
    QCOMPARE(state.errorText(), QString()); // cleared as soon as the new attempt starts
    QTRY_COMPARE(signedIn.size(), 1);
    // Checked again after the success, as the end of the attempt must not bring the old text back.
    QCOMPARE(state.errorText(), QString());
    QCOMPARE(SessionStore::readNow(), std::optional<QString>(QStringLiteral("tok-2")));
}

void TestAccountScreens::registrationChecksNameThenPassword_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedError"); // empty: sent
    QTest::addColumn<QString>("sentUsername");

    const QString ok = QStringLiteral("password1");
    QTest::newRow("plain") << "mario_1" << ok << "" << "mario_1";
    // Trimmed first and then lower-cased, so capitals are accepted in what is typed but do not
    // reach the service.
    QTest::newRow("trimmed and lower-cased") << "  Mario_Rossi \t" << ok << "" << "mario_rossi";
    QTest::newRow("three characters") << "abc" << ok << "" << "abc";
    // With the rows around it this marks both ends of the allowed length: 3 and 20 characters
    // pass, 2 and 21 are refused.
    QTest::newRow("twenty characters") << "abcdefghij0123456789" << ok << "" << "abcdefghij0123456789";
    QTest::newRow("two characters") << "ab" << ok << usernameRuleText << "";
    // Four characters as typed but two once trimmed, which shows that the length is measured after
    // trimming.
    QTest::newRow("two characters once trimmed") << " ab " << ok << usernameRuleText << "";
    QTest::newRow("twenty-one characters") << "abcdefghij0123456789x" << ok << usernameRuleText << "";
    QTest::newRow("hyphen") << "mario-rossi" << ok << usernameRuleText << "";
    QTest::newRow("inner space") << "mario rossi" << ok << usernameRuleText << "";
    // A letter, but outside a to z, so a check that accepted any Unicode letter would fail here.
    QTest::newRow("accented letter") << QString::fromUtf8("niccolò") << ok << usernameRuleText << "";
    QTest::newRow("empty") << "" << ok << usernameRuleText << "";
    // Both fields are wrong, and the text about the name must be the one shown.
    QTest::newRow("name checked before password") << "a!" << "short" << usernameRuleText << "";
    QTest::newRow("seven characters") << "mario" << "1234567" << passwordRuleText << "";
    // Six digits and two spaces make eight. If the password were trimmed before counting, it would
    // be refused as six.
    QTest::newRow("eight with the spaces, not trimmed") << "mario" << " 123456 " << "" << "mario";
    // Each of these emoji takes two UTF-16 units, so four count as 4 x 2 = 8 and pass, while the
    // row below counts 3 x 2 + 1 = 7 and is refused.
    QTest::newRow("four emoji are eight UTF-16 units") << "mario" << QString::fromUtf8("😀😀😀😀") << "" << "mario";
    QTest::newRow("three emoji and a letter are seven") << "mario" << QString::fromUtf8("😀😀😀a") << passwordRuleText
                                                        << "";
}

void TestAccountScreens::registrationChecksNameThenPassword()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, expectedError);
    QFETCH(QString, sentUsername);

    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    server.setHandler([](const TestRequest &) { return TestResponse::json(201, R"({"token":"tok-new"})"); });

    RegisterScreenState state;
    QSignalSpy registered(&state, &RegisterScreenState::registered);
    state.setUsername(username);
    state.setEmail(QStringLiteral("mario@example.it"));
    state.setPassword(password);
    state.doRegister();

    // A refusal is decided on the spot: the text is there and the form idle right after the call,
    // with no waiting.
    if (!expectedError.isEmpty()) {
        QCOMPARE(state.errorText(), expectedError);
        QVERIFY(!state.busy());
        // A valid attempt afterwards must be the only request the server ever saw.
        sentUsername = QStringLiteral("valid_name");
        // The expected values are replaced along with the fields, so that the checks below serve
        // both the accepted and the refused rows.
        password = QStringLiteral("password1");
        state.setUsername(sentUsername);
        state.setPassword(password);
        state.doRegister();
    }
    QVERIFY(state.busy());
    QTRY_COMPARE(registered.size(), 1);

    // For the refused rows this count is the proof that the first attempt sent nothing, as the
    // valid one accounts for the single request.
    QCOMPARE(server.requests().size(), 1);
    const TestRequest request = server.requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/v1/auth/register"));
    const QJsonObject body = bodyOf(request);
    QCOMPARE(keysOf(body), QStringList({"email", "password", "username"}));
    // The name is compared in its trimmed, lower-case form, whereas the password further down must
    // equal what was typed.
    QCOMPARE(body.value("username").toString(), sentUsername);
    QCOMPARE(body.value("email").toString(), QStringLiteral("mario@example.it"));
    QCOMPARE(body.value("password").toString(), password);
    QCOMPARE(state.errorText(), QString());
    QCOMPARE(SessionStore::readNow(), std::optional<QString>(QStringLiteral("tok-new")));
}

void TestAccountScreens::loginAndRegistrationScreens()
{
    TemporarySessionHome home; // nothing stored: the gate leads to the login screen
    TlsTestServer server;
    useTestServer(server);
    AppHarness app;
    app.resize(1100, 720);
    // The start gate chooses the first screen after the window exists, so the screen has to be
    // waited for.
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));

    QCOMPARE(app.stackDepth(), 1);
    QCOMPARE(barTitle(app.currentScreen()), QStringLiteral("Murvo — Accedi"));
    QVERIFY(!app.findVisible("backButton", app.currentScreen()));
    QVERIFY(app.findVisible("emailField"));
    QVERIFY(app.findVisible("passwordField"));
    QCOMPARE(textOf(app.findVisible("loginButton")), QStringLiteral("Accedi"));
    QCOMPARE(textOf(app.findVisible("registerLink")), QStringLiteral("Nuovo su Murvo? Crea un account"));
    QCOMPARE(textOf(app.findVisible("versionText")), QStringLiteral("Murvo v0.1.1"));
    QVERIFY(!app.findVisible("errorBox"));
    saveScreenshot(app.window(), QStringLiteral("login"));

    app.click(app.findVisible("registerLink"));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    QCOMPARE(app.stackDepth(), 2);
    QCOMPARE(barTitle(app.currentScreen()), QStringLiteral("Murvo — Registrati"));
    // The search is limited to the screen on top because the login screen is still beneath it and
    // has fields with the same names.
    for (const char *field : {"usernameField", "emailField", "passwordField"})
        QVERIFY2(app.findVisible(field, app.currentScreen()), field);
    QCOMPARE(textOf(app.findVisible("registerButton", app.currentScreen())), QStringLiteral("Crea account"));
    QVERIFY(!app.findVisible("errorBox", app.currentScreen()));
    // Waited for, unlike the checks above, because the button may become visible a little after
    // the screen has changed.
    QTRY_VERIFY(app.findVisible("backButton", app.currentScreen()));
    saveScreenshot(app.window(), QStringLiteral("register"));

    app.click(app.findVisible("backButton", app.currentScreen()));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QCOMPARE(app.stackDepth(), 1);
    // Opening the forms and moving between them must not contact the service.
    QVERIFY(server.requests().isEmpty());
}

void TestAccountScreens::busyButton_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("idleText");
    QTest::addColumn<QString>("busyText");

    QTest::newRow("login") << false << "loginButton" << "Accedi" << "Accesso…";
    QTest::newRow("registration") << true << "registerButton" << "Crea account" << "Creazione…";
}

void TestAccountScreens::busyButton()
{
    QFETCH(bool, registration);
    QFETCH(QString, button);
    QFETCH(QString, idleText);
    QFETCH(QString, busyText);

    TemporarySessionHome home;
    // Held by pointer so that the test can destroy the server while a request is still waiting.
    auto server = std::make_unique<TlsTestServer>();
    useTestServer(*server);
    int calls = 0;
    server->setHandler([&](const TestRequest &) {
        // The first attempt is refused, to put an error in the form. Later ones get no answer,
        // which keeps the form busy for as long as the test needs to look at it.
        if (++calls == 1)
            return TestResponse::json(401, R"({"error":{"message":"Dati non validi."}})");
        TestResponse silent;
        silent.action = TestResponse::Action::Silent;
        return silent;
    });

    AppHarness app;
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    if (registration) {
        app.click(app.findVisible("registerLink"));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
        app.typeText(app.find("usernameField", app.currentScreen()), QStringLiteral("mario"));
    }
    // Both attempts fail, so this screen is not replaced and the pointers taken from it can be
    // used to the end.
    QQuickItem *screen = app.currentScreen();
    app.typeText(app.find("emailField", screen), QStringLiteral("mario@example.it"));
    app.typeText(app.find("passwordField", screen), QStringLiteral("password1"));
    QQuickItem *action = app.find(button, screen);
    QVERIFY(action);

    app.click(action);
    QTRY_VERIFY(app.findVisible("errorBox", screen));
    QCOMPARE(textOf(app.findVisible("errorBox", screen)), QStringLiteral("Dati non validi."));
    // After a refusal the button must return to its idle text and accept another press, which the
    // second attempt depends on.
    QCOMPARE(textOf(action), idleText);
    QVERIFY(action->isEnabled());

    app.click(action);
    QTRY_COMPARE(textOf(action), busyText);
    QVERIFY(!action->isEnabled());
    // The error of the first attempt disappears when the second begins, not when it ends.
    QVERIFY(!app.findVisible("errorBox", screen));
    // Only the button waits: the fields stay editable.
    QVERIFY(app.find("emailField", screen)->isEnabled());
    QVERIFY(app.find("passwordField", screen)->isEnabled());
    // The request must have reached the server before the server is destroyed below. Otherwise it
    // might not count as sent, and the case of a lost answer would not be the one tested.
    QTRY_COMPARE(calls, 2);
    saveScreenshot(app.window(), registration ? QStringLiteral("register-busy") : QStringLiteral("login-busy"));

    // Without its server the waiting request fails; the form says so and is usable again. The
    // request had gone out, so it is not sent again to the other address.
    const QString host = server->host();
    // The host was copied beforehand because the expected message needs it after the server is
    // gone.
    server.reset();
    QTRY_COMPARE(textOf(action), idleText);
    QVERIFY(action->isEnabled());
    QCOMPARE(textOf(app.findVisible("errorBox", screen)),
             host + QStringLiteral(" non risponde. Controlla la connessione e riprova."));
    // Neither the refusal nor the lost answer may leave a token behind.
    QVERIFY(!QFile::exists(home.sessionFile()) || !SessionStore::readNow());
}

void TestAccountScreens::enterWhileBusyStartsAnotherSignIn()
{
    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    int calls = 0;
    server.setHandler([&](const TestRequest &request) {
        // The home screen's own loads come here too once signed in; only sign-ins count.
        if (!request.target.endsWith("auth/login"))
            return TestResponse::json(404, R"({"error":{"message":"x"}})");
        // The first sign-in is left hanging and the second succeeds, so reaching the home screen
        // can only be due to the second.
        if (++calls == 1) {
            TestResponse silent;
            silent.action = TestResponse::Action::Silent;
            return silent;
        }
        return TestResponse::json(200, R"({"token":"tok-enter"})");
    });

    AppHarness app;
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QQuickItem *password = app.find("passwordField");
    app.typeText(app.find("emailField"), QStringLiteral("mario@example.it"));
    app.typeText(password, QStringLiteral("password1"));
    app.click(app.find("loginButton"));
    // The form must be seen busy and the first request counted before Enter is pressed, or the key
    // might start the first sign-in instead of another one.
    QTRY_COMPARE(textOf(app.find("loginButton")), QStringLiteral("Accesso…"));
    QTRY_COMPARE(calls, 1);

    // The disabled button does not hold back the Enter key, which sends the form from the field
    // itself.
    app.pressEnter(password);
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
    // Enter must start exactly one more sign-in, and the form must not repeat either of them.
    QCOMPARE(calls, 2);
    // With a single screen on the stack there is no way back to the login form after signing in.
    QCOMPARE(app.stackDepth(), 1);
    QVERIFY(!app.findVisible("backButton"));
    QCOMPARE(SessionStore::readNow(), std::optional<QString>(QStringLiteral("tok-enter")));
}

void TestAccountScreens::registrationLeavesHomeAsOnlyScreen()
{
    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    // Every address gets this answer, including the loads of the home screen that follow. The test
    // looks only at the registration itself.
    server.setHandler([](const TestRequest &) { return TestResponse::json(201, R"({"token":"tok-reg"})"); });

    AppHarness app;
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    app.click(app.findVisible("registerLink"));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    QQuickItem *screen = app.currentScreen();

    // A refused name is reported in the form's error box before anything is sent.
    app.typeText(app.find("usernameField", screen), QStringLiteral("x"));
    app.typeText(app.find("emailField", screen), QStringLiteral("mario@example.it"));
    app.typeText(app.find("passwordField", screen), QStringLiteral("password1"));
    app.click(app.find("registerButton", screen));
    QTRY_COMPARE(textOf(app.findVisible("errorBox", screen)), usernameRuleText);

    // The harness must replace the "x" typed before and not add to it, since the name checked at
    // the end is "mario". The other two fields keep their contents after the refusal.
    app.typeText(app.find("usernameField", screen), QStringLiteral("Mario"));
    app.click(app.find("registerButton", screen));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
    // Registration was opened on top of the login screen, so depth 1 means that both were removed
    // and not just covered.
    QCOMPARE(app.stackDepth(), 1);
    QVERIFY(!app.findVisible("backButton"));
    QCOMPARE(SessionStore::readNow(), std::optional<QString>(QStringLiteral("tok-reg")));
    QList<TestRequest> registrations = server.requests();
    // The home screen sends requests of its own, so the list is reduced to registrations before it
    // is counted.
    registrations.removeIf([](const TestRequest &request) { return !request.target.endsWith("auth/register"); });
    QCOMPARE(registrations.size(), 1);
    // Typed as "Mario" and sent in lower case. As this is the only registration, the refused "x"
    // was not sent.
    QCOMPARE(bodyOf(registrations.constFirst()).value("username").toString(), QStringLiteral("mario"));
}

namespace {

// The form of the screen on top, in the order a user fills it in.
QStringList formFields(bool registration)
{
    // Leaves out the button and the link, unlike the order used by keyboardOrder, because
    // typedFormIsSentWithEnter types into each entry.
    if (registration)
        return {QStringLiteral("usernameField"), QStringLiteral("emailField"), QStringLiteral("passwordField")};
    return {QStringLiteral("emailField"), QStringLiteral("passwordField")};
}

} // namespace

void TestAccountScreens::keyboardOrder_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QStringList>("order");

    // Includes the controls after the fields, since Tab must reach the button and the link as
    // well.
    QTest::newRow("login") << false << QStringList{"emailField", "passwordField", "loginButton", "registerLink"};
    QTest::newRow("registration") << true << QStringList{"usernameField", "emailField", "passwordField", "registerButton"};
}

// Typing starts in the first field as soon as the form shows; Tab walks down the form and
// Shift+Tab back up. The login form is reached from the start gate, the registration form by
// the keyboard from the login form.
void TestAccountScreens::keyboardOrder()
{
    QFETCH(bool, registration);
    QFETCH(QStringList, order);

    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    AppHarness app;
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QQuickWindow *window = app.window();
    if (registration) {
        // Focus must have settled in the first field before the keys are counted: three Tabs then
        // lead from email through password and button to the link.
        QTRY_COMPARE(window->activeFocusItem(), keyTarget(app.find("emailField")));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), keyTarget(app.find("registerLink")));
        // Space presses the link, so the registration form is reached without the mouse.
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    }
    QQuickItem *screen = app.currentScreen();
    // No field is clicked before this, so the form must take the focus by itself. keyTarget()
    // gives the item that is expected to hold it for a named control.
    QTRY_COMPARE(window->activeFocusItem(), keyTarget(app.find(order.first(), screen)));
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(window->activeFocusItem() == keyTarget(app.find(order.at(i), screen)), qPrintable(order.at(i)));
    }
    // The focus is on the last entry by now, so the way back starts from the one before it: with
    // four entries the indexes checked are 2, 1 and 0.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(window->activeFocusItem() == keyTarget(app.find(order.at(i), screen)), qPrintable(order.at(i)));
    }
    QVERIFY(server.requests().isEmpty());
}

void TestAccountScreens::typedFormIsSentWithEnter_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("enterIn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // The two Enter keys differ in Qt: the main one is Key_Return without a modifier, the one on
    // the keypad is Key_Enter with the keypad modifier. A form that handled one alone would fail
    // half of these rows.
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("login: Return in Password") << false << "passwordField" << int(Qt::Key_Return) << 0;
    QTest::newRow("login: keypad Enter in Password") << false << "passwordField" << int(Qt::Key_Enter) << keypad;
    QTest::newRow("login: Return in Email") << false << "emailField" << int(Qt::Key_Return) << 0;
    QTest::newRow("login: keypad Enter in Email") << false << "emailField" << int(Qt::Key_Enter) << keypad;
    QTest::newRow("registration: Return in Password") << true << "passwordField" << int(Qt::Key_Return) << 0;
    QTest::newRow("registration: keypad Enter in Email") << true << "emailField" << int(Qt::Key_Enter) << keypad;
    QTest::newRow("registration: Return in Username") << true << "usernameField" << int(Qt::Key_Return) << 0;
}

// The whole form filled in with the keyboard alone: typed, Tab between the fields, Enter in
// one of them; the service gets what was typed.
void TestAccountScreens::typedFormIsSentWithEnter()
{
    QFETCH(bool, registration);
    QFETCH(QString, enterIn);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    TemporarySessionHome home;
    TlsTestServer server;
    useTestServer(server);
    // A refusal keeps the form in view, so nothing but the form's own request reaches the server.
    server.setHandler([](const TestRequest &) { return TestResponse::json(401, R"({"error":{"message":"Dati non validi."}})"); });

    AppHarness app;
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    if (registration) {
        app.click(app.findVisible("registerLink"));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    }
    QQuickItem *screen = app.currentScreen();
    QQuickWindow *window = app.window();
    const QStringList fields = formFields(registration);
    const QHash<QString, QString> typed = {{QStringLiteral("usernameField"), QStringLiteral("mario_1")},
                                           {QStringLiteral("emailField"), QStringLiteral("mario@example.it")},
                                           {QStringLiteral("passwordField"), QStringLiteral("segreta 8!")}};

    // Waited for because the first characters would be lost if they were typed before the field
    // had the focus.
    QTRY_COMPARE(window->activeFocusItem(), keyTarget(app.find(fields.first(), screen)));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The first field already has the focus, so Tab is pressed only between fields.
        if (i > 0)
            QTest::keyClick(window, Qt::Key_Tab);
        // One key per character, as typed (Qt Test types whole strings into widgets only).
        for (const char c : typed.value(fields.at(i)).toLatin1())
            QTest::keyClick(window, c);
    }
    // Typing ends in the last field, and one Shift+Tab is pressed for each field back to the
    // wanted one: two from password to username in registration, none when Enter goes in the
    // password.
    for (qsizetype i = fields.size() - 1; i > fields.indexOf(enterIn); --i)
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    // Makes sure that the key goes to the intended field, as Enter in another one would also send
    // the form and hide the mistake.
    QCOMPARE(window->activeFocusItem(), keyTarget(app.find(enterIn, screen)));
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // One key press must give one request, whichever field and whichever Enter key was used.
    QTRY_COMPARE(server.requests().size(), 1);
    const TestRequest request = server.requests().constFirst();
    QCOMPARE(request.target, registration ? QByteArray("/api/v1/auth/register") : QByteArray("/api/v1/auth/login"));
    const QJsonObject body = bodyOf(request);
    QCOMPARE(body.value("email").toString(), typed.value(QStringLiteral("emailField")));
    // "segreta 8!" has a space and a sign in it, so this also shows that neither is lost or
    // changed on the way from the keyboard.
    QCOMPARE(body.value("password").toString(), typed.value(QStringLiteral("passwordField")));
    if (registration)
        QCOMPARE(body.value("username").toString(), typed.value(QStringLiteral("usernameField")));
    // Waiting for the refusal to appear lets the attempt finish before the window and the server
    // are destroyed.
    QTRY_COMPARE(textOf(app.findVisible("errorBox", screen)), QStringLiteral("Dati non validi."));
}

QTEST_MAIN(TestAccountScreens)
#include "test_account_screens.moc"
