// The server, channel and invite calls of the service client against the HTTPS test server:
// what each puts on the wire at both addresses, and how it reads its result (lists missing or
// null are empty, an id must be an integer, an invite code is text, a wrong type is a broken
// record, never an answer).

#include <QCborArray>
#include <QTest>

#include <functional>

#include <QCoro/QCoroTask>

#include "client/api_client.h"
#include "app_harness.h"
#include "call_outcome.h"
#include "tls_test_server.h"

namespace {

using Call = std::function<QCoro::Task<QString>(ApiClient &)>;

// Turns a client member function and its arguments into a Call that a data row can hold. The
// arguments are captured by copy, so a row stays valid after the _data function that built it has
// returned; the client is passed later, since wire() and results() build their own.
template <typename Method, typename... Args>
Call call(Method method, Args... args)
{
    // A member pointer carries no default arguments and must name a single overload. That is why
    // channelMessages, called below with one argument and with two, is wrapped in lambdas instead
    // of going through this helper.
    return [method, args...](ApiClient &client) { return outcome((client.*method)(args...)); };
}

enum class Headers { None, Json }; // Json: the body's Content-Type goes with the token

// The address tried first: the route "servers/3" becomes "/api/v1/servers/3".
constexpr QByteArrayView pathPrefix = "/api/v1/";
// The second address: the same route becomes "/api/v1/index.php?r=servers/3". It begins with
// pathPrefix, so code that tells the two addresses apart has to test for this longer one.
constexpr QByteArrayView fallbackPrefix = "/api/v1/index.php?r=";

} // namespace

// Qt Test keeps column values in its meta-type system, so both types are declared to it. The macro
// specialises a Qt template and has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Headers)

