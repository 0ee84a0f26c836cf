// The "Amici" screen: the state against the real local service (every action and its reload),
// odd records, and the view offscreen against a test server that answers as each case needs
// and shows what the screen sent.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include "foundation/notices.h"
#include "app_harness.h"
#include "client/failure_text.h"
#include "screens/friends/friends_screen_state.h"
#include "records/json_reader.h"
#include "local_service.h"
#include "records/record_list_model.h"
#include "screen_harness.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

namespace {

// An unreadable body becomes an undefined value, whose toMap() is empty, so a lookup in it yields
// an empty string or 0 and a check against a real id or name fails instead of crashing.
QCborValue json(const QByteArray &text)
{
    return readJson(QString::fromUtf8(text)).value_or(QCborValue());
}

// Reads one role of a list model from top to bottom, as strings, so a boolean role comes out as
// "true" or "false" and a whole column can be compared with one list.
QStringList column(const RecordListModel *model, const QByteArray &role)
{
    QStringList values;
    // The role's number is found by its name. An unknown name gives 0, which is Qt::DisplayRole,
    // so a misspelt role shows up as wrong values and not as an error.
    const int key = model->roleNames().key(role);
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row).data(key).toString());
    return values;
}

QStringList titles(const RecordListModel *model)
{
    return column(model, "title");
}

// Every list model of the state under a tester for as long as this lives.
struct ModelTesters
{
    // Declare it after the state in a test, so that the testers go before the models they watch.
    // In QtTest mode a broken model signal or index counts as a failure of the running test.
    explicit ModelTesters(FriendsScreenState &state)
    {
        // The casts give the braced list one element type, which the loop needs to deduce it.
        for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(state.friends()), static_cast<QAbstractItemModel *>(state.onlineFriends()),
                                          static_cast<QAbstractItemModel *>(state.incoming()), static_cast<QAbstractItemModel *>(state.outgoing()),
                                          static_cast<QAbstractItemModel *>(state.blocked())})
            testers.emplace_back(std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    // A tester is a QObject and can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// A test server speaking for the service's friend routes; each answer can be swapped.
struct FakeService
{
    // Build it before the screen or state under test: the constructor points the host at the
    // server and stores a session, and the first load needs both.
    FakeService()
    {
        // The answers are called through the members at each request, so a test that assigns a new
        // one changes what the next request gets. The match is on the end of the target and, for
        // the first two routes, on GET: a POST to friends/requests falls through to action().
        server.setHandler([this](const TestRequest &request) {
            const QByteArray &target = request.target;
            if (request.method == "GET" && target.endsWith("/friends"))
                return friends();
            if (request.method == "GET" && target.endsWith("friends/requests"))
                return requests();
            if (target.endsWith("friends/blocked"))
                return blocked();
            // Opening a chat has a fixed answer, thread 31, and does not go through action(); a
            // test that wants it refused has to replace the handler.
            if (target.contains("dm/open"))
                return TestResponse::json(200, R"({"thread_id":31})");
            return action();
        });
        useTestServer(server);
        home.writeSession(sessionWith("tok-eva"));
    }

    // The method matters because friends/requests is both read by a load (GET) and written by the
    // add row (POST). By default the writes are returned.
    QList<TestRequest> requestsTo(const QByteArray &route, const QByteArray &method = "POST") const
    {
        QList<TestRequest> matching;
        for (const TestRequest &request : server.requests()) {
            if (request.method == method && request.target.endsWith(route))
                matching.append(request);
        }
        return matching;
    }
    // A load reads the friends, the requests and the blocked names; the friends' GET stands for
    // the whole load, so this counts loads, the first one included.
    int loads() const { return int(requestsTo("/friends", "GET").size()); }

    SettingsScope settings; // the host goes back to the local service's
    TemporarySessionHome home;
    // Two friends, one online and one not, with ids 3 and 4 that the row action tests look for in
    // the bodies sent.
    std::function<TestResponse()> friends = [] {
        return TestResponse::json(200, R"({"friends":[{"id":3,"username":"ivo","online":1},{"id":4,"username":"Pia","online":0}]})");
    };
    // One sent request and no received one, so a tab label that counted sent requests would read 1
    // and not 0.
    std::function<TestResponse()> requests = [] {
        return TestResponse::json(200, R"({"incoming":[],"outgoing":[{"id":8,"username":"gina"}]})");
    };
    std::function<TestResponse()> blocked = [] { return TestResponse::json(200, R"({"blocked":[]})"); };
    std::function<TestResponse()> action = [] { return TestResponse::json(200, "{}"); };
    TlsTestServer server; // declared last: it goes first, before the answers its handler reads
};

// Keeps a load under way for as long as a test needs, so that what the screen shows meanwhile can
// be checked without racing the answer.
TestResponse silent()
{
    TestResponse response;
    response.action = TestResponse::Action::Silent;
    return response;
}

// A 400 in the service's error shape, whose message the screen is expected to show. The text goes
// into the JSON as it stands, so it must hold no quotes or backslashes.
TestResponse refusal(const char *message)
{
    return TestResponse::json(400, QByteArray(R"({"error":{"message":")") + message + R"("}})");
}

} // namespace

// The state tests share one account on the local service and run in the order they are declared.
// The first one needs the relations exactly as initTestCase() leaves them and changes them, so a
// test that comes later must not count on those names. The odd-records test and the view tests
// each bring a FakeService of their own.
class TestFriendsScreen : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    // Session tokens by username, filled once in initTestCase(). A name that was not registered
    // reads as an empty token.
    QHash<QString, QByteArray> m_tokens;
    std::unique_ptr<TemporarySessionHome> m_home;

    QByteArray token(const QString &name) const { return m_tokens.value(name); }

private slots:
    void initTestCase();
    void init();

    void stateRunsEveryAction();
    void stateRefusalsChangeNothing();
    void stateToleratesOddRecords();

    void viewTabsPagesAndCounts();
    void viewAddAndBlockRows_data();
    void viewAddAndBlockRows();
    void viewIndicatorOnlyWithNothingToShow_data();
    void viewIndicatorOnlyWithNothingToShow();
    void viewErrorLineKeepsLists();
    void viewRowActions();
    void viewDirectMessageFromFriend();
};

