// The service started with --demo: the seeded world as the demo account sees it through the
// client library, the demo friends who keep talking (and are online while they do), the
// server where the demo user is a plain member, and a restart that must not seed twice.

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QTest>

#include "client/api_client.h"
#include "local_service.h"
#include "raw_request.h"
#include "service_calls.h"
#include "settle.h"

namespace {

// Signs in as the demo account against one service process and checks the threads, friends,
// requests, blocks and servers it is shown. Qt Test runs the slots in the order they are declared,
// and they depend on it: the setup fills m_token, and later slots store thread, server and channel
// ids that the ones after them read. Waiting for new talk means comparing message ids with the
// newest id seen before. The restart slot needs the earlier ids and a fresh token, and the slot
// that leaves a server must stay last, because the restart slot still counts two.
const QString demoEmail = QStringLiteral("demo@murvo.local");
// Not the default, so the test proves the setting reaches the seed.
const QString demoPassword = QStringLiteral("prova-demo-42");

// Sorting makes the comparisons independent of the order the service answers in. Repeats are kept,
// so a friend listed twice makes a QCOMPARE against the expected list fail.
QStringList sortedNamesIn(const QCborArray &records)
{
    QStringList names = namesIn(records);
    names.sort();
    return names;
}

// username -> the record's "online" value, of friends or of server members.
QHash<QString, qint64> onlineByName(const QCborArray &records)
{
    // insert() overwrites, so the last record of a username wins. A record without an online value
    // reads as 0, the same as offline.
    QHash<QString, qint64> online;
    for (const QCborValue &record : records)
        online.insert(record.toMap().value(QStringLiteral("username")).toString(),
                      record.toMap().value(QStringLiteral("online")).toInteger());
    return online;
}

// Ids keep the order of the answer, oldest first, so callers take first() as the paging cursor and
// last() as the newest id. Both need a non-empty list.
QList<qint64> idsIn(const QCborArray &messages)
{
    QList<qint64> ids;
    for (const QCborValue &message : messages)
        ids.append(message.toMap().value(QStringLiteral("id")).toInteger());
    return ids;
}

} // namespace

// The id members start at 0, and a slot that needs one from an earlier slot checks it is above 0
// first. If the slot that should have found it failed, the dependent slot then stops at that check
// instead of asking for thread or channel 0.
class TestServiceDemo : public QObject
{
    Q_OBJECT

private:
    // The restart goes through the same object, so the second run is given the same arguments. A
    // longer interval would bring the two keeps-talking slots nearer to their limit of 30000 ms.
    LocalService m_service{{QStringLiteral("--demo"), QStringLiteral("--demo-password"), demoPassword,
                            QStringLiteral("--demo-chat-interval"), QStringLiteral("1")}};
    QByteArray m_token;
    qint64 m_giuliaThread = 0;
    qint64 m_weekendThread = 0;
    qint64 m_server = 0;
    qint64 m_general = 0;

    // A failure is only logged here, because the QVERIFY macros return without a value and so fit
    // void functions only. Callers must check that the token is not empty.
    QByteArray signIn()
    {
        const Settled signedIn = settle(ApiClient().login(demoEmail, demoPassword));
        if (!signedIn.answer)
            qWarning("demo sign-in failed: %s", qPrintable(signedIn.failure));
        return signedIn.token().toLatin1();
    }

    // The demo user's servers by name.
    QHash<QString, qint64> servers()
    {
        QHash<QString, qint64> ids;
        for (const QCborValue &value : arrayOf(readAs(m_token, QStringLiteral("servers")), QStringLiteral("servers")))
            ids.insert(value.toMap().value(QStringLiteral("name")).toString(),
                       value.toMap().value(QStringLiteral("id")).toInteger());
        return ids;
    }

    QCborArray membersOf(qint64 server)
    {
        return arrayOf(readAs(m_token, QStringLiteral("servers/%1/members").arg(server)), QStringLiteral("members"));
    }

