// The local service's direct-message routes over real HTTPS with peer verification: the
// conversations the app has through its client library, paging in both address forms, and
// every refusal a caller without the right to a thread or message must meet.

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "raw_request.h"
#include "service_calls.h"
#include "service_users.h"

namespace {

// Runs the direct-message routes as seven named users and checks what they are shown or refused.
// The setup opens the shared threads and sends the first messages, and its ids are read by the
// slots after it. Conversations go through the client helpers; the tables and status checks use
// raw requests. The conversation slot has to come first, since it counts on a pair thread holding
// nothing but anna's one message. Later slots that leave or block make threads of their own, so
// the shared ones stay usable.
QString messagesRoute(qint64 threadId)
{
    return QStringLiteral("dm/threads/%1/messages").arg(threadId);
}

// The thread with this id in a threads answer, or an empty map.
QCborMap threadIn(const Settled &threads, qint64 id)
{
    for (const QCborValue &thread : arrayOf(threads, QStringLiteral("threads"))) {
        if (thread.toMap().value(QStringLiteral("id")).toInteger() == id)
            return thread.toMap();
    }
    // Besides lookups, callers use isEmpty() on this result to show that a thread is hidden from
    // someone; reading a key from the empty map gives defaults.
    return {};
}

// Keeps the order of the answer, which the group check relies on: it expects anna before fabio.
// The caller is not among the peers, and an empty map gives an empty list.
QStringList peerNames(const QCborMap &thread)
{
    QStringList names;
    for (const QCborValue &peer : thread.value(QStringLiteral("peers")).toArray())
        names.append(peer.toMap().value(QStringLiteral("username")).toString());
    return names;
}

} // namespace

// The shared threads are kept apart by use: m_paged must hold just its 120 messages, because the
// paging rows work with positions in m_pagedIds, and table rows that are expected to succeed write
// to m_scratch. The rows on m_pair are expected to be refused, so anna's message survives them for
// the check after each row.
class TestServiceDirectMessages : public QObject
{
    Q_OBJECT

private:
    ServiceUsers m_users;
    qint64 m_pair = 0;         // anna and bruno
    qint64 m_group = 0;        // anna, bruno, carla
    qint64 m_scratch = 0;      // anna and carla: the refusal rows that succeed write here
    qint64 m_annaMessage = 0;  // anna's, in m_pair
    QList<qint64> m_pagedIds;  // the 120 messages of carla and dario, in the order sent
    qint64 m_paged = 0;

    QByteArray token(const QString &name) const { return m_users.token(name); }

    // Gives 0 and logs the reason when the service refuses, because a QVERIFY cannot return a
    // value from here. Callers compare the result with 0 or with a thread id they know. Opening
    // twice gives the same id, so this also serves to reopen a thread.
    qint64 open(const QString &caller, const QString &username)
    {
        const Settled opened = sendAs(token(caller), QStringLiteral("dm/open"),
                                      requestBody(QStringLiteral("username"), username));
        if (!opened.answer)
            qWarning("dm/open failed: %s", qPrintable(opened.failure));
        return opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
    }

    // Hands back the whole result, so tests can read the refusal text; postedId() is for those
    // that only need to know the message arrived.
    Settled post(const QString &caller, qint64 threadId, const QString &text)
    {
        return sendAs(token(caller), messagesRoute(threadId), requestBody(QStringLiteral("body"), text));
    }

