// The local service against clients that do not play by the rules, over raw TLS connections
// where no HTTP client would send such a thing: header blocks and bodies past the limits,
// connections that stall, a flood of sign-ins, and text that is not valid UTF-16.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "local_service.h"
#include "raw_request.h"
#include "service_calls.h"

namespace {

// The service below gives up on a stalled client after this long; the tests wait several
// times longer before calling a connection stuck. It must leave room for an honest client's
// TLS handshake and a 1 MiB upload on a busy machine under the sanitizers, where a second was
// seen not to be enough.
constexpr int stallTimeoutMs = 3000;
constexpr int closeLimitMs = 15000;

// Header lines of 1000 bytes each, enough of them to bring the whole block to about `bytes`.
QByteArrayList padding(qsizetype bytes)
{
    QByteArrayList lines;
    for (qsizetype total = 0; total < bytes; total += 1000)
        lines.append("X-Padding-" + QByteArray::number(lines.size()) + ": " + QByteArray(986, 'p'));
    return lines;
}

QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QByteArray wrongLogin(const QString &email)
{
    return compactJson({{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("not the password")}});
}

} // namespace

class TestServiceHostileClients : public QObject
{
    Q_OBJECT

private:
    LocalService m_service{{QStringLiteral("--stall-timeout-ms"), QString::number(stallTimeoutMs)}};
    QByteArray m_token; // ugo's
    qint64 m_thread = 0; // ugo and vera