    // Needs m_giuliaThread to be set. The query is appended as it stands, so it must bring its own
    // question mark; without one the service answers with its newest page, 50 messages here.
    QCborArray messages(const QString &query = {})
    {
        return arrayOf(readAs(m_token, QStringLiteral("dm/threads/%1/messages").arg(m_giuliaThread) + query),
                       QStringLiteral("messages"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        // The client is pointed at the service after it has started and before the first sign-in;
        // the restart slot repeats this order. If a check fails in this function, Qt Test skips
        // the other slots.
        useLocalService(m_service);
        m_token = signIn();
        QVERIFY(!m_token.isEmpty());
        // The sign-in above shows that the given password works; this one shows that the default
        // is not accepted beside it.
        const Settled wrong = settle(ApiClient().login(demoEmail, QStringLiteral("murvo-demo")));
        QVERIFY2(!wrong.answer, "the default password must not work once another was set");
    }

    void threadsIncludeGiuliaAndWeekend()
    {
        const QCborArray threads = arrayOf(readAs(m_token, QStringLiteral("dm/threads")), QStringLiteral("threads"));
        for (const QCborValue &value : threads) {
            const QCborMap thread = value.toMap();
            const QStringList peers = sortedNamesIn(thread.value(QStringLiteral("peers")).toArray());
            // The peers leave out the caller, so the one-to-one thread with giulia lists her
            // alone. The is_group test keeps out a group that had shrunk to the same two people.
            if (thread.value(QStringLiteral("is_group")).toInteger() == 0 && peers == QStringList{QStringLiteral("giulia")})
                m_giuliaThread = thread.value(QStringLiteral("id")).toInteger();
            if (thread.value(QStringLiteral("name")).toString() == QLatin1String("Weekend")) {
                m_weekendThread = thread.value(QStringLiteral("id")).toInteger();
                QCOMPARE(peers, (QStringList{QStringLiteral("giulia"), QStringLiteral("marco"), QStringLiteral("sara")}));
            }
        }
        QVERIFY(m_giuliaThread > 0);
        QVERIFY(m_weekendThread > 0);
        QVERIFY(!arrayOf(readAs(m_token, QStringLiteral("dm/threads/%1/messages").arg(m_weekendThread)),
                         QStringLiteral("messages")).isEmpty());
    }

    void giuliaThreadPagesBackThroughItsHistory()
    {
        QVERIFY(m_giuliaThread > 0);
        const QCborArray newest = messages();
        QCOMPARE(newest.size(), 50);
        // Both sides talk in the history, not only giulia.
        QStringList authors = sortedNamesIn(newest);
        authors.removeDuplicates();
        QCOMPARE(authors, (QStringList{QStringLiteral("demo"), QStringLiteral("giulia")}));

        QList<qint64> seen = idsIn(newest);
        int pages = 1;
        // The condition keeps first() off an empty page. Counting starts at the newest page and
        // includes the final empty one: exactly 300 messages give six pages of 50 plus the empty
        // answer, so pages ends at 7. Messages giulia sends meanwhile have higher ids and do not
        // enter these older pages.
        for (QCborArray page = newest; !page.isEmpty(); ++pages) {
            page = messages(QStringLiteral("?before=%1").arg(idsIn(page).first()));
            const QList<qint64> ids = idsIn(page);
            // The last answer is empty and has no last(). For the others, the page's newest id
            // must lie below the oldest one seen, so pages neither overlap nor repeat.
            if (!ids.isEmpty())
                QVERIFY(ids.last() < seen.first());
            seen = ids + seen;
        }
        // 300 seeded, plus whatever giulia has said since the start.
        QVERIFY2(seen.size() >= 300, qPrintable(QString::number(seen.size())));
        QVERIFY(pages >= 7);
    }

    void friendsRequestsAndBlocksAreSeeded()
    {
        QCOMPARE(sortedNamesIn(arrayOf(readAs(m_token, QStringLiteral("friends")), QStringLiteral("friends"))),
                 (QStringList{QStringLiteral("giulia"), QStringLiteral("marco"), QStringLiteral("sara")}));
        const Settled requests = readAs(m_token, QStringLiteral("friends/requests"));
        QCOMPARE(sortedNamesIn(arrayOf(requests, QStringLiteral("incoming"))), QStringList{QStringLiteral("luca")});
        QCOMPARE(sortedNamesIn(arrayOf(requests, QStringLiteral("outgoing"))), QStringList{QStringLiteral("paolo")});
        QCOMPARE(sortedNamesIn(arrayOf(readAs(m_token, QStringLiteral("friends/blocked")), QStringLiteral("blocked"))),
                 QStringList{QStringLiteral("bot_rumoroso")});
    }

    void giuliaKeepsTalking()
    {
        QVERIFY(m_giuliaThread > 0);
        // The baseline for what counts as new. Message ids grow, so a higher id was sent after
        // this read.
        const qint64 lastSeen = idsIn(messages()).last();
        // The macro evaluates its expression again on each try, so the lambda is called anew and
        // fetches the newest page each time until it returns true or 30 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QCborArray newer = messages();
                for (const QCborValue &message : newer) {
                    const QCborMap map = message.toMap();
                    if (map.value(QStringLiteral("id")).toInteger() > lastSeen
                        && map.value(QStringLiteral("username")).toString() == QLatin1String("giulia")
                        && !map.value(QStringLiteral("body")).toString().isEmpty())
                        return true;
                }
                return false;
            }(),
            30000);
    }

