// The "Messaggi" list of the narrow layout: the thread label rule, the state against the real
// local service, and the view offscreen against a test server that answers as each case
// needs (odd records, failures, silence) and shows what the screen sent.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "client/failure_text.h"
#include "records/json_reader.h"
#include "local_service.h"
#include "records/record_list_model.h"
#include "screen_harness.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "domain/thread_label.h"
#include "domain/thread_list_model.h"
#include "screens/threads/threads_screen_state.h"
#include "tls_test_server.h"

namespace {

// JSON that doesn't parse comes back as a default QCborValue, which is undefined and turns into an
// empty map or array when asked for one. A typing mistake in a test row therefore does not stop
// the test here; it reaches the check as a record with nothing in it.
QCborValue json(const char *text)
{
    return readJson(QString::fromUtf8(text)).value_or(QCborValue());
}

// Builds each label with threadLabel from the stored record, in row order, so comparing the result
// checks both the order of the rows and what the records hold.
QStringList labelsOf(const RecordListModel *model)
{
    QStringList labels;
    for (const QCborValue &thread : model->records())
        labels.append(threadLabel(thread));
    return labels;
}

// -1 means the call got no answer at all. An answer without a thread_id gives 0, the default of
// toInteger, so callers check `answer` first to have the failure text in the report.
qint64 threadIdOf(const Settled &settled)
{
    return settled.answer ? settled.answer->value(QStringLiteral("thread_id")).toInteger() : -1;
}

// The name goes into the body as given, with no trimming or lowering, so what a test passes here
// is what the service receives.
QCborMap usernameBody(const QString &username)
{
    QCborMap body;
    body.insert(QStringLiteral("username"), username);
    return body;
}

// A test server speaking for the service: dm/threads gets `threads`, dm/open and dm/groups
// get `opened`; everything it was sent stays readable.
struct FakeService
{
    // The handler is in place before the app is pointed at this server, so no request can arrive
    // while there is nothing to answer it.
    FakeService()
    {
        // The handler looks up `threads` and `opened` at each request and copies neither, so a
        // test may assign a new answer between two loads and the next request gets it.
        server.setHandler([this](const TestRequest &request) {
            if (request.target.contains("dm/threads"))
                return threads();
            if (request.target.contains("dm/open") || request.target.contains("dm/groups"))
                return opened();
            // A request the screen was not expected to make gets the HTML 404, so it shows up as a
            // failure and not as an empty success.
            return TestResponse::routeNotFoundHtml();
        });
        useTestServer(server);
        // The token is made up and the handler does not look at it; the session is there so that
        // the client has one to send.
        home.writeSession(sessionWith("tok-anna"));
    }

    // Matches by a piece of the target, so callers leave out the common path prefix. The list
    // covers the whole life of this server, which is why tests compare running totals or a count
    // taken just before an action.
    QList<TestRequest> requestsTo(const char *route) const
    {
        QList<TestRequest> matching;
        for (const TestRequest &request : server.requests()) {
            if (request.target.contains(route))
                matching.append(request);
        }
        return matching;
    }

    // First among the members, so it exists before the constructor body changes the host and is
    // destroyed last, after the destructor has waited for the client's requests.
    SettingsScope settings; // the host goes back to the local service's
    TemporarySessionHome home;
    // The default is a valid empty list: a test that does not care about threads can wait for
    // "emptyText" as the sign that the first load has ended.
    std::function<TestResponse()> threads = [] { return TestResponse::json(200, R"({"threads":[]})"); };
    // Tests that keep this default recognise a successful open by the id 41; viewNewGroupDialog
    // uses 77 to tell its own answer apart.
    std::function<TestResponse()> opened = [] { return TestResponse::json(200, R"({"thread_id":41})"); };
    // A request left unanswered is retried by the client once its connection drops; waiting
    // for the client's requests to end lets that retry meet this server's closed port rather
    // than the next test's server.
    ~FakeService()
    {
        // The server has to go before the wait below, while the settings still hold its address.
        // After this line `server` refers to a destroyed object and must not be used.
        serverPtr.reset();
        waitForRequestsToEnd();
    }

    // Held by pointer so that the destructor can end the server early. It must stay declared
    // before `server`, since members are initialised in declaration order and the reference binds
    // to what this points to.
    std::unique_ptr<TlsTestServer> serverPtr = std::make_unique<TlsTestServer>();
    TlsTestServer &server = *serverPtr;
};

// Leaves the request open with no reply, which keeps a first load in its loading state for as long
// as a test needs to look at it.
TestResponse silent()
{
    TestResponse response;
    response.action = TestResponse::Action::Silent;
    return response;
}

// The two records differ on purpose: thread 5 is one to one with a preview, thread 6 is a group
// with an empty one, and is_group comes once as a number and once as a boolean. Several tests rely
// on these ids, names and their order.
const QByteArray twoThreads = R"({"threads":[
    {"id":5,"is_group":0,"peers":[{"username":"bruno"}],"preview":"ci vediamo dopo"},
    {"id":6,"is_group":true,"name":"Calcetto","peers":[],"preview":""}]})";

} // namespace

// Qt Test runs the slots in the order they are declared, and the tests of the state share one
// service whose threads stay from one test to the next. Moving a slot, or opening threads for
// another user, can change the counts a later test expects. The tests of the view bring their own
// FakeService and do not depend on that.
class TestThreadsScreen : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    // Username to token, filled once in initTestCase and read by the tests that act as one of the
    // four users.
    QHash<QString, QByteArray> m_tokens;
    std::unique_ptr<TemporarySessionHome> m_home;

    // Replaces the stored session, so it also serves to switch user or to mend a bad token in the
    // middle of a test. A name that was not registered gives an empty token, as QHash::value
    // returns a default for a missing key.
    void signInAs(const QString &name) { m_home->writeSession(sessionWith(m_tokens.value(name))); }