// Runs once, before the first test. It builds each relation through the service's own routes,
// acting as the user on the right side of it, so the state later reads what real calls left
// behind.
void TestFriendsScreen::initTestCase()
{
    QVERIFY(m_service.start());
    useLocalService(m_service);
    m_home = std::make_unique<TemporarySessionHome>();
    for (const char *name : {"eva", "fabio", "gina", "ivo", "lea", "nora"}) {
        const QString username = QString::fromLatin1(name);
        m_tokens.insert(username, registerUser(username));
        QVERIFY(!token(username).isEmpty());
    }
    // eva: friends with ivo, a request from fabio, one sent to gina, lea blocked.
    QVERIFY(sendAs(token("ivo"), "friends/requests", requestBody("username", "eva")).answer);
    // The id of ivo's request is known to the service alone, so it is read back from eva's
    // received requests. Fabio's request is sent further down for this reason: at this point ivo's
    // is the first entry.
    const Settled evas = readAs(token("eva"), "friends/requests");
    QVERIFY(evas.answer);
    const qint64 fromIvo = evas.answer->value(QStringLiteral("incoming")).toArray().at(0).toMap().value(QStringLiteral("id")).toInteger();
    QCborMap accept = requestBody("request_id", fromIvo);
    accept.insert(QStringLiteral("action"), QStringLiteral("accept"));
    QVERIFY(sendAs(token("eva"), "friends/respond", accept).answer);
    QVERIFY(sendAs(token("fabio"), "friends/requests", requestBody("username", "eva")).answer);
    QVERIFY(sendAs(token("eva"), "friends/requests", requestBody("username", "gina")).answer);
    QVERIFY(sendAs(token("eva"), "friends/block", requestBody("username", "lea")).answer);
    // From here on a state made by a test acts as eva.
    m_home->writeSession(sessionWith(token("eva")));
}

// Runs before each test and puts the host back on the local service, whatever server the previous
// test had used.
void TestFriendsScreen::init()
{
    useLocalService(m_service);
}