    void theDemoServerIsSeeded()
    {
        const QHash<QString, qint64> ids = servers();
        QCOMPARE(ids.size(), 2);
        m_server = ids.value(QStringLiteral("Amici di Murvo"));
        QVERIFY(m_server > 0);
        const Settled detail = readAs(m_token, QStringLiteral("servers/%1").arg(m_server));
        QVERIFY2(detail.answer, qPrintable(detail.failure));

        // Two categories, each holding channels; one channel outside them; topics on most.
        const QCborArray categories = arrayOf(detail, QStringLiteral("categories"));
        QCOMPARE(categories.size(), 2);
        QHash<qint64, int> perCategory;
        int uncategorised = 0;
        int withTopic = 0;
        for (const QCborValue &value : arrayOf(detail, QStringLiteral("channels"))) {
            const QCborMap channel = value.toMap();
            const QCborValue category = channel.value(QStringLiteral("category_id"));
            // The category has to be an explicit null to count as outside: a missing key would be
            // undefined, not null, and land under key 0 with toInteger(). operator[] starts a new
            // category at 0 before the increment.
            category.isNull() ? ++uncategorised : ++perCategory[category.toInteger()];
            withTopic += !channel.value(QStringLiteral("topic")).toString().isEmpty();
            if (channel.value(QStringLiteral("name")).toString() == QLatin1String("generale"))
                m_general = channel.value(QStringLiteral("id")).toInteger();
        }
        QCOMPARE(uncategorised, 1);
        for (const QCborValue &category : categories)
            QVERIFY(perCategory.value(category.toMap().value(QStringLiteral("id")).toInteger()) > 0);
        QVERIFY(withTopic >= 3);
        QVERIFY(m_general > 0);
        QCOMPARE(arrayOf(readAs(m_token, QStringLiteral("channels/%1/messages?limit=50").arg(m_general)),
                         QStringLiteral("messages")).size(), 50);

        // Friends are members, and one of them moderates beside the demo user.
        const QCborArray members = membersOf(m_server);
        QVERIFY(members.size() >= 4);
        QStringList admins;
        for (const QCborValue &member : members) {
            if (member.toMap().value(QStringLiteral("roles")).toString() == QLatin1String("Admin"))
                admins.append(member.toMap().value(QStringLiteral("username")).toString());
        }
        admins.sort();
        QCOMPARE(admins, (QStringList{QStringLiteral("demo"), QStringLiteral("giulia")}));
    }