private slots:
    void initTestCase();
    void init();

    void labelRule_data();
    void labelRule();
    void memberList_data();
    void memberList();
    void replaceKeepsRowsInPlace_data();
    void replaceKeepsRowsInPlace();
    void threadsFollowTheirIds_data();
    void threadsFollowTheirIds();

    void stateListsAndOpensThreads();
    void stateReportsRefusals();
    void stateFailedReloadKeepsList();
    void stateToleratesOddRecords();

    void viewShowsEachState_data();
    void viewShowsEachState();
    void viewRowsAndFailedReload();
    void viewNewMessageDialog_data();
    void viewNewMessageDialog();
    void viewNewGroupDialog();
    void viewRefusalShowsSnackbar();
    void viewReloadsWhenChatCloses();
    void viewPullToRefresh();
};

void TestThreadsScreen::initTestCase()
{
    // The service must be running before its address goes into the settings and before the users
    // are registered, because the registrations below are requests to it.
    QVERIFY(m_service.start());
    useLocalService(m_service);
    m_home = std::make_unique<TemporarySessionHome>();
    for (const char *name : {"anna", "bruno", "carla", "dino"}) {
        const QString username = QString::fromLatin1(name);
        m_tokens.insert(username, registerUser(username));
        // An empty token means the registration failed. Stopping here gives one clear failure in
        // place of a refusal in each later test.
        QVERIFY(!m_tokens.value(username).isEmpty());
    }
}

void TestThreadsScreen::init()
{
    // Tests of the view point the app at a test server of their own.
    useLocalService(m_service);
}

// The rows fix two rules. A thread is a group when is_group is the number 1 or true; otherwise the
// first peer names it after an "@", and a thread with no usable peer list is "Chat". The letter is
// the first character of the label in upper case, passing over a leading "@": "@mario" gives "M",
// and a bare "@" leaves nothing and gives "?".
void TestThreadsScreen::labelRule_data()
{
    QTest::addColumn<QByteArray>("thread");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("letter");

    QTest::newRow("group named") << QByteArray(R"({"is_group":1,"name":"Calcetto"})") << "Calcetto" << "C";
    QTest::newRow("group true named") << QByteArray(R"({"is_group":true,"name":"calcetto"})") << "calcetto" << "C";
    // An empty, null or absent name all fall back to "Gruppo", and the peers are not used to make
    // up a name for a group.
    QTest::newRow("group, empty name") << QByteArray(R"({"is_group":1,"name":""})") << "Gruppo" << "G";
    QTest::newRow("group, no name") << QByteArray(R"({"is_group":true,"peers":[{"username":"x"}]})") << "Gruppo" << "G";
    QTest::newRow("group, null name") << QByteArray(R"({"is_group":1,"name":null})") << "Gruppo" << "G";
    // A name that is a number is shown as its text, so 42 becomes "42" with the letter "4"; it is
    // not treated as missing.
    QTest::newRow("group, number name") << QByteArray(R"({"is_group":1,"name":42})") << "42" << "4";
    QTest::newRow("group named @team") << QByteArray(R"({"is_group":1,"name":"@team"})") << "@team" << "T";
    QTest::newRow("group named a@b") << QByteArray(R"({"is_group":1,"name":"x@y@z"})") << "x@y@z" << "X";
    QTest::newRow("group named @") << QByteArray(R"({"is_group":1,"name":"@"})") << "@" << "?";
    // With several peers the first in the list gives the label; lucia does not appear in it.
    QTest::newRow("one to one") << QByteArray(R"({"is_group":0,"peers":[{"username":"mario"},{"username":"lucia"}]})") << "@mario" << "M";
    // The name is ignored when the thread is not a group, even if the service sends one.
    QTest::newRow("0 with a name") << QByteArray(R"({"is_group":0,"name":"Calcetto","peers":[{"username":"mario"}]})") << "@mario" << "M";
    QTest::newRow("false with a name, no peers") << QByteArray(R"({"is_group":false,"name":"Calcetto"})") << "Chat" << "C";
    // The text "1" does not count as the number 1, so this thread is no group, and having no peers
    // either it ends as "Chat".
    QTest::newRow("text 1 is not a group") << QByteArray(R"({"is_group":"1","name":"Calcetto"})") << "Chat" << "C";
    QTest::newRow("no peers") << QByteArray(R"({"id":3,"peers":[]})") << "Chat" << "C";
    QTest::newRow("null peers") << QByteArray(R"({"peers":null})") << "Chat" << "C";
    QTest::newRow("peers not a list") << QByteArray(R"({"peers":{"username":"mario"}})") << "Chat" << "C";
    // A list that has a first peer without a readable username gives the bare "@", unlike an empty
    // list, which gives "Chat".
    QTest::newRow("peer without username") << QByteArray(R"({"peers":[{}]})") << "@" << "?";
    QTest::newRow("peer not an object") << QByteArray(R"({"peers":[7]})") << "@" << "?";
    QTest::newRow("peer named by a number") << QByteArray(R"({"peers":[{"username":12.5}]})") << "@12.5" << "1";
    // Upper case has to work beyond ASCII: "é" becomes "É" and is neither dropped nor left as it
    // is.
    QTest::newRow("accented peer") << QByteArray(R"({"peers":[{"username":"élodie"}]})") << "@élodie" << "É";
    QTest::newRow("not an object") << QByteArray("[1,2]") << "Chat" << "C";
    QTest::newRow("null") << QByteArray("null") << "Chat" << "C";
}

void TestThreadsScreen::labelRule()
{
    QFETCH(QByteArray, thread);
    QFETCH(QString, label);
    QFETCH(QString, letter);

    const QCborValue record = json(thread.constData());
    QCOMPARE(threadLabel(record), label);
    QCOMPARE(threadAvatarLetter(record), letter);
}

// The typed text is cut at the commas, each piece is trimmed and lowered, and pieces left empty
// are dropped. " Mario , , LUCIA ," gives four pieces, of which "mario" and "lucia" remain.
void TestThreadsScreen::memberList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("members");

    QTest::newRow("pieces trimmed, lowered, empty dropped")
        << " Mario , , LUCIA ," << QStringList{"mario", "lucia"};
    QTest::newRow("one name") << "Mario" << QStringList{"mario"};
    // Lowering makes "B" equal to "b", yet both stay and keep their places; removing doubles is
    // not part of this step.
    QTest::newRow("duplicates and order kept") << "b,a,B" << QStringList{"b", "a", "b"};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("only commas and spaces") << " , ,, " << QStringList{};
    // Trimming touches the ends of a piece alone, so a space inside a name reaches the service as
    // typed.
    QTest::newRow("spaces inside stay") << "mario rossi, lucia" << QStringList{"mario rossi", "lucia"};
}

