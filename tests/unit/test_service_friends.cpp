// The local service's friend routes over real HTTPS with peer verification: requests and
// their answers, friendships, blocks, and the refusals that keep each user to their own side
// of a request.

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QJsonObject>
#include <QTest>

#include "raw_request.h"
#include "service_calls.h"
#include "service_users.h"

// Drives the friend routes with a handful of named accounts and checks what both sides of a tie
// see after a change. Small helpers turn a user name into its token, make one call and hand back
// its outcome or a list, which the tests compare. Qt Test runs the private slots in declaration
// order after initTestCase, and they share one service, so state carries over: nico and pia become
// friends in one test and still are in the next. rosa's request to sara is made first, has to
// survive the refusal rows and is accepted in the last slot. Moving a slot or reusing a name
// changes the expected lists.
class TestServiceFriends : public QObject
{
    Q_OBJECT

private:
    ServiceUsers m_users;
    // User name to the id the service gave it, filled by initTestCase. value() gives 0 for a name
    // that was not started.
    QHash<QString, qint64> m_ids;
    qint64 m_pending = 0; // rosa's request to sara, left pending for the refusal rows

    QByteArray token(const QString &name) const { return m_users.token(name); }

    // Posts the receiver's name under the sender's token. Nothing is asserted here, so a caller
    // must check the result itself.
    Settled sendRequest(const QString &from, const QString &to)
    {
        return sendAs(token(from), QStringLiteral("friends/requests"), requestBody(QStringLiteral("username"), to));
    }

    // Names come in the order the service lists them, and the comparisons in the tests are
    // sensitive to that order.
    QStringList friendsOf(const QString &name)
    {
        return namesIn(arrayOf(readAs(token(name), QStringLiteral("friends")), QStringLiteral("friends")));
    }

    // incoming and outgoing request records of a user
    QCborArray requests(const QString &name, const QString &direction)
    {
        // One reply carries both lists, so the direction is simply the key to pick: "incoming" or
        // "outgoing".
        return arrayOf(readAs(token(name), QStringLiteral("friends/requests")), direction);
    }

    // The users that name has blocked, not those who have blocked name.
    QStringList blockedBy(const QString &name)
    {
        return namesIn(arrayOf(readAs(token(name), QStringLiteral("friends/blocked")), QStringLiteral("blocked")));
    }

    // The action is passed on unchecked and the caller need not be the receiver; whether the
    // answer is allowed is left to the service.
    Settled respond(const QString &caller, qint64 requestId, const QString &action)
    {
        QCborMap answer;
        answer.insert(QStringLiteral("request_id"), requestId);
        answer.insert(QStringLiteral("action"), action);
        return sendAs(token(caller), QStringLiteral("friends/respond"), answer);
    }

private slots:
    void initTestCase()
    {
        // tino is a stranger to every request below.
        const QStringList names{"luca", "marta", "nico", "olga", "pia", "rosa", "sara", "tino"};
        // Accounts must exist before the loop below, which needs their tokens.
        QVERIFY(m_users.start(names));
        for (const QString &username : names) {
            // Ids are asked for rather than assumed from the order of the names, because the
            // service assigns them.
            const Settled me = readAs(token(username), QStringLiteral("auth/me"));
            QVERIFY2(me.answer, qPrintable(me.failure));
            m_ids.insert(username, me.user().value(QStringLiteral("id")).toInteger());
        }
        // rosa, sara and tino stay out of the tests before the refusals, so this is the only tie
        // among them when the rows run.
        const Settled sent = sendRequest(QStringLiteral("rosa"), QStringLiteral("sara"));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
        // Read from sara's side, where it is the only entry. An empty list does not crash: at(0)
        // is then undefined and the chain ends in 0.
        m_pending = requests(QStringLiteral("sara"), QStringLiteral("incoming")).at(0).toMap()
                        .value(QStringLiteral("id")).toInteger();
        // Stops the whole run if no id was found, since the refusal rows would otherwise aim at
        // request 0.
        QVERIFY(m_pending > 0);
    }