    void marcoKeepsTalkingInGenerale()
    {
        QVERIFY(m_general > 0);
        const QString route = QStringLiteral("channels/%1/messages?limit=50").arg(m_general);
        const qint64 lastSeen = idsIn(arrayOf(readAs(m_token, route), QStringLiteral("messages"))).last();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QCborValue &message : arrayOf(readAs(m_token, route), QStringLiteral("messages"))) {
                    const QCborMap map = message.toMap();
                    if (map.value(QStringLiteral("id")).toInteger() > lastSeen
                        && map.value(QStringLiteral("username")).toString() == QLatin1String("marco"))
                        return true;
                }
                return false;
            }(),
            30000);
    }

    // The talkers count as online as a signed-in friend would, in the friends list and in the
    // server's member list; the friends who never talk stay offline.
    void talkersAreOnlineOthersOffline()
    {
        QVERIFY(m_server > 0);
        const QHash<QString, qint64> friends =
            onlineByName(arrayOf(readAs(m_token, QStringLiteral("friends")), QStringLiteral("friends")));
        // Both keeps-talking slots have run by now, so these two have already written. A missing
        // friend would read as 0 and fail here without a special default.
        QCOMPARE(friends.value(QStringLiteral("giulia")), qint64(1));
        QCOMPARE(friends.value(QStringLiteral("marco")), qint64(1));
        // The default of -1 tells a friend who is missing from one who is offline; with the usual
        // 0 both would pass.
        QCOMPARE(friends.value(QStringLiteral("sara"), -1), qint64(0));

        const QHash<QString, qint64> members = onlineByName(membersOf(m_server));
        QCOMPARE(members.value(QStringLiteral("giulia")), qint64(1));
        QCOMPARE(members.value(QStringLiteral("marco")), qint64(1));
        for (const char *quiet : {"sara", "luca", "paolo"})
            QVERIFY2(members.value(QLatin1String(quiet), -1) == 0, quiet);
    }

    void restartKeepsTheSeedOnce()
    {
        QVERIFY(m_giuliaThread > 0);
        const QList<qint64> before = idsIn(messages());
        m_service.kill();
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_token = signIn();
        QVERIFY(!m_token.isEmpty());

        // Same thread ids and the old messages are still there.
        const QCborArray threads = arrayOf(readAs(m_token, QStringLiteral("dm/threads")), QStringLiteral("threads"));
        int giuliaThreads = 0;
        for (const QCborValue &value : threads) {
            const QCborMap thread = value.toMap();
            if (thread.value(QStringLiteral("is_group")).toInteger() == 0
                && sortedNamesIn(thread.value(QStringLiteral("peers")).toArray()) == QStringList{QStringLiteral("giulia")})
                ++giuliaThreads;
        }
        QCOMPARE(giuliaThreads, 1);
        QCOMPARE(threads.size(), 3);
        // before is exclusive, so last + 1 includes the last old message and shuts out anything
        // giulia has written since. If the old page ended at id 350, ?before=351 again ends at 350
        // and the 50 ids match.
        const QList<qint64> after = idsIn(messages(QStringLiteral("?before=%1").arg(before.last() + 1)));
        QCOMPARE(after, before);
        QCOMPARE(sortedNamesIn(arrayOf(readAs(m_token, QStringLiteral("friends")), QStringLiteral("friends"))),
                 (QStringList{QStringLiteral("giulia"), QStringLiteral("marco"), QStringLiteral("sara")}));
        // A second seed would have asked luca's request again or failed on the taken names;
        // the incoming list shows one request only.
        QCOMPARE(arrayOf(readAs(m_token, QStringLiteral("friends/requests")), QStringLiteral("incoming")).size(), 1);
        QCOMPARE(servers().size(), 2);
    }

    // Someone else's server: the demo user's moderation is refused with the service's own
    // text, and leaving it is allowed.
    void memberServerRefusesModerationAndLetsTheDemoLeave()
    {
        const qint64 server = servers().value(QStringLiteral("Cucina italiana"));
        QVERIFY(server > 0);
        QHash<QString, QCborMap> members;
        for (const QCborValue &member : membersOf(server))
            members.insert(member.toMap().value(QStringLiteral("username")).toString(), member.toMap());
        QVERIFY2(members.size() >= 4, qPrintable(QString::number(members.size())));
        QCOMPARE(members.value(QStringLiteral("demo")).value(QStringLiteral("roles")).toString(), QString());
        // The id for the kick below. An absent luca would give 0, which the next check stops.
        const qint64 luca = members.value(QStringLiteral("luca")).value(QStringLiteral("id")).toInteger();
        QVERIFY(luca > 0);
        const Settled detail = readAs(m_token, QStringLiteral("servers/%1").arg(server));
        QVERIFY2(detail.answer, qPrintable(detail.failure));
        const qint64 owner = detail.answer->value(QStringLiteral("server")).toMap().value(QStringLiteral("owner_id")).toInteger();
        QVERIFY(owner > 0);
        QVERIFY(owner != members.value(QStringLiteral("demo")).value(QStringLiteral("id")).toInteger());
        QVERIFY(arrayOf(detail, QStringLiteral("channels")).size() >= 2);

        const RawReply kick = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("servers/%1/kick").arg(server)),
                                  compactJson({{QStringLiteral("user_id"), luca}}), m_token);
        QCOMPARE(kick.status, 403);
        QCOMPARE(kick.errorMessage(), QStringLiteral("Solo il proprietario e gli amministratori possono farlo."));
        // The member list is read again: the refusal must have left luca in place.
        QVERIFY(onlineByName(membersOf(server)).contains(QStringLiteral("luca")));

        const Settled left = actAs(m_token, QStringLiteral("servers/%1/leave").arg(server));
        QVERIFY2(left.answer, qPrintable(left.failure));
        QCOMPARE(servers().keys(), QList<QString>{QStringLiteral("Amici di Murvo")});
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the generated moc file has to be
// included below for the test to link.
QTEST_MAIN(TestServiceDemo)
#include "test_service_demo.moc"