// Walks eva through each action on the real service. Every step starts from the lists the one
// before has left, so the steps cannot be reordered: ivo ends as the single friend, as he was at
// the start.
void TestFriendsScreen::stateRunsEveryAction()
{
    FriendsScreenState state;
    ModelTesters testers(state);
    // Set up before the first action, so that a notice raised by any of the steps checked below is
    // caught.
    QSignalSpy messages(Notices::instance(), &Notices::shown);
    QSignalSpy opened(&state, &FriendsScreenState::chatOpened);

    // The load starts within this call: loading() is already true on the next line, before the
    // event loop has run.
    state.componentComplete();
    QVERIFY(state.loading());
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
    QCOMPARE(titles(state.friends()), QStringList{"@ivo"});
    QCOMPARE(column(state.friends(), "avatarLetter"), QStringList{"I"});
    QCOMPARE(titles(state.incoming()), QStringList{"@fabio"});
    QCOMPARE(titles(state.outgoing()), QStringList{"@gina"});
    QCOMPARE(titles(state.blocked()), QStringList{"@lea"});

    // Each action goes to the service, then all four lists reload.
    const auto settles = [&](const std::function<bool()> &done) {
        // The change in the lists is awaited first. Right after an action loading() may still be
        // false, because the reload starts only once the action has been answered, so waiting on
        // it first could pass too early.
        QTRY_VERIFY(done());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(messages.size(), 0);
    };
    state.accept(0);
    settles([&] { return state.incoming()->count() == 0; });
    // Ivo from the setup and fabio, just accepted. The count is checked as well as the name, so a
    // friend listed twice would fail.
    QCOMPARE(state.friends()->count(), 2);
    QVERIFY(titles(state.friends()).contains("@fabio"));

    state.cancel(0);
    settles([&] { return state.outgoing()->count() == 0; });

    // The name is trimmed and put in lower case on its way: "  NoRa " reaches the user nora.
    state.sendRequest(QStringLiteral("  NoRa "));
    settles([&] { return titles(state.outgoing()) == QStringList{"@nora"}; });

    // Gina's request goes straight to the service, behind the state's back, so the state has to be
    // told to load before it can show it.
    QVERIFY(sendAs(token("gina"), "friends/requests", requestBody("username", "eva")).answer);
    state.load();
    QTRY_VERIFY(titles(state.incoming()).contains("@gina"));
    // The row is looked up by title, so the step does not depend on the order in which the service
    // lists the requests.
    state.decline(int(titles(state.incoming()).indexOf("@gina")));
    settles([&] { return !titles(state.incoming()).contains("@gina"); });
    // A declined request leaves the received list just as an accepted one does; the friends list
    // tells the two apart.
    QVERIFY(!titles(state.friends()).contains("@gina"));

    state.block(QStringLiteral(" Gina"));
    settles([&] { return titles(state.blocked()).contains("@gina"); });
    // Lea and gina are both blocked at this point, so gina alone remaining shows that the right
    // row was unblocked.
    state.unblock(int(titles(state.blocked()).indexOf("@lea")));
    settles([&] { return titles(state.blocked()) == QStringList{"@gina"}; });

    // The list is passed along with the row because the online page is a model of its own, where
    // the same row number can be another friend.
    state.removeFriend(state.friends(), int(titles(state.friends()).indexOf("@fabio")));
    settles([&] { return titles(state.friends()) == QStringList{"@ivo"}; });

    // A direct message with a friend: the thread the service opens for that name.
    state.openDm(state.friends(), 0);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("@ivo"));
    // Read as ivo, the other side of the chat, so the id in the signal is checked against the
    // service and not against the state's own word.
    const Settled ivoThreads = readAs(token("ivo"), "dm/threads");
    QVERIFY(ivoThreads.answer);
    QCOMPARE(ivoThreads.answer->value(QStringLiteral("threads")).toArray().at(0).toMap().value(QStringLiteral("id")).toInteger(),
             opened.at(0).at(0).toLongLong());
}

// The lists are recorded after a first load and compared later, since the test before this one has
// changed the account.
void TestFriendsScreen::stateRefusalsChangeNothing()
{
    FriendsScreenState state;
    ModelTesters testers(state);
    state.load();
    QTRY_VERIFY(!state.loading());
    const QStringList friends = titles(state.friends());
    const QStringList blocked = titles(state.blocked());
    QSignalSpy messages(Notices::instance(), &Notices::shown);
    // Created after the first load has ended, so any count above zero is a reload that a refusal
    // set off.
    QSignalSpy loads(&state, &FriendsScreenState::loadingChanged);

    // An empty name is sent all the same; the service's answer is the message.
    state.sendRequest(QStringLiteral("   "));
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Utente non trovato."));
    // In lower case this is the session's own name, which the service refuses to block.
    state.block(QStringLiteral("EVA"));
    QTRY_COMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Non puoi bloccare te stesso."));
    // Without this wait a reload still on its way would be missed and the zero below would mean
    // nothing.
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(loads.size(), 0); // a refusal reloads nothing
    QCOMPARE(titles(state.friends()), friends);
    QCOMPARE(titles(state.blocked()), blocked);

    // A load that fails leaves all lists and shows the service's text; the next clears it.
    m_home->writeSession(sessionWith("not-a-token"));
    state.load();
    QTRY_VERIFY(!state.loading());
    QVERIFY(!state.errorText().isEmpty());
    QCOMPARE(titles(state.friends()), friends);
    // The same state object picks up the new token, because the session is read again for a load
    // and not kept from the first one.
    m_home->writeSession(sessionWith(token("eva")));
    state.load();
    // Checked before any answer can have come: the old error goes when a load starts, not when it
    // succeeds.
    QCOMPARE(state.errorText(), QString());
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
}

