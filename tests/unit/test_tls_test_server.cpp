// The HTTPS test server is what every network test stands on, so it gets checked against the
// real client stack: QNetworkAccessManager with peer verification on, trusting only our CA.

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

#include <memory>

#include "certificate_factory.h"
#include "tls_test_server.h"

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply>;

// Adds the CA to the default list rather than replacing it, so the system's own authorities stay
// accepted. If the file cannot be read, fromPath returns an empty list and nothing fails here; it
// shows later as a failed handshake.
QSslConfiguration trusting(const QString &caFile)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = config.caCertificates();
    cas += QSslCertificate::fromPath(caFile, QSsl::Pem);
    config.setCaCertificates(cas);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer); // the default already; stated so it stays
    return config;
}

// The target is pasted straight after the host, so it has to begin with a slash, and host() has to
// carry the port because none is added here.
QNetworkRequest requestTo(const TlsTestServer &server, const QString &target, bool trustCa = true)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://") + server.host() + target));
    // Without this the request falls back to the default configuration, which does not know the
    // test CA.
    if (trustCa)
        request.setSslConfiguration(trusting(server.caFile()));
    return request;
}

// Gives 0 when no status line ever arrived, since an invalid variant converts to 0.
int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// Every case that talks to a server builds its own, along with its own network manager, so
// recorded requests, handshake counts and kept-alive connections never carry over from one case to
// the next.
class TestTlsTestServer : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each case and each data row, which is needed because the warning
    // rule lasts only for the test function it is set in.
    void init()
    {
        // A warning here means the server touched a dead or closed socket, or Qt rejected
        // something it set up.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void certificatesFormAVerifiableChain()
    {
        const TlsIdentity identity = CertificateFactory::create();
        QVERIFY(identity.isValid());
        const QSslCertificate ca(identity.caCertPem, QSsl::Pem);
        const QSslCertificate leaf(identity.certPem, QSsl::Pem);
        QVERIFY(ca.isSelfSigned());
        QCOMPARE(ca.subjectInfo(QSslCertificate::CommonName), QStringList{"Murvo Test CA"});
        QVERIFY(!leaf.isSelfSigned());
        QVERIFY(leaf.effectiveDate() < QDateTime::currentDateTimeUtc());
        QVERIFY(leaf.expiryDate() > QDateTime::currentDateTimeUtc().addYears(9));

        // The static verify() below takes its authorities from the process-wide default
        // configuration, so the CA has to be put there. The guard puts the old one back even when
        // a failed check returns early; otherwise later cases would run with this extra CA.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        QSslConfiguration withCa = before;
        withCa.addCaCertificate(ca);
        QSslConfiguration::setDefaultConfiguration(withCa);

        // Name checks for both SAN entries; a certificate for some other host must not pass.
        for (const QString &name : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")})
            QVERIFY2(QSslCertificate::verify({leaf}, name).isEmpty(), qPrintable(name));
        // verify() returns the list of errors, so an empty list means accepted and a non-empty one
        // means refused.
        QVERIFY(!QSslCertificate::verify({leaf}, QStringLiteral("example.org")).isEmpty());
        // Each call makes a new CA: trusting one must not trust another's leaf.
        const QSslCertificate strangerLeaf(CertificateFactory::create().certPem, QSsl::Pem);
        // The first CA is still in the default configuration at this point, so the refusal comes
        // from the stranger's own issuer not being known.
        QVERIFY(!QSslCertificate::verify({strangerLeaf}, QStringLiteral("localhost")).isEmpty());
    }

    void handledAnswerArrivesAndRequestIsRecorded()
    {
        TlsTestServer server;
        QVERIFY(server.isListening());
        QVERIFY(QFile::exists(server.caFile()));
        // Status 201 and the extra header are values a default answer would not have, so finding
        // them at the client shows that the handler's response was sent.
        server.setHandler([](const TestRequest &) {
            TestResponse response = TestResponse::json(201, R"({"id":42})");
            response.headers.append({"X-Request-Id", QByteArray("abc-1")});
            return response;
        });

        // The second '?' belongs to the query and must reach the server untouched.
        const QString target = QStringLiteral("/api/v1/index.php?r=dm/threads/7/messages?limit=50&before=120");
        QNetworkRequest request = requestTo(server, target);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        request.setRawHeader("X-Murvo-Token", "t0ken");
        // Declared after the server and before the reply, so teardown runs reply, manager, server.
        // The manager is the parent of its replies and would delete this one a second time if it
        // went first.
        QNetworkAccessManager manager;
        ReplyPtr reply(manager.post(request, QByteArray(R"({"text":"hi"})")));
        // Waits by running the event loop, which the client needs in order to make any progress.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(statusOf(reply.get()), 201);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(reply->rawHeader("X-Request-Id"), QByteArray("abc-1"));
        // The handler sets no length; {"id":42} is 9 bytes.
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("9"));
        QCOMPARE(reply->readAll(), QByteArray(R"({"id":42})"));

        const QList<TestRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        // Refers into the local list, which therefore has to outlive it; clearing the server's
        // record further down does not touch this copy.
        const TestRequest &received = requests.first();
        QCOMPARE(received.method, QByteArray("POST"));
        QCOMPARE(received.target, target.toLatin1());
        // Header names are looked up in lower case, although the client set this one as
        // X-Murvo-Token.
        QCOMPARE(received.headers.value("x-murvo-token"), QByteArray("t0ken"));
        QCOMPARE(received.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(received.headers.value("host"), server.host().toLatin1());
        QCOMPARE(received.body, QByteArray(R"({"text":"hi"})"));

        server.clearRequests();
        QVERIFY(server.requests().isEmpty());
    }

    void sequentialRequestsShareOneHandshake()
    {
        TlsTestServer server; // default handler: the 404 page
        QNetworkAccessManager manager;

        // A body first, so a wrong Content-Length split would corrupt the second request.
        QNetworkRequest post = requestTo(server, QStringLiteral("/a"));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        ReplyPtr first(manager.post(post, QByteArray("0123456789")));
        // The second request must not start before the first is done: the manager opens further
        // connections for parallel requests, and the single handshake expected below would no
        // longer hold.
        QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 10000);
        ReplyPtr second(manager.get(requestTo(server, QStringLiteral("/b?x=1"))));
        QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 10000);

        // Qt reports a 404 as an error, yet the body that came with it can still be read.
        for (QNetworkReply *reply : {first.get(), second.get()}) {
            QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
            QCOMPARE(statusOf(reply), 404);
            QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
            QVERIFY(reply->readAll().contains("404 Not Found"));
        }
        QCOMPARE(server.handshakes(), 1);
        const QList<TestRequest> requests = server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].body, QByteArray("0123456789"));
        QCOMPARE(requests[1].method, QByteArray("GET"));
        QCOMPARE(requests[1].target, QByteArray("/b?x=1"));
        QVERIFY(requests[1].body.isEmpty());
    }

    // Fills the table for the case of the same name, which runs once per row. The column names
    // must match those given to QFETCH there.
    void unansweredRequestsFail_data()
    {
        QTest::addColumn<TestResponse::Action>("action");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("clientTimeoutMs"); // 0: the client would wait forever
        QTest::addColumn<QNetworkReply::NetworkError>("expected");

        // When the transfer timeout runs out Qt aborts the request itself, hence a cancelled
        // operation and not a closed connection.
        QTest::newRow("silent: client gives up") << TestResponse::Action::Silent << 0 << 400
                                                 << QNetworkReply::OperationCanceledError;
        QTest::newRow("close at once") << TestResponse::Action::Close << 0 << 0
                                       << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("close after a while") << TestResponse::Action::Close << 100 << 0
                                             << QNetworkReply::RemoteHostClosedError;
    }

    void unansweredRequestsFail()
    {
        QFETCH(TestResponse::Action, action);
        QFETCH(int, delayMs);
        QFETCH(int, clientTimeoutMs);
        QFETCH(QNetworkReply::NetworkError, expected);

        TlsTestServer server;
        // Captures the fetched values by reference. They are declared before the server, so they
        // outlive it and the handler.
        server.setHandler([&](const TestRequest &) {
            TestResponse response;
            response.action = action;
            response.delayMs = delayMs;
            return response;
        });
        QNetworkRequest request = requestTo(server, QStringLiteral("/never"));
        request.setTransferTimeout(clientTimeoutMs);
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        // Started before the request is sent, so the measured time can only be longer than the
        // client's timeout period, never shorter because of a late start.
        clock.start();
        ReplyPtr reply(manager.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);

        QCOMPARE(reply->error(), expected);
        // Checks the attribute itself, as statusOf() would hide a missing status behind a 0.
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        QVERIFY(!server.requests().isEmpty()); // Qt may resend after a close: at least one
        // For the 400 ms row the floor is 400 * 9 / 10 = 360 ms, below the 380 ms that a timer 5%
        // early would give.
        if (action == TestResponse::Action::Silent) {
            // The client's timer is a coarse one and may fire up to 5% early.
            QVERIFY(clock.elapsed() >= clientTimeoutMs * 9 / 10);
            QCOMPARE(server.requests().size(), 1); // nothing answered, so nothing retried
        }
    }

    void clientLeavingDuringDelayedAnswerIsHarmless()
    {
        TlsTestServer server;
        // Being constexpr, it can be read in the handler below without a capture.
        constexpr int delayMs = 800; // ample time to abort before it comes due, even on a loaded machine
        server.setHandler([](const TestRequest &request) {
            TestResponse response = TestResponse::json(200, "{}");
            if (request.target == "/slow" || request.target == "/witness")
                response.delayMs = delayMs;
            return response;
        });
        QNetworkAccessManager manager;

        ReplyPtr abandoned(manager.get(requestTo(server, QStringLiteral("/slow"))));
        // The abort has to come after the server has recorded the request; earlier, there would be
        // no delayed answer pending.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        abandoned->abort();
        // Makes sure the server has noticed the client leaving while the answer is still being
        // held back.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 5000);
        // Received later and held back as long, the witness is answered only after the gone
        // client's answer has come due.
        ReplyPtr witness(manager.get(requestTo(server, QStringLiteral("/witness"))));
        QTRY_VERIFY_WITH_TIMEOUT(witness->isFinished(), 10000);
        QCOMPARE(witness->error(), QNetworkReply::NoError);
        // The abandoned request stays on record, so it counts along with the witness.
        QCOMPARE(server.requests().size(), 2);

        ReplyPtr next(manager.get(requestTo(server, QStringLiteral("/fast"))));
        QTRY_VERIFY_WITH_TIMEOUT(next->isFinished(), 10000);
        QCOMPARE(next->error(), QNetworkReply::NoError);
        QCOMPARE(next->readAll(), QByteArray("{}"));
    }

    void delayedAnswerWaitsAndKeepsOrder()
    {
        TlsTestServer server;
        constexpr int delayMs = 250;
        server.setHandler([](const TestRequest &request) {
            // Echoes the target as the body and passes no headers, which is why no Content-Type is
            // expected below.
            TestResponse response = TestResponse::raw(200, {}, request.target);
            response.delayMs = delayMs;
            return response;
        });
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        ReplyPtr reply(manager.get(requestTo(server, QStringLiteral("/late"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QVERIFY(clock.elapsed() >= delayMs);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!reply->hasRawHeader("Content-Type"));
        QCOMPARE(reply->readAll(), QByteArray("/late"));
    }

    void destroyingTheServerDropsItsConnections()
    {
        // Held by pointer so that the server can be destroyed in mid-test while the client lives
        // on.
        auto server = std::make_unique<TlsTestServer>();
        server->setHandler([](const TestRequest &) {
            TestResponse response;
            response.action = TestResponse::Action::Silent;
            return response;
        });
        QNetworkRequest request = requestTo(*server, QStringLiteral("/hang"));
        request.setTransferTimeout(30000); // far beyond the wait below: only the close can end it
        QNetworkAccessManager manager;
        ReplyPtr reply(manager.get(request));
        // Destroying the server before the request is recorded could cut off the connection during
        // its setup, which is a different failure from the one tested.
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 1, 10000);

        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        // Qt may retry on a fresh connection after the close, and then finds the port shut.
        QVERIFY2(reply->error() == QNetworkReply::RemoteHostClosedError
                     || reply->error() == QNetworkReply::ConnectionRefusedError,
                 qPrintable(reply->errorString()));
    }

    void clientWithoutTheCaRejectsTheServer()
    {
        TlsTestServer server;
        server.setHandler([](const TestRequest &) { return TestResponse::json(200, "{}"); });
        QNetworkAccessManager manager;
        ReplyPtr reply(manager.get(requestTo(server, QStringLiteral("/"), /*trustCa=*/false)));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);

        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        // The client breaks off on the unknown issuer before the handshake is complete, so the
        // server counts none and no request is ever sent.
        QCOMPARE(server.handshakes(), 0);
        QVERIFY(server.requests().isEmpty());
    }
};

// Runs on a QCoreApplication: the network classes need an event loop but no display.
QTEST_GUILESS_MAIN(TestTlsTestServer)
#include "test_tls_test_server.moc"