void TestThreadsScreen::memberList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, members);
    QCOMPARE(ThreadsScreenState::memberList(typed), members);
}

// The rows cover the ways two lists can differ in size, including to and from empty, where a model
// is most easily caught announcing rows that do not exist.
void TestThreadsScreen::replaceKeepsRowsInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("grows") << QByteArray(R"([{"name":"a"}])") << QByteArray(R"([{"name":"b"},{"name":"c"},{"name":"d"}])");
    QTest::newRow("shrinks") << QByteArray(R"([{"name":"a"},{"name":"b"},{"name":"c"}])") << QByteArray(R"([{"name":"z"}])");
    QTest::newRow("same size") << QByteArray(R"([{"name":"a"},{"name":"b"}])") << QByteArray(R"([{"name":"b"},{"name":"a"}])");
    QTest::newRow("emptied") << QByteArray(R"([{"name":"a"}])") << QByteArray("[]");
    QTest::newRow("from empty") << QByteArray("[]") << QByteArray(R"([{"name":"a"},{"name":"b"}])");
}

void TestThreadsScreen::replaceKeepsRowsInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    // A model with a single role, whose function turns a record into the value shown. The first
    // role gets the number Qt::UserRole, which is how the rows are read back below.
    RecordListModel model({{"name", [](const QCborValue &r) { return QVariant(r.toMap().value(QStringLiteral("name")).toString()); }}});
    // Follows the model's signals from here on and fails the test when they do not agree with its
    // rows, for instance when an insertion is announced with the wrong range.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &RecordListModel::countChanged);

    model.replace(json(before.constData()).toArray());
    const QCborArray expected = json(after.constData()).toArray();
    // This is the replacement under test; the first one only fills the model. Both run with the
    // spies attached, so the counts below include the two of them.
    model.replace(expected);

    QCOMPARE(model.rowCount(), int(expected.size()));
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(model.index(row).data(Qt::UserRole).toString(), expected.at(row).toMap().value(QStringLiteral("name")).toString());
    // The plain model overwrites rows even when nothing of the old list remains, as in "grows".
    // ThreadListModel differs here: it resets for a list with no thread in common.
    QCOMPARE(resets.size(), 0);
    // The model starts empty, so the first replacement changes the count unless `before` is empty,
    // and the second does when the sizes differ. "grows" goes 0, 1, 3 and gives 2 signals; "same
    // size" goes 0, 2, 2 and gives 1; "from empty" goes 0, 0, 2 and gives 1.
    const int sizes = int(json(before.constData()).toArray().size() != 0) + int(expected.size() != json(before.constData()).toArray().size());
    QCOMPARE(counts.size(), sizes);
}

// A reload follows each thread by its id: a thread with a new message moves to where the
// service now lists it, a new one is inserted, a gone one removed, and every other row stays
// the row it was (a view's current row and scroll position hold on to it). Only a list that
// keeps none of the old threads starts the view over.
void TestThreadsScreen::threadsFollowTheirIds_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("expected"); // what the view is told, in order
    QTest::addColumn<int>("watchedRow");  // a row of `before` whose thread a view holds on to
    QTest::addColumn<int>("watchedAfter"); // where that thread is afterwards; -1: gone

    const QByteArray abcd = R"([{"id":1,"preview":"a"},{"id":2,"preview":"b"},{"id":3,"preview":"c"},{"id":4,"preview":"d"}])";
    // Records that come back unchanged are not announced at all, so a reload with no news causes
    // no redraw of the rows.
    QTest::newRow("same list") << abcd << abcd << "" << 2 << 2;
    // Thread 3 goes from row 2 to row 0 and is then reported as changed at its new row, since its
    // preview is new as well. Thread 2, the watched one, is pushed from row 1 to row 2 without
    // being touched itself.
    QTest::newRow("new message moves a thread to the top")
        << abcd << QByteArray(R"([{"id":3,"preview":"new"},{"id":1,"preview":"a"},{"id":2,"preview":"b"},{"id":4,"preview":"d"}])")
        << "move 2>0, change 0" << 1 << 2;
    QTest::newRow("preview changes in place")
        << abcd << QByteArray(R"([{"id":1,"preview":"a"},{"id":2,"preview":"B"},{"id":3,"preview":"c"},{"id":4,"preview":"d"}])")
        << "change 1" << 3 << 3;
    // The watched thread 4 slides from row 3 to row 4 because of the row inserted above it; the
    // rows below the new one are not reported.
    QTest::newRow("a new thread on top")
        << abcd << QByteArray(R"([{"id":9},{"id":1,"preview":"a"},{"id":2,"preview":"b"},{"id":3,"preview":"c"},{"id":4,"preview":"d"}])")
        << "insert 0" << 3 << 4;
    QTest::newRow("a thread left")
        << abcd << QByteArray(R"([{"id":1,"preview":"a"},{"id":3,"preview":"c"},{"id":4,"preview":"d"}])")
        << "remove 1" << 2 << 1;
    // A persistent index becomes invalid when its own row is removed, which the test writes as -1.
    QTest::newRow("the watched thread left")
        << abcd << QByteArray(R"([{"id":1,"preview":"a"},{"id":2,"preview":"b"},{"id":4,"preview":"d"}])")
        << "remove 2" << 2 << -1;
    // The named record and the null have no id to go by, yet they are matched with the old rows of
    // the same kind: one move accounts for the whole difference and the watched null stays at row
    // 2.
    QTest::newRow("rows without an id keep their order")
        << QByteArray(R"([{"name":"x"},{"id":1},null])") << QByteArray(R"([{"id":1},{"name":"x"},null])")
        << "move 1>0" << 2 << 2;
    // The first 2 in the new list takes over the old row, which moves from 1 to 0. The second 2
    // finds no old row left to claim and is inserted at row 2, so a repeated id does not confuse
    // the tracking.
    QTest::newRow("listed twice")
        << QByteArray(R"([{"id":1},{"id":2}])") << QByteArray(R"([{"id":2},{"id":1},{"id":2}])")
        << "move 1>0, insert 2" << 1 << 0;
    // An empty list keeps none of the old threads either, but it is told as one removal of rows 0
    // to 3 and not as a reset.
    QTest::newRow("emptied") << abcd << QByteArray("[]") << "remove 0-3" << 0 << -1;
    QTest::newRow("another list altogether")
        << abcd << QByteArray(R"([{"id":7},{"id":8}])") << "reset" << 0 << -1;
}