class TestServerEndpoints : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs wire() once for each row added here. The values of a row must follow the order
    // and the exact types of the columns.
    void wire_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        // What follows the prefix, query included, so one value serves for both addresses.
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("body");

        // Wrapped as QByteArray because a bare string literal streamed into a row is stored as a
        // QString, which does not match these columns.
        const QByteArray get("GET"), post("POST");
        using A = ApiClient;

        QTest::newRow("my servers") << call(&A::myServers) << get << QByteArray("servers") << Headers::None
                                    << QByteArray();
        QTest::newRow("create, name as given, letters unescaped")
            << call(&A::createServer, QStringLiteral(" Caffè ☕ \"Roma\" ")) << post << QByteArray("servers")
            << Headers::Json << QStringLiteral("{\"name\":\" Caffè ☕ \\\"Roma\\\" \"}").toUtf8();
        // The client does not trim the code: the spaces around Ab12 reach the service.
        QTest::newRow("join") << call(&A::joinServer, QStringLiteral(" Ab12 ")) << post
                              << QByteArray("invites/join") << Headers::Json << QByteArray("{\"code\":\" Ab12 \"}");
        // A null QString still has to give the field an empty text, not a JSON null and not a
        // missing field.
        QTest::newRow("join with an empty code") << call(&A::joinServer, QString()) << post
                                                 << QByteArray("invites/join") << Headers::Json
                                                 << QByteArray("{\"code\":\"\"}");
        // A POST without a body must also go out without a Content-Type, which Headers::None
        // checks.
        QTest::newRow("leave has no body") << call(&A::leaveServer, qint64(3)) << post
                                           << QByteArray("servers/3/leave") << Headers::None << QByteArray();
        QTest::newRow("detail") << call(&A::serverDetail, qint64(3)) << get << QByteArray("servers/3")
                                << Headers::None << QByteArray();
        QTest::newRow("members") << call(&A::serverMembers, qint64(3)) << get << QByteArray("servers/3/members")
                                 << Headers::None << QByteArray();
        QTest::newRow("roles") << call(&A::serverRoles, qint64(3)) << get << QByteArray("servers/3/roles")
                               << Headers::None << QByteArray();
        // Three different numbers show a swapped argument at once: 3 belongs in the route, 12 in
        // role_id and 40 in user_id.
        QTest::newRow("assign: role before user") << call(&A::assignRole, qint64(3), qint64(12), qint64(40)) << post
                                                  << QByteArray("servers/3/roles/assign") << Headers::Json
                                                  << QByteArray("{\"role_id\":12,\"user_id\":40}");
        QTest::newRow("kick") << call(&A::kickMember, qint64(3), qint64(40)) << post << QByteArray("servers/3/kick")
                              << Headers::Json << QByteArray("{\"user_id\":40}");
        QTest::newRow("ban") << call(&A::banMember, qint64(3), qint64(41)) << post << QByteArray("servers/3/ban")
                             << Headers::Json << QByteArray("{\"user_id\":41}");
        // The capitals and the space are kept here. Lower-casing a channel name happens above the
        // client, as the screen's tests show. The type is not an argument; the client adds it.
        QTest::newRow("channel: name unchanged, always text")
            << call(&A::createChannel, qint64(3), QStringLiteral("Nuovo Canale")) << post
            << QByteArray("servers/3/channels") << Headers::Json
            << QByteArray("{\"name\":\"Nuovo Canale\",\"type\":\"text\"}");
        // With no second argument the page size is still sent, and "before" is left out
        // altogether.
        QTest::newRow("newest page") << Call([](A &c) { return outcome(c.channelMessages(7)); }) << get
                                     << QByteArray("channels/7/messages?limit=50") << Headers::None << QByteArray();
        // The message id becomes "before", after the limit; the order counts because targets are
        // compared byte by byte. At the second address the whole target is
        // "/api/v1/index.php?r=channels/7/messages?limit=50&before=120".
        QTest::newRow("older page") << Call([](A &c) { return outcome(c.channelMessages(7, 120)); }) << get
                                    << QByteArray("channels/7/messages?limit=50&before=120") << Headers::None
                                    << QByteArray();
        // Spaces at both ends stay, the line break becomes the JSON escape \n, and the markup is
        // sent as plain characters.
        QTest::newRow("send keeps the text as given")
            << call(&A::channelSend, qint64(7), QStringLiteral("  ciao\n<b>tutti</b> ")) << post
            << QByteArray("channels/7/messages") << Headers::Json
            << QByteArray("{\"body\":\"  ciao\\n<b>tutti</b> \"}");
        // Both ids travel in the body; this route names neither the channel nor the message.
        QTest::newRow("delete: channel before message") << call(&A::channelDelete, qint64(7), qint64(31)) << post
                                                        << QByteArray("channels/messages/delete") << Headers::Json
                                                        << QByteArray("{\"channel_id\":7,\"message_id\":31}");
        QTest::newRow("invite has no body") << call(&A::createInvite, qint64(3)) << post
                                            << QByteArray("servers/3/invites") << Headers::None << QByteArray();
    }

    // Each call goes to the path address, meets a web server's HTML 404 there, and is sent again
    // unchanged to the index.php?r= address, its route and query verbatim after "r=".
    void wire()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, route);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, body);

        // A fresh server for each row, so its request list starts empty. It is declared before the
        // client and therefore outlives it.
        TlsTestServer server;
        useTestServer(server);
        server.setHandler([](const TestRequest &request) {
            if (!request.target.startsWith(fallbackPrefix))
                return TestResponse::routeNotFoundHtml();
            // One answer carries the fields of all the calls in the table: the ids for create,
            // join and channel, the code for an invite, and the four lists. A call reads its own
            // field and ignores the rest.
            return TestResponse::json(200, R"({"server_id":3,"channel_id":4,"code":"x","servers":[],)"
                                           R"("members":[],"roles":[],"messages":[]})");
        });
        ApiClient client(QStringLiteral("tok"));
        // Runs an event loop until the call has ended, both attempts included.
        const QString result = QCoro::waitFor(call(client));
        // Checked before the requests, so that a refusal or a broken record is reported with its
        // own text instead of as a wrong request count.
        QVERIFY2(result.startsWith(QLatin1String("ok")), qPrintable(result));

        const QList<TestRequest> requests = server.requests();
        // Exactly one attempt per address. A failed comparison leaves the function, so the
        // indexing below stays within the list.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, pathPrefix.toByteArray() + route);
        QCOMPARE(requests[1].target, fallbackPrefix.toByteArray() + route);
        // Both attempts must match in method, token, type and body: the second may not turn a POST
        // into a GET or drop its JSON.
        for (const TestRequest &request : requests) {
            QCOMPARE(request.method, method);
            QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok"));
            QCOMPARE(request.headers.value("content-type"),
                     headers == Headers::Json ? QByteArray("application/json; charset=utf-8") : QByteArray());
            QCOMPARE(request.body, body);
        }
    }

    // The expected text is the one outcome() makes: "ok" and the value, "refused" and the
    // service's message, or "broken record".
    void results_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");

        using A = ApiClient;
        // The ids and names given here do not matter, because the handler in results() answers any
        // request alike.
        const Call servers = call(&A::myServers);
        const Call members = call(&A::serverMembers, qint64(3));
        const Call roles = call(&A::serverRoles, qint64(3));
        const Call messages = Call([](A &c) { return outcome(c.channelMessages(7)); });
        const Call create = call(&A::createServer, QStringLiteral("s"));
        const Call join = call(&A::joinServer, QStringLiteral("c"));
        const Call channel = call(&A::createChannel, qint64(3), QStringLiteral("c"));
        const Call invite = call(&A::createInvite, qint64(3));
        const Call detail = call(&A::serverDetail, qint64(3));
        const Call kick = call(&A::kickMember, qint64(3), qint64(4));
        const Call leave = call(&A::leaveServer, qint64(3));

        // The list itself is checked but not its entries: a text among the objects is passed on.
        QTest::newRow("servers passed on unchanged") << servers << 200 << QByteArray(R"({"servers":[{"id":1},"x"]})")
                                                     << QStringLiteral("ok [{\"id\":1},\"x\"]");
        QTest::newRow("servers missing") << servers << 200 << QByteArray("{}") << QStringLiteral("ok []");
        QTest::newRow("members null") << members << 200 << QByteArray(R"({"members":null})") << QStringLiteral("ok []");
        QTest::newRow("roles missing") << roles << 200 << QByteArray(R"({"ok":true})") << QStringLiteral("ok []");
        QTest::newRow("messages missing") << messages << 200 << QByteArray("{}") << QStringLiteral("ok []");
        QTest::newRow("servers is an object") << servers << 200 << QByteArray(R"({"servers":{"id":1}})")
                                              << QStringLiteral("broken record");
        QTest::newRow("members is a text") << members << 200 << QByteArray(R"({"members":"[]"})")
                                           << QStringLiteral("broken record");
        // 0 here and false in the messages row are present values of the wrong type, so they must
        // not pass for an empty list as null does.
        QTest::newRow("roles is a number") << roles << 200 << QByteArray(R"({"roles":0})")
                                           << QStringLiteral("broken record");
        QTest::newRow("messages is false") << messages << 200 << QByteArray(R"({"messages":false})")
                                           << QStringLiteral("broken record");

        // 201 counts as success just like 200.
        QTest::newRow("created server, answered 201") << create << 201 << QByteArray(R"({"server_id":42})")
                                                      << QStringLiteral("ok 42");
        // An id written as text is not converted, although its digits would be a valid number.
        QTest::newRow("server id as text") << create << 201 << QByteArray(R"({"server_id":"42"})")
                                           << QStringLiteral("broken record");
        QTest::newRow("joined") << join << 200 << QByteArray(R"({"server_id":9})") << QStringLiteral("ok 9");
        QTest::newRow("joined without server id") << join << 200 << QByteArray(R"({"ok":true})")
                                                  << QStringLiteral("broken record");
        // Unlike a list, an id has no empty value to fall back on, so null is as broken as a
        // missing field.
        QTest::newRow("joined, server id null") << join << 200 << QByteArray(R"({"server_id":null})")
                                                << QStringLiteral("broken record");
        // 9.0 equals 9 in value but is written as a decimal, and that is not accepted as an id.
        QTest::newRow("joined, server id 9.0") << join << 200 << QByteArray(R"({"server_id":9.0})")
                                               << QStringLiteral("broken record");
        QTest::newRow("channel id") << channel << 201 << QByteArray(R"({"channel_id":17})") << QStringLiteral("ok 17");
        QTest::newRow("channel id missing") << channel << 201 << QByteArray("{}") << QStringLiteral("broken record");

        QTest::newRow("invite code") << invite << 201 << QByteArray(R"({"code":"aB3-x"})")
                                     << QStringLiteral("ok \"aB3-x\"");
        // A code is the opposite of an id: a number is turned into its digits and accepted.
        QTest::newRow("invite code as a number") << invite << 201 << QByteArray(R"({"code":483920})")
                                                 << QStringLiteral("ok \"483920\"");
        // Beyond what a double holds exactly: the digits come from the integer itself.
        QTest::newRow("invite code, a long number") << invite << 201 << QByteArray(R"({"code":9007199254740993})")
                                                    << QStringLiteral("ok \"9007199254740993\"");
        // Text stays text. Read as a number on the way, "007" would come out as "7".
        QTest::newRow("invite code with leading zeros kept") << invite << 201 << QByteArray(R"({"code":"007"})")
                                                             << QStringLiteral("ok \"007\"");
        // A missing or null code is an answer with an empty code, so the caller has to cope with
        // an empty text.
        QTest::newRow("invite code missing") << invite << 201 << QByteArray(R"({"ok":true})")
                                             << QStringLiteral("ok \"\"");
        QTest::newRow("invite code null") << invite << 201 << QByteArray(R"({"code":null})")
                                          << QStringLiteral("ok \"\"");
        QTest::newRow("invite code is an object") << invite << 201 << QByteArray(R"({"code":{"v":"x"}})")
                                                  << QStringLiteral("broken record");
        QTest::newRow("invite code is an array") << invite << 201 << QByteArray(R"({"code":["x"]})")
                                                 << QStringLiteral("broken record");

        // The detail is handed on whole: its readers apply the list rules to what they read.
        QTest::newRow("detail unchanged") << detail << 200
                                          << QByteArray(R"({"server":{"name":"A"},"channels":"?","extra":1})")
                                          << QStringLiteral("ok {\"server\":{\"name\":\"A\"},\"channels\":\"?\",\"extra\":1}");
        QTest::newRow("leave: whole answer") << leave << 200 << QByteArray(R"({"ok":true})")
                                             << QStringLiteral("ok {\"ok\":true}");
        // The message inside "error" becomes the refusal's text, word for word.
        QTest::newRow("kick refused") << kick << 403
                                      << QByteArray(R"({"error":{"message":"Non hai i permessi per farlo."}})")
                                      << QStringLiteral("refused Non hai i permessi per farlo.");
        QTest::newRow("join refused") << join << 404 << QByteArray(R"({"error":{"message":"Codice invito non valido."}})")
                                      << QStringLiteral("refused Codice invito non valido.");
        // An error object without a message still has to give the user something to read, hence
        // the fixed word "Errore".
        QTest::newRow("invite refused, error without message") << invite << 403 << QByteArray(R"({"error":{}})")
                                                               << QStringLiteral("refused Errore");
    }

    void results()
    {
        QFETCH(Call, call);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);

        TlsTestServer server;
        useTestServer(server);
        // Captures the row's values by copy and ignores the request, so the result depends on
        // nothing but status and body.
        server.setHandler([status, answer](const TestRequest &) { return TestResponse::json(status, answer); });
        ApiClient client(QStringLiteral("tok"));
        QCOMPARE(QCoro::waitFor(call(client)), expected);
        QCOMPARE(server.requests().size(), 1); // a JSON answer, even a refusal, is final
    }
};

// Creates a QCoreApplication: the calls need an event loop, but no window.
QTEST_GUILESS_MAIN(TestServerEndpoints)
#include "test_server_endpoints.moc"