// Each record breaks the expected shape in one way, and none may be dropped or fail the load:
// seven entries in, seven rows out, even for the 7 and the null that are no objects.
void TestFriendsScreen::stateToleratesOddRecords()
{
    FakeService fake;
    fake.friends = [] {
        return TestResponse::json(200, R"({"friends":[{"id":12.0,"username":"dodici","online":1.0},
            {"id":3,"username":"tre","online":true},{"id":4,"username":"quattro","online":"1"},
            {"id":5,"online":1},{"id":6,"username":"sei","online":1},7,null]})");
    };
    // The first received request has a number as its name and a string as its id; the second has
    // no id at all.
    fake.requests = [] { return TestResponse::json(200, R"({"incoming":[{"id":"9","username":9},{"username":"x"}]})"); };
    fake.blocked = [] { return TestResponse::json(200, R"({"blocked":[{"id":null,"username":true}]})"); };

    FriendsScreenState state;
    ModelTesters testers(state);
    state.load();
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
    QCOMPARE(titles(state.friends()), (QStringList{"@dodici", "@tre", "@quattro", "@", "@sei", "@", "@"}));
    // Online means a number equal to 1. So 1.0 counts and so does the 1 of the nameless record,
    // while true and "1" do not, nor does an entry without the field.
    QCOMPARE(column(state.friends(), "online"), (QStringList{"true", "false", "false", "true", "true", "false", "false"}));
    QCOMPARE(titles(state.onlineFriends()), (QStringList{"@dodici", "@", "@sei"}));
    // A nameless friend gets a question mark, as there is no first letter to take; the others show
    // theirs in upper case.
    QCOMPARE(column(state.onlineFriends(), "avatarLetter"), (QStringList{"D", "?", "S"}));
    QCOMPARE(titles(state.incoming()), (QStringList{"@9", "@x"}));
    QCOMPARE(state.outgoing()->count(), 0); // absent
    QCOMPARE(titles(state.blocked()), QStringList{"@true"});

    // Rows without an integer id send nothing; the online page's rows are its own.
    state.removeFriend(state.friends(), 0);
    // These rows carry the ids "9", none and null, and the sent list has no row 0 to cancel. The
    // friend tried just above has 12.0, a floating-point number, which does not pass for an
    // integer either.
    state.accept(0);
    state.decline(1);
    state.unblock(0);
    state.cancel(0);
    state.removeFriend(state.incoming(), 0); // not a friend list
    // Row 2 of the online list is sei, id 6; in the full list row 2 is quattro, id 4. The 6 in the
    // body shows that the row was read from the list passed in.
    state.removeFriend(state.onlineFriends(), 2);
    QTRY_COMPARE(fake.requestsTo("friends/remove").size(), 1);
    QCOMPARE(json(fake.requestsTo("friends/remove").at(0).body).toMap().value(QStringLiteral("user_id")).toInteger(), 6);
    // The first load and the reload after the one removal that was sent.
    QTRY_COMPARE(fake.loads(), 2);
    QTRY_VERIFY(!state.loading());
    // Lets anything still under way arrive, so that the zero below covers requests that would have
    // come late.
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(fake.requestsTo("friends/respond").size() + fake.requestsTo("friends/unblock").size()
                 + fake.requestsTo("friends/cancel").size(), 0);

    // A friend without a name is messaged under the empty name, as the record holds it.
    QSignalSpy opened(&state, &FriendsScreenState::chatOpened);
    // Row 1 of the online list is the record with id 5 and no username.
    state.openDm(state.onlineFriends(), 1);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(json(fake.requestsTo("dm/open").at(0).body).toMap().value(QStringLiteral("username")).toString(), QString());
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("@"));

    // Any of the three answers malformed: the generic text, and no list changes.
    fake.blocked = [] { return TestResponse::json(200, R"({"blocked":{"id":1}})"); };
    // A valid, empty answer beside the malformed one. The friends staying at seven shows that the
    // lists change together, after all the answers have been read, or not at all.
    fake.friends = [] { return TestResponse::json(200, R"({"friends":[]})"); };
    state.load();
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), genericFailureText());
    QCOMPARE(state.friends()->count(), 7);
    QCOMPARE(state.incoming()->count(), 2);
}

