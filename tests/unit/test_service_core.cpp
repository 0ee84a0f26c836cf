// The service's parts that decide what a request means and who is behind it, checked without
// the network: address forms and route queries, path patterns, body typing, token expiry,
// presence throttling, the schema's migrations, statements prepared once and used again, and
// how message times are written.

#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "db/database.h"
#include "db/database_schema.h"
#include "http/api_error.h"
#include "http/json_body.h"
#include "http/route_target.h"
#include "http/router.h"
#include "store/message_text.h"
#include "store/presence.h"
#include "store/secrets.h"
#include "store/sessions.h"

namespace {

// A clock the test moves by hand.
struct ManualClock
{
    // Counts seconds, like the 3600 second session lifetime and the presence times below. Tests
    // move it by adding to it or by setting an offset from a saved start.
    qint64 now = 1'800'000'000;
    // The returned function reads now through this pointer, so a change made by the test is seen
    // at the next call. The ManualClock therefore has to stay in place and outlive whatever holds
    // the function; the tests declare it before the Sessions or Presence that takes it.
    Clock clock()
    {
        return [this] { return now; };
    }
};

qint64 insertUser(Database &db, const QString &name)
{
    SqlStatement insert = db.statement(QStringLiteral(
        "INSERT INTO users (username, email, password_hash, created_at) VALUES (?, ?, 'x', 0)"));
    insert.bind(name).bind(name + QStringLiteral("@example.com")).exec();
    return insert.lastInsertId();
}

// Empty both when there is no such user and when last_seen is still NULL. The presence test
// dereferences the result, which is only valid once touch has written a time.
std::optional<qint64> lastSeen(Database &db, qint64 user)
{
    SqlStatement query = db.statement(QStringLiteral("SELECT last_seen FROM users WHERE id = ?"));
    query.bind(user).exec();
    if (!query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Turns a refusal into a number that a table of cases can hold: the status of a thrown ApiError,
// or 0 when the work returns normally. Only ApiError is caught, so a DatabaseError passes through
// and fails the test instead of looking like a status.
int statusOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const ApiError &error) {
        return error.status();
    }
    return 0;
}

} // namespace