// Fills the model, holds on to one row as a view would, then records each signal of the second
// replacement as text. Comparing that text checks the kind, the rows and the order of the signals
// at once.
void TestThreadsScreen::threadsFollowTheirIds()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, expected);
    QFETCH(int, watchedRow);
    QFETCH(int, watchedAfter);

    ThreadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.replace(json(before.constData()).toArray());
    // Taken after the first fill, because the row has to exist. The model must keep this index up
    // to date through moves, insertions and removals.
    const QPersistentModelIndex watched = model.index(watchedRow);

    // The connections come after the first fill, so the log holds the second replacement alone.
    QStringList told;
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        told.append(first == last ? QStringLiteral("insert %1").arg(first) : QStringLiteral("insert %1-%2").arg(first).arg(last));
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
        told.append(first == last ? QStringLiteral("remove %1").arg(first) : QStringLiteral("remove %1-%2").arg(first).arg(last));
    });
    // The target in rowsMoved is the row before which the moved one is placed, counted before the
    // move. For a move upwards, as in all the rows above, it equals the final row; a move
    // downwards would read one higher than where the row ends up.
    connect(&model, &QAbstractItemModel::rowsMoved, this, [&](const QModelIndex &, int first, int, const QModelIndex &, int to) {
        told.append(QStringLiteral("move %1>%2").arg(first).arg(to));
    });
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        told.append(from == to ? QStringLiteral("change %1").arg(from.row()) : QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()));
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { told.append(QStringLiteral("reset")); });
    model.replace(json(after.constData()).toArray());

    QCOMPARE(told.join(QStringLiteral(", ")), expected);
    // Keeping a row must not mean keeping its old record: after the reload the stored records
    // equal the new list exactly, previews included.
    QCOMPARE(model.records(), json(after.constData()).toArray());
    QCOMPARE(watched.isValid() ? watched.row() : -1, watchedAfter);
    // The right row number is not enough; the record there must also have the id of the thread
    // that was being watched.
    if (watched.isValid())
        QCOMPARE(model.idAt(watched.row()), model.idOf(json(before.constData()).toArray().at(watchedRow)));
}

void TestThreadsScreen::stateListsAndOpensThreads()
{
    // dino's threads: one with bruno, then a group, both started by dino himself.
    const Settled dm = sendAs(m_tokens.value("dino"), QStringLiteral("dm/open"), usernameBody(QStringLiteral("bruno")));
    QVERIFY2(dm.answer, qPrintable(dm.failure));
    signInAs(QStringLiteral("dino"));

    ThreadsScreenState state;
    // Watches the list through both loads of this test, the one into an empty model and the one
    // that adds the group.
    QAbstractItemModelTester tester(state.threads(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy opened(&state, &ThreadsScreenState::chatOpened);
    QSignalSpy messages(Notices::instance(), &Notices::shown);

    state.componentComplete(); // what QML does once the view is built: the first load
    // The loading flag must be set before componentComplete returns. Otherwise the wait on the
    // next line would pass at once and the checks would see an empty list.
    QVERIFY(state.loading());
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
    QCOMPARE(labelsOf(state.threads()), QStringList{"@bruno"});
    QCOMPARE(state.label(0), QStringLiteral("@bruno"));
    QCOMPARE(state.avatarLetter(0), QStringLiteral("B"));
    QCOMPARE(state.label(5), QStringLiteral("Chat")); // outside the list: no crash

    state.openChat(0);
    QCOMPARE(opened.size(), 1);
    // The id from the list is the one dm/open returned when the thread was set up, so the record
    // was not mixed up on the way.
    QCOMPARE(opened.at(0).at(0).toLongLong(), threadIdOf(dm));
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("@bruno"));

    // A typed name opens the same thread as the lower-cased name; the title keeps the case.
    state.newDm(QStringLiteral("  Bruno "));
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).at(0).toLongLong(), threadIdOf(dm));
    QCOMPARE(opened.at(1).at(1).toString(), QStringLiteral("@Bruno"));

    // The name is trimmed and keeps its case, while the members go through the same cutting and
    // lowering as in memberList: " Bruno, ,CARLA," is sent as bruno and carla.
    state.newGroup(QStringLiteral("  Gita al Lago "), QStringLiteral(" Bruno, ,CARLA,"));
    QTRY_COMPARE(opened.size(), 3);
    QCOMPARE(opened.at(2).at(1).toString(), QStringLiteral("Gita al Lago"));
    const qint64 groupId = opened.at(2).at(0).toLongLong();
    // Rules out both the 0 of a missing id and the thread of the DM opened just before.
    QVERIFY(groupId > 0 && groupId != threadIdOf(dm));

    // Carla is in the group under its name: the members went lower-cased.
    const Settled carlas = readAs(m_tokens.value("carla"), QStringLiteral("dm/threads"));
    QVERIFY2(carlas.answer, qPrintable(carlas.failure));
    // One thread is right as long as nothing before this test gives carla another.
    // stateFailedReloadKeepsList opens a DM with her, and it is declared after this one.
    QCOMPARE(carlas.answer->value(QStringLiteral("threads")).toArray().size(), 1);
    QCOMPARE(threadLabel(carlas.answer->value(QStringLiteral("threads")).toArray().at(0)), QStringLiteral("Gita al Lago"));

    // The list is loaded again before it is counted. The second open of bruno's DM led back to the
    // same thread, so dino has two threads and not three.
    state.load();
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.threads()->count(), 2);
    QVERIFY(labelsOf(state.threads()).contains(QStringLiteral("Gita al Lago")));
    // Covers the whole test: neither the opens nor the loads said anything to the user.
    QCOMPARE(messages.size(), 0);
}