// Goes through the four tabs with one set of answers, then swaps them and refreshes while the last
// tab is open, so the texts for empty lists and the filled rows are both seen.
void TestFriendsScreen::viewTabsPagesAndCounts()
{
    // The fake comes before the harness so that the screen's first load already finds it, and it
    // outlives the screen at the end.
    FakeService fake;
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    QTRY_VERIFY(harness.findVisible("friendRow1"));

    // Sent requests are not counted.
    const QStringList labels = {"Tutti", "Online", "Richieste (0)", "Bloccati"};
    for (int index = 0; index < labels.size(); ++index) {
        QQuickItem *tab = harness.findVisible(QStringLiteral("tab%1").arg(index));
        QVERIFY(tab);
        QCOMPARE(textOf(tab), labels.at(index));
        QCOMPARE(tab->property("selected").toBool(), index == 0);
    }
    // The rows repeat the same object names inside, so each lookup is limited to the row it is
    // about.
    QCOMPARE(textOf(harness.findVisible("tileTitle", harness.findVisible("friendRow0"))), QStringLiteral("@ivo"));
    QCOMPARE(textOf(harness.findVisible("tileSubtitle", harness.findVisible("friendRow0"))), QStringLiteral("Online"));
    QCOMPARE(textOf(harness.findVisible("tileSubtitle", harness.findVisible("friendRow1"))), QStringLiteral("Offline"));
    QCOMPARE(textOf(harness.findVisible("avatarLetter", harness.findVisible("friendRow1"))), QStringLiteral("P"));
    // The online friend's avatar has a fixed green; the other one is only required to differ from
    // it.
    const QColor green = harness.findVisible("friendAvatar", harness.findVisible("friendRow0"))->property("color").value<QColor>();
    const QColor plain = harness.findVisible("friendAvatar", harness.findVisible("friendRow1"))->property("color").value<QColor>();
    QCOMPARE(green, QColor(QStringLiteral("#4CAF50")));
    QVERIFY(plain != green);
    QCOMPARE(harness.findVisible("messageButton", harness.findVisible("friendRow0"))->property("toolTip").toString(), QStringLiteral("Messaggio"));
    QCOMPARE(harness.findVisible("removeButton", harness.findVisible("friendRow0"))->property("toolTip").toString(), QStringLiteral("Rimuovi"));
    QCOMPARE(harness.findVisible("refreshButton")->property("toolTip").toString(), QStringLiteral("Aggiorna"));
    QCOMPARE(harness.findVisible("addField")->property("label").toString(), QStringLiteral("Username esatto"));
    QCOMPARE(harness.findVisible("addField")->property("placeholderText").toString(), QStringLiteral("mario_rossi"));
    QCOMPARE(textOf(harness.findVisible("addButton")), QStringLiteral("Aggiungi"));
    harness.saveScreenshot(QStringLiteral("friends-all"));

    harness.click(harness.findVisible("tab1"));
    QTRY_VERIFY(harness.findVisible("onlinePage"));
    QVERIFY(!harness.findVisible("allPage"));
    // One title on this page: ivo is online and Pia is not.
    QCOMPARE(harness.findAllVisible("tileTitle", harness.findVisible("onlinePage")).size(), 1);

    harness.click(harness.findVisible("tab2"));
    QTRY_VERIFY(harness.findVisible("requestsPage"));
    QCOMPARE(textOf(harness.findVisible("receivedHeading")), QStringLiteral("Ricevute"));
    QCOMPARE(textOf(harness.findVisible("sentHeading")), QStringLiteral("Inviate"));
    QCOMPARE(textOf(harness.findVisible("tileTitle", harness.findVisible("outgoingRow0"))), QStringLiteral("@gina"));
    QCOMPARE(textOf(harness.findVisible("cancelButton", harness.findVisible("outgoingRow0"))), QStringLiteral("Annulla"));
    QVERIFY(!harness.findVisible("incomingRow0"));
    QVERIFY(harness.findVisible("addField")); // the add row stays on every tab

    harness.click(harness.findVisible("tab3"));
    QTRY_VERIFY(harness.findVisible("blockedPage"));
    QCOMPARE(textOf(harness.findVisible("noBlockedText")), QStringLiteral("Nessun blocco."));
    QCOMPARE(harness.findVisible("blockField")->property("label").toString(), QStringLiteral("Blocca username"));
    QCOMPARE(harness.findVisible("blockField")->property("placeholderText").toString(), QString());
    QCOMPARE(textOf(harness.findVisible("blockButton")), QStringLiteral("Blocca"));

    // New answers: two received requests, nobody online, somebody blocked.
    fake.friends = [] { return TestResponse::json(200, R"({"friends":[{"id":4,"username":"pia","online":true}]})"); };
    // A null list is read like an empty one, so no sent row may appear below.
    fake.requests = [] {
        return TestResponse::json(200, R"({"incoming":[{"id":1,"username":"ugo"},{"id":2,"username":"vera"}],"outgoing":null})");
    };
    fake.blocked = [] { return TestResponse::json(200, R"({"blocked":[{"id":9,"username":"lea"}]})"); };
    harness.click(harness.findVisible("refreshButton"));
    // The count in the label follows the new answer although another tab is open.
    QTRY_COMPARE(textOf(harness.findVisible("tab2")), QStringLiteral("Richieste (2)"));
    QTRY_VERIFY(harness.findVisible("blockedRow0"));
    QCOMPARE(textOf(harness.findVisible("unblockButton", harness.findVisible("blockedRow0"))), QStringLiteral("Sblocca"));
    QVERIFY(harness.findVisible("blockedPage")); // still the same tab
    harness.saveScreenshot(QStringLiteral("friends-blocked"));

    harness.click(harness.findVisible("tab2"));
    QTRY_VERIFY(harness.findVisible("incomingRow1"));
    QQuickItem *received = harness.findVisible("incomingRow0");
    QCOMPARE(textOf(harness.findVisible("tileTitle", received)), QStringLiteral("@ugo"));
    QCOMPARE(harness.findVisible("acceptButton", received)->property("toolTip").toString(), QStringLiteral("Accetta"));
    QCOMPARE(harness.findVisible("declineButton", received)->property("toolTip").toString(), QStringLiteral("Rifiuta"));
    QVERIFY(!harness.findVisible("outgoingRow0"));
    harness.saveScreenshot(QStringLiteral("friends-requests"));

    harness.click(harness.findVisible("tab1"));
    // Pia's online is true and not 1, which does not count as online, so the page has no rows and
    // shows its text.
    QTRY_VERIFY(harness.findVisible("noFriendsText"));
    QCOMPARE(textOf(harness.findVisible("noFriendsText")), QStringLiteral("Nessuno qui per ora."));
}

