// The service client against a real HTTPS server that the client verifies: which of the two
// addresses answers, what reaches the user when neither does, and what goes on the wire.

#include <QCborArray>
#include <QCborMap>
#include <QHostAddress>
#include <QMap>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "client/api_client.h"
#include "app_harness.h"
#include "foundation/app_settings.h"
#include "records/json_writer.h"
#include "records/record_error.h"
#include "settings_scope.h"
#include "tls_test_server.h"

// Drives ApiClient through scripted servers and checks both ends: the outcome of a call and the
// requests the server recorded. A test builds its servers and settings, installs a handler that
// picks an answer from the request target, then blocks on a coroutine until the call has ended.
// Exceptions are turned into an Outcome inside that coroutine, so most checks come down to
// comparing one string. Settings are shared by the whole process, so they are changed only after a
// scope object has been set up to put them back. The two metatype declarations let QTest carry
// these types as columns of its data tables.
Q_DECLARE_METATYPE(TestResponse)
Q_DECLARE_METATYPE(ApiClient::Form)

using namespace std::chrono_literals;

namespace {

// What follows this prefix in a target is the route itself, so "/api/v1/index.php?r=auth/me" is
// the second address for auth/me and "/api/v1/auth/me" the first.
constexpr QByteArrayView fallbackPrefix = "/api/v1/index.php?r=";

// Both the scripted handler and Service::fallbackAsked decide through this one test, so the answer
// given and the address counted cannot disagree.
bool isFallback(const TestRequest &request)
{
    return request.target.startsWith(fallbackPrefix);
}

// The first address answers one thing, the index.php?r= address another.
TlsTestServer::Handler answering(TestResponse primary, TestResponse fallback)
{
    // The responses are captured by value because the handler is kept by the server and called
    // long after these parameters are gone.
    return [primary, fallback](const TestRequest &request) { return isFallback(request) ? fallback : primary; };
}

// Status and body keep their defaults; the rows that use this care only about what happens to the
// connection, and after how many milliseconds.
TestResponse withAction(TestResponse::Action action, int delayMs = 0)
{
    TestResponse response;
    response.action = action;
    response.delayMs = delayMs;
    return response;
}

// Works on its own copy, so a response shared by several rows, such as ok in
// attemptTimeLimits_data, stays without delay for the others.
TestResponse delayed(TestResponse response, int delayMs)
{
    response.delayMs = delayMs;
    return response;
}

// What one call came to, in one comparable line: "answer <compact JSON>", or the text the
// user would see. Anything but ApiException leaving the client is a fault of its own.
struct Outcome
{
    // capture fills exactly one of the three: the answer when the call returned, failure for an
    // ApiException, foreignException for anything else thrown.
    std::optional<QCborMap> answer;
    QString failure;
    QString foreignException;