void TestThreadsScreen::stateReportsRefusals()
{
    signInAs(QStringLiteral("anna"));
    ThreadsScreenState state;
    QSignalSpy opened(&state, &ThreadsScreenState::chatOpened);
    // Notices is one object for the whole process, so the spy is made here to count this test's
    // messages from zero.
    QSignalSpy messages(Notices::instance(), &Notices::shown);

    state.newDm(QStringLiteral("nessuno"));
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Utente non trovato."));

    // One member is too few for the service: its own words come back.
    state.newGroup(QStringLiteral("Solo"), QStringLiteral("bruno"));
    QTRY_COMPARE(messages.size(), 2);
    // Only the start is compared, because the sentence is the service's own and the test needs
    // just enough to know it was passed on.
    QVERIFY(messages.at(1).at(0).toString().startsWith(QStringLiteral("Un gruppo ha bisogno")));

    // Nothing typed sends nothing; had it been sent, the service would have refused it, and
    // its refusal would have come back before the client has no request left.
    state.newDm(QStringLiteral("   "));
    state.newDm(QString());
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(messages.size(), 2);
    // Checked at the end for all four attempts: a refusal must not open a chat as well.
    QCOMPARE(opened.size(), 0);
}

void TestThreadsScreen::stateFailedReloadKeepsList()
{
    // Makes sure anna has a thread to lose; with an empty list, keeping the rows and dropping them
    // would look the same.
    const Settled dm = sendAs(m_tokens.value("anna"), QStringLiteral("dm/open"), usernameBody(QStringLiteral("carla")));
    QVERIFY2(dm.answer, qPrintable(dm.failure));
    signInAs(QStringLiteral("anna"));

    ThreadsScreenState state;
    QAbstractItemModelTester tester(state.threads(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.load();
    QTRY_VERIFY(!state.loading());
    const QStringList listed = labelsOf(state.threads());
    QVERIFY(listed.contains(QStringLiteral("@carla")));

    // The state object stays the same while the session under it changes. The test relies on a
    // load using the token stored at that moment.
    m_home->writeSession(sessionWith("not-a-token"));
    state.load();
    QTRY_VERIFY(!state.loading());
    QVERIFY(!state.errorText().isEmpty());
    QVERIFY(state.errorText() != genericFailureText()); // the service's own refusal
    QCOMPARE(labelsOf(state.threads()), listed);

    // The next load clears the error as it starts.
    signInAs(QStringLiteral("anna"));
    state.load();
    // Checked with no wait in between: the old error must be gone as soon as load returns, not
    // when the answer arrives.
    QCOMPARE(state.errorText(), QString());
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
}

// One answer mixes usable records with numbers, nulls and fields of the wrong type. Each must keep
// its row and get some label, because dropping one would shift the rows that openChat is called
// with.
void TestThreadsScreen::stateToleratesOddRecords()
{
    FakeService fake;
    fake.threads = [] {
        return TestResponse::json(200, R"({"threads":[{"id":12.0,"is_group":1,"name":"Dodici"},
            {"id":"7","peers":[{"username":"sette"}],"preview":3},
            5, null, {"peers":[null]}, {"id":9,"is_group":"true","preview":{"a":1}}]})");
    };
    ThreadsScreenState state;
    QAbstractItemModelTester tester(state.threads(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy opened(&state, &ThreadsScreenState::chatOpened);
    state.load();
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), QString());
    // In order: a group named by its name, a peer's username, two records that are no objects, a
    // peer that is null and so gives a bare "@", and a thread whose is_group is the text "true",
    // which does not make it a group.
    QCOMPARE(labelsOf(state.threads()), (QStringList{"Dodici", "@sette", "Chat", "Chat", "@", "Chat"}));
    const QModelIndex second = state.threads()->index(1);
    // roleNames maps numbers to names, so key looks up the number for "preview". The preview 3 is
    // shown as text, while the object in the last row gives an empty one.
    QCOMPARE(second.data(state.threads()->roleNames().key("preview")).toString(), QStringLiteral("3"));
    QCOMPARE(state.threads()->index(5).data(state.threads()->roleNames().key("preview")).toString(), QString());

    // Only the thread with an integer id opens; 12.0 and "7" do not.
    for (int row = -1; row <= 6; ++row)
        state.openChat(row);
    // The loop also asks for rows -1 and 6, just outside the six rows, and these must do nothing.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toLongLong(), 9);

    // A list that is not a list is a failure of its own: the generic text, the rows stay.
    fake.threads = [] { return TestResponse::json(200, R"({"threads":{"id":1}})"); };
    state.load();
    QTRY_VERIFY(!state.loading());
    QCOMPARE(state.errorText(), genericFailureText());
    QCOMPARE(state.threads()->count(), 6);

    // An open whose answer holds no integer id says nothing and opens nothing.
    QSignalSpy messages(Notices::instance(), &Notices::shown);
    fake.opened = [] { return TestResponse::json(200, R"({"thread_id":5.0})"); };
    state.newDm(QStringLiteral("mario"));
    // First the request must have reached the server. Waiting for the end of requests alone could
    // pass before the open had been sent.
    QTRY_COMPARE(fake.requestsTo("dm/open").size(), 1);
    QVERIFY(waitForRequestsToEnd()); // the answer has been read
    // Still the one chat opened from the list above: 5.0 is a number but not an integer, and is
    // not rounded into an id.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(messages.size(), 0);
}