// Both rows are tried with their button and with Enter, since the two ways differ in what stays in
// the field afterwards.
void TestFriendsScreen::viewAddAndBlockRows_data()
{
    QTest::addColumn<bool>("blockRow");
    QTest::addColumn<bool>("byEnter");

    QTest::newRow("Aggiungi") << false << false;
    QTest::newRow("Enter in the add field") << false << true;
    QTest::newRow("Blocca") << true << false;
    QTest::newRow("Enter in the block field") << true << true;
}

void TestFriendsScreen::viewAddAndBlockRows()
{
    QFETCH(bool, blockRow);
    QFETCH(bool, byEnter);

    FakeService fake;
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    QTRY_VERIFY(harness.findVisible("friendRow0"));
    // The block field lives on the last tab, while the add field is there on every tab.
    if (blockRow) {
        harness.click(harness.findVisible("tab3"));
        QTRY_VERIFY(harness.findVisible("blockField"));
    }
    QQuickItem *field = harness.findVisible(blockRow ? "blockField" : "addField");
    const QString typed = QStringLiteral("  Mario_Rossi ");
    harness.typeText(field, typed);
    if (byEnter)
        harness.pressEnter(field);
    else
        harness.click(harness.findVisible(blockRow ? "blockButton" : "addButton"));

    const QByteArray route = blockRow ? "friends/block" : "friends/requests";
    QTRY_COMPARE(fake.requestsTo(route).size(), 1);
    // The outer spaces are cut and the capitals lowered before sending, while the field itself
    // keeps what was typed until it is emptied.
    QCOMPARE(json(fake.requestsTo(route).at(0).body).toMap().value(QStringLiteral("username")).toString(), QStringLiteral("mario_rossi"));
    // The button empties the field at once; Enter leaves the text for another try.
    QCOMPARE(field->property("text").toString(), byEnter ? typed : QString());
    QTRY_COMPARE(fake.loads(), 2); // the success reloads
}

// The indicator replaces the page when there are neither friends nor received requests. Sent
// requests do not count, and nor does the blocked name that the test adds to every case.
void TestFriendsScreen::viewIndicatorOnlyWithNothingToShow_data()
{
    QTest::addColumn<QByteArray>("friends");
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<bool>("indicator");

    QTest::newRow("friends listed") << QByteArray(R"({"friends":[{"id":1,"username":"ivo"}]})")
                                    << QByteArray(R"({"incoming":[]})") << false;
    QTest::newRow("received requests listed") << QByteArray(R"({"friends":[]})")
                                              << QByteArray(R"({"incoming":[{"id":2,"username":"ugo"}]})") << false;
    QTest::newRow("only sent requests") << QByteArray(R"({"friends":[]})")
                                        << QByteArray(R"({"incoming":[],"outgoing":[{"id":3,"username":"gina"}]})") << true;
}

