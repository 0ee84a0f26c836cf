// The local service killed without warning and started again on the same data folder: what
// was committed to the message, friend and server tables is all still there.

#include <QCborArray>
#include <QCborMap>
#include <QTest>

#include "local_service.h"
#include "service_calls.h"

namespace {

// Collects one field from a list of records as text, in list order. Going through QVariant lets
// numbers and strings both come out as strings; a record without the key adds an empty string, so
// the result keeps one entry per record.
QStringList fieldOf(const QCborArray &records, const QString &key)
{
    QStringList values;
    for (const QCborValue &record : records)
        values.append(record.toMap().value(key).toVariant().toString());
    return values;
}

} // namespace

class TestServiceRestart : public QObject
{
    Q_OBJECT

private slots:
    void killedAndRestartedLosesNothing()
    {
        LocalService service;
        QVERIFY(service.start());
        // The call helpers take a token and a route but no address, so they have to be pointed at
        // the service before the first registration, and again after the restart.
        useLocalService(service);
        const QByteArray anna = registerUser(QStringLiteral("anna"));
        const QByteArray bruno = registerUser(QStringLiteral("bruno"));
        QVERIFY(!anna.isEmpty() && !bruno.isEmpty());

        const Settled opened = sendAs(anna, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("bruno")));
        QVERIFY2(opened.answer, qPrintable(opened.failure));
        const QString thread = QStringLiteral("dm/threads/%1/messages").arg(opened.answer->value(QStringLiteral("thread_id")).toInteger());
        for (const char *text : {"uno", "due", "tre"})
            QVERIFY(sendAs(anna, thread, requestBody(QStringLiteral("body"), QString::fromLatin1(text))).answer);
        // Two requests crossing each other take the place of an accept: once bruno asks anna back
        // they are friends, which the snapshot checks through bruno's friend list.
        QVERIFY(sendAs(anna, QStringLiteral("friends/requests"), requestBody(QStringLiteral("username"), QStringLiteral("bruno"))).answer);
        QVERIFY(sendAs(bruno, QStringLiteral("friends/requests"), requestBody(QStringLiteral("username"), QStringLiteral("anna"))).answer);

        const Settled created = sendAs(anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Duraturo")));
        QVERIFY2(created.answer, qPrintable(created.failure));
        const qint64 server = created.answer->value(QStringLiteral("server_id")).toInteger();
        const Settled channel = sendAs(anna, QStringLiteral("servers/%1/channels").arg(server),
                                       QCborMap{{QStringLiteral("name"), QStringLiteral("resta")}, {QStringLiteral("type"), QStringLiteral("text")}});
        QVERIFY2(channel.answer, qPrintable(channel.failure));
        const QString channelMessages = QStringLiteral("channels/%1/messages").arg(channel.answer->value(QStringLiteral("channel_id")).toInteger());
        QVERIFY(sendAs(anna, channelMessages, requestBody(QStringLiteral("body"), QStringLiteral("ancora qui"))).answer);

        // Reads everything back through the service as six joined strings, one per list, so a
        // single QStringList comparison covers the lot. It captures the tokens and ids from before
        // the kill, so the second run also needs those to remain valid.
        const auto snapshot = [&] {
            return QStringList{fieldOf(arrayOf(readAs(bruno, thread), QStringLiteral("messages")), QStringLiteral("body")).join(u','),
                               fieldOf(arrayOf(readAs(bruno, QStringLiteral("friends")), QStringLiteral("friends")), QStringLiteral("username")).join(u','),
                               fieldOf(arrayOf(readAs(anna, QStringLiteral("servers")), QStringLiteral("servers")), QStringLiteral("name")).join(u','),
                               fieldOf(arrayOf(readAs(anna, QStringLiteral("servers/%1").arg(server)), QStringLiteral("channels")), QStringLiteral("name")).join(u','),
                               fieldOf(arrayOf(readAs(anna, QStringLiteral("servers/%1/members").arg(server)), QStringLiteral("members")), QStringLiteral("roles")).join(u','),
                               fieldOf(arrayOf(readAs(anna, channelMessages), QStringLiteral("messages")), QStringLiteral("body")).join(u',')};
        };
        const QStringList before = snapshot();
        // Pinning the exact contents first matters: if the reads gave empty lists both times,
        // comparing the two snapshots alone would still pass. "generale" and "Admin" were not made
        // here; they come with a new server.
        QCOMPARE(before, (QStringList{"uno,due,tre", "anna", "Duraturo", "generale,resta", "Admin", "ancora qui"}));

        // SIGKILL, as a crash would: only what was committed may count.
        service.kill();
        QVERIFY(service.start());
        useLocalService(service);
        QCOMPARE(snapshot(), before);
    }
};

QTEST_MAIN(TestServiceRestart)
#include "test_service_restart.moc"