    // auth/me over a connection of its own, in milliseconds, or -1 when it was not answered 200.
    double timedMe(RawConnection &connection)
    {
        QElapsedTimer timer;
        timer.start();
        if (!connection.send(httpRequest("GET", QStringLiteral("auth/me"), {}, m_token)))
            return -1;
        const RawReply reply = connection.next();
        return reply.status == 200 ? timer.nsecsElapsed() / 1e6 : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_token = registerUser(QStringLiteral("ugo"));
        QVERIFY(!m_token.isEmpty());
        QVERIFY(!registerUser(QStringLiteral("vera")).isEmpty());
        const RawReply opened = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("dm/open")),
                                    compactJson({{QStringLiteral("username"), QStringLiteral("vera")}}), m_token);
        QCOMPARE(opened.status, 200);
        m_thread = opened.json.value(QStringLiteral("thread_id")).toInteger();
        QVERIFY(m_thread > 0);
    }

    // A header block past the limit is refused and ends the connection: a body announced by
    // the dropped headers must never be read as a request of its own.
    void oversizeHeaderBlocks_data()
    {
        QTest::addColumn<qsizetype>("headerBytes");
        QTest::addColumn<bool>("refused");

        QTest::newRow("12 KiB, served") << qsizetype(12 * 1024) << false;
        QTest::newRow("17 KiB, refused") << qsizetype(17 * 1024) << true;
        QTest::newRow("100 KiB, refused") << qsizetype(100 * 1024) << true;
        QTest::newRow("1 MiB, refused") << qsizetype(1024 * 1024) << true;
    }

    void oversizeHeaderBlocks()
    {
        QFETCH(qsizetype, headerBytes);
        QFETCH(bool, refused);

        // The body is a signed-in request of its own: answered, it would be a second 200.
        const QByteArray smuggled = httpRequest("GET", QStringLiteral("auth/me"), {}, m_token);
        QByteArrayList headers = padding(headerBytes);
        headers.append("Content-Type: application/json");
        headers.append("Content-Length: " + QByteArray::number(smuggled.size()));
        RawConnection connection;
        QVERIFY(connection.open());
        connection.send(httpRequest("POST", QStringLiteral("auth/login"), smuggled, {}, headers));

        if (!refused) {
            // Read as a body it is no JSON; the next request is answered as the next answer.
            QCOMPARE(connection.next().status, 400);
            QVERIFY(connection.send(httpRequest("GET", QStringLiteral("auth/me"))));
            QCOMPARE(connection.next().status, 401);
            return;
        }
        const RawReply first = connection.next();
        QCOMPARE(first.status, 431);
        QVERIFY2(!first.errorMessage().isEmpty(), first.body.constData());
        QVERIFY2(connection.waitForClosed(closeLimitMs), "the connection stays open");
        QVERIFY2(connection.received().isEmpty(), connection.received().left(200).constData());
    }

    // A body over 1 MiB is refused from what the header says, before any of it is sent; a
    // chunked one as soon as its chunks pass the limit. Either way the connection ends.
    void oversizeBodies_data()
    {
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");

        const QByteArray login = wrongLogin(QStringLiteral("ugo@example.com"));
        const QByteArrayList chunked{"Content-Type: application/json", "Transfer-Encoding: chunked"};
        QByteArray overLimit;
        for (int sent = 0; sent <= 1024 * 1024; sent += 64 * 1024)
            overLimit += chunk(QByteArray(64 * 1024, ' '));

        QTest::newRow("Content-Length 1 MiB + 1, nothing sent")
            << QByteArrayList{"Content-Type: application/json", "Content-Length: 1048577"} << QByteArray() << 413 << true;
        QTest::newRow("Content-Length 20 MiB, nothing sent")
            << QByteArrayList{"Content-Type: application/json", "Content-Length: 20971520"} << QByteArray() << 413 << true;
        QTest::newRow("chunked, past 1 MiB, never ended") << chunked << (chunk(login) + overLimit) << 413 << true;
        QTest::newRow("chunked, small") << chunked << (chunk(login) + chunk(" ") + "0\r\n\r\n") << 401 << false;
    }

    void oversizeBodies()
    {
        QFETCH(QByteArrayList, headers);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, closes);

        RawConnection connection;
        QVERIFY(connection.open());
        QVERIFY(connection.send(httpRequest("POST", QStringLiteral("auth/login"), {}, {}, headers)));
        connection.send(body);
        const RawReply reply = connection.next();
        QCOMPARE(reply.status, status);
        QVERIFY2(!reply.errorMessage().isEmpty(), reply.body.constData());
        if (closes)
            QVERIFY2(connection.waitForClosed(closeLimitMs), "the connection stays open");
        else
            QVERIFY(connection.isOpen());
    }

    // A client that stops halfway, or dribbles a byte now and then, is cut off; everyone else
    // is answered meanwhile.
    void stalledClients_data()
    {
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("dribble"); // one byte of it at a time, cyclically

        const QByteArray head = "GET /api/v1/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        const QByteArray post = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"email\":";
        QTest::newRow("no TLS handshake") << false << QByteArray() << QByteArray();
        QTest::newRow("nothing after the handshake") << true << QByteArray() << QByteArray();
        QTest::newRow("header never ends") << true << head << QByteArray();
        QTest::newRow("header dribbled") << true << head << QByteArray("X-Slow: abcdefghij\r\n");
        QTest::newRow("body never ends") << true << post << QByteArray();
        QTest::newRow("body dribbled") << true << post << QByteArray("          ");
    }

    void stalledClients()
    {
        QFETCH(bool, handshake);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, dribble);

        RawConnection stalled;
        QVERIFY(stalled.open(handshake));
        if (!start.isEmpty())
            QVERIFY(stalled.send(start));

        RawConnection other;
        QVERIFY(other.open());
        QVERIFY(timedMe(other) >= 0);

        QElapsedTimer waited;
        waited.start();
        qsizetype next = 0;
        while (!stalled.waitForClosed(100) && waited.elapsed() < closeLimitMs) {
            if (!dribble.isEmpty())
                stalled.send(dribble.mid(next++ % dribble.size(), 1));
        }
        QVERIFY2(!stalled.isOpen(), "the stalled connection is still open");
        // Nothing was ever complete, so nothing was answered but a refusal.
        const QByteArray answered = stalled.received();
        QVERIFY2(answered.isEmpty() || !answered.startsWith("HTTP/1.1 2"), answered.constData());
        QVERIFY(timedMe(other) >= 0);
    }

    // Password hashing is slow on purpose. While two dozen wrong-password logins are being
    // checked, a signed-in request must be answered about as fast as on a quiet service.
    void loginFloodLeavesOthersServed()
    {
        RawConnection me;
        QVERIFY(me.open());
        QList<double> quiet;
        for (int i = 0; i < 30; ++i) {
            quiet.append(timedMe(me));
            QVERIFY(quiet.last() >= 0);
            QTest::qWait(10);
        }

        // Each login goes out as soon as its connection is up: a connection that stays silent
        // after its handshake is cut off at the stall limit.
        constexpr int logins = 24;
        std::vector<std::unique_ptr<RawConnection>> flood;
        for (int i = 0; i < logins; ++i) {
            flood.push_back(std::make_unique<RawConnection>());
            QVERIFY(flood.back()->open());
            QVERIFY(flood.back()->send(httpRequest("POST", QStringLiteral("auth/login"), wrongLogin(QStringLiteral("ugo@example.com")))));
        }

        QList<double> busy;
        QList<int> statuses;
        QElapsedTimer flooding;
        flooding.start();
        while (statuses.size() < logins && flooding.elapsed() < 120000) {
            busy.append(timedMe(me));
            QVERIFY(busy.last() >= 0);
            QTest::qWait(10);
            for (const auto &connection : flood) {
                if (const std::optional<RawReply> reply = connection->take())
                    statuses.append(reply->status);
            }
        }
        QCOMPARE(statuses.size(), logins);
        QCOMPARE(statuses.count(401), logins);
        // Only samples sent while logins were waiting count; several must have been.
        QVERIFY2(busy.size() >= 3, qPrintable(QStringLiteral("%1 answers during the flood").arg(busy.size())));
        const double quietMs = median(quiet);
        const double busyMs = median(busy);
        QVERIFY2(busyMs <= 10 * quietMs,
                 qPrintable(QStringLiteral("auth/me: %1 ms during the flood, %2 ms quiet").arg(busyMs).arg(quietMs)));
    }

    // Password checks beyond the queue's bound are refused at once, and the queue drains.
    void passwordQueueIsBounded()
    {
        LocalService busy({QStringLiteral("--password-queue"), QStringLiteral("2")});
        QVERIFY(busy.start());
        useLocalService(busy);
        const auto restore = qScopeGuard([&] { useLocalService(m_service); });
        QVERIFY(!registerUser(QStringLiteral("zeno")).isEmpty());

        std::vector<std::unique_ptr<RawConnection>> flood;
        for (int i = 0; i < 8; ++i) {
            flood.push_back(std::make_unique<RawConnection>());
            QVERIFY(flood.back()->open());
        }
        for (const auto &connection : flood)
            QVERIFY(connection->send(httpRequest("POST", QStringLiteral("auth/login"), wrongLogin(QStringLiteral("zeno@example.com")))));
        int refused = 0;
        for (const auto &connection : flood) {
            const RawReply reply = connection->next();
            QVERIFY2(reply.status == 401 || reply.status == 503, reply.head.constData());
            QVERIFY2(!reply.errorMessage().isEmpty(), reply.body.constData());
            refused += reply.status == 503;
        }
        QVERIFY2(refused > 0 && refused < 8, qPrintable(QStringLiteral("%1 of 8 refused").arg(refused)));

        const RawReply after = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("auth/login")),
                                   wrongLogin(QStringLiteral("zeno@example.com")));
        QCOMPARE(after.status, 401);
    }

    // A lone surrogate escape cannot be stored as it was sent; whatever the answer says was
    // stored is what is read back.
    void loneSurrogates_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stored");

        QTest::newRow("high, then letters") << QByteArray(R"({"body":"A\ud800BC\udc00DE"})") << 400 << QString();
        QTest::newRow("high at the end") << QByteArray(R"({"body":"A\ud800"})") << 400 << QString();
        QTest::newRow("low alone") << QByteArray(R"({"body":"\udc00A"})") << 400 << QString();
        QTest::newRow("pair reversed") << QByteArray(R"({"body":"\udc00\ud800"})") << 400 << QString();
        QTest::newRow("high, then an escaped letter") << QByteArray(R"({"body":"\ud800\u0041"})") << 400 << QString();
        QTest::newRow("a pair, escaped") << QByteArray(R"({"body":"ok \ud83d\ude00"})") << 201 << QStringLiteral("ok \U0001F600");
    }

    void loneSurrogates()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, stored);

        const QString route = QStringLiteral("dm/threads/%1/messages").arg(m_thread);
        const auto lastMessage = [&] {
            const RawReply read = raw("GET", serviceAddress(AddressForm::Path, route + QStringLiteral("?limit=1")), {}, m_token);
            return read.json.value(QStringLiteral("messages")).toArray().at(0).toObject();
        };
        const QJsonObject before = lastMessage();

        const RawReply sent = raw("POST", serviceAddress(AddressForm::Path, route), body, m_token);
        QCOMPARE(sent.status, status);
        const QJsonObject after = lastMessage();
        if (status != 201) {
            QVERIFY2(!sent.errorMessage().isEmpty(), sent.body.constData());
            QCOMPARE(after, before);
            return;
        }
        const QJsonObject answered = sent.json.value(QStringLiteral("message")).toObject();
        QCOMPARE(answered.value(QStringLiteral("body")).toString(), stored);
        QCOMPARE(after, answered);
    }

    // Not only message bodies: any text a request carries.
    void loneSurrogatesInOtherText()
    {
        const RawReply server = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("servers")),
                                    QByteArray(R"({"name":"Sala \ud800X"})"), m_token);
        QCOMPARE(server.status, 400);
        QVERIFY2(!server.errorMessage().isEmpty(), server.body.constData());
    }
};

QTEST_MAIN(TestServiceHostileClients)
#include "test_service_hostile_clients.moc"