void TestFriendsScreen::viewIndicatorOnlyWithNothingToShow()
{
    QFETCH(QByteArray, friends);
    QFETCH(QByteArray, requests);
    QFETCH(bool, indicator);

    FakeService fake;
    fake.friends = [=] { return TestResponse::json(200, friends); };
    fake.requests = [=] { return TestResponse::json(200, requests); };
    fake.blocked = [] { return TestResponse::json(200, R"({"blocked":[{"id":5,"username":"lea"}]})"); };
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    // The first load shows the indicator, whatever comes.
    QVERIFY(harness.findVisible("loadingIndicator"));
    // Waits for the first load to end, so that the refresh below is a second load over lists
    // already filled.
    QTRY_VERIFY(harness.findVisible("allPage"));

    // The refresh never completes, which holds the screen in the loading state through all the
    // checks that follow.
    fake.friends = [] { return silent(); };
    harness.click(harness.findVisible("refreshButton"));
    QTRY_VERIFY(harness.state<FriendsScreenState>()->loading());
    QCOMPARE(bool(harness.findVisible("loadingIndicator")), indicator);
    // Page and indicator exclude each other: exactly one of them is visible during the load.
    QCOMPARE(bool(harness.findVisible("allPage")), !indicator);
    // Every button stays enabled during the load.
    QVERIFY(harness.findVisible("refreshButton")->isEnabled());
    QVERIFY(harness.findVisible("addButton")->isEnabled());
}

void TestFriendsScreen::viewErrorLineKeepsLists()
{
    FakeService fake;
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    QTRY_VERIFY(harness.findVisible("friendRow1"));
    QVERIFY(!harness.findVisible("errorText"));

    // The friends and the blocked names still answer well; one refused part is enough to fail the
    // load, and its message is the one shown.
    fake.requests = [] { return refusal("Servizio in manutenzione."); };
    harness.click(harness.findVisible("refreshButton"));
    QTRY_VERIFY(harness.findVisible("errorText"));
    QCOMPARE(textOf(harness.findVisible("errorText")), QStringLiteral("Servizio in manutenzione."));
    QVERIFY(harness.findVisible("friendRow1"));
    // The line sits under the add row, above the pages.
    QVERIFY(harness.findVisible("errorText")->mapToScene({0, 0}).y() > harness.findVisible("addField")->mapToScene({0, 0}).y());
    QVERIFY(harness.findVisible("errorText")->mapToScene({0, 0}).y() < harness.findVisible("friendRow0")->mapToScene({0, 0}).y());
    harness.saveScreenshot(QStringLiteral("friends-error"));

    // With the friends unanswered this load cannot succeed, so the line goes because a new load
    // has begun.
    fake.friends = [] { return silent(); };
    harness.click(harness.findVisible("refreshButton"));
    QTRY_VERIFY(!harness.findVisible("errorText"));
}