    QString describe() const
    {
        // Tested first and given a prefix, so that an exception of the wrong type can never pass
        // for the expected user text, even if its wording were the same.
        if (!foreignException.isEmpty())
            return QStringLiteral("foreign exception: ") + foreignException;
        // Rewriting the parsed map as compact JSON drops the spacing of the body received, so
        // expected values are written without spaces: answer {"from":"fallback"}.
        if (answer)
            return QStringLiteral("answer ") + QString::fromUtf8(writeJson(QCborValue(*answer)));
        return failure;
    }
};

// QCoro::waitFor does not carry exceptions out of the task, so they are caught inside one.
QCoro::Task<Outcome> capture(QCoro::Task<QCborMap> task)
{
    // Lives in the coroutine frame together with the task parameter, so both last until the
    // awaited call has ended, however often it suspends.
    Outcome outcome;
    try {
        // An exception stored in the task is thrown again here, which is why the co_await has to
        // stand inside the try block.
        outcome.answer = co_await std::move(task);
    } catch (const ApiException &e) {
        // Handlers are tried in order, so the specific type stands ahead of std::exception, which
        // would otherwise take any exception derived from it.
        outcome.failure = e.message();
    } catch (const std::exception &e) {
        outcome.foreignException = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.foreignException = QStringLiteral("unknown");
    }
    co_return outcome;
}

// Turns the asynchronous call into a blocking one: waitFor runs an event loop until the task is
// done, so network events are still handled meanwhile.
Outcome run(QCoro::Task<QCborMap> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

Outcome get(const QString &route, std::optional<QString> token = std::nullopt)
{
    // The temporary client lives until the end of this full expression. Since run blocks inside
    // it, the client outlasts its own request; returning the task instead would leave it running
    // on a destroyed client.
    return run(ApiClient(std::move(token)).request(route, {ApiClient::Form::Read, {}}));
}

// The service for one test: the app talks to this server and trusts its CA.
struct Service
{
    // The body runs after both members are built, so the settings have been saved before
    // useTestServer changes them and the server exists when it is handed over.
    Service() { useTestServer(server); }
    // Has to stay the first member: members are destroyed in reverse order, so the server goes
    // first and the settings come back last.
    SettingsScope restore; // the host and whatever else a test changes go back afterwards
    TlsTestServer server;

    // Table rows are built before the row's server exists, so they carry %host as a placeholder.
    // Text without it, such as a JSON answer, comes back unchanged.
    QString expected(QString text) const { return text.replace(QStringLiteral("%host"), server.host()); }
    bool fallbackAsked() const
    {
        // Held in a local so that both iterators below belong to the same list.
        const QList<TestRequest> requests = server.requests();
        return std::any_of(requests.cbegin(), requests.cend(), isFallback);
    }
};

// Shortens the time limit of an attempt for one scope. Tests declare it before their Service, so
// the scopes unwind in reverse: Service puts back the settings as it found them, short limit
// included, and then this object restores the value from before the test.
class AttemptLimit
{
public:
    explicit AttemptLimit(std::chrono::milliseconds limit) { AppSettings::instance().attemptTimeout = limit; }

private:
    // Initialised before the constructor body runs, so it saves the old limit before the new one
    // is assigned.
    SettingsScope m_restore;
};

// A port on 127.0.0.1 that was free a moment ago, so nothing answers there.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The number is read for the return value before
    // probe is destroyed, and its destruction closes the port, so the caller gets one with no
    // listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray headerOf(const TestRequest &request, const QByteArray &name)
{
    // A header sent empty and a header not sent at all must be told apart, since value() alone
    // would give an empty array for both. Rows expecting no header use the same "<absent>" text.
    return request.headers.contains(name) ? request.headers.value(name) : QByteArray("<absent>");
}

// Expected when the last attempt could not connect or lost its connection. The %host part is
// filled in by Service::expected; tests that point the client at another host build the sentence
// themselves.
const QString unreachable = QStringLiteral("Impossibile raggiungere %host. Controlla la connessione.");
// Expected when the last attempt ran into the time limit, and also for a POST whose connection
// dropped after it was sent, because the service may then have acted on it.
const QString silentHost = QStringLiteral("%host non risponde. Controlla la connessione e riprova.");
// Expected when the last address did answer, but not with a JSON object. It names no host, so it
// can be compared without Service::expected.
const QString invalid = QStringLiteral("Risposta non valida dal server. Riprova.");

} // namespace

// QTest runs each private slot as a test; a slot ending in _data fills the table for its namesake,
// which then runs once per row. The names and types given to QFETCH must match the columns added
// there, and values are streamed in column order.
class TestApiClient : public QObject
{
    Q_OBJECT

private slots:
    // Which answer the client uses: the first address's when it is a JSON object, whatever
    // its status; otherwise the fallback's, judged on its own status.
    void choosesAnswer_data()
    {
        QTest::addColumn<TestResponse>("first");
        QTest::addColumn<TestResponse>("second");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("fallbackAsked");

        // The "from" key names the address that produced the answer, so a row tells by its text
        // alone which of the two was used.
        const TestResponse fromFallback = TestResponse::json(200, R"({"from":"fallback"})");
        const TestResponse html404 = TestResponse::routeNotFoundHtml();

        QTest::newRow("HTML 404 then 200") << html404 << fromFallback << R"(answer {"from":"fallback"})" << true;
        QTest::newRow("HTML 404 then 201") << html404 << TestResponse::json(201, R"({"id":9})")
                                           << R"(answer {"id":9})" << true;
        QTest::newRow("HTML 404 then refusal")
            << html404 << TestResponse::json(403, R"({"error":{"message":"Accesso negato"}})") << "Accesso negato"
            << true;
        // The fallback's own 500 is reported. Its "error" is text rather than an object, so no
        // message is taken from it and the user sees the bare status, "Errore 500".
        QTest::newRow("HTML 404 then 500 text error")
            << html404 << TestResponse::json(500, R"({"error":"db down"})") << "Errore 500" << true;
        QTest::newRow("JSON 401 stays") << TestResponse::json(401, R"({"error":{"message":"Sessione scaduta"}})")
                                        << fromFallback << "Sessione scaduta" << false;
        QTest::newRow("JSON 404 stays") << TestResponse::json(404, R"({"error":{"message":"Utente non trovato"}})")
                                        << fromFallback << "Utente non trovato" << false;
        // An empty object is still an object, so this counts as an answer from the service and the
        // second address is left alone, even for a 500.
        QTest::newRow("JSON 500 object stays")
            << TestResponse::json(500, "{}") << fromFallback << "Errore 500" << false;
        QTest::newRow("JSON 200 stays") << TestResponse::json(200, R"({"from":"primary"})") << fromFallback
                                        << R"(answer {"from":"primary"})" << false;
        QTest::newRow("empty 200") << TestResponse::raw(200, "application/json", "") << fromFallback
                                   << R"(answer {"from":"fallback"})" << true;
        // Valid JSON is not enough: the client needs an object at the top level, so an array is
        // treated like an HTML page.
        QTest::newRow("array 200") << TestResponse::json(200, "[1,2]") << fromFallback
                                   << R"(answer {"from":"fallback"})" << true;
        // The body has to be one object and nothing more. Markup appended after a complete object
        // makes the whole body unusable, instead of the object being cut out of it.
        QTest::newRow("object with trailing text") << TestResponse::json(200, R"({"from":"primary"} <br>)")
                                                   << fromFallback << R"(answer {"from":"fallback"})" << true;
        // A dropped connection leads to the second address here because get sends a read; for
        // POSTs see postsAreNotReplayed.
        QTest::newRow("connection closed") << withAction(TestResponse::Action::Close) << fromFallback
                                           << R"(answer {"from":"fallback"})" << true;

        // Neither address gives an object: the status of the second does not matter.
        QTest::newRow("empty 200 on both") << TestResponse::raw(200, "application/json", "")
                                           << TestResponse::raw(200, "application/json", "") << invalid << true;
        QTest::newRow("array 200 on both")
            << TestResponse::json(200, "[]") << TestResponse::json(200, R"([{"id":1}])") << invalid << true;
        // Gives the invalid-answer text and not "Errore 500": a status is turned into a message
        // only once the body has proved to be a JSON object.
        QTest::newRow("HTML on both, 500 last")
            << html404 << TestResponse::raw(500, "text/html", "<h1>Internal Server Error</h1>") << invalid << true;
        QTest::newRow("closed then JSON text") << withAction(TestResponse::Action::Close)
                                               << TestResponse::json(200, R"("ok")") << invalid << true;
    }