    qint64 postedId(const QString &caller, qint64 threadId, const QString &text)
    {
        const Settled sent = post(caller, threadId, text);
        return sent.answer ? sent.answer->value(QStringLiteral("message")).toMap()
                                 .value(QStringLiteral("id")).toInteger()
                           : 0;
    }

private slots:
    void initTestCase()
    {
        // elena is in none of the threads below; fabio never makes a signed-in request.
        QVERIFY(m_users.start({"anna", "bruno", "carla", "dario", "elena", "fabio", "gino"}));
        m_pair = open(QStringLiteral("anna"), QStringLiteral("bruno"));
        m_scratch = open(QStringLiteral("anna"), QStringLiteral("carla"));
        QCborMap group;
        group.insert(QStringLiteral("name"), QStringLiteral("Trio"));
        // The caller is left out of the list: the service adds her, and the two others are the
        // required minimum.
        group.insert(QStringLiteral("usernames"),
                     QCborArray{QStringLiteral("bruno"), QStringLiteral("carla")});
        const Settled created = sendAs(token(QStringLiteral("anna")), QStringLiteral("dm/groups"), group);
        QVERIFY2(created.answer, qPrintable(created.failure));
        m_group = created.answer->value(QStringLiteral("thread_id")).toInteger();
        // The only message in m_pair when the slots begin, and the target of the delete attempts
        // in refusals_data().
        m_annaMessage = postedId(QStringLiteral("anna"), m_pair, QStringLiteral("da anna"));
        QVERIFY(m_pair > 0 && m_scratch > 0 && m_group > 0 && m_annaMessage > 0);

        // 120 messages make two full pages of 50 and a short one of 20, so the paging rows can
        // reach a full, a short and an empty page.
        m_paged = open(QStringLiteral("carla"), QStringLiteral("dario"));
        for (int i = 0; i < 120; ++i) {
            const QString author = i % 2 ? QStringLiteral("dario") : QStringLiteral("carla");
            // The body names the position: the id at position 70 belongs to the text n70, which
            // paging() uses to check that texts and ids travel together.
            m_pagedIds.append(postedId(author, m_paged, QStringLiteral("n%1").arg(i)));
            QVERIFY(m_pagedIds.last() > 0);
        }
    }

