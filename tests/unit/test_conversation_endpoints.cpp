// The direct-message and friend calls of the service client against the HTTPS test server:
// what each puts on the wire, and how it reads its result (lists missing or null are empty,
// a wrong type is a broken record, never an answer).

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

// Wraps a client method without arguments as a Call. T is deduced from the method's task, and
// outcome() turns that task into one giving text, so calls with different result types fit in one
// test column. Methods that take arguments are wrapped in a lambda in their row.
template <typename T>
Call call(QCoro::Task<T> (ApiClient::*method)())
{
    // Only the member pointer is captured. The client comes by reference and has to outlive the
    // returned task; the tests ensure that by waiting for the task while their client is in scope.
    return [method](ApiClient &client) { return outcome((client.*method)()); };
}

} // namespace

// Makes the function type known to Qt's meta-type system, through which test columns store and
// fetch their values. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Call)

class TestConversationEndpoints : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a call with the exact request it must produce. Target and body are compared
    // byte for byte, so the order of query parameters and of JSON keys counts, as do spaces.
    void wire_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("threads") << call(&ApiClient::threads) << QByteArray("GET")
                                 << QByteArray("/api/v1/dm/threads") << QByteArray();
        // Without a message id the target has no "before" parameter at all; the next row shows it
        // appended after the limit.
        QTest::newRow("newest page") << Call([](ApiClient &c) { return outcome(c.threadMessages(7)); })
                                     << QByteArray("GET") << QByteArray("/api/v1/dm/threads/7/messages?limit=50")
                                     << QByteArray();
        QTest::newRow("older page") << Call([](ApiClient &c) { return outcome(c.threadMessages(7, 120)); })
                                    << QByteArray("GET")
                                    << QByteArray("/api/v1/dm/threads/7/messages?limit=50&before=120") << QByteArray();
        // The spaces at both ends must survive, and the inner quotes must arrive escaped as JSON
        // requires.
        QTest::newRow("send keeps the text as given")
            << Call([](ApiClient &c) { return outcome(c.sendMessage(7, QStringLiteral("  ciao \"tu\" "))); })
            << QByteArray("POST") << QByteArray("/api/v1/dm/threads/7/messages")
            << QByteArray("{\"body\":\"  ciao \\\"tu\\\" \"}");
        // The keys are expected with thread_id first, which is not alphabetical order; a
        // serialiser that sorts keys would fail this row.
        QTest::newRow("delete") << Call([](ApiClient &c) { return outcome(c.deleteMessage(7, 31)); })
                                << QByteArray("POST") << QByteArray("/api/v1/dm/messages/delete")
                                << QByteArray(R"({"thread_id":7,"message_id":31})");
        // The trailing space in the name must reach the service: the client does not trim it.
        QTest::newRow("open") << Call([](ApiClient &c) { return outcome(c.openDm(QStringLiteral("Mario "))); })
                              << QByteArray("POST") << QByteArray("/api/v1/dm/open")
                              << QByteArray(R"({"username":"Mario "})");
        // A null QString has to be sent as an empty JSON text, neither as null nor by leaving the
        // key out.
        QTest::newRow("group with an empty name")
            << Call([](ApiClient &c) {
                   return outcome(c.createGroup(QString(), {QStringLiteral("lucia"), QStringLiteral("mario")}));
               })
            << QByteArray("POST") << QByteArray("/api/v1/dm/groups")
            << QByteArray(R"({"name":"","usernames":["lucia","mario"]})");
        // A POST with zero bytes of body, not an empty JSON object.
        QTest::newRow("leave has no body") << Call([](ApiClient &c) { return outcome(c.leaveThread(9)); })
                                           << QByteArray("POST") << QByteArray("/api/v1/dm/threads/9/leave")
                                           << QByteArray();
        QTest::newRow("friends") << call(&ApiClient::friends) << QByteArray("GET") << QByteArray("/api/v1/friends")
                                 << QByteArray();
        QTest::newRow("requests") << call(&ApiClient::friendRequests) << QByteArray("GET")
                                  << QByteArray("/api/v1/friends/requests") << QByteArray();
        QTest::newRow("send request")
            << Call([](ApiClient &c) { return outcome(c.sendFriendRequest(QStringLiteral("lucia"))); })
            << QByteArray("POST") << QByteArray("/api/v1/friends/requests") << QByteArray(R"({"username":"lucia"})");
        // The boolean becomes a word on the wire: true is "accept", and false, in the next row, is
        // "decline".
        QTest::newRow("accept") << Call([](ApiClient &c) { return outcome(c.respondRequest(5, true)); })
                                << QByteArray("POST") << QByteArray("/api/v1/friends/respond")
                                << QByteArray(R"({"request_id":5,"action":"accept"})");
        QTest::newRow("decline") << Call([](ApiClient &c) { return outcome(c.respondRequest(5, false)); })
                                 << QByteArray("POST") << QByteArray("/api/v1/friends/respond")
                                 << QByteArray(R"({"request_id":5,"action":"decline"})");
        QTest::newRow("cancel") << Call([](ApiClient &c) { return outcome(c.cancelRequest(6)); })
                                << QByteArray("POST") << QByteArray("/api/v1/friends/cancel")
                                << QByteArray(R"({"request_id":6})");
        QTest::newRow("remove") << Call([](ApiClient &c) { return outcome(c.removeFriend(4)); })
                                << QByteArray("POST") << QByteArray("/api/v1/friends/remove")
                                << QByteArray(R"({"user_id":4})");
        QTest::newRow("blocked") << call(&ApiClient::blocked) << QByteArray("GET")
                                 << QByteArray("/api/v1/friends/blocked") << QByteArray();
        QTest::newRow("block") << Call([](ApiClient &c) { return outcome(c.blockUser(QStringLiteral("troll"))); })
                               << QByteArray("POST") << QByteArray("/api/v1/friends/block")
                               << QByteArray(R"({"username":"troll"})");
        QTest::newRow("unblock") << Call([](ApiClient &c) { return outcome(c.unblockUser(8)); })
                                 << QByteArray("POST") << QByteArray("/api/v1/friends/unblock")
                                 << QByteArray(R"({"user_id":8})");
    }

    // Runs one call against a fresh server and then inspects what the server recorded. The call's
    // own result only has to be a success here; how results are read is the subject of results().
    void wire()
    {
        // This local hides the call() template for the rest of the function.
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);

        TlsTestServer server;
        useTestServer(server);
        server.setHandler([](const TestRequest &) {
            // One answer serves all rows: it carries the thread id and the lists that the calls
            // read, so none of them fails for want of a key.
            return TestResponse::json(200, R"({"thread_id":3,"threads":[],"messages":[],"friends":[],"blocked":[]})");
        });
        ApiClient client(QStringLiteral("tok"));
        // waitFor() runs an event loop until the task finishes, which lets the network traffic
        // proceed inside a plain test function.
        const QString result = QCoro::waitFor(call(client));
        // Checked before the request, so that a failed call reports its outcome text and not just
        // a wrong request count.
        QVERIFY2(result.startsWith(QLatin1String("ok")), qPrintable(result));

        // Exactly one request: a repeated or additional one fails the row, and first() below needs
        // a non-empty list.
        QCOMPARE(server.requests().size(), 1);
        const TestRequest request = server.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        // The token given to the client's constructor must arrive as a bearer credential, on GET
        // and POST alike.
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.body, body);
    }

    // The expected column holds the text made by outcome(): "ok" followed by the value, "broken
    // record", or "refused" followed by the service's message.
    void results_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");

        const Call threads = call(&ApiClient::threads);
        const Call blocked = call(&ApiClient::blocked);
        // open and group both return a thread id, so the rows on reading that id are shared out
        // between them.
        const Call open = [](ApiClient &c) { return outcome(c.openDm(QStringLiteral("lucia"))); };
        const Call group = [](ApiClient &c) { return outcome(c.createGroup(QStringLiteral("g"), {})); };
        const Call requests = call(&ApiClient::friendRequests);

        // The elements are not checked at this level: the bare 7 comes through beside the object.
        QTest::newRow("list passed on unchanged") << threads << QByteArray(R"({"threads":[{"id":1},7]})")
                                                  << QStringLiteral("ok [{\"id\":1},7]");
        QTest::newRow("list missing") << threads << QByteArray(R"({"ok":true})") << QStringLiteral("ok []");
        QTest::newRow("list null") << threads << QByteArray(R"({"threads":null})") << QStringLiteral("ok []");
        // Only a missing or null list counts as empty. A value of another type must be reported,
        // or a malformed answer would look like a user with nothing to show.
        QTest::newRow("list is an object") << blocked << QByteArray(R"({"blocked":{"id":1}})")
                                           << QStringLiteral("broken record");
        QTest::newRow("list is a text") << threads << QByteArray(R"({"threads":"[]"})")
                                        << QStringLiteral("broken record");
        QTest::newRow("thread id") << open << QByteArray(R"({"thread_id":42})") << QStringLiteral("ok 42");
        // Text is not converted to a number, even when it consists of digits.
        QTest::newRow("thread id as text") << open << QByteArray(R"({"thread_id":"42"})")
                                           << QStringLiteral("broken record");
        // A number written with a fraction is not accepted as an id, although its value is whole.
        QTest::newRow("thread id 5.0") << group << QByteArray(R"({"thread_id":5.0})")
                                       << QStringLiteral("broken record");
        QTest::newRow("thread id missing") << group << QByteArray(R"({})") << QStringLiteral("broken record");
        // Here the answer is passed on as a whole object; nothing is added for keys it lacks.
        QTest::newRow("requests: whole answer") << requests << QByteArray(R"({"incoming":[{"id":2}]})")
                                                << QStringLiteral("ok {\"incoming\":[{\"id\":2}]}");
        // The empty answer is a marker that makes the handler in results() refuse the call. The
        // row above with "{}" is two bytes long and so still gets status 200.
        QTest::newRow("refusal") << threads << QByteArray()
                                 << QStringLiteral("refused Sessione scaduta");
    }

    void results()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);

        TlsTestServer server;
        useTestServer(server);
        // The answer is captured by value, so the handler holds its own copy for whenever a
        // request comes in.
        server.setHandler([answer](const TestRequest &) {
            if (answer.isEmpty())
                return TestResponse::json(401, R"({"error":{"message":"Sessione scaduta"}})");
            return TestResponse::json(200, answer);
        });
        ApiClient client(QStringLiteral("tok"));
        // The whole text is compared, so the kind of outcome and its content are checked at once.
        QCOMPARE(QCoro::waitFor(call(client)), expected);
    }
};

// The network calls need an application object with an event loop, but no window system.
QTEST_GUILESS_MAIN(TestConversationEndpoints)
#include "test_conversation_endpoints.moc"