// A status of 0 stands for a service that does not answer. An answer without a "threads" key
// counts as an empty list, while a "threads" of the wrong type is an error with the generic text.
void TestThreadsScreen::viewShowsEachState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("silent first load") << 0 << QByteArray() << "loadingIndicator" << QString();
    QTest::newRow("refused") << 500 << QByteArray(R"({"error":{"message":"Servizio in manutenzione."}})")
                             << "errorView" << "Servizio in manutenzione.";
    QTest::newRow("not a list") << 200 << QByteArray(R"({"threads":"x"})") << "errorView" << "Errore imprevisto. Riprova.";
    QTest::newRow("empty") << 200 << QByteArray(R"({"threads":[]})") << "emptyText"
                           << "Nessuna conversazione.\nApri un DM da un amico.";
    QTest::newRow("missing list") << 200 << QByteArray("{}") << "emptyText"
                                  << "Nessuna conversazione.\nApri un DM da un amico.";
    QTest::newRow("threads") << 200 << twoThreads << "threadList" << QString();
}

void TestThreadsScreen::viewShowsEachState()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(QString, text);

    FakeService fake;
    // Copies the row's values into the answer, and so stays usable for the retries and refreshes
    // that follow in this test.
    fake.threads = [=] { return status == 0 ? silent() : TestResponse::json(status, body); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QVERIFY(harness.screen());

    QTRY_VERIFY(harness.findVisible(shown));
    // Exactly one of the four bodies shows.
    int bodies = 0;
    for (const char *name : {"loadingIndicator", "errorView", "emptyText", "threadList"})
        bodies += harness.findVisible(QString::fromLatin1(name)) ? 1 : 0;
    // Counting them catches two bodies drawn over each other, which looking for the expected one
    // would miss.
    QCOMPARE(bodies, 1);

    if (shown == "errorView") {
        QCOMPARE(textOf(harness.findVisible("errorText")), text);
        QCOMPARE(textOf(harness.findVisible("retryButton")), QStringLiteral("Riprova"));
        // "Riprova" loads again; this time the service answers with threads.
        fake.threads = [] { return TestResponse::json(200, twoThreads); };
        harness.click(harness.findVisible("retryButton"));
        // The error view must give way to the list, so a successful retry has to clear the error
        // as well as fill the rows.
        QTRY_VERIFY(harness.findVisible("threadList"));
        QVERIFY(!harness.findVisible("errorView"));
    } else if (shown == "emptyText") {
        QCOMPARE(textOf(harness.findVisible("emptyText")), text);
        QVERIFY(!harness.findVisible("pullToRefresh"));
        // The refresh button still works where there is nothing to pull.
        const qsizetype before = fake.requestsTo("dm/threads").size();
        harness.click(harness.findVisible("refreshButton"));
        // Compares with the count taken just before the click, so the first load does not have to
        // be counted by hand.
        QTRY_COMPARE(fake.requestsTo("dm/threads").size(), before + 1);
    }

    // The bar's and the floating buttons are there and enabled in every state.
    const QList<QPair<const char *, const char *>> buttons = {
        {"refreshButton", "Aggiorna"}, {"newGroupButton", "Nuovo gruppo"}, {"newMessageButton", "Nuovo messaggio"}};
    // Runs after the branches above, so in the error rows the buttons are checked once the retry
    // has brought up the list.
    for (const auto &[name, tip] : buttons) {
        QQuickItem *button = harness.findVisible(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->property("toolTip").toString(), QString::fromUtf8(tip));
    }
    QCOMPARE(harness.findVisible("refreshButton")->property("iconName").toString(), QStringLiteral("refresh"));
    QCOMPARE(harness.findVisible("newGroupButton")->property("iconName").toString(), QStringLiteral("group_add"));
    QCOMPARE(harness.findVisible("newMessageButton")->property("iconName").toString(), QStringLiteral("edit"));

    // The row's name goes into the file name with dashes for spaces, as in "threads-not-a-list".
    // For the two error rows the picture shows the list that came after the retry.
    harness.saveScreenshot(QStringLiteral("threads-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void TestThreadsScreen::viewRowsAndFailedReload()
{
    FakeService fake;
    fake.threads = [] { return TestResponse::json(200, twoThreads); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QSignalSpy notices(Notices::instance(), &Notices::shown);
    // Waits for the second row, after which the first can be looked up without another wait.
    QTRY_VERIFY(harness.findVisible("threadRow1"));

    QQuickItem *first = harness.findVisible("threadRow0");
    // The search is limited to the row, because each row has its own "tileTitle" with the same
    // name.
    QCOMPARE(textOf(harness.findVisible("tileTitle", first)), QStringLiteral("@bruno"));
    QCOMPARE(textOf(harness.findVisible("tileSubtitle", first)), QStringLiteral("ci vediamo dopo"));
    QCOMPARE(textOf(harness.findVisible("avatarLetter", first)), QStringLiteral("B"));
    QQuickItem *second = harness.findVisible("threadRow1");
    QCOMPARE(textOf(harness.findVisible("tileTitle", second)), QStringLiteral("Calcetto"));
    QVERIFY(!harness.findVisible("tileSubtitle", second)); // empty preview: no subtitle
    QCOMPARE(textOf(harness.findVisible("avatarLetter", second)), QStringLiteral("C"));

    // A reload that fails with threads listed keeps them and says nothing.
    fake.threads = [] { return TestResponse::json(500, R"({"error":{"message":"Servizio in manutenzione."}})"); };
    harness.click(harness.findVisible("refreshButton"));
    // The first load was request 1 and the refresh is request 2. Seeing it arrive comes before the
    // wait on loading, which might otherwise be read before the reload began.
    QTRY_COMPARE(fake.requestsTo("dm/threads").size(), 2);
    auto *state = harness.state<ThreadsScreenState>();
    QTRY_VERIFY(!state->loading());
    // The state does hold the error. It is the view that keeps quiet, because there are threads to
    // show, as the next lines check.
    QCOMPARE(state->errorText(), QStringLiteral("Servizio in manutenzione."));
    QVERIFY(harness.findVisible("threadRow1"));
    QVERIFY(!harness.findVisible("errorView"));
    QCOMPARE(notices.size(), 0);

    // A tap on a row opens its thread under its label.
    harness.click(harness.findVisible("threadRow1"));
    QTRY_COMPARE(harness.pushes().size(), 1);
    const QVariantMap push = harness.pushes().at(0).toMap();
    QVERIFY(push.value("url").toString().endsWith(QStringLiteral("/ChatScreen.qml")));
    // The id of the second record in twoThreads, so the row tapped and the thread opened agree.
    QCOMPARE(push.value("properties").toMap().value("threadId").toLongLong(), 6);
    QCOMPARE(push.value("properties").toMap().value("title").toString(), QStringLiteral("Calcetto"));
}

// `sent` is what must reach the service and `title` what the chat is called: " Mario  " is sent as
// "mario" but titled "@Mario", with the case as typed.
void TestThreadsScreen::viewNewMessageDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("sent");  // empty: nothing is sent
    QTest::addColumn<QString>("title");

    QTest::newRow("typed with spaces") << " Mario  " << true << "mario" << "@Mario";
    QTest::newRow("lower case") << "lucia" << true << "lucia" << "@lucia";
    QTest::newRow("only spaces") << "   " << true << QString() << QString();
    QTest::newRow("empty") << QString() << true << QString() << QString();
    QTest::newRow("cancelled") << "mario" << false << QString() << QString();
}

void TestThreadsScreen::viewNewMessageDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, sent);
    QFETCH(QString, title);

    FakeService fake;
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QTRY_VERIFY(harness.findVisible("emptyText"));

    harness.click(harness.findVisible("newMessageButton"));
    // A dialog is a popup, not an item: it is found by what it holds.
    QTRY_VERIFY(harness.findVisible("dmUsernameField"));
    QQuickItem *dialog = nullptr;
    QCOMPARE(textOf(harness.findVisible("dialogTitle", dialog)), QStringLiteral("Nuovo messaggio"));
    QQuickItem *field = harness.findVisible("dmUsernameField", dialog);
    QVERIFY(field);
    QCOMPARE(field->property("label").toString(), QStringLiteral("Username esatto"));
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("mario_rossi"));
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(textOf(harness.findVisible("dialogCancel", dialog)), QStringLiteral("Annulla"));
    QCOMPARE(textOf(harness.findVisible("dialogConfirm", dialog)), QStringLiteral("Apri"));

    harness.typeText(field, typed);
    // Enter in the field leaves the dialog open and sends nothing.
    harness.pressEnter(field);
    // Waits for the client to be idle before counting, since a request sent by Enter might not
    // have reached the server yet.
    QVERIFY(waitForRequestsToEnd());
    QVERIFY(harness.findVisible("dmUsernameField"));
    QCOMPARE(fake.requestsTo("dm/open").size(), 0);
    QCOMPARE(harness.pushes().size(), 0);

    harness.saveScreenshot(QStringLiteral("threads-new-message"));
    harness.click(harness.findVisible(confirm ? "dialogConfirm" : "dialogCancel", dialog));
    // The dialog closes whichever button was clicked, also when there is no name to send.
    QTRY_VERIFY(!harness.findVisible("dmUsernameField"));

    // Absence can only be checked once no request is left on its way, hence the wait before the
    // two counts.
    if (sent.isEmpty()) {
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(fake.requestsTo("dm/open").size(), 0);
        QCOMPARE(harness.pushes().size(), 0);
    } else {
        // The push follows the answer to dm/open, so by the time it is seen the request is already
        // in the server's list and can be counted without a wait.
        QTRY_COMPARE(harness.pushes().size(), 1);
        const QList<TestRequest> opens = fake.requestsTo("dm/open");
        QCOMPARE(opens.size(), 1);
        QCOMPARE(json(opens.at(0).body.constData()).toMap().value(QStringLiteral("username")).toString(), sent);
        const QVariantMap properties = harness.pushes().at(0).toMap().value("properties").toMap();
        QCOMPARE(properties.value("threadId").toLongLong(), 41);
        QCOMPARE(properties.value("title").toString(), title);
    }

    // The next opening starts with an empty field.
    harness.popPushed();
    // Reached after a confirm, a blank name and a cancel alike, so the field must be emptied
    // whichever way the dialog was closed.
    harness.click(harness.findVisible("newMessageButton"));
    QTRY_VERIFY(harness.findVisible("dmUsernameField"));
    QCOMPARE(harness.findVisible("dmUsernameField")->property("text").toString(), QString());
}