    void aConversationThroughTheClient()
    {
        const QByteArray anna = token(QStringLiteral("anna"));
        const QByteArray bruno = token(QStringLiteral("bruno"));
        // Opening again, from either side, finds the same thread.
        QCOMPARE(open(QStringLiteral("anna"), QStringLiteral("bruno")), m_pair);
        QCOMPARE(open(QStringLiteral("bruno"), QStringLiteral("anna")), m_pair);

        const Settled sent = post(QStringLiteral("bruno"), m_pair, QStringLiteral("  ciao anna \n"));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
        const QCborMap message = sent.answer->value(QStringLiteral("message")).toMap();
        QCOMPARE(message.value(QStringLiteral("body")).toString(), QStringLiteral("ciao anna"));
        QCOMPARE(message.value(QStringLiteral("username")).toString(), QStringLiteral("bruno"));
        QVERIFY(message.value(QStringLiteral("id")).toInteger() > m_annaMessage);
        // A UTC time sent without its zone mark would be read as local time and, one hour off UTC,
        // miss by 3600 seconds, far beyond the 60 allowed for a slow run.
        const QDateTime when = QDateTime::fromString(
            message.value(QStringLiteral("created_at")).toString(), Qt::ISODate);
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        const Settled page = readAs(anna, messagesRoute(m_pair) + QStringLiteral("?limit=50"));
        QVERIFY2(page.answer, qPrintable(page.failure));
        const QCborArray messages = arrayOf(page, QStringLiteral("messages"));
        // anna's message from the setup and bruno's reply, oldest first. The comparison of whole
        // maps below also demands that sending and reading describe a message with the same fields
        // and values.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toMap().value(QStringLiteral("body")).toString(), QStringLiteral("da anna"));
        QCOMPARE(messages.at(1).toMap(), message);

        // Both see the thread first, labelled by the other and previewing the newest message.
        const Settled annasThreads = readAs(anna, QStringLiteral("dm/threads"));
        QVERIFY2(annasThreads.answer, qPrintable(annasThreads.failure));
        const QCborMap first = arrayOf(annasThreads, QStringLiteral("threads")).at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("id")).toInteger(), m_pair);
        QCOMPARE(first.value(QStringLiteral("is_group")).toInteger(), 0);
        QCOMPARE(first.value(QStringLiteral("preview")).toString(), QStringLiteral("ciao anna"));
        QCOMPARE(peerNames(first), QStringList{QStringLiteral("bruno")});
        const QCborMap peer = first.value(QStringLiteral("peers")).toArray().at(0).toMap();
        // bruno counts as online because he has just sent a message with his token.
        QCOMPARE(peer.value(QStringLiteral("online")).toInteger(), 1);
        QVERIFY(peer.value(QStringLiteral("id")).isInteger());
        const QCborMap brunosView = threadIn(readAs(bruno, QStringLiteral("dm/threads")), m_pair);
        QCOMPARE(peerNames(brunosView), QStringList{QStringLiteral("anna")});

        // Activity elsewhere moves that thread to the top.
        QVERIFY(postedId(QStringLiteral("anna"), m_group, QStringLiteral("al gruppo")) > 0);
        const QCborArray reordered = arrayOf(readAs(anna, QStringLiteral("dm/threads")), QStringLiteral("threads"));
        QCOMPARE(reordered.at(0).toMap().value(QStringLiteral("id")).toInteger(), m_group);
        QCOMPARE(reordered.at(1).toMap().value(QStringLiteral("id")).toInteger(), m_pair);

        // Deleting one's own message removes it from the thread and from the preview.
        QCborMap deletion;
        deletion.insert(QStringLiteral("thread_id"), m_pair);
        // The id is passed on as the CBOR value received, with no conversion in between. The same
        // map is sent twice: the first deletes, the second must find nothing.
        deletion.insert(QStringLiteral("message_id"), message.value(QStringLiteral("id")));
        const Settled deleted = sendAs(bruno, QStringLiteral("dm/messages/delete"), deletion);
        QVERIFY2(deleted.answer, qPrintable(deleted.failure));
        const QCborArray remaining = arrayOf(readAs(bruno, messagesRoute(m_pair)), QStringLiteral("messages"));
        QCOMPARE(remaining.size(), 1);
        QCOMPARE(remaining.at(0).toMap().value(QStringLiteral("id")).toInteger(), m_annaMessage);
        // The preview has to fall back to the message before the deleted one, and for anna too,
        // who deleted nothing.
        QCOMPARE(threadIn(readAs(anna, QStringLiteral("dm/threads")), m_pair).value(QStringLiteral("preview")).toString(),
                 QStringLiteral("da anna"));
        // ... and only once.
        QCOMPARE(sendAs(bruno, QStringLiteral("dm/messages/delete"), deletion).failure,
                 QStringLiteral("Messaggio non trovato."));
    }

    // Rows give positions, not ids, because the service assigns the ids. Positions run from 0 to
    // 119, so the newest 50 begin at 120 - 50 = 70.
    void paging_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("first"); // index into m_pagedIds of the page's oldest message
        QTest::addColumn<int>("count");

        // Turns a position into a cursor. before is exclusive: before(70) ends the page at
        // position 69 and, with 50 messages, starts it at 20.
        const auto before = [this](int index) { return QStringLiteral("&before=%1").arg(m_pagedIds.at(index)); };
        QTest::newRow("newest page") << QStringLiteral("?limit=50") << 70 << 50;
        QTest::newRow("the page before it") << QStringLiteral("?limit=50") + before(70) << 20 << 50;
        QTest::newRow("the oldest, short page") << QStringLiteral("?limit=50") + before(20) << 0 << 20;
        QTest::newRow("nothing before the first") << QStringLiteral("?limit=50") + before(0) << 0 << 0;
        // Positions 51 to 100: the cursor need not fall on a page border.
        QTest::newRow("before in the middle") << QStringLiteral("?limit=50") + before(101) << 51 << 50;
        // An id that does not exist yet is a valid cursor; being above the last message it cuts
        // nothing off.
        QTest::newRow("before a future id") << QStringLiteral("?limit=50&before=%1").arg(m_pagedIds.last() + 1000) << 70 << 50;
        QTest::newRow("limit above 50 is clamped") << QStringLiteral("?limit=500") << 70 << 50;
        // 100 - 7 = 93, so positions 93 to 99: a small limit takes the messages nearest the
        // cursor, not the oldest.
        QTest::newRow("smaller limit") << QStringLiteral("?limit=7") + before(100) << 93 << 7;
        QTest::newRow("no limit") << QString() << 70 << 50;
    }

    void paging()
    {
        QFETCH(QString, query);
        QFETCH(int, first);
        QFETCH(int, count);
        const QList<qint64> expected = m_pagedIds.mid(first, count);
        // Each row is asked in both address forms and must give the same ids, in the same order.
        for (const AddressForm form : {AddressForm::Path, AddressForm::Script}) {
            const RawReply reply = raw("GET", serviceAddress(form, messagesRoute(m_paged) + query), {},
                                       token(QStringLiteral("dario")));
            QCOMPARE(reply.status, 200);
            const QJsonArray messages = reply.json.value(QStringLiteral("messages")).toArray();
            QCOMPARE(idsOf(messages), expected);
            // Bodies travel with their ids: n<i> is the i-th message sent.
            if (count > 0)
                QCOMPARE(messages.first().toObject().value(QStringLiteral("body")).toString(),
                         QStringLiteral("n%1").arg(first));
        }
    }

    void theClientPagesBackToTheStart()
    {
        // What the chat screen does: the newest page, then "before the oldest shown" until empty.
        QList<qint64> seen;
        QString before;
        // Rounds bring 50, 50 and 20 messages, and the fourth is empty and breaks out. The bound
        // of 5 ends the slot even if the service kept answering with messages, and the comparison
        // below would then fail.
        for (int round = 0; round < 5; ++round) {
            const Settled page = readAs(token(QStringLiteral("carla")),
                                        messagesRoute(m_paged) + QStringLiteral("?limit=50") + before);
            QVERIFY2(page.answer, qPrintable(page.failure));
            const QCborArray messages = arrayOf(page, QStringLiteral("messages"));
            if (messages.isEmpty())
                break;
            QList<qint64> ids;
            for (const QCborValue &message : messages)
                ids.append(message.toMap().value(QStringLiteral("id")).toInteger());
            seen = ids + seen;
            before = QStringLiteral("&before=%1").arg(ids.first());
        }
        QCOMPARE(seen, m_pagedIds);
    }

    // Each row holds the caller, the method, the route, the body and the status expected; an empty
    // caller stands for no token. Two rows expect 201: they mark the largest input still accepted,
    // next to the smallest refused.
    void refusals_data()
    {
        ServiceUsers::addCallColumns();

        // Typed as byte arrays because a bare literal streamed into a row is stored as a QString,
        // which does not fit a byte-array column. In this function the local name post hides the
        // member post().
        const QByteArray get = "GET";
        const QByteArray post = "POST";
        const QString pairMessages = messagesRoute(m_pair);
        const QString deleteRoute = QStringLiteral("dm/messages/delete");
        const auto deletion = [](qint64 thread, qint64 message) {
            return compactJson({{QStringLiteral("thread_id"), thread}, {QStringLiteral("message_id"), message}});
        };
        const auto text = [](const QString &value) {
            return compactJson({{QStringLiteral("body"), value}});
        };
        const auto group = [](const QString &name, const QStringList &usernames) {
            return compactJson({{QStringLiteral("name"), name},
                                {QStringLiteral("usernames"), QJsonArray::fromStringList(usernames)}});
        };
        const auto username = [](const QString &name) {
            return compactJson({{QStringLiteral("username"), name}});
        };

        // Strangers to a thread, and members reaching for what is not theirs.
        QTest::newRow("stranger reads") << "elena" << get << pairMessages + "?limit=50" << QByteArray() << 403;
        QTest::newRow("stranger writes") << "elena" << post << pairMessages << text("ciao") << 403;
        QTest::newRow("stranger deletes") << "elena" << post << deleteRoute << deletion(m_pair, m_annaMessage) << 403;
        QTest::newRow("stranger leaves") << "elena" << post << QStringLiteral("dm/threads/%1/leave").arg(m_pair) << QByteArray() << 403;
        QTest::newRow("member deletes another's message") << "bruno" << post << deleteRoute << deletion(m_pair, m_annaMessage) << 403;
        // anna belongs to both threads and wrote the message, so only the mismatch of thread and
        // message can refuse her: the message must be looked up inside the thread named.
        QTest::newRow("message named under another thread") << "anna" << post << deleteRoute << deletion(m_group, m_annaMessage) << 404;
        // 999999 lies far above the ids this test creates, so it names nothing.
        QTest::newRow("unknown message") << "anna" << post << deleteRoute << deletion(m_pair, 999999) << 404;
        QTest::newRow("unknown thread, read") << "anna" << get << messagesRoute(999999) << QByteArray() << 404;
        QTest::newRow("unknown thread, write") << "anna" << post << messagesRoute(999999) << text("ciao") << 404;
        QTest::newRow("unknown thread, leave") << "anna" << post << QStringLiteral("dm/threads/999999/leave") << QByteArray() << 404;
        QTest::newRow("threads without a token") << "" << get << QStringLiteral("dm/threads") << QByteArray() << 401;
        QTest::newRow("read without a token") << "" << get << pairMessages << QByteArray() << 401;

        // Message bodies: trimmed, non-empty, at most 4000 characters counted as code points.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("empty body") << "anna" << post << messagesRoute(m_scratch) << text("") << 400;
        QTest::newRow("only white space") << "anna" << post << messagesRoute(m_scratch) << text(" \n\t ") << 400;
        QTest::newRow("4001 characters") << "anna" << post << messagesRoute(m_scratch) << text(QString(4001, u'x')) << 400;
        // 4002 characters as sent, 4000 after trimming: the limit applies to the trimmed text.
        QTest::newRow("4000 characters and spaces") << "anna" << post << messagesRoute(m_scratch) << text(" " + QString(4000, u'x') + " ") << 201;
        // This emoji takes two UTF-16 units, so the QString has size 8000 but 4000 code points. A
        // limit checked with size() would refuse it.
        QTest::newRow("4000 emoji") << "anna" << post << messagesRoute(m_scratch) << text(emoji.repeated(4000)) << 201;
        QTest::newRow("4001 emoji") << "anna" << post << messagesRoute(m_scratch) << text(emoji.repeated(4001)) << 400;
        QTest::newRow("body as number") << "anna" << post << messagesRoute(m_scratch) << QByteArray(R"({"body":5})") << 400;
        QTest::newRow("no body key") << "anna" << post << messagesRoute(m_scratch) << QByteArray(R"({"text":"ciao"})") << 400;
        QTest::newRow("body not JSON") << "anna" << post << messagesRoute(m_scratch) << QByteArray("ciao") << 400;
        QTest::newRow("delete, ids as text") << "anna" << post << deleteRoute << QByteArray(R"({"thread_id":"1","message_id":"1"})") << 400;
        // 1.5 must not be cut down to 1, which could name a real message.
        QTest::newRow("delete, fractional id") << "anna" << post << deleteRoute << QByteArray(R"({"thread_id":1.5,"message_id":1})") << 400;

        // Paging parameters.
        QTest::newRow("limit 0") << "anna" << get << pairMessages + "?limit=0" << QByteArray() << 400;
        // Unlike a limit above 50, which is cut to 50, a limit that is 0 or no number is refused.
        QTest::newRow("limit not a number") << "anna" << get << pairMessages + "?limit=abc" << QByteArray() << 400;
        QTest::newRow("negative before") << "anna" << get << pairMessages + "?limit=50&before=-3" << QByteArray() << 400;
        // A thread id that is no number is treated as an unknown address, 404, not as a bad
        // parameter, 400.
        QTest::newRow("thread id not a number") << "anna" << get << QStringLiteral("dm/threads/abc/messages") << QByteArray() << 404;

        // Opening one-to-one threads.
        QTest::newRow("open with oneself") << "anna" << post << QStringLiteral("dm/open") << username("anna") << 400;
        QTest::newRow("open with nobody") << "anna" << post << QStringLiteral("dm/open") << username("nessuno") << 404;
        QTest::newRow("open, name as number") << "anna" << post << QStringLiteral("dm/open") << QByteArray(R"({"username":7})") << 400;

        // Groups: a name and at least two others who exist.
        const QString groups = QStringLiteral("dm/groups");
        QTest::newRow("group without a name") << "anna" << post << groups << group("", {"bruno", "carla"}) << 400;
        QTest::newRow("group named with spaces") << "anna" << post << groups << group("   ", {"bruno", "carla"}) << 400;
        QTest::newRow("group of one other") << "anna" << post << groups << group("Due", {"bruno"}) << 400;
        // Without the caller and the repeat only bruno is left, one other where two are needed, so
        // this equals the row above.
        QTest::newRow("group padded with self and repeats") << "anna" << post << groups << group("Due", {"bruno", "anna", "bruno"}) << 400;
        // Two distinct others are named, so the count is met and the answer comes from the missing
        // user.
        QTest::newRow("group with an unknown user") << "anna" << post << groups << group("Tre", {"bruno", "nessuno"}) << 404;
        QTest::newRow("group, usernames not a list") << "anna" << post << groups << QByteArray(R"({"name":"X","usernames":"bruno,carla"})") << 400;
        QTest::newRow("group, a username as number") << "anna" << post << groups << QByteArray(R"({"name":"X","usernames":["bruno",3]})") << 400;
    }

    void refusals()
    {
        // Makes the current row's call and describes a difference from what the row expects; an
        // empty text means it matched.
        const QString mismatch = m_users.rowCallMismatch();
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Nothing a refusal touched has changed: anna's message is still there for bruno.
        const RawReply pair = raw("GET", serviceAddress(AddressForm::Path, messagesRoute(m_pair)), {},
                                  token(QStringLiteral("bruno")));
        QVERIFY(idsOf(pair.json.value(QStringLiteral("messages")).toArray()).contains(m_annaMessage));
    }

    void groupsAndLeaving()
    {
        const QByteArray anna = token(QStringLiteral("anna"));
        const QByteArray bruno = token(QStringLiteral("bruno"));
        QCborMap request;
        request.insert(QStringLiteral("name"), QStringLiteral(" Gita "));
        // The caller and a repeat in the list count once; two others remain.
        request.insert(QStringLiteral("usernames"), QCborArray{QStringLiteral("fabio"), QStringLiteral("anna"),
                                                               QStringLiteral("bruno"), QStringLiteral("fabio")});
        const Settled created = sendAs(anna, QStringLiteral("dm/groups"), request);
        QVERIFY2(created.answer, qPrintable(created.failure));
        const qint64 trip = created.answer->value(QStringLiteral("thread_id")).toInteger();

        const QCborMap seen = threadIn(readAs(bruno, QStringLiteral("dm/threads")), trip);
        QCOMPARE(seen.value(QStringLiteral("is_group")).toInteger(), 1);
        QCOMPARE(seen.value(QStringLiteral("name")).toString(), QStringLiteral("Gita"));
        QCOMPARE(seen.value(QStringLiteral("preview")).toString(), QString());
        QCOMPARE(peerNames(seen), (QStringList{QStringLiteral("anna"), QStringLiteral("fabio")}));
        // fabio has never made a signed-in request, so he is offline; anna just did.
        const QCborArray peers = seen.value(QStringLiteral("peers")).toArray();
        QCOMPARE(peers.at(0).toMap().value(QStringLiteral("online")).toInteger(), 1);
        QCOMPARE(peers.at(1).toMap().value(QStringLiteral("online")).toInteger(), 0);

        // Leaving (sent as the app does, without a body) hides the group from the leaver only,
        // and shuts them out of it.
        const Settled left = actAs(bruno, QStringLiteral("dm/threads/%1/leave").arg(trip));
        QVERIFY2(left.answer, qPrintable(left.failure));
        QVERIFY(threadIn(readAs(bruno, QStringLiteral("dm/threads")), trip).isEmpty());
        // anna's list shows fabio alone: the leaver is gone from the group's peers, unlike in a
        // one-to-one thread, where the other still sees the name.
        QCOMPARE(peerNames(threadIn(readAs(anna, QStringLiteral("dm/threads")), trip)),
                 QStringList{QStringLiteral("fabio")});
        // Checked raw for the status, then through the client for the text that a user would read.
        // Leaving a second time is refused too, because bruno is no longer a member.
        QCOMPARE(raw("GET", serviceAddress(AddressForm::Path, messagesRoute(trip)), {}, bruno).status, 403);
        QCOMPARE(post(QStringLiteral("bruno"), trip, QStringLiteral("ci sono?")).failure,
                 QStringLiteral("Non fai parte di questa conversazione."));
        QCOMPARE(raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("dm/threads/%1/leave").arg(trip)), {}, bruno).status, 403);
        // A group once left stays left, whatever is written in it.
        QVERIFY(postedId(QStringLiteral("anna"), trip, QStringLiteral("peccato")) > 0);
        QVERIFY(threadIn(readAs(bruno, QStringLiteral("dm/threads")), trip).isEmpty());
    }

    // A one-to-one thread is left in a milder way than a group: it goes from the leaver's list but
    // keeps both people, and a new message or opening it again shows it again with the same id.
    void leavingAOneToOneThread()
    {
        const qint64 thread = open(QStringLiteral("bruno"), QStringLiteral("gino"));
        QVERIFY(thread > 0);
        const Settled left = actAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads/%1/leave").arg(thread));
        QVERIFY2(left.answer, qPrintable(left.failure));
        QVERIFY(threadIn(readAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads")), thread).isEmpty());
        // The other still has it, labelled with the one who left.
        QCOMPARE(peerNames(threadIn(readAs(token(QStringLiteral("gino")), QStringLiteral("dm/threads")), thread)),
                 QStringList{QStringLiteral("bruno")});
        // A new message from the other brings it back, history included...
        QVERIFY(postedId(QStringLiteral("gino"), thread, QStringLiteral("ancora qui")) > 0);
        const QCborMap back = threadIn(readAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads")), thread);
        QCOMPARE(back.value(QStringLiteral("preview")).toString(), QStringLiteral("ancora qui"));
        // ... and so does opening it again, leaving included.
        QVERIFY(actAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads/%1/leave").arg(thread)).answer);
        QVERIFY(threadIn(readAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads")), thread).isEmpty());
        // Equality with the old id shows that opening found the left thread instead of making a
        // second one.
        QCOMPARE(open(QStringLiteral("bruno"), QStringLiteral("gino")), thread);
        QVERIFY(!threadIn(readAs(token(QStringLiteral("bruno")), QStringLiteral("dm/threads")), thread).isEmpty());
        // Just the one message gino sent: neither leaving nor reopening removed it or added
        // another.
        QCOMPARE(arrayOf(readAs(token(QStringLiteral("bruno")), messagesRoute(thread)), QStringLiteral("messages")).size(), 1);
    }

    void blockedUsersCannotBeReached()
    {
        const QByteArray dario = token(QStringLiteral("dario"));
        // Opened before the block, so that the attempts to write have a thread both belong to;
        // after the block opening is refused.
        const qint64 thread = open(QStringLiteral("gino"), QStringLiteral("dario"));
        QVERIFY(thread > 0);
        const Settled blocked = sendAs(dario, QStringLiteral("friends/block"),
                                       requestBody(QStringLiteral("username"), QStringLiteral("gino")));
        QVERIFY2(blocked.answer, qPrintable(blocked.failure));

        const auto openWith = [](const QString &other) {
            return compactJson({{QStringLiteral("username"), other}});
        };
        struct Attempt
        {
            const char *caller;
            QString route;
            QByteArray body;
        };
        // Both directions are tried, since the one who blocked is refused as well. In the group
        // attempt anna could be reached, so dario's block alone must refuse the whole group.
        const QList<Attempt> refused = {
            {"gino", QStringLiteral("dm/open"), openWith("dario")},
            {"dario", QStringLiteral("dm/open"), openWith("gino")},
            {"gino", messagesRoute(thread), compactJson({{QStringLiteral("body"), QStringLiteral("ehi")}})},
            {"dario", messagesRoute(thread), compactJson({{QStringLiteral("body"), QStringLiteral("ehi")}})},
            {"gino", QStringLiteral("dm/groups"),
             compactJson({{QStringLiteral("name"), QStringLiteral("G")},
                          {QStringLiteral("usernames"), QJsonArray{QStringLiteral("anna"), QStringLiteral("dario")}}})},
        };
        for (const Attempt &attempt : refused) {
            const RawReply reply = raw("POST", serviceAddress(AddressForm::Path, attempt.route), attempt.body,
                                       token(QString::fromLatin1(attempt.caller)));
            QVERIFY2(reply.status == 403, qPrintable(attempt.route + QStringLiteral(" as ") + attempt.caller
                                                      + QStringLiteral(": ") + QString::number(reply.status)));
        }
        // Unblocking opens the way again.
        const Settled list = readAs(dario, QStringLiteral("friends/blocked"));
        // Blocking takes a username but unblocking a user id, which is read from the list. gino is
        // the only one dario has blocked, so entry 0 is his.
        const qint64 ginoId = arrayOf(list, QStringLiteral("blocked")).at(0).toMap().value(QStringLiteral("id")).toInteger();
        QCborMap unblock;
        unblock.insert(QStringLiteral("user_id"), ginoId);
        const Settled unblocked = sendAs(dario, QStringLiteral("friends/unblock"), unblock);
        QVERIFY2(unblocked.answer, qPrintable(unblocked.failure));
        // The old thread is used again: the block stopped messages but did not remove it.
        QVERIFY(postedId(QStringLiteral("gino"), thread, QStringLiteral("pace")) > 0);
    }
};

QTEST_MAIN(TestServiceDirectMessages)
#include "test_service_direct_messages.moc"