void TestFriendsScreen::viewRowActions()
{
    FakeService fake;
    // The ids 21, 22 and 23 differ from each other and from the friends' 3 and 4, so the id in a
    // body tells which row the button belonged to.
    fake.requests = [] {
        return TestResponse::json(200, R"({"incoming":[{"id":21,"username":"ugo"}],"outgoing":[{"id":22,"username":"gina"}]})");
    };
    fake.blocked = [] { return TestResponse::json(200, R"({"blocked":[{"id":23,"username":"lea"}]})"); };
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    QTRY_VERIFY(harness.findVisible("friendRow1"));

    // Each button sends its request at the first press; a refusal is the window's snackbar
    // and the lists stay as they were.
    QSignalSpy shown(Notices::instance(), &Notices::shown);
    fake.action = [] { return refusal("Questo utente non è tra i tuoi amici."); };
    harness.click(harness.findVisible("removeButton", harness.findVisible("friendRow1")));
    QTRY_COMPARE(fake.requestsTo("friends/remove").size(), 1);
    QCOMPARE(json(fake.requestsTo("friends/remove").at(0).body).toMap().value(QStringLiteral("user_id")).toInteger(), 4);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Questo utente non è tra i tuoi amici."));
    // A reload set off by the refusal would have shown itself by the end of this wait; the single
    // load counted below is the first one.
    QVERIFY(waitForRequestsToEnd());
    QVERIFY(harness.findVisible("friendRow1"));
    QCOMPARE(fake.loads(), 1);

    fake.action = [] { return TestResponse::json(200, "{}"); };
    harness.click(harness.findVisible("tab2"));
    QTRY_VERIFY(harness.findVisible("incomingRow0"));
    // All three are pressed without waiting between them. The fake keeps giving the same lists, so
    // a reload in the middle does not take away a row whose button is still to be pressed.
    const QList<QPair<const char *, QByteArray>> presses = {{"acceptButton", "friends/respond"},
                                                            {"declineButton", "friends/respond"},
                                                            {"cancelButton", "friends/cancel"}};
    for (const auto &[button, route] : presses)
        harness.click(harness.findVisible(button));
    QTRY_COMPARE(fake.requestsTo("friends/respond").size(), 2);
    QTRY_COMPARE(fake.requestsTo("friends/cancel").size(), 1);
    // The presses go out at once, each after a session read of its own on the pool, so they
    // may reach the server in either order.
    QCborMap accepted = json(fake.requestsTo("friends/respond").at(0).body).toMap();
    // Both bodies are read first and then swapped if the decline came in first, so the checks
    // below do not depend on the order of arrival.
    QCborMap declined = json(fake.requestsTo("friends/respond").at(1).body).toMap();
    if (accepted.value(QStringLiteral("action")).toString() == QStringLiteral("decline"))
        std::swap(accepted, declined);
    QCOMPARE(accepted.value(QStringLiteral("request_id")).toInteger(), 21);
    QCOMPARE(accepted.value(QStringLiteral("action")).toString(), QStringLiteral("accept"));
    QCOMPARE(declined.value(QStringLiteral("action")).toString(), QStringLiteral("decline"));
    QCOMPARE(json(fake.requestsTo("friends/cancel").at(0).body).toMap().value(QStringLiteral("request_id")).toInteger(), 22);

    harness.click(harness.findVisible("tab3"));
    QTRY_VERIFY(harness.findVisible("unblockButton"));
    harness.click(harness.findVisible("unblockButton"));
    QTRY_COMPARE(fake.requestsTo("friends/unblock").size(), 1);
    QCOMPARE(json(fake.requestsTo("friends/unblock").at(0).body).toMap().value(QStringLiteral("user_id")).toInteger(), 23);
    // The first load plus accept, decline, cancel and unblock make 5; the refused removal adds
    // none.
    QTRY_COMPARE(fake.loads(), 5); // one reload per accepted action
}

void TestFriendsScreen::viewDirectMessageFromFriend()
{
    FakeService fake;
    ScreenHarness harness(QStringLiteral("FriendsScreen"));
    QTRY_VERIFY(harness.findVisible("friendRow1"));
    harness.click(harness.findVisible("tab1"));
    QTRY_VERIFY(harness.findVisible("onlinePage"));

    // The search stays within the online page, where ivo's is the one row.
    harness.click(harness.findVisible("messageButton", harness.findVisible("onlinePage")));
    QTRY_COMPARE(harness.pushes().size(), 1);
    QCOMPARE(json(fake.requestsTo("dm/open").at(0).body).toMap().value(QStringLiteral("username")).toString(), QStringLiteral("ivo"));
    const QVariantMap push = harness.pushes().at(0).toMap();
    QVERIFY(push.value("url").toString().endsWith(QStringLiteral("/ChatScreen.qml")));
    // Thread 31 comes from the fake's answer to dm/open, so the id has travelled from the service
    // through the state to the pushed screen.
    QCOMPARE(push.value("properties").toMap().value("threadId").toLongLong(), 31);
    QCOMPARE(push.value("properties").toMap().value("title").toString(), QStringLiteral("@ivo"));

    // Closing the chat comes back to the same tab and reloads nothing.
    harness.popPushed();
    QTRY_VERIFY(harness.findVisible("onlinePage"));
    QVERIFY(waitForRequestsToEnd());
    // Still the first load alone: neither opening the chat nor coming back from it reads the lists
    // again.
    QCOMPARE(fake.loads(), 1);

    // A refused open is the window's snackbar.
    QSignalSpy shown(Notices::instance(), &Notices::shown);
    // The built-in answer for dm/open cannot be swapped by itself, so the whole handler is
    // replaced; from here on every route is refused.
    fake.server.setHandler([](const TestRequest &) { return refusal("Non puoi scrivere a questo utente."); });
    harness.click(harness.findVisible("messageButton", harness.findVisible("onlinePage")));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Non puoi scrivere a questo utente."));
    // Still the one push from before: a refused open leads to no chat screen.
    QCOMPARE(harness.pushes().size(), 1);
}

QTEST_MAIN(TestFriendsScreen)
#include "test_friends_screen.moc"