    void choosesAnswer()
    {
        QFETCH(TestResponse, first);
        QFETCH(TestResponse, second);
        QFETCH(QString, expected);
        QFETCH(bool, fallbackAsked);

        // Built anew for every row, so the recorded requests belong to this row alone.
        Service service;
        service.server.setHandler(answering(first, second));
        QCOMPARE(get(QStringLiteral("auth/me")).describe(), service.expected(expected));
        QCOMPARE(service.fallbackAsked(), fallbackAsked);
        // Holds for every row, including the one whose connection is closed: the first address is
        // always tried first, and the server records a request even if it never answers it.
        QCOMPARE(service.server.requests().first().target, QByteArray("/api/v1/auth/me"));
        if (fallbackAsked)
            QCOMPARE(service.server.requests().last().target, QByteArray("/api/v1/index.php?r=auth/me"));
    }

    // The text for a refused request, from the shapes of error the service may send.
    void errorShapes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // A bare literal streamed into a row is stored as QString, so values for a QByteArray
        // column must be wrapped explicitly, while the expected text needs no wrapping.
        QTest::newRow("message text") << 401 << QByteArray(R"({"error":{"message":"Password errata"}})")
                                      << "Password errata";
        QTest::newRow("message text, other keys") << 422
                                                  << QByteArray(R"({"error":{"code":7,"message":"Email già usata"}})")
                                                  << "Email già usata";
        // A message that is a number is shown as its digits, whereas answerWithoutTextToken
        // expects a numeric token to be rejected.
        QTest::newRow("numeric message") << 400 << QByteArray(R"({"error":{"message":42}})") << "42";
        // The status is left out when "error" is an object without a usable message, giving
        // "Errore". It is added only when "error" is no object or is missing, as in the "Errore
        // 500" row below.
        QTest::newRow("no message") << 403 << QByteArray(R"({"error":{}})") << "Errore";
        QTest::newRow("null message") << 409 << QByteArray(R"({"error":{"message":null}})") << "Errore";
        QTest::newRow("error as text") << 500 << QByteArray(R"({"error":"boom"})") << "Errore 500";
        QTest::newRow("error as array") << 502 << QByteArray(R"({"error":["boom"]})") << "Errore 502";
        QTest::newRow("error null") << 429 << QByteArray(R"({"error":null})") << "Errore 429";
        // A "message" at the top level is ignored; only the one inside "error" is read.
        QTest::newRow("error missing") << 503 << QByteArray(R"({"message":"not here"})") << "Errore 503";
        // The status decides, not the presence of an error.
        QTest::newRow("299 with error") << 299 << QByteArray(R"({"error":{"message":"x"}})")
                                        << R"(answer {"error":{"message":"x"}})";
        QTest::newRow("400 without error") << 400 << QByteArray(R"({"ok":true})") << "Errore 400";
    }