void TestThreadsScreen::viewNewGroupDialog()
{
    FakeService fake;
    // A different id from the default 41, so the chat opened below can only have got it from this
    // answer.
    fake.opened = [] { return TestResponse::json(200, R"({"thread_id":77})"); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QTRY_VERIFY(harness.findVisible("emptyText"));

    harness.click(harness.findVisible("newGroupButton"));
    QTRY_VERIFY(harness.findVisible("groupNameField"));
    QQuickItem *dialog = nullptr;
    QCOMPARE(textOf(harness.findVisible("dialogTitle", dialog)), QStringLiteral("Nuovo gruppo"));
    QCOMPARE(textOf(harness.findVisible("dialogConfirm", dialog)), QStringLiteral("Crea"));
    QQuickItem *name = harness.findVisible("groupNameField", dialog);
    QQuickItem *members = harness.findVisible("groupMembersField", dialog);
    QCOMPARE(name->property("label").toString(), QStringLiteral("Nome gruppo"));
    QCOMPARE(members->property("label").toString(), QStringLiteral("Amici (virgola, min 2)"));
    QCOMPARE(members->property("placeholderText").toString(), QStringLiteral("mario, lucia"));

    harness.typeText(name, QStringLiteral("  Gita al Lago "));
    harness.typeText(members, QStringLiteral(" Mario, , LUCIA ,"));
    harness.saveScreenshot(QStringLiteral("threads-new-group"));
    harness.click(harness.findVisible("dialogConfirm", dialog));

    QTRY_COMPARE(harness.pushes().size(), 1);
    // The push came after the answer, so the request is there to be read; the count of one also
    // shows that the click did not create the group twice.
    const QList<TestRequest> creates = fake.requestsTo("dm/groups");
    QCOMPARE(creates.size(), 1);
    const QCborMap body = json(creates.at(0).body.constData()).toMap();
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Gita al Lago"));
    // The members are sent as a JSON list of cleaned names, with the empty piece between the
    // commas left out, and not as the text that was typed.
    QCOMPARE(body.value(QStringLiteral("usernames")).toArray(), (QCborArray{QStringLiteral("mario"), QStringLiteral("lucia")}));
    const QVariantMap properties = harness.pushes().at(0).toMap().value("properties").toMap();
    QCOMPARE(properties.value("threadId").toLongLong(), 77);
    QCOMPARE(properties.value("title").toString(), QStringLiteral("Gita al Lago"));

    // Escape closes the dialog with no answer: nothing is created.
    harness.popPushed();
    harness.click(harness.findVisible("newGroupButton"));
    QTRY_VERIFY(harness.findVisible("groupNameField"));
    // With a name typed there is something to lose, so the count below shows that Escape throws it
    // away and does not confirm it.
    harness.typeText(harness.findVisible("groupNameField"), QStringLiteral("Altro"));
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    QTRY_VERIFY(!harness.findVisible("groupNameField"));
    QVERIFY(waitForRequestsToEnd());
    // The one request is that of the first group.
    QCOMPARE(fake.requestsTo("dm/groups").size(), 1);
}

void TestThreadsScreen::viewRefusalShowsSnackbar()
{
    FakeService fake;
    fake.opened = [] { return TestResponse::json(404, R"({"error":{"message":"Utente non trovato."}})"); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QSignalSpy notices(Notices::instance(), &Notices::shown);
    QTRY_VERIFY(harness.findVisible("emptyText"));

    harness.click(harness.findVisible("newMessageButton"));
    QTRY_VERIFY(harness.findVisible("dmUsernameField"));
    harness.typeText(harness.findVisible("dmUsernameField"), QStringLiteral("nessuno"));
    harness.click(harness.findVisible("dialogConfirm"));
    // The message reaches Notices once; the checks after it make sure that the refusal neither
    // opens a chat nor turns the screen into its error view.
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Utente non trovato."));
    QCOMPARE(harness.pushes().size(), 0);
    QVERIFY(harness.findVisible("emptyText"));

    // The floating button steps aside while the window's snackbar shows, and comes back after.
    QQuickItem *fab = harness.findVisible("newMessageButton");
    const qreal resting = fab->y();
    Notices::instance()->setShownHeight(48); // as the window's host reports a message
    // The button rises by the height of the message plus a gap of 16, so 64 for a message of 48.
    // The position is read right after the call, with no wait, so a change that animates this move
    // would make the check fail.
    QCOMPARE(fab->y(), resting - 48 - 16);
    Notices::instance()->setShownHeight(0);
    QCOMPARE(fab->y(), resting);
}

void TestThreadsScreen::viewReloadsWhenChatCloses()
{
    FakeService fake;
    fake.threads = [] { return TestResponse::json(200, twoThreads); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QTRY_VERIFY(harness.findVisible("threadRow0"));
    // The count from which the rest of the test goes on: 1 for the first load, 2 after the first
    // chat closes, 3 after the second.
    QCOMPARE(fake.requestsTo("dm/threads").size(), 1);

    // The thread left in the chat is gone when the list comes back.
    harness.click(harness.findVisible("threadRow0"));
    // The screen and the chat on top of it. The answer is changed only once the chat is open, so
    // the list that was tapped is still the old one.
    QTRY_COMPARE(harness.stackDepth(), 2);
    fake.threads = [] { return TestResponse::json(200, R"({"threads":[{"id":6,"is_group":1,"name":"Calcetto"}]})"); };
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(fake.requestsTo("dm/threads").size(), 1); // nothing reloads while the chat shows

    harness.popPushed();
    QTRY_COMPARE(fake.requestsTo("dm/threads").size(), 2);
    // The new list has one thread, so the second row disappears and thread 6 is now found at row
    // 0.
    QTRY_VERIFY(!harness.findVisible("threadRow1"));
    QCOMPARE(textOf(harness.findVisible("tileTitle", harness.findVisible("threadRow0"))), QStringLiteral("Calcetto"));

    // Coming back once reloads once; the dialogs' chats reload the same way.
    QVERIFY(waitForRequestsToEnd());
    // The wait gives a second reload for the same return time to show itself before the count is
    // read.
    QCOMPARE(fake.requestsTo("dm/threads").size(), 2);
    harness.click(harness.findVisible("newMessageButton"));
    QTRY_VERIFY(harness.findVisible("dmUsernameField"));
    harness.typeText(harness.findVisible("dmUsernameField"), QStringLiteral("bruno"));
    harness.click(harness.findVisible("dialogConfirm"));
    QTRY_COMPARE(harness.stackDepth(), 2);
    harness.popPushed();
    // This chat was opened through dm/open and not from a row, and closing it brings the list up
    // to date in the same way.
    QTRY_COMPARE(fake.requestsTo("dm/threads").size(), 3);
}

// The two pulls lie well to either side of the distance that starts a reload, so the test does not
// depend on its exact value.
void TestThreadsScreen::viewPullToRefresh()
{
    FakeService fake;
    fake.threads = [] { return TestResponse::json(200, twoThreads); };
    ScreenHarness harness(QStringLiteral("ThreadsScreen"));
    QTRY_VERIFY(harness.findVisible("threadRow0"));
    QQuickItem *list = harness.findVisible("threadList");

    // A short pull springs back without a reload; a long one reloads.
    QVERIFY(harness.pullDown(list, 30));
    QVERIFY(waitForRequestsToEnd());
    // Still the first load alone. The wait before it matters, as a reload started by the short
    // pull would otherwise be counted with the long one.
    QCOMPARE(fake.requestsTo("dm/threads").size(), 1);
    QVERIFY(harness.pullDown(list, 300));
    QTRY_COMPARE(fake.requestsTo("dm/threads").size(), 2);
}

QTEST_MAIN(TestThreadsScreen)
#include "test_threads_screen.moc"