// Qt Test runs each slot on its own, once per row where a slot with the same name and _data
// exists. The class has no data members, and each test that needs a database makes one in its own
// temporary directory, so the order of the tests does not matter. The directory is declared before
// the Database, so the file is closed before the directory is removed.
class TestServiceCore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before all other slots, and Qt Test skips them if it fails. Tokens and their hashes are
    // needed by the session test.
    void initTestCase() { QVERIFY(Secrets::initialize()); }

    void routeTargets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("before");

        const QString base = QStringLiteral("https://127.0.0.1:8443");
        QTest::newRow("path form") << base + "/api/v1/dm/threads" << true << "dm/threads" << "" << "";
        QTest::newRow("path form, query") << base + "/api/v1/dm/threads/7/messages?limit=50&before=120"
                                          << true << "dm/threads/7/messages" << "50" << "120";
        QTest::newRow("script form") << base + "/api/v1/index.php?r=auth/me" << true << "auth/me" << "" << "";
        // The outer query is split at "&" first, so r holds "dm/threads/7/messages?limit=50" while
        // before=120 is a parameter beside it. Both have to end up in the route's query, and the
        // path has to stop at the inner "?".
        QTest::newRow("script form, route query")
            << base + "/api/v1/index.php?r=dm/threads/7/messages?limit=50&before=120"
            << true << "dm/threads/7/messages" << "50" << "120";
        // Here the separators are percent-encoded too. The value decodes to
        // "channels/3/messages?limit=50" and only then can be cut into path and query.
        QTest::newRow("script form, escaped route")
            << base + "/api/v1/index.php?r=channels%2F3%2Fmessages%3Flimit%3D50" << true
            << "channels/3/messages" << "50" << "";
        QTest::newRow("script form, r not first") << base + "/api/v1/index.php?x=1&r=servers" << true
                                                  << "servers" << "" << "";
        QTest::newRow("script form without r") << base + "/api/v1/index.php?route=auth/me" << false << "" << "" << "";
        // The key must be exactly r. A plain search for "r=" would find it inside "xr=auth/me" and
        // accept the address.
        QTest::newRow("a parameter ending in r") << base + "/api/v1/index.php?xr=auth/me" << false << "" << "" << "";
        QTest::newRow("other version") << base + "/api/v2/auth/me" << false << "" << "" << "";
        QTest::newRow("outside the api") << base + "/auth/me" << false << "" << "" << "";
    }

    void routeTargets()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QFETCH(QString, path);
        QFETCH(QString, limit);
        QFETCH(QString, before);
        // As the client's URL reads, and as the service reads the request line it becomes.
        const QByteArray requestTarget = QUrl(url).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        for (const std::optional<RouteTarget> &target :
             {RouteTarget::fromUrl(QUrl(url)), RouteTarget::fromRequestTarget(requestTarget)}) {
            // Both readers have to agree, on refusals as well. Rows that expect a refusal stop
            // after this check, because the target is then empty and must not be dereferenced.
            QCOMPARE(target.has_value(), valid);
            if (!valid)
                continue;
            QCOMPARE(target->path, path);
            // queryItemValue gives an empty string for a missing key, so the rows with "" expect
            // the parameter to be absent or empty.
            QCOMPARE(target->query.queryItemValue(QStringLiteral("limit")), limit);
            QCOMPARE(target->query.queryItemValue(QStringLiteral("before")), before);
        }
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome"); // the matched pattern, "405" or "404"
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("literal") << QByteArray("GET") << "dm/threads" << "dm/threads" << QList<qint64>{};
        QTest::newRow("one id") << QByteArray("GET") << "dm/threads/7/messages" << "dm/threads/{id}/messages" << QList<qint64>{7};
        // Ids are expected in the order they stand in the path: 3 for the first {id}, 12 for the
        // second.
        QTest::newRow("two ids") << QByteArray("POST") << "servers/3/roles/12" << "servers/{id}/roles/{id}" << QList<qint64>{3, 12};
        // The path is known and only the method is wrong, which is told apart from an unknown
        // path: 405, not 404.
        QTest::newRow("POST on a GET route") << QByteArray("POST") << "dm/threads" << "405" << QList<qint64>{};
        QTest::newRow("id not a number") << QByteArray("GET") << "dm/threads/abc/messages" << "404" << QList<qint64>{};
        QTest::newRow("negative id") << QByteArray("GET") << "dm/threads/-1/messages" << "404" << QList<qint64>{};
        // QString's own number conversion takes a leading sign, so "+1" and "-1" would pass if it
        // were the only check. An id is digits alone.
        QTest::newRow("signed id") << QByteArray("GET") << "dm/threads/+1/messages" << "404" << QList<qint64>{};
        QTest::newRow("fractional id") << QByteArray("GET") << "dm/threads/1.0/messages" << "404" << QList<qint64>{};
        // Twenty digits, where the largest qint64, 9223372036854775807, has nineteen. The overflow
        // must make the path unknown instead of giving a wrapped or zero id.
        QTest::newRow("id beyond 64 bits") << QByteArray("GET") << "dm/threads/99999999999999999999/messages" << "404" << QList<qint64>{};
        QTest::newRow("empty id") << QByteArray("GET") << "dm/threads//messages" << "404" << QList<qint64>{};
        QTest::newRow("too long") << QByteArray("GET") << "dm/threads/7/messages/1" << "404" << QList<qint64>{};
        QTest::newRow("unknown") << QByteArray("GET") << "nothing" << "404" << QList<qint64>{};
    }

    void routing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        QFETCH(QList<qint64>, ids);

        Router router;
        QString hit;
        for (const QString &pattern : {QStringLiteral("dm/threads"), QStringLiteral("dm/threads/{id}/messages")}) {
            // The handler keeps its own copy of pattern, since the loop variable is gone when it
            // runs, but refers to hit, which the test reads afterwards.
            router.get(pattern, Router::Access::SignedIn, [&hit, pattern](ApiCall &) {
                hit = pattern;
                return ApiReply{};
            });
        }
        router.post(QStringLiteral("servers/{id}/roles/{id}"), Router::Access::SignedIn, [&hit](ApiCall &) {
            hit = QStringLiteral("servers/{id}/roles/{id}");
            return ApiReply{};
        });

        const Router::Match match = router.match(method, path);
        if (outcome == QLatin1String("404")) {
            QVERIFY(std::holds_alternative<Router::NotFound>(match));
        } else if (outcome == QLatin1String("405")) {
            QVERIFY(std::holds_alternative<Router::MethodNotAllowed>(match));
        } else {
            // get_if points into match, so match must stay alive while found is used. It is null
            // for the other outcomes, and the QVERIFY below leaves the test before it is
            // dereferenced.
            const auto *found = std::get_if<Router::Found>(&match);
            QVERIFY(found);
            QCOMPARE(found->ids, ids);
            ApiCall call;
            // Matching does not call the handler. Calling it here sets hit, which shows that the
            // route found is the one registered for the expected pattern and not merely one with
            // the same ids.
            found->route->handler(call);
            QCOMPARE(hit, outcome);
        }
    }

    void bodyTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind"); // what is asked of key "k"
        QTest::addColumn<int>("status");   // 0 when it is accepted

        QTest::newRow("text") << QByteArray(R"({"k":"x"})") << "text" << 0;
        // An empty string is still text. This layer checks types, so a rule about length has to be
        // applied by the caller.
        QTest::newRow("empty text") << QByteArray(R"({"k":""})") << "text" << 0;
        QTest::newRow("number for text") << QByteArray(R"({"k":1})") << "text" << 400;
        QTest::newRow("null for text") << QByteArray(R"({"k":null})") << "text" << 400;
        QTest::newRow("missing text") << QByteArray(R"({"j":"x"})") << "text" << 400;
        QTest::newRow("integer") << QByteArray(R"({"k":12})") << "integer" << 0;
        // Must be refused, not cut down to 12, which the comparison in bodyTypes would otherwise
        // accept.
        QTest::newRow("fraction") << QByteArray(R"({"k":12.5})") << "integer" << 400;
        QTest::newRow("text for integer") << QByteArray(R"({"k":"12"})") << "integer" << 400;
        QTest::newRow("bool for integer") << QByteArray(R"({"k":true})") << "integer" << 400;
        // A whole number as a double, but far beyond 64 bits, so testing for a fraction alone
        // would not catch it.
        QTest::newRow("huge integer") << QByteArray(R"({"k":1e300})") << "integer" << 400;
        QTest::newRow("list") << QByteArray(R"({"k":["a","b"]})") << "list" << 0;
        QTest::newRow("list with a number") << QByteArray(R"({"k":["a",2]})") << "list" << 400;
        QTest::newRow("text for list") << QByteArray(R"({"k":"a"})") << "list" << 400;
        QTest::newRow("array body") << QByteArray(R"(["k"])") << "text" << 400;
        // The first object is complete and valid by itself; the parser has to look past its end to
        // refuse the rest.
        QTest::newRow("two objects") << QByteArray(R"({"k":"x"}{"k":"y"})") << "text" << 400;
        QTest::newRow("empty") << QByteArray() << "text" << 400;
    }

    void bodyTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(int, status);
        const QString key = QStringLiteral("k");
        // Parsing happens inside the measured work, because the array, the doubled object and the
        // empty body should be refused whichever of parse or the accessor does it.
        QCOMPARE(statusOf([&] {
                     const JsonBody body = JsonBody::parse(json);
                     // For text only acceptance is checked, while integers and lists are compared
                     // by value too. A failed QCOMPARE in here leaves just the lambda, but Qt Test
                     // has recorded the failure by then.
                     if (kind == QLatin1String("text"))
                         body.text(key);
                     else if (kind == QLatin1String("integer"))
                         QCOMPARE(body.integer(key), 12);
                     else
                         QCOMPARE(body.textList(key), (QStringList{"a", "b"}));
                 }),
                 status);
    }

    void sessionsExpireAndRevoke()
    {
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("db.sqlite")));
        ManualClock time;
        Sessions sessions(db, 3600, time.clock());
        const qint64 user = insertUser(db, QStringLiteral("ada"));

        const QByteArray kept = sessions.issue(user);
        // A second token for the same user, so that revoking it shows that revocation ends one
        // session and not all of the user's.
        const QByteArray revoked = sessions.issue(user);
        QCOMPARE(sessions.userFor(kept), user);
        sessions.revoke(revoked);
        QCOMPARE(sessions.userFor(revoked), std::nullopt);
        QCOMPARE(sessions.userFor(kept), user);

        // Only the hash is stored: the token itself appears nowhere in the table.
        SqlStatement stored = db.statement(QStringLiteral("SELECT token_hash FROM sessions"));
        stored.exec();
        QVERIFY(stored.next());
        // The comparison needs tokenHash to give the same result for the same token each time.
        QCOMPARE(stored.value(0).toByteArray(), Secrets::tokenHash(kept));

        // The lifetime is 3600 seconds and its end is exclusive: the token works at 3599 and no
        // longer at 3600. The successful lookup at 3599 also shows that using a session does not
        // extend it.
        time.now += 3599;
        QCOMPARE(sessions.userFor(kept), user);
        time.now += 1;
        QCOMPARE(sessions.userFor(kept), std::nullopt);
    }

    void presenceWritesAreThrottled()
    {
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("db.sqlite")));
        ManualClock time;
        Presence presence(db, time.clock());
        const qint64 user = insertUser(db, QStringLiteral("bea"));
        // A user who was never seen counts as offline.
        QVERIFY(!presence.isOnline(user));

        const qint64 start = time.now;
        presence.touch(user);
        QCOMPARE(lastSeen(db, user), start);

        // A client polling every 5 seconds: at most one write per interval, and never offline.
        for (int poll = 1; poll <= 24; ++poll) {
            time.now = start + poll * 5;
            presence.touch(user);
            const qint64 seen = *lastSeen(db, user);
            // Once the gap reaches the interval, the touch just above must have written. With
            // writes at 0 and 20, the polls at 5, 10 and 15 still read 0, so the largest gap is
            // 15.
            QVERIFY(time.now - seen < Presence::writeInterval);
            QVERIFY(presence.isOnline(user));
        }
        QCOMPARE(*lastSeen(db, user), start + 120); // written at 0, 20, 40, ..., 120

        // The window includes its last second: online at exactly onlineWindow seconds after the
        // last touch, offline one second later. The last poll, 24 times 5 seconds, was also a
        // write, so both count from 120.
        time.now = start + 120 + Presence::onlineWindow;
        QVERIFY(presence.isOnline(user));
        time.now += 1;
        QVERIFY(!presence.isOnline(user));
    }

    void migrationsRunOnceAndRefuseTheFuture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        {
            Database db(path);
            // Creating the file runs every migration, and the version stored is the number of
            // migrations applied.
            QCOMPARE(db.schemaVersion(), int(schemaMigrations().size()));
            insertUser(db, QStringLiteral("cleo"));
        }
        {
            // Opening again migrates nothing and keeps the data.
            Database db(path);
            SqlStatement count = db.statement(QStringLiteral("SELECT COUNT(*) FROM users"));
            count.exec();
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 1);
            // Foreign keys are enforced: a session for no user is refused.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, db.statement(QStringLiteral(
                "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (x'00', 999, 0, 1)")).exec());
            // Puts the file one version ahead of the migrations known here. It comes last in the
            // block because the file cannot be opened afterwards.
            db.statement(QStringLiteral("UPDATE schema_version SET version = version + 1")).exec();
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database{path});
    }

    void failedWritesLeaveNoTrace()
    {
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("db.sqlite")));
        // The insert succeeds before the throw, so the row exists inside the write until it is
        // undone. Two things are checked: the exception reaches the caller unchanged, as 409, and
        // the count below is back to 0.
        QCOMPARE(statusOf([&] {
                     db.write([&] {
                         insertUser(db, QStringLiteral("dora"));
                         throw ApiError::conflict(QStringLiteral("x"));
                     });
                 }),
                 409);
        SqlStatement count = db.statement(QStringLiteral("SELECT COUNT(*) FROM users"));
        count.exec();
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }

    void statementsUsedAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        Database db(path);
        // These get ids 1, 2 and 3, so binding 1 selects all three rows and binding 3 selects only
        // "cloe".
        for (const char *name : {"ada", "bea", "cloe"})
            insertUser(db, QString::fromLatin1(name));
        const QString byId = QStringLiteral("SELECT username FROM users WHERE id >= ? ORDER BY id");

        // The same text twice at once: each statement keeps its own rows.
        {
            SqlStatement outer = db.statement(byId);
            outer.bind(1).exec();
            QVERIFY(outer.next());
            SqlStatement inner = db.statement(byId);
            inner.bind(3).exec();
            QVERIFY(inner.next());
            QCOMPARE(inner.value(0).toString(), QStringLiteral("cloe"));
            QVERIFY(!inner.next());
            // outer has read "ada" and must go on to "bea". If both shared one prepared statement,
            // running inner to its end would have moved or reset outer.
            QVERIFY(outer.next());
            QCOMPARE(outer.value(0).toString(), QStringLiteral("bea"));
        }

        // Let go after one row of three: it keeps no read snapshot, so another connection's
        // write can be checkpointed and the log emptied without waiting for it.
        {
            SqlStatement partly = db.statement(byId);
            partly.bind(1).exec();
            QVERIFY(partly.next());
        }
        Database other(path);
        insertUser(other, QStringLiteral("dina"));
        SqlStatement checkpoint = other.statement(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        checkpoint.exec();
        QVERIFY(checkpoint.next());
        QCOMPARE(checkpoint.value(0).toInt(), 0); // not blocked by a reader

        // Used again: its new value, and the row written meanwhile.
        SqlStatement again = db.statement(byId);
        // "dina" was the fourth user, inserted through the other connection.
        again.bind(4).exec();
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toString(), QStringLiteral("dina"));

        // Fewer values than its placeholders fail, as on a statement's first use, instead of
        // running with the values of its last one.
        const QString pair = QStringLiteral("SELECT COUNT(*) FROM users WHERE id >= ? AND id <= ?");
        // SQLite keeps bound values when a statement is reset. Without clearing them, the next
        // line would bind 1, silently take the 2 left from this run and succeed.
        db.statement(pair).bind(1).bind(2).exec();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.statement(pair).bind(1).exec());
        // A text that does not prepare fails each time it is asked for.
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY_THROWS_EXCEPTION(DatabaseError, db.statement(QStringLiteral("SELEC 1")).exec());
    }

    // Written as QDateTime writes them, so the bytes clients receive stay the same.
    void messageTimes()
    {
        // Qt serves as the reference, so no expected strings are written out. The sweep at the end
        // steps 30 days, 1 hour and 7 seconds, which varies the time of day along with the date:
        // after 00:00:00 on January 1st of year 1 comes 01:00:07 on January 31st.
        const auto qtWrites = [](qint64 at) {
            return QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate);
        };
        // The pairs at both ends straddle the four-digit years, so the text has to match Qt's
        // outside that range as well, whatever Qt gives there.
        const qint64 cases[] = {
            0, -1,                            // the epoch and the second before it
            68'169'600,                       // a leap day
            951'868'799,                      // the last second of a leap century's leap day
            4'107'542'400,                    // March 1st of a century without one
            1'800'000'000,
            -62'135'596'800, -62'135'596'801, // the first second of year 1, and before it
            253'402'300'799, 253'402'300'800, // the last second of year 9999, and after it
        };
        for (const qint64 at : cases)
            QCOMPARE(MessageText::timestamp(at), qtWrites(at));
        // Every month or so at an odd hour, across the four-digit years.
        for (qint64 at = -62'135'596'800; at < 253'402'300'800; at += 30 * 86'400 + 3'607)
            QCOMPARE(MessageText::timestamp(at), qtWrites(at));
    }
};

// Starts only a QCoreApplication, so the test runs without a display. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServiceCore)
#include "test_service_core.moc"