    void errorShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        Service service;
        // The second address would answer 200 with an empty object, so a client that wrongly moved
        // on would show "answer {}" instead of the refusal.
        service.server.setHandler(answering(TestResponse::json(status, body), TestResponse::json(200, "{}")));
        QCOMPARE(get(QStringLiteral("auth/me")).describe(), expected);
        QVERIFY(!service.fallbackAsked());
    }

    // The encoding the body is read in. A body unreadable in it is no JSON, so the fallback
    // address is asked.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // The byte E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, and the quote
        // after it cannot continue one, so this body is invalid there. A hex escape takes in every
        // hex digit that follows, so a letter from a to f right after it would change the byte.
        const QByteArray latin1 = "{\"name\":\"Caf\xe9\"}";
        const QByteArray utf8 = "{\"name\":\"Caf\xc3\xa9\"}";
        const QString cafe = QStringLiteral(R"(answer {"name":"Café"})");
        // C3 A9 is é in UTF-8, but read one byte at a time as Latin-1 it becomes Ã followed by ©.
        const QString misread = QStringLiteral(R"(answer {"name":"CafÃ©"})");
        const QString fellBack = QStringLiteral(R"(answer {"from":"fallback"})");

        QTest::newRow("text/plain, Latin-1 byte") << QByteArray("text/plain") << latin1 << cafe;
        QTest::newRow("text/plain, UTF-8 bytes read as Latin-1") << QByteArray("text/plain") << utf8 << misread;
        // With no type and no charset the body is read as Latin-1, as it is for text/plain.
        QTest::newRow("no Content-Type") << QByteArray() << latin1 << cafe;
        QTest::newRow("application/json, UTF-8") << QByteArray("application/json") << utf8 << cafe;
        QTest::newRow("Application/JSON, UTF-8") << QByteArray("Application/JSON") << utf8 << cafe;
        // A parameter other than charset leaves the UTF-8 default of application/json in force.
        QTest::newRow("application/json, other parameter") << QByteArray("application/json; v=2") << utf8 << cafe;
        // JSON without a charset is read as strict UTF-8: the stray byte makes the body
        // unreadable, and there is no second try as Latin-1.
        QTest::newRow("application/json, bare Latin-1 byte") << QByteArray("application/json") << latin1 << fellBack;
        QTest::newRow("charset=utf-8, invalid bytes") << QByteArray("application/json; charset=utf-8") << latin1
                                                      << fellBack;
        QTest::newRow("charset=UTF-8 quoted") << QByteArray("application/json; charset=\"UTF-8\"") << utf8 << cafe;
        // A stated charset outranks the default of the type: text/html would otherwise be read as
        // Latin-1 and give the misread name. The ISO-8859-1 row shows the same in the other
        // direction for JSON.
        QTest::newRow("text/html; charset=utf-8") << QByteArray("text/html; charset=utf-8") << utf8 << cafe;
        QTest::newRow("charset=iso-8859-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1 << cafe;
        // US-ASCII is taken literally, so a byte above 7F makes the body unreadable instead of
        // being read as Latin-1.
        QTest::newRow("charset=us-ascii, byte > 0x7F") << QByteArray("application/json; charset=us-ascii") << latin1
                                                       << fellBack;
        QTest::newRow("charset=us-ascii, plain") << QByteArray("application/json;charset=US-ASCII")
                                                 << QByteArray(R"({"name":"Cafe"})")
                                                 << QStringLiteral(R"(answer {"name":"Cafe"})");
        // An unknown charset means Latin-1, not the UTF-8 default that application/json has
        // without one. The next row confirms it: UTF-8 bytes come out misread, not as é.
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=koi8-r") << latin1 << cafe;
        QTest::newRow("unknown charset, UTF-8 bytes") << QByteArray("application/json; charset=x-unknown") << utf8
                                                      << misread;
    }

    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        Service service;
        service.server.setHandler(answering(TestResponse::raw(200, contentType, body),
                                            TestResponse::json(200, R"({"from":"fallback"})")));
        QCOMPARE(get(QStringLiteral("auth/me")).describe(), expected);
    }

    // The route's own query goes after r= as it is, so that address holds a second '?'.
    void routeWithQueryKeepsItOnBothAddresses()
    {
        Service service;
        service.server.setHandler(answering(TestResponse::routeNotFoundHtml(), TestResponse::json(200, "{}")));
        QCOMPARE(get(QStringLiteral("dm/threads/7/messages?limit=50&before=120")).describe(), "answer {}");

        const QList<TestRequest> requests = service.server.requests();
        // Exactly two requests, one for each address; this also guards the indexing below.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, QByteArray("/api/v1/dm/threads/7/messages?limit=50&before=120"));
        QCOMPARE(requests[1].target, QByteArray("/api/v1/index.php?r=dm/threads/7/messages?limit=50&before=120"));
    }

    // Method, headers and body of each way of sending, the same on both addresses.
    void senderForms_data()
    {
        QTest::addColumn<ApiClient::Form>("form");
        QTest::addColumn<QString>("token"); // empty: the client holds none
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");

        // Must match byte for byte, charset included, since the header is compared as a whole.
        const QByteArray json = "application/json; charset=utf-8";
        const QByteArray none = "<absent>";
        // Keys in insertion order, non-ASCII as UTF-8, only quotes, backslashes and controls escaped.
        const QByteArray body = "{\"text\":\"Ciao \\\"Zoë\\\" \\\\ 😀\\n\",\"n\":3,\"list\":[1,2.5,true,null]}";

        using F = ApiClient::Form;
        // Token and authorization are separate columns because holding a token does not mean
        // sending it: the credentials row holds tok-1 and still expects no header.
        QTest::newRow("read with token") << F::Read << "tok-1" << QByteArray("GET") << QByteArray("Bearer tok-1")
                                         << none << QByteArray();
        QTest::newRow("read without token") << F::Read << "" << QByteArray("GET") << none << none << QByteArray();
        // Act is a POST with neither body nor Content-Type, although the test hands it the same
        // payload as the other forms.
        QTest::newRow("act with token") << F::Act << "tok-1" << QByteArray("POST") << QByteArray("Bearer tok-1")
                                        << none << QByteArray();
        QTest::newRow("act without token") << F::Act << "" << QByteArray("POST") << none << none << QByteArray();
        QTest::newRow("send with token") << F::Send << "tok-1" << QByteArray("POST") << QByteArray("Bearer tok-1")
                                         << json << body;
        QTest::newRow("send without token") << F::Send << "" << QByteArray("POST") << none << json << body;
        QTest::newRow("credentials with token") << F::Credentials << "tok-1" << QByteArray("POST") << none << json
                                                << body;
    }

    void senderForms()
    {
        QFETCH(ApiClient::Form, form);
        QFETCH(QString, token);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);

        Service service;
        // The HTML 404 forces every form on to the second address, so one call shows the request
        // as sent to both.
        service.server.setHandler(answering(TestResponse::routeNotFoundHtml(), TestResponse::json(200, "{}")));

        // QCborMap keeps string keys in the order they are inserted, so these calls must follow
        // the order in the expected body: text, n, list. Sorting them would put list first.
        QCborMap payload;
        payload.insert(QStringLiteral("text"), QStringLiteral("Ciao \"Zoë\" \\ 😀\n"));
        payload.insert(QStringLiteral("n"), 3);
        payload.insert(QStringLiteral("list"), QCborArray{1, 2.5, true, nullptr});
        // An empty optional means no token. Wrapping the empty string instead would give a client
        // that does hold one, which is a different case.
        const ApiClient client(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
        // The payload is passed for every form, also for Read and Act, whose rows expect an empty
        // body; this checks that those two ignore it.
        QCOMPARE(run(client.request(QStringLiteral("dm/send"), {form, payload})).describe(), "answer {}");

        const QList<TestRequest> requests = service.server.requests();
        QCOMPARE(requests.size(), 2);
        for (const TestRequest &request : requests) {
            QCOMPARE(request.method, method);
            QCOMPARE(headerOf(request, "authorization"), authorization);
            QCOMPARE(headerOf(request, "content-type"), contentType);
            QCOMPARE(request.body, body);
        }
    }

    // Sign-in and sign-up never send a held token, and their bodies keep the service's key order.
    void accountRequests_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("login") << false << QByteArray("/api/v1/auth/login")
                               << QByteArray("{\"email\":\"zoë@example.it\",\"password\":\"pä\\\"ss\\\\\"}");
        // The username comes first in the body although registerAccount takes it as its last
        // argument.
        QTest::newRow("register") << true << QByteArray("/api/v1/auth/register")
                                  << QByteArray("{\"username\":\"Zoë\",\"email\":\"zoë@example.it\",\"password\":\"pä\\\"ss\\\\\"}");
    }

    void accountRequests()
    {
        QFETCH(bool, registering);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);

        Service service;
        service.server.setHandler(answering(TestResponse::json(200, R"({"token":"fresh","user":{"id":1}})"), {}));
        // A token that must not appear on the wire: signing in has to work for a client that still
        // holds an old one.
        ApiClient client(QStringLiteral("stale-token"));
        const QString email = QStringLiteral("zoë@example.it");
        const QString password = QStringLiteral("pä\"ss\\");
        const Outcome outcome = run(registering ? client.registerAccount(email, password, QStringLiteral("Zoë"))
                                                : client.login(email, password));
        // Leaves the test when there is no answer, so the dereference below is reached only with a
        // value; the printed text then tells what went wrong.
        QVERIFY2(outcome.answer, qPrintable(outcome.describe()));
        QCOMPARE(ApiClient::tokenOf(*outcome.answer), QStringLiteral("fresh"));

        // A single request shows that the JSON answer of the first address was final.
        QCOMPARE(service.server.requests().size(), 1);
        const TestRequest request = service.server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, target);
        QCOMPARE(headerOf(request, "authorization"), QByteArray("<absent>"));
        QCOMPARE(headerOf(request, "content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.body, body);
    }

    // An answer without a text token is a broken record, not a failed request.
    void answerWithoutTextToken_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("login, token missing") << false << QByteArray(R"({"user":{"id":1}})");
        // A number is not converted to text here: a token counts only if the service sent it as a
        // string.
        QTest::newRow("login, numeric token") << false << QByteArray(R"({"token":12345})");
        QTest::newRow("login, null token") << false << QByteArray(R"({"token":null})");
        QTest::newRow("register, token in an object") << true << QByteArray(R"({"token":{"value":"x"}})");
    }

    void answerWithoutTextToken()
    {
        QFETCH(bool, registering);
        QFETCH(QByteArray, body);

        Service service;
        service.server.setHandler(answering(TestResponse::json(200, body), {}));
        ApiClient client;
        const Outcome outcome = run(registering ? client.registerAccount("a@b.it", "pw", "ann")
                                                : client.login("a@b.it", "pw"));
        // The call itself must succeed: the missing token shows only when tokenOf reads the
        // answer, and it then throws RecordError rather than ApiException.
        QVERIFY2(outcome.answer, qPrintable(outcome.describe()));
        QVERIFY_THROWS_EXCEPTION(RecordError, ApiClient::tokenOf(*outcome.answer));
    }

    // When the second attempt brings no answer, the user learns that the service is out of reach.
    void unreachableService_data()
    {
        // Rows name a situation instead of giving a response, because hosts and ports are known
        // only once the servers of that row are running.
        QTest::addColumn<QString>("situation");
        QTest::newRow("nothing listens") << "closed port";
        QTest::newRow("certificate of an untrusted CA") << "untrusted";
        QTest::newRow("connections closed without answer") << "closing";
    }

    void unreachableService()
    {
        QFETCH(QString, situation);

        Service service; // trusted, but only used where the situation says so
        TlsTestServer untrusted;
        QString host = service.server.host();
        if (situation == QLatin1String("closed port")) {
            host = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        } else if (situation == QLatin1String("untrusted")) {
            // This server would answer both addresses with an empty object, so a client that
            // skipped certificate checks would end with "answer {}" and fail the comparison.
            untrusted.setHandler(answering(TestResponse::json(200, "{}"), TestResponse::json(200, "{}")));
            host = untrusted.host();
        } else {
            service.server.setHandler(answering(withAction(TestResponse::Action::Close),
                                                withAction(TestResponse::Action::Close)));
        }
        // Has to come after Service is built, since its constructor sets the host to its own
        // server; the scope in Service undoes this change too.
        AppSettings::instance().host = host;

        // Built from the host chosen for this row. Service::expected would put in the address of
        // the trusted server, which is wrong for two of the three situations.
        const QString expected = QStringLiteral("Impossibile raggiungere ") + host
                                 + QStringLiteral(". Controlla la connessione.");
        QCOMPARE(get(QStringLiteral("auth/me"), QStringLiteral("tok")).describe(), expected);
        QVERIFY(untrusted.requests().isEmpty()); // verification held: nothing was sent to it
    }

    // Each attempt has its own time limit; only the second attempt's failure is reported.
    void attemptTimeLimits_data()
    {
        QTest::addColumn<TestResponse>("first");
        QTest::addColumn<TestResponse>("second");
        QTest::addColumn<QString>("expected");

        const TestResponse silent = withAction(TestResponse::Action::Silent);
        const TestResponse ok = TestResponse::json(200, R"({"from":"fallback"})");
        QTest::newRow("silent on both") << silent << silent << silentHost;
        // The delay of 1500 ms lies well past the 800 ms limit set in the test, so a valid answer
        // that comes too late counts as silence.
        QTest::newRow("answers after the limit on both")
            << delayed(TestResponse::json(200, "{}"), 1500) << delayed(TestResponse::json(200, "{}"), 1500)
            << silentHost;
        QTest::newRow("HTML then silent") << TestResponse::routeNotFoundHtml() << silent << silentHost;
        // This row and the next swap the same two failures: the text follows the second one,
        // silence here and a lost connection there.
        QTest::newRow("closed then silent") << withAction(TestResponse::Action::Close) << silent << silentHost;
        QTest::newRow("silent then closed") << silent << withAction(TestResponse::Action::Close) << unreachable;
        QTest::newRow("silent then answer") << silent << ok << R"(answer {"from":"fallback"})";
        // Each attempt within the limit though both together exceed it.
        QTest::newRow("two slow attempts") << delayed(TestResponse::routeNotFoundHtml(), 450) << delayed(ok, 450)
                                           << R"(answer {"from":"fallback"})";
    }

    void attemptTimeLimits()
    {
        QFETCH(TestResponse, first);
        QFETCH(TestResponse, second);
        QFETCH(QString, expected);

        // The delays in the table are chosen around this value: 450 ms fits within one attempt,
        // while two of them make 900 ms and would exceed a limit shared by both. Changing it means
        // choosing those delays again.
        const AttemptLimit limit(800ms);
        Service service;
        service.server.setHandler(answering(first, second));
        QCOMPARE(get(QStringLiteral("auth/me")).describe(), service.expected(expected));
        // True for every row because the calls are reads, which go on to the second address after
        // any failed first attempt.
        QVERIFY(service.fallbackAsked());
    }

    // A POST that went out and met silence or a dropped connection may have been carried out,
    // so it is never sent again; one that never left, or was answered with something else than
    // JSON, still goes to the second address. Reads always do.
    void postsAreNotReplayed_data()
    {
        QTest::addColumn<ApiClient::Form>("form");
        QTest::addColumn<TestResponse>("first");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("secondAddressAsked");

        using F = ApiClient::Form;
        using A = TestResponse::Action;
        const QString ok = R"(answer {"from":"fallback"})";
        QTest::newRow("send, silent") << F::Send << withAction(A::Silent) << silentHost << false;
        // The late 201 stands for a service that did carry out the request; sending it again could
        // do the work twice.
        QTest::newRow("send, answered too late") << F::Send << delayed(TestResponse::json(201, "{}"), 1500)
                                                 << silentHost << false;
        // The text says the host does not respond, not that it cannot be reached, because the
        // request had already arrived. The same close on a read, in the last row, leads to the
        // fallback instead.
        QTest::newRow("send, closed after reading") << F::Send << withAction(A::Close) << silentHost << false;
        QTest::newRow("send, reset after reading") << F::Send << withAction(A::Reset, 50) << silentHost << false;
        QTest::newRow("act, silent") << F::Act << withAction(A::Silent) << silentHost << false;
        QTest::newRow("credentials, closed") << F::Credentials << withAction(A::Close) << silentHost << false;
        // Any complete answer that is not a JSON object, an HTML page here and an empty body in
        // the next row, lets even a POST go on to the second address.
        QTest::newRow("send, HTML answer") << F::Send << TestResponse::routeNotFoundHtml() << ok << true;
        QTest::newRow("send, empty 200") << F::Send << TestResponse::raw(200, "", "") << ok << true;
        QTest::newRow("read, silent") << F::Read << withAction(A::Silent) << ok << true;
        QTest::newRow("read, closed") << F::Read << withAction(A::Close) << ok << true;
    }

    void postsAreNotReplayed()
    {
        QFETCH(ApiClient::Form, form);
        QFETCH(TestResponse, first);
        QFETCH(QString, expected);
        QFETCH(bool, secondAddressAsked);

        const AttemptLimit limit(800ms);
        Service service;
        // The fallback always has a good answer ready, so a POST sent twice would show up as that
        // answer as well as in fallbackAsked.
        service.server.setHandler(answering(first, TestResponse::json(200, R"({"from":"fallback"})")));
        QCborMap body;
        body.insert(QStringLiteral("body"), QStringLiteral("ciao"));
        const ApiClient::Sender sender{form, body};
        QCOMPARE(run(ApiClient(QStringLiteral("tok")).request(QStringLiteral("dm/threads/1/send"), sender)).describe(),
                 service.expected(expected));
        QCOMPARE(service.fallbackAsked(), secondAddressAsked);
    }

    // A POST that could not even be sent is safe to send to the second address.
    void postNeverSentGoesToTheFallback()
    {
        // There is no Service here to save the settings, so the scope is taken directly, before
        // the host is changed.
        const SettingsScope restore;
        TlsTestServer untrusted; // its certificate is refused before a byte of the request leaves
        untrusted.setHandler(answering(TestResponse::json(200, "{}"), TestResponse::json(200, "{}")));
        AppSettings::instance().host = untrusted.host();
        const ApiClient::Sender sender{ApiClient::Form::Send, QCborMap{{QStringLiteral("body"), QStringLiteral("x")}}};
        // "non risponde" would mean the pipeline gave up after the first address.
        QCOMPARE(run(ApiClient(QStringLiteral("tok")).request(QStringLiteral("dm/threads/1/send"), sender)).describe(),
                 QStringLiteral("Impossibile raggiungere %1. Controlla la connessione.").arg(untrusted.host()));
        QVERIFY(untrusted.requests().isEmpty());
    }

    // An answer is not read past its limit (16 MiB; smaller here, to keep the test quick): a
    // broken or hostile service cannot fill the client's memory with one endless body. Such an
    // answer counts as one that is not JSON.
    void oversizeAnswers_data()
    {
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        // Also tells which address was used: 10 is the size of the fallback's body in these rows,
        // the limit that of the first address.
        QTest::addColumn<int>("answerSize"); // of the answer used; 0: none was valid

        // Has to equal the maxAnswerBytes set in oversizeAnswers; the two are written separately,
        // and the boundary rows lose their meaning if only one changes.
        constexpr int limit = 256 * 1024;
        QTest::newRow("first over the limit") << limit + 1 << 10 << 10;
        // 40 times 256 KiB is 10 MiB, still below the usual 16 MiB, so this row passes only if the
        // smaller limit set by the test is in force.
        QTest::newRow("far over the limit") << 40 * limit << 10 << 10;
        QTest::newRow("both over the limit") << limit + 1 << limit + 4096 << 0;
        // The limit itself is still allowed: 262144 bytes are read, while the 262145 of the first
        // row are refused.
        QTest::newRow("exactly the limit is read") << limit << 10 << limit;
    }

    void oversizeAnswers()
    {
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        QFETCH(int, answerSize);

        // A JSON object of exactly the given size: {"pad":"xxx…"}.
        const auto padded = [](int size) {
            // The length of the object around the padding. A size of 10 gives no x at all, so
            // sizes passed in must not be smaller than this.
            constexpr int frame = 10; // {"pad":""}
            return QByteArray("{\"pad\":\"") + QByteArray(size - frame, 'x') + QByteArray("\"}");
        };
        Service service;
        // Set after Service is built, so the scope inside it puts the normal limit back.
        AppSettings::instance().maxAnswerBytes = 256 * 1024;
        service.server.setHandler(answering(TestResponse::json(200, padded(firstSize)),
                                            TestResponse::json(200, padded(secondSize))));
        const Outcome outcome = get(QStringLiteral("auth/me"));
        if (answerSize == 0) {
            QCOMPARE(outcome.describe(), invalid);
        } else {
            QVERIFY2(outcome.answer, qPrintable(outcome.describe().left(200)));
            // The body was sent as compact JSON with nothing to escape, so writing the parsed map
            // again gives the same number of bytes, and a shortened value would show.
            QCOMPARE(int(writeJson(QCborValue(*outcome.answer)).size()), answerSize);
        }
    }

    // Many attempts ending at the worst moments: answers, closes and resets landing right at
    // the time limit, while the client aborts the attempt it gave up on. Every call must end
    // with one of the pipeline's outcomes, and nothing may touch a finished attempt.
    void attemptsEndingAtTheWorstMoment()
    {
        constexpr int limitMs = 40;
        const AttemptLimit limit(std::chrono::milliseconds(limitMs));
        Service service;
        int served = 0;
        service.server.setHandler([&served](const TestRequest &) {
            // Numbers requests, not calls, since a call may make two. Even numbers are answered,
            // and odd ones alternate between close and reset. Number 5 is chosen as HTML but then
            // closed, because the action is set afterwards.
            const int n = served++;
            TestResponse response = (n % 5 == 0) ? TestResponse::routeNotFoundHtml()
                                                 : TestResponse::json(200, R"({"ok":1})");
            if (n % 4 == 1)
                response.action = TestResponse::Action::Close;
            else if (n % 4 == 3)
                response.action = TestResponse::Action::Reset;
            // Delays run from 34 to 46 ms around the limit of 40. As 7 and 13 share no factor, 13
            // requests in a row meet each delay once: number 0 waits 34 ms, number 1 waits 41,
            // number 2 waits 35.
            response.delayMs = limitMs - 6 + (n * 7) % 13; // from just before to just after
            return response;
        });

        // All that a read may end with here. An exception of another type is described with its
        // own prefix, is not in the set and so fails the test.
        const QSet<QString> possible{QStringLiteral(R"(answer {"ok":1})"), service.expected(silentHost),
                                     service.expected(unreachable), invalid};
        QMap<QString, int> seen;
        const ApiClient client(QStringLiteral("tok")); // outlives every call it makes
        for (int batch = 0; batch < 15; ++batch) {
            std::vector<QCoro::Task<Outcome>> calls;
            for (int i = 0; i < 6; ++i) { // as many as the client opens connections to one host
                const ApiClient::Sender sender{ApiClient::Form::Read, {}};
                // QCoro tasks start running when they are created, so all six calls are under way
                // together before the first is awaited.
                calls.push_back(capture(client.request(QStringLiteral("auth/me"), sender)));
            }
            // The tasks are passed as a parameter and so move into the frame of this coroutine,
            // which keeps them alive across its suspensions.
            const QList<Outcome> outcomes = QCoro::waitFor([](std::vector<QCoro::Task<Outcome>> running) -> QCoro::Task<QList<Outcome>> {
                QList<Outcome> results;
                // Awaited in turn, but all are already running, so a batch takes about as long as
                // its slowest call.
                for (auto &call : running)
                    results.append(co_await std::move(call));
                co_return results;
            }(std::move(calls)));
            for (const Outcome &outcome : outcomes) {
                QVERIFY2(possible.contains(outcome.describe()), qPrintable(outcome.describe()));
                ++seen[outcome.describe()];
            }
        }
        // The limit was crossed both ways: some calls were answered in time, some not.
        const int answered = seen.value(QStringLiteral(R"(answer {"ok":1})"));
        // 90 is the number of calls, 15 batches of 6, and has to follow any change to those loops.
        // Reaching 0 or 90 would mean that the time limit was never really contested.
        QVERIFY2(answered > 0 && answered < 90, qPrintable(QString::number(answered)));
    }

    // Signing out goes on locally whatever the service does.
    void logoutNeverFails_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("unreachable") << "closed port";
        QTest::newRow("500 refusal") << "500";
        // This situation has no branch in the test below: the server runs with no handler
        // installed.
        QTest::newRow("HTML on both") << "html";
        QTest::newRow("silent") << "silent";
    }

    void logoutNeverFails()
    {
        QFETCH(QString, situation);

        // Long enough for a TLS handshake on a busy machine under the sanitizers.
        const AttemptLimit limit(1500ms);
        Service service;
        if (situation == QLatin1String("closed port"))
            AppSettings::instance().host = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        else if (situation == QLatin1String("500"))
            service.server.setHandler(answering(TestResponse::json(500, R"({"error":{"message":"no"}})"), {}));
        else if (situation == QLatin1String("silent"))
            service.server.setHandler(answering(withAction(TestResponse::Action::Silent),
                                                withAction(TestResponse::Action::Silent)));

        bool escaped = false;
        ApiClient client(QStringLiteral("tok"));
        // The lambda captures by reference. Its closure is a temporary that lasts to the end of
        // this statement, and waitFor blocks within it, so the references hold for the whole
        // coroutine.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                // Caught inside the coroutine because waitFor would not pass an exception on to
                // the test.
                co_await client.logout();
            } catch (...) {
                escaped = true;
            }
        }());
        QVERIFY(!escaped);
        // With a closed port the client never talks to this server, so there is no request to look
        // at.
        if (situation != QLatin1String("closed port")) {
            QVERIFY(!service.server.requests().isEmpty());
            // Only the first request is checked: whatever the service does afterwards, signing out
            // must have been tried at the first address with the token held.
            const TestRequest request = service.server.requests().first();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.target, QByteArray("/api/v1/auth/logout"));
            QCOMPARE(headerOf(request, "authorization"), QByteArray("Bearer tok"));
        }
    }

    // Short-lived clients share pooled connections: polling must not pay a handshake each time.
    void clientsShareOneConnection()
    {
        Service service;
        service.server.setHandler([](const TestRequest &request) {
            // Only the first address of this route gets HTML, so the call goes on to the second
            // and the switch between addresses is covered by the connection count too.
            if (request.target == "/api/v1/old/route")
                return TestResponse::routeNotFoundHtml();
            return TestResponse::json(200, R"({"ok":1})");
        });

        // The calls run one after another, each with a client of its own and a different or
        // missing token, so neither the client nor the token may tie a connection to itself.
        QCOMPARE(get(QStringLiteral("auth/me"), QStringLiteral("a")).describe(), R"(answer {"ok":1})");
        QCOMPARE(get(QStringLiteral("old/route")).describe(), R"(answer {"ok":1})");
        QCOMPARE(run(ApiClient(QStringLiteral("b")).request(QStringLiteral("dm/send"),
                                                             {ApiClient::Form::Send, QCborMap{{QStringLiteral("t"), QStringLiteral("x")}}}))
                     .describe(),
                 R"(answer {"ok":1})");
        QCOMPARE(get(QStringLiteral("dm/threads")).describe(), R"(answer {"ok":1})");

        // Five requests from four calls, as old/route needs both addresses.
        QCOMPARE(service.server.requests().size(), 5);
        QCOMPARE(service.server.handshakes(), 1);
    }
};

// Starts a core application without a GUI, which is enough for the event loop and the network. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