    // Follows one friendship from request to removal, reading the lists of both users after each
    // change.
    void aRequestAcceptedThroughTheClient()
    {
        const Settled sent = sendRequest(QStringLiteral("luca"), QStringLiteral("marta"));
        QVERIFY2(sent.answer, qPrintable(sent.failure));

        const QCborArray outgoing = requests(QStringLiteral("luca"), QStringLiteral("outgoing"));
        const QCborArray incoming = requests(QStringLiteral("marta"), QStringLiteral("incoming"));
        QCOMPARE(namesIn(outgoing), QStringList{QStringLiteral("marta")});
        QCOMPARE(namesIn(incoming), QStringList{QStringLiteral("luca")});
        // The sender must not see their own request as one they could answer.
        QCOMPARE(requests(QStringLiteral("luca"), QStringLiteral("incoming")).size(), 0);
        // Both sides name the same request by its id.
        const qint64 requestId = incoming.at(0).toMap().value(QStringLiteral("id")).toInteger();
        QCOMPARE(outgoing.at(0).toMap().value(QStringLiteral("id")).toInteger(), requestId);

        // Accepting has to do two things at once: add the friend on both sides and take the
        // request out of both lists.
        const Settled accepted = respond(QStringLiteral("marta"), requestId, QStringLiteral("accept"));
        QVERIFY2(accepted.answer, qPrintable(accepted.failure));
        QCOMPARE(friendsOf(QStringLiteral("luca")), QStringList{QStringLiteral("marta")});
        QCOMPARE(friendsOf(QStringLiteral("marta")), QStringList{QStringLiteral("luca")});
        QCOMPARE(requests(QStringLiteral("luca"), QStringLiteral("outgoing")).size(), 0);
        QCOMPARE(requests(QStringLiteral("marta"), QStringLiteral("incoming")).size(), 0);

        // Taking the first entry is sound here because the list was just shown to hold marta
        // alone.
        const QCborMap marta = arrayOf(readAs(token(QStringLiteral("luca")), QStringLiteral("friends")),
                                       QStringLiteral("friends")).at(0).toMap();
        QCOMPARE(marta.value(QStringLiteral("id")).toInteger(), m_ids.value(QStringLiteral("marta")));
        // The field must be a number: a CBOR true would come out of toInteger() as 0 and fail.
        QCOMPARE(marta.value(QStringLiteral("online")).toInteger(), 1);

        // Removing ends it for both; removing again finds nothing.
        const Settled removed = sendAs(token(QStringLiteral("luca")), QStringLiteral("friends/remove"),
                                       requestBody(QStringLiteral("user_id"), m_ids.value(QStringLiteral("marta"))));
        QVERIFY2(removed.answer, qPrintable(removed.failure));
        QCOMPARE(friendsOf(QStringLiteral("marta")), QStringList());
        QCOMPARE(friendsOf(QStringLiteral("luca")), QStringList());
        // The second removal goes out as a raw call because the exact HTTP status matters, not
        // just that it failed.
        const RawReply again = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("friends/remove")),
                                   compactJson({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("marta"))}}),
                                   token(QStringLiteral("luca")));
        QCOMPARE(again.status, 404);
    }

    // The two ways a request ends without a friendship. Both must clear the other side's list, and
    // nico and olga are left without ties for the tests that follow.
    void declineAndCancel()
    {
        QVERIFY(sendRequest(QStringLiteral("nico"), QStringLiteral("olga")).answer);
        qint64 id = requests(QStringLiteral("olga"), QStringLiteral("incoming")).at(0).toMap()
                        .value(QStringLiteral("id")).toInteger();
        const Settled declined = respond(QStringLiteral("olga"), id, QStringLiteral("decline"));
        QVERIFY2(declined.answer, qPrintable(declined.failure));
        QCOMPARE(requests(QStringLiteral("nico"), QStringLiteral("outgoing")).size(), 0);
        QCOMPARE(friendsOf(QStringLiteral("olga")), QStringList());

        // A declined request may be sent again, and its sender may take it back.
        QVERIFY(sendRequest(QStringLiteral("nico"), QStringLiteral("olga")).answer);
        // The id is read again instead of reusing the declined one, this time from the sender's
        // list, since the sender is who cancels.
        id = requests(QStringLiteral("nico"), QStringLiteral("outgoing")).at(0).toMap()
                 .value(QStringLiteral("id")).toInteger();
        const Settled cancelled = sendAs(token(QStringLiteral("nico")), QStringLiteral("friends/cancel"),
                                         requestBody(QStringLiteral("request_id"), id));
        QVERIFY2(cancelled.answer, qPrintable(cancelled.failure));
        QCOMPARE(requests(QStringLiteral("olga"), QStringLiteral("incoming")).size(), 0);
        QCOMPARE(friendsOf(QStringLiteral("nico")), QStringList());
    }

    // When pia has already asked nico, his own request to her counts as an acceptance: no respond
    // call is made, and no request stays behind. The friendship is kept for the blocking test.
    void crossedRequestsMakeFriends()
    {
        QVERIFY(sendRequest(QStringLiteral("pia"), QStringLiteral("nico")).answer);
        const Settled answer = sendRequest(QStringLiteral("nico"), QStringLiteral("pia"));
        QVERIFY2(answer.answer, qPrintable(answer.failure));
        QCOMPARE(friendsOf(QStringLiteral("nico")), QStringList{QStringLiteral("pia")});
        QCOMPARE(friendsOf(QStringLiteral("pia")), QStringList{QStringLiteral("nico")});
        QCOMPARE(requests(QStringLiteral("pia"), QStringLiteral("outgoing")).size(), 0);
        QCOMPARE(requests(QStringLiteral("nico"), QStringLiteral("incoming")).size(), 0);
    }

    void blockingCutsEveryTie()
    {
        // olga has a friend (nico) and a pending request from pia; she blocks both.
        QVERIFY(sendRequest(QStringLiteral("olga"), QStringLiteral("nico")).answer);
        // at(0) is olga's request because the crossed requests before this left nico's incoming
        // list empty.
        QVERIFY(respond(QStringLiteral("nico"),
                        requests(QStringLiteral("nico"), QStringLiteral("incoming")).at(0).toMap()
                            .value(QStringLiteral("id")).toInteger(),
                        QStringLiteral("accept")).answer);
        QVERIFY(sendRequest(QStringLiteral("pia"), QStringLiteral("olga")).answer);
        QCOMPARE(friendsOf(QStringLiteral("olga")), QStringList{QStringLiteral("nico")});

        // nico covers blocking a friend and pia covers blocking someone whose request is waiting.
        for (const QString &name : {QStringLiteral("nico"), QStringLiteral("pia")}) {
            const Settled blocked = sendAs(token(QStringLiteral("olga")), QStringLiteral("friends/block"),
                                           requestBody(QStringLiteral("username"), name));
            QVERIFY2(blocked.answer, qPrintable(blocked.failure));
        }
        // The extra parentheses keep the macro from splitting the list at its comma. nico before
        // pia is both the blocking order and the alphabetical one, so this does not tell which the
        // service uses.
        QCOMPARE(blockedBy(QStringLiteral("olga")), (QStringList{QStringLiteral("nico"), QStringLiteral("pia")}));
        QCOMPARE(blockedBy(QStringLiteral("nico")), QStringList()); // a block is the blocker's alone
        QCOMPARE(friendsOf(QStringLiteral("olga")), QStringList());
        // Only the tie with olga is cut; nico keeps his friendship with pia from the previous
        // test.
        QCOMPARE(friendsOf(QStringLiteral("nico")), QStringList{QStringLiteral("pia")});
        QCOMPARE(requests(QStringLiteral("olga"), QStringLiteral("incoming")).size(), 0);
        QCOMPARE(requests(QStringLiteral("pia"), QStringLiteral("outgoing")).size(), 0);

        // No new request either way while the block stands.
        for (const auto &[from, to] : {std::pair{"olga", "pia"}, std::pair{"pia", "olga"}}) {
            // The first round is the blocker asking the blocked user, the second the reverse. Both
            // get the same status.
            const RawReply reply = raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("friends/requests")),
                                       compactJson({{QStringLiteral("username"), QString::fromLatin1(to)}}),
                                       token(QString::fromLatin1(from)));
            QCOMPARE(reply.status, 403);
        }

        // Unblocking lifts it, once; the friendship does not come back by itself.
        const QCborMap unblock = requestBody(QStringLiteral("user_id"), m_ids.value(QStringLiteral("pia")));
        // Blocking takes a username, but unblocking takes a user_id, which is why the ids were
        // collected at the start.
        const Settled unblocked = sendAs(token(QStringLiteral("olga")), QStringLiteral("friends/unblock"), unblock);
        QVERIFY2(unblocked.answer, qPrintable(unblocked.failure));
        // Lifting one block leaves the other in place.
        QCOMPARE(blockedBy(QStringLiteral("olga")), QStringList{QStringLiteral("nico")});
        QCOMPARE(raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("friends/unblock")),
                     compactJson({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("pia"))}}),
                     token(QStringLiteral("olga"))).status,
                 404);
        // This also shows that the request from before the block is really gone, as a repeat of a
        // waiting one is refused with 409.
        QVERIFY(sendRequest(QStringLiteral("pia"), QStringLiteral("olga")).answer);
    }

    // Each row gives the caller, method, route, body and expected status, in that order. An empty
    // caller means no token. The rows read m_pending and m_ids while being built, so they depend
    // on initTestCase having run.
    void refusals_data()
    {
        ServiceUsers::addCallColumns();

        const QByteArray post = "POST";
        const QString requestRoute = QStringLiteral("friends/requests");
        const auto username = [](const QString &name) { return compactJson({{QStringLiteral("username"), name}}); };
        // These helpers fix the JSON type of each field. Rows that need a wrong type or a missing
        // field spell out their body instead.
        const auto answer = [](qint64 id, const QString &action) {
            return compactJson({{QStringLiteral("request_id"), id}, {QStringLiteral("action"), action}});
        };
        const auto requestId = [](qint64 id) { return compactJson({{QStringLiteral("request_id"), id}}); };
        const auto userId = [](qint64 id) { return compactJson({{QStringLiteral("user_id"), id}}); };

        // Sending requests.
        QTest::newRow("request to oneself") << "rosa" << post << requestRoute << username("rosa") << 400;
        QTest::newRow("request to nobody") << "rosa" << post << requestRoute << username("nessuno") << 404;
        // Depends on the request from initTestCase still waiting.
        QTest::newRow("request sent twice") << "rosa" << post << requestRoute << username("sara") << 409;
        QTest::newRow("request, name as number") << "rosa" << post << requestRoute << QByteArray(R"({"username":1})") << 400;
        QTest::newRow("request, no name") << "rosa" << post << requestRoute << QByteArray("{}") << 400;

        // Only the receiver answers; only the sender cancels.
        QTest::newRow("sender accepts own request") << "rosa" << post << QStringLiteral("friends/respond") << answer(m_pending, "accept") << 403;
        QTest::newRow("sender declines own request") << "rosa" << post << QStringLiteral("friends/respond") << answer(m_pending, "decline") << 403;
        QTest::newRow("stranger accepts") << "tino" << post << QStringLiteral("friends/respond") << answer(m_pending, "accept") << 403;
        // sara is a receiver allowed to answer, so only the unknown id can be the cause. 999999
        // must stay far above any id this run hands out.
        QTest::newRow("unknown request answered") << "sara" << post << QStringLiteral("friends/respond") << answer(999999, "accept") << 404;
        // Sent by the rightful receiver, so that the 400 comes from the action and not from a 403
        // for the wrong caller.
        QTest::newRow("action neither accept nor decline") << "sara" << post << QStringLiteral("friends/respond") << answer(m_pending, "maybe") << 400;
        QTest::newRow("action as boolean") << "sara" << post << QStringLiteral("friends/respond") << compactJson({{QStringLiteral("request_id"), m_pending}, {QStringLiteral("action"), true}}) << 400;
        QTest::newRow("request id as text") << "sara" << post << QStringLiteral("friends/respond") << QByteArray(R"({"request_id":"1","action":"accept"})") << 400;
        QTest::newRow("receiver cancels") << "sara" << post << QStringLiteral("friends/cancel") << requestId(m_pending) << 403;
        QTest::newRow("stranger cancels") << "tino" << post << QStringLiteral("friends/cancel") << requestId(m_pending) << 403;
        QTest::newRow("unknown request cancelled") << "rosa" << post << QStringLiteral("friends/cancel") << requestId(999999) << 404;

        // Friends and blocks by id and name.
        QTest::newRow("remove someone not a friend") << "rosa" << post << QStringLiteral("friends/remove") << userId(m_ids.value("sara")) << 404;
        QTest::newRow("remove, id as text") << "rosa" << post << QStringLiteral("friends/remove") << QByteArray(R"({"user_id":"2"})") << 400;
        QTest::newRow("block oneself") << "rosa" << post << QStringLiteral("friends/block") << username("rosa") << 400;
        QTest::newRow("block nobody") << "rosa" << post << QStringLiteral("friends/block") << username("nessuno") << 404;
        QTest::newRow("unblock someone not blocked") << "rosa" << post << QStringLiteral("friends/unblock") << userId(m_ids.value("sara")) << 404;
        // A fraction must be refused, not cut down to user 2.
        QTest::newRow("unblock, id fractional") << "rosa" << post << QStringLiteral("friends/unblock") << QByteArray(R"({"user_id":2.5})") << 400;

        // Signed-in routes, all of them.
        for (const char *route : {"friends", "friends/requests", "friends/blocked"})
            QTest::addRow("GET %s without a token", route) << "" << QByteArray("GET") << QString::fromLatin1(route) << QByteArray() << 401;
        // The body is valid, so the missing token is the only thing wrong.
        QTest::newRow("block without a token") << "" << post << QStringLiteral("friends/block") << username("sara") << 401;
    }

    // Runs once per row. The row's call is made and compared first, then the shared state is
    // checked, so a row that did damage is the one that fails.
    void refusals()
    {
        const QString mismatch = m_users.rowCallMismatch();
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // No refusal touched the pending request.
        QCOMPARE(requests(QStringLiteral("sara"), QStringLiteral("incoming")).at(0).toMap()
                     .value(QStringLiteral("id")).toInteger(),
                 m_pending);
        // Catches an accept that was refused in its status but still made a friendship.
        QCOMPARE(friendsOf(QStringLiteral("sara")), QStringList());
    }

    // Has to stay after refusals, because accepting uses up the request those rows need. The last
    // check compares the service's message word for word, so rewording it there breaks this test.
    void acceptingTheRefusedRequest()
    {
        // The request every refusal above aimed at still works for its receiver.
        const Settled accepted = respond(QStringLiteral("sara"), m_pending, QStringLiteral("accept"));
        QVERIFY2(accepted.answer, qPrintable(accepted.failure));
        QCOMPARE(friendsOf(QStringLiteral("rosa")), QStringList{QStringLiteral("sara")});
        // tino tried to accept this request in the rows and must have gained nothing from it.
        QCOMPARE(friendsOf(QStringLiteral("tino")), QStringList());
        // Friends cannot ask again.
        QCOMPARE(raw("POST", serviceAddress(AddressForm::Path, QStringLiteral("friends/requests")),
                     compactJson({{QStringLiteral("username"), QStringLiteral("rosa")}}), token(QStringLiteral("sara"))).status,
                 409);
        // An answered request is gone.
        QCOMPARE(respond(QStringLiteral("sara"), m_pending, QStringLiteral("accept")).failure,
                 QStringLiteral("Richiesta di amicizia non trovata."));
    }
};

// The .moc include must follow the class: it holds the meta-object code for a Q_OBJECT class
// defined in a .cpp file, and the test slots are found through it.
QTEST_MAIN(TestServiceFriends)
#include "test_service_friends.moc"
