// The service's steady poster for soak runs: a numbered line at a steady pace into a channel and
// a thread that are made only after the start, from the user named, and the options it takes.

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QThread>

#include <variant>

#include "db/database.h"
#include "local_service.h"
#include "service_calls.h"
#include "service_options.h"

class TestServiceSteadyPoster : public QObject
{
    Q_OBJECT

private:
    // A fresh database: the first thread and the first channel made get id 1.
    LocalService m_service{{QStringLiteral("--post-every-ms"), QStringLiteral("40"), QStringLiteral("--post-as"),
                            QStringLiteral("bruno"), QStringLiteral("--post-channel"), QStringLiteral("1"),
                            QStringLiteral("--post-thread"), QStringLiteral("1")}};
    QByteArray m_bruno;

    int linesInChannel()
    {
        return int(arrayOf(readAs(m_bruno, QStringLiteral("channels/1/messages?limit=50")), QStringLiteral("messages")).size());
    }

    // The bodies of a page, oldest first, after checking that bruno wrote each.
    static QStringList bodiesByBruno(const QCborArray &messages)
    {
        QStringList bodies;
        for (const QCborValue &message : messages) {
            if (message.toMap().value(QStringLiteral("username")).toString() != QLatin1String("bruno"))
                return {QStringLiteral("written by someone else")};
            bodies.append(message.toMap().value(QStringLiteral("body")).toString());
        }
        return bodies;
    }

    // Consecutive numbers, one line each: no line lost, none twice, in order.
    static bool numberedInOrder(const QStringList &bodies)
    {
        for (qsizetype i = 1; i < bodies.size(); ++i) {
            const int before = bodies.at(i - 1).section(u' ', 1).toInt();
            if (!bodies.at(i).startsWith(QLatin1String("Messaggio ")) || bodies.at(i).section(u' ', 1).toInt() != before + 1)
                return false;
        }
        return !bodies.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
    }

    // Before anybody or anything it names exists the service serves as usual; once bruno, the
    // thread and the channel are there, the lines come into both.
    void postsOnceThePlacesExist()
    {
        const QByteArray anna = registerUser(QStringLiteral("anna"));
        QVERIFY(!anna.isEmpty());
        QTest::qWait(200); // ticks with no bruno yet
        m_bruno = registerUser(QStringLiteral("bruno"));
        const QByteArray &bruno = m_bruno;
        QVERIFY(!bruno.isEmpty());
        const Settled opened = sendAs(anna, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("bruno")));
        QVERIFY2(opened.answer, qPrintable(opened.failure));
        QCOMPARE(opened.answer->value(QStringLiteral("thread_id")).toInteger(), 1);
        QTest::qWait(200); // ticks with the thread but no channel
        const Settled server = sendAs(bruno, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Prova")));
        QVERIFY2(server.answer, qPrintable(server.failure));
        const QCborArray channels = arrayOf(readAs(bruno, QStringLiteral("servers/%1").arg(server.answer->value(QStringLiteral("server_id")).toInteger())),
                                            QStringLiteral("channels"));
        QCOMPARE(channels.at(0).toMap().value(QStringLiteral("id")).toInteger(), 1);

        QStringList inThread, inChannel;
        QTRY_VERIFY_WITH_TIMEOUT((inChannel = bodiesByBruno(arrayOf(readAs(bruno, QStringLiteral("channels/1/messages")), QStringLiteral("messages")))).size() >= 3, 10000);
        inThread = bodiesByBruno(arrayOf(readAs(anna, QStringLiteral("dm/threads/1/messages")), QStringLiteral("messages")));
        QVERIFY2(numberedInOrder(inChannel), qPrintable(inChannel.join(u',')));
        QVERIFY2(numberedInOrder(inThread), qPrintable(inThread.join(u',')));
        // The thread had lines before the channel existed; both take the same line of a tick.
        QVERIFY(inThread.size() > inChannel.size());
        QCOMPARE(inThread.constLast().section(u' ', 1).toInt() >= inChannel.constLast().section(u' ', 1).toInt(), true);
    }

    // Another connection that keeps the database locked longer than the service waits for it
    // (a benchmark seeding it) costs the lines of that time; the service stays up and posts on.
    void lockedDatabaseCostsLinesNotTheService()
    {
        QVERIFY(!m_bruno.isEmpty());
        {
            Database other(m_service.dataDir() + QStringLiteral("/service/murvo.sqlite"));
            other.write([] { QThread::msleep(6000); });
        }
        const int before = linesInChannel();
        QVERIFY(m_service.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(linesInChannel() > before, 5000);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("all of them") << QStringList{"--post-every-ms", "200", "--post-as", "bruno", "--post-channel", "3", "--post-thread", "4"} << QString();
        QTest::newRow("no author") << QStringList{"--post-every-ms", "200", "--post-thread", "4"} << QStringLiteral("--post-every-ms wants --post-as");
        QTest::newRow("too fast") << QStringList{"--post-every-ms", "5", "--post-as", "bruno"}
                                  << QStringLiteral("--post-every-ms wants milliseconds between 10 and 86400000");
        QTest::newRow("not an id") << QStringList{"--post-every-ms", "200", "--post-as", "bruno", "--post-channel", "0"}
                                   << QStringLiteral("--post-channel wants a channel id");
        QTest::newRow("beyond loopback") << QStringList{"--listen", "0.0.0.0:0", "--post-every-ms", "200", "--post-as", "bruno"}
                                         << QStringLiteral("--post-every-ms serves only on a loopback address");
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        const auto parsed = ServiceOptions::parse(QStringList{QStringLiteral("murvo-service")} + arguments);
        if (refusal.isEmpty()) {
            QVERIFY(std::holds_alternative<ServiceOptions>(parsed));
            const ServiceOptions &options = std::get<ServiceOptions>(parsed);
            QCOMPARE(options.postEveryMs, 200);
            QCOMPARE(options.postAs, QStringLiteral("bruno"));
            QCOMPARE(options.postChannel, 3);
            QCOMPARE(options.postThread, 4);
        } else {
            QVERIFY(std::holds_alternative<ServiceOptions::Usage>(parsed));
            QCOMPARE(std::get<ServiceOptions::Usage>(parsed).text, refusal);
        }
    }
};

QTEST_MAIN(TestServiceSteadyPoster)
#include "test_service_core_steady_poster.moc"
