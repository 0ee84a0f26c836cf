// One server in the narrow layout, offscreen: its channel rows and title, the load's failures,
// the member rows, the dialogs, the invite code, leaving, the member sheet and moderation.
// What the service really does runs against the local service; records it never sends and
// answers that must be held back come from a test server.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "local_service.h"
#include "screen_harness.h"
#include "screens/servers/server_screen_state.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

namespace {

// What the user reads when an answer arrives but cannot be used, such as a member list that is the
// number 5.
const QString unexpected = QStringLiteral("Errore imprevisto. Riprova.");

// A failed call reads as an empty map. Looking up a field in it then gives an empty text, an empty
// list or 0, so the helpers below can chain their lookups without checking each step.
QCborMap answerOf(const Settled &settled)
{
    return settled.answer.value_or(QCborMap());
}

// A test server that answers each route (the part after /api/v1/) with what the test set,
// and counts what it was asked.
class ScriptedService
{
public:
    // The handler looks into m_answers at the moment of each request, so a test can change an
    // answer between two loads. The session and the address are set here, which is why a test
    // builds this object before its state or screen.
    ScriptedService()
    {
        m_server.setHandler([this](const TestRequest &request) {
            // A route the test did not set gets a JSON 404. The client takes a JSON refusal as
            // final and does not try its second address, so one call stays one entry in routes().
            return m_answers.value(routeOf(request), TestResponse::json(404, R"({"error":{"message":"Non trovato."}})"));
        });
        m_home.writeSession(sessionWith("tok"));
        useTestServer(m_server);
    }

    // A second answer for the same route replaces the first. The load tests rely on this to make a
    // good route fail and to mend it again.
    void answer(const QByteArray &route, TestResponse response) { m_answers.insert(route, response); }
    void answer(const QByteArray &route, const QByteArray &json) { answer(route, TestResponse::json(200, json)); }

    // The routes asked for so far, in order.
    QList<QByteArray> routes() const
    {
        QList<QByteArray> asked;
        for (const TestRequest &request : m_server.requests())
            asked.append(routeOf(request));
        return asked;
    }
    // Empties the record of requests but keeps the answers, so that a later check counts just what
    // came after this point.
    void forget() { m_server.clearRequests(); }

private:
    // The prefix has 8 characters, so "/api/v1/servers/7" becomes "servers/7". A target without
    // the prefix is returned whole and shows up as such in routes().
    static QByteArray routeOf(const TestRequest &request)
    {
        const qsizetype start = request.target.indexOf("/api/v1/");
        return start < 0 ? request.target : request.target.mid(start + 8);
    }

    SettingsScope m_settings;
    TemporarySessionHome m_home;
    TlsTestServer m_server;
    QMap<QByteArray, TestResponse> m_answers;
};

// Finds the role's number by its name, so the tests don't depend on the model's role values. An
// unknown name gives 0, which is Qt::DisplayRole, not an error.
QVariant roleValue(const QAbstractItemModel *model, int row, const QByteArray &role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role));
}

// The rows of the state's channel model, one word each: "heading:Name", "channel:name",
// "dash".
QStringList channelRowsOf(const ServerScreenState &state)
{
    QStringList rows;
    for (int row = 0; row < state.channels()->rowCount(); ++row) {
        // The kind decides the word: a dash stands alone because it has no name to add, the other
        // kinds get theirs after a colon.
        const QString kind = roleValue(state.channels(), row, "kind").toString();
        rows.append(kind == "dash" ? kind : kind + ':' + roleValue(state.channels(), row, "name").toString());
    }
    return rows;
}

// Accepts the null that a failed opening returns, and gives null as well when the screen holds no
// state, so callers check the result once.
ServerScreenState *stateOf(QQuickItem *screen)
{
    return screen ? screen->findChild<ServerScreenState *>() : nullptr;
}

// What the channel page shows from top to bottom, a word for each row: the "Nuovo canale"
// button, "HEADING", "—", and "name|topic" for a channel (no "|" without a visible topic).
QStringList shownChannelPage(ScreenHarness &harness)
{
    // Reads the page as drawn, not the model: it walks the items inside the list and names each by
    // the parts visible in it.
    QQuickItem *list = harness.findVisible(QStringLiteral("channelList"));
    // Without a visible channel list the result is empty, which a comparison then reports as
    // missing rows.
    if (!list)
        return {};
    auto *content = list->property("contentItem").value<QQuickItem *>();
    QList<QQuickItem *> rows = content->childItems();
    // Child items come in the order in which they were added to the parent, which need not be the
    // order on screen, so they are sorted by position.
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList shown;
    for (QQuickItem *row : rows) {
        // A list view can keep items it doesn't show at the moment; they are not part of the page.
        if (!row->isVisible())
            continue;
        // The first named part found decides what a row is. A child of the content item with none
        // of these parts adds nothing.
        if (harness.findVisible(QStringLiteral("newChannelButton"), row)) {
            shown.append(textOf(harness.findVisible(QStringLiteral("newChannelButton"), row)));
        } else if (QQuickItem *heading = harness.findVisible(QStringLiteral("channelHeading"), row)) {
            shown.append(textOf(heading));
        } else if (QQuickItem *dash = harness.findVisible(QStringLiteral("emptyCategory"), row)) {
            shown.append(textOf(dash));
        } else if (QQuickItem *tile = harness.findVisible(QStringLiteral("channelRow"), row)) {
            QString text = textOf(harness.findVisible(QStringLiteral("tileTitle"), tile));
            // A hidden subtitle counts as no topic: "benvenuto" with an empty topic gives
            // "benvenuto", while "chiacchiere" gives "chiacchiere|Chiacchiere libere".
            if (QQuickItem *topic = harness.findVisible(QStringLiteral("tileSubtitle"), tile))
                text += '|' + textOf(topic);
            shown.append(text);
        }
    }
    return shown;
}

// The title must include the "@" that the rows put before a username. Gives null when no visible
// row has it, which the tests also use to prove that a member is gone.
QQuickItem *memberRowNamed(ScreenHarness &harness, const QString &title)
{
    // Rows are named memberRow0, memberRow1 and so on; the first number that isn't visible ends
    // the search.
    for (int row = 0; QQuickItem *tile = harness.findVisible(QStringLiteral("memberRow%1").arg(row)); ++row) {
        if (textOf(harness.findVisible(QStringLiteral("tileTitle"), tile)) == title)
            return tile;
    }
    return nullptr;
}

// Reads the entries without opening the menu. The drop-down is known here just as a QQuickItem, so
// its count and its textAt method are reached by name through the meta-object. With no entries the
// list is empty.
QStringList dropDownTexts(QQuickItem *dropDown)
{
    QStringList texts;
    const int count = dropDown->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QString text;
        QMetaObject::invokeMethod(dropDown, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
        texts.append(text);
    }
    return texts;
}

// Channels 2, 3 and 5 lack a category in three ways: null, 0 and no field at all. Channel 4 points
// to category 99, which isn't in the list, and is left out. Category 6 has no channels and shows a
// dash. Channel 1 comes first here but last on screen, because channels without a category go
// before the headings.
const QByteArray groupedDetail = R"({
    "server": {"id": 7, "name": "Cucina"},
    "channels": [
        {"id": 1, "name": "ricette", "topic": "Solo ricette", "category_id": 5},
        {"id": 2, "name": "benvenuto", "topic": "", "category_id": null},
        {"id": 3, "name": "annunci", "category_id": 0},
        {"id": 4, "name": "sperduto", "category_id": 99},
        {"id": 5, "name": "chiacchiere", "topic": "Chiacchiere libere"}
    ],
    "categories": [{"id": 5, "name": "Testo"}, {"id": 6, "name": "Vuota"}]
})";

} // namespace

// The tests run against one of two services. init() points the app at the local service before
// each run; a test that builds a ScriptedService then redirects it to that one and brings its own
// session. Tests on the local service create their people and servers first, sign one person in
// and open the screen last.
class TestServerScreen : public QObject
{
    Q_OBJECT

private:
    // Started once and shared by the whole class, so accounts and servers of earlier tests are
    // still there in later ones.
    LocalService m_service;
    // Made in initTestCase, after the service has started; signIn() writes into it.
    std::unique_ptr<TemporarySessionHome> m_home;
    // Goes on counting through the whole run, whatever the prefix, because a username must not
    // come up twice on the shared service.
    int m_people = 0;

    struct Person
    {
        QByteArray token;
        qint64 id = 0;
        QString username;
    };

    // Registers a new account, then asks the service who it is, since registering yields just the
    // token. On a fresh counter, newPerson("capo") and then newPerson("socio") give capo1 and
    // socio2. The id stays 0 if that second read fails.
    Person newPerson(const QString &prefix)
    {
        Person person;
        person.username = QStringLiteral("%1%2").arg(prefix).arg(++m_people);
        person.token = registerUser(person.username);
        person.id = answerOf(readAs(person.token, QStringLiteral("auth/me"))).value(QStringLiteral("user")).toMap().value(QStringLiteral("id")).toInteger();
        return person;
    }

    // Makes this person the one the app acts as. The tests call it before they build the harness
    // and open the screen.
    void signIn(const Person &person) { m_home->writeSession(sessionWith(person.token)); }

    // A server of owner's with member in it (when given).
    qint64 serverWith(const Person &owner, const Person *member, const QString &name = QStringLiteral("Gita"))
    {
        // The server is created through the service's own route, with the owner's token, so the
        // owner's rights are real. The id is 0 if creating it failed.
        const qint64 server = answerOf(sendAs(owner.token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), name)))
                                  .value(QStringLiteral("server_id"))
                                  .toInteger();
        // The member comes in as a user would: the owner asks for an invite code and the member
        // joins with it. A null member leaves the owner alone on the server.
        if (member) {
            const QString code = answerOf(actAs(owner.token, QStringLiteral("servers/%1/invites").arg(server))).value(QStringLiteral("code")).toString();
            sendAs(member->token, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), code));
        }
        return server;
    }

    // Asks the service directly, past the screen, so a test can tell what really changed from what
    // is merely shown. The names keep the service's order, and a failed read gives an empty list.
    static QStringList channelNames(const QByteArray &token, qint64 server)
    {
        QStringList names;
        const QCborArray channels = answerOf(readAs(token, QStringLiteral("servers/%1").arg(server))).value(QStringLiteral("channels")).toArray();
        for (const QCborValue &channel : channels)
            names.append(channel.toMap().value(QStringLiteral("name")).toString());
        return names;
    }

    // The same for the members, by username and without the "@" that the screen adds.
    static QStringList memberNames(const QByteArray &token, qint64 server)
    {
        QStringList names;
        const QCborArray members = answerOf(readAs(token, QStringLiteral("servers/%1/members").arg(server))).value(QStringLiteral("members")).toArray();
        for (const QCborValue &member : members)
            names.append(member.toMap().value(QStringLiteral("username")).toString());
        return names;
    }

    // The server's screen above a blank page, loaded.
    static QQuickItem *openServer(ScreenHarness &harness, qint64 server, const QString &name = QString())
    {
        QQuickItem *screen = harness.openOnTop(QStringLiteral("ServerScreen"), {{QStringLiteral("serverId"), server}, {QStringLiteral("name"), name}});
        // A failed load ends the wait too, and the screen is returned all the same, so a test that
        // needs the server's detail checks for it. Null means that the screen didn't open or that
        // nothing came back in time.
        if (screen && !QTest::qWaitFor([&] { return stateOf(screen)->hasDetail() || !stateOf(screen)->errorText().isEmpty(); }))
            return nullptr;
        return screen;
    }

    // The "Membri" page, settled.
    static bool showMembers(ScreenHarness &harness)
    {
        harness.click(harness.findVisible(QStringLiteral("tab1")));
        QQuickItem *pager = harness.findVisible(QStringLiteral("pager"));
        // The pager scrolls sideways, so an offset of exactly one page width means that the second
        // page has arrived. Rows clicked earlier would still be moving.
        return QTest::qWaitFor([&] { return pager->property("contentX").toReal() == pager->width(); });
    }

    // The member sheet of that row, once it is open.
    static QObject *openSheet(ScreenHarness &harness, QQuickItem *screen, QQuickItem *row)
    {
        // The click asks for the roles first; the sheet comes when that request has ended, so it
        // is looked up again on each turn of the wait.
        harness.click(row);
        QObject *sheet = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            sheet = screen->findChild<QObject *>(QStringLiteral("memberSheet"));
            // Finding the sheet is not enough: it has to report itself open before its buttons are
            // used.
            return sheet && sheet->property("opened").toBool();
        });
        return opened ? sheet : nullptr;
    }

private slots:
    void initTestCase()
    {
        // If the service doesn't start, this check fails in initTestCase and Qt Test runs none of
        // the tests.
        QVERIFY(m_service.start());
        m_home = std::make_unique<TemporarySessionHome>();
    }

    // Qt Test calls this before each test and each data row. It brings the app back to the local
    // service after a test that had pointed it at a scripted one.
    void init() { useLocalService(m_service); }

    // The channel rows and the title, from the detail as the service may send it.
    void channelRowsAndTitle_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("openedAs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");

        // The name in the detail replaces "Vecchio", the one the screen was opened with.
        QTest::newRow("no channels, no categories") << QByteArray(R"({"server":{"name":"Cucina"}})") << "Vecchio" << "Cucina" << QStringList();
        // Against groupedDetail: the three channels without a category in their given order, then
        // each heading with its channels, or a dash under "Vuota". "sperduto" appears nowhere.
        QTest::newRow("channels without a category first, unknown category left out")
            << groupedDetail << "" << "Cucina"
            << QStringList{"channel:benvenuto", "channel:annunci", "channel:chiacchiere", "heading:Testo", "channel:ricette", "heading:Vuota", "dash"};
        QTest::newRow("no server: the name it was opened with") << QByteArray(R"({"channels":[{"id":1,"name":"a","category_id":null}]})") << "Vecchio" << "Vecchio" << QStringList{"channel:a"};
        QTest::newRow("no name at all") << QByteArray(R"({"server":{"id":7}})") << "" << "Server" << QStringList();
        // A name that is present but empty gives "Server" and not "Vecchio": the opening name
        // stands in when the detail has no name, not when it has an empty one.
        QTest::newRow("empty server name") << QByteArray(R"({"server":{"name":""}})") << "Vecchio" << "Server" << QStringList();
        // A numeric name is shown by its digits, not treated as missing.
        QTest::newRow("number as name") << QByteArray(R"({"server":{"name":42}})") << "" << "42" << QStringList();
        QTest::newRow("lists of the wrong type count as empty")
            << QByteArray(R"({"server":{"name":"X"},"channels":{"id":1},"categories":"nessuna"})") << "" << "X" << QStringList();
    }

    void channelRowsAndTitle()
    {
        QFETCH(QByteArray, detail);
        QFETCH(QString, openedAs);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);

        // This test drives the state alone, without a screen; the drawing is checked in the next
        // one.
        ScriptedService service;
        service.answer("servers/7", detail);
        service.answer("servers/7/members", R"({"members":[]})");
        ServerScreenState state;
        // Attached before the load, so it watches the model while the rows arrive. In this mode a
        // broken model rule, such as a wrong row count during an insert, fails the test.
        QAbstractItemModelTester tester(state.channels(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.setServerId(7);
        state.setName(openedAs);
        // Before anything is loaded the title is already usable: the opening name, or "Server"
        // without one.
        QCOMPARE(state.title(), openedAs.isEmpty() ? QStringLiteral("Server") : openedAs);
        // Created after setName(), so it counts just what the load changes.
        QSignalSpy titles(&state, &ServerScreenState::titleChanged);
        state.load();
        QTRY_VERIFY(state.hasDetail());
        QCOMPARE(state.title(), title);
        // The signal has to come once for a real change and not at all otherwise: "Vecchio" to
        // "Cucina" is 1, "Vecchio" kept is 0, and "Server" kept when no name was given is 0 too.
        QCOMPARE(titles.size(), title == (openedAs.isEmpty() ? QStringLiteral("Server") : openedAs) ? 0 : 1);
        QCOMPARE(channelRowsOf(state), rows);
    }

    // The view draws the rows in that order under the "Nuovo canale" button, headings in
    // capitals and an empty category as a dash; a channel opens its chat; the tabs switch the
    // pages by a tap and by a swipe.
    void viewDrawsChannelsAndSwitchesPages()
    {
        ScriptedService service;
        service.answer("servers/7", groupedDetail);
        service.answer("servers/7/members", R"({"members":[{"id":1,"username":"sara","online":1}]})");
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, 7, QStringLiteral("Vecchio"));
        QVERIFY(screen);
        // The rows get their places when the list is laid out, and the comparison below sorts by
        // place.
        QVERIFY(waitForFrames(harness.window()));

        QCOMPARE(shownChannelPage(harness),
                 (QStringList{"Nuovo canale", "benvenuto", "annunci", "chiacchiere|Chiacchiere libere", "TESTO", "ricette|Solo ricette",
                              "VUOTA", QStringLiteral("—")}));
        QCOMPARE(textOf(harness.findVisible("appBarTitle", screen)), QStringLiteral("Cucina"));
        QVERIFY(harness.findVisible("backButton", screen));
        // Object name, tooltip and icon name of the two buttons in the title bar.
        const QList<std::tuple<const char *, const char *, const char *>> actions = {{"inviteButton", "Invita", "mail_outline"},
                                                                                     {"leaveButton", "Esci", "exit_to_app"}};
        for (const auto &[name, tip, icon] : actions) {
            QQuickItem *button = harness.findVisible(QString::fromLatin1(name), screen);
            QVERIFY2(button, name);
            QCOMPARE(button->property("toolTip").toString(), QString::fromUtf8(tip));
            QCOMPARE(button->property("iconName").toString(), QString::fromUtf8(icon));
        }
        // The harmless action stands to the left of the one that leaves the server.
        QVERIFY(harness.findVisible("inviteButton", screen)->x() < harness.findVisible("leaveButton", screen)->x());
        harness.saveScreenshot(QStringLiteral("server-channels"));

        QList<QQuickItem *> tiles = harness.findAllVisible(QStringLiteral("channelRow"), screen);
        // The search result isn't taken to be in screen order. Scene coordinates are used because
        // the tiles sit in different rows, where their own y would not compare.
        std::sort(tiles.begin(), tiles.end(), [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QCOMPARE(tiles.size(), 4);
        // The four tiles are benvenuto, annunci, chiacchiere and ricette, so index 3 is the
        // channel under the first heading.
        harness.click(tiles.at(3)); // "ricette"
        QTRY_COMPARE(harness.pushes().size(), 1);
        const QVariantMap pushed = harness.pushes().at(0).toMap();
        QVERIFY(pushed.value("url").toString().endsWith(QStringLiteral("ServerChannelScreen.qml")));
        const QVariantMap properties = pushed.value("properties").toMap();
        // "ricette" is the last tile but has id 1, so a row that passed its position instead of
        // its channel's id would fail here.
        QCOMPARE(properties.value("channelId").toLongLong(), 1);
        QCOMPARE(properties.value("name").toString(), QStringLiteral("ricette"));
        // Back to the server's screen, which the rest of the test still needs.
        harness.popPushed();

        QQuickItem *pager = harness.findVisible("pager", screen);
        QQuickItem *tabs = harness.findVisible("serverTabs", screen);
        QCOMPARE(textOf(harness.findVisible("tabLabel", harness.findVisible("tab0", tabs))), QStringLiteral("Canali"));
        QCOMPARE(textOf(harness.findVisible("tabLabel", harness.findVisible("tab1", tabs))), QStringLiteral("Membri"));
        QVERIFY(showMembers(harness));
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
        harness.saveScreenshot(QStringLiteral("server-members"));

        // Drags sideways by dx around the middle of the pager: for dx = 300 it starts 150 left of
        // the centre and ends 150 right of it. Twenty moves of 15 pixels, 16 ms apart, look like a
        // finger; a single jump would not be a realistic swipe.
        auto swipe = [&](int dx) {
            const QPoint start = pager->mapToScene(QPointF(pager->width() / 2 - dx / 2, pager->height() / 2)).toPoint();
            QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, start);
            for (int step = 1; step <= 20; ++step)
                QTest::mouseMove(harness.window(), start + QPoint(dx * step / 20, 0), 16);
            QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0), 16);
        };
        // Dragging to the right brings back the page on the left, and the tab must follow although
        // it wasn't tapped.
        swipe(300);
        QTRY_COMPARE(pager->property("contentX").toReal(), 0.0);
        QCOMPARE(tabs->property("currentIndex").toInt(), 0);
        swipe(-300);
        QTRY_COMPARE(pager->property("contentX").toReal(), pager->width());
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
    }

    // A failed first load says why in place of the pages; one that failed after the server was
    // shown changes nothing on screen. Detail and members are asked one after the other.
    void loadFailuresShowOnlyWithoutDetail_data()
    {
        QTest::addColumn<QByteArray>("failingRoute");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");

        QTest::newRow("detail refused") << QByteArray("servers/7") << 403 << QByteArray(R"({"error":{"message":"Non fai parte di questo server."}})")
                                        << "Non fai parte di questo server.";
        QTest::newRow("members refused") << QByteArray("servers/7/members") << 500 << QByteArray(R"({"error":{"message":"Servizio in manutenzione."}})")
                                         << "Servizio in manutenzione.";
        // The request succeeds but its content is a broken record, so there is no message from the
        // service and the general one appears.
        QTest::newRow("members not a list") << QByteArray("servers/7/members") << 200 << QByteArray(R"({"members":5})") << unexpected;
    }

    void loadFailuresShowOnlyWithoutDetail()
    {
        QFETCH(QByteArray, failingRoute);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);

        ScriptedService service;
        const QByteArray detail = R"({"server":{"name":"Cucina"},"channels":[{"id":1,"name":"uno"}]})";
        const QByteArray members = R"({"members":[{"id":1,"username":"sara"}]})";
        TestResponse slowDetail = TestResponse::json(200, detail);
        // Holds the detail back long enough for the loading circle to be seen before the answer.
        slowDetail.delayMs = 300;
        service.answer("servers/7", slowDetail);
        service.answer("servers/7/members", members);
        // Set last, so it replaces the good answer of the failing route. When that route is the
        // detail, its delay goes too.
        service.answer(failingRoute, TestResponse::json(status, answer));
        ScreenHarness harness(QStringLiteral("Item"));
        // Opened directly and not through openServer(), which would wait until the loading state
        // is over.
        QQuickItem *screen = harness.openOnTop(QStringLiteral("ServerScreen"), {{"serverId", 7}, {"name", "Vecchio"}});
        ServerScreenState *state = stateOf(screen);
        QVERIFY(state);
        // A refused detail comes without delay and may already have ended the load, so the circle
        // is looked for just in the rows where the detail is slow.
        if (failingRoute != "servers/7")
            QVERIFY(harness.findVisible("loadingIndicator", screen)); // nothing yet: the circle

        QTRY_VERIFY(harness.findVisible("errorText", screen));
        QCOMPARE(textOf(harness.findVisible("errorText", screen)), shown);
        QVERIFY(!harness.findVisible("loadingIndicator", screen));
        QVERIFY(!harness.findVisible("pager", screen));
        // In the rows where the members fail, the detail did arrive with the name "Cucina". The
        // old title proves that nothing of it is shown until both answers are in.
        QCOMPARE(textOf(harness.findVisible("appBarTitle", screen)), QStringLiteral("Vecchio"));
        // Lets a members request sent by mistake arrive before the routes are compared.
        QVERIFY(waitForRequestsToEnd());
        // A refused detail asks for no members.
        const QList<QByteArray> asked = failingRoute == "servers/7" ? QList<QByteArray>{"servers/7"} : QList<QByteArray>{"servers/7", "servers/7/members"};
        QCOMPARE(service.routes(), asked);

        // Second part: both routes answer well, without the delay, and a new load has to replace
        // the error with the pages.
        service.answer("servers/7", detail);
        service.answer("servers/7/members", members);
        service.forget();
        state->load();
        QTRY_VERIFY(harness.findVisible("pager", screen));
        QVERIFY(!harness.findVisible("errorText", screen));
        QCOMPARE(service.routes(), (QList<QByteArray>{"servers/7", "servers/7/members"}));
        QCOMPARE(state->members()->count(), 1);

        // Third part: the same failure again, now with a server on screen.
        service.answer(failingRoute, TestResponse::json(status, answer));
        state->load();
        // The state still records why the load failed; the view leaves that text out because it
        // has pages to show.
        QTRY_COMPARE(state->errorText(), shown);
        QVERIFY(!state->loading());
        QVERIFY(harness.findVisible("pager", screen));
        QVERIFY(!harness.findVisible("errorText", screen));
        // The members of the earlier load are kept, not cleared at the start or the failure of the
        // new one.
        QCOMPARE(state->members()->count(), 1);
        // The list lays its rows out again on the next frame after the reload.
        QTRY_COMPARE(shownChannelPage(harness), (QStringList{"Nuovo canale", "uno"}));
    }

    // Pulling either page far enough reloads the server, detail then members; a short pull
    // springs back and asks for nothing.
    void pullReloadsEitherPage_data()
    {
        QTest::addColumn<bool>("members");
        QTest::newRow("Canali") << false;
        QTest::newRow("Membri") << true;
    }

    void pullReloadsEitherPage()
    {
        QFETCH(bool, members);

        ScriptedService service;
        service.answer("servers/7", R"({"server":{"name":"Cucina"},"channels":[{"id":1,"name":"uno"}]})");
        service.answer("servers/7/members", R"({"members":[{"id":1,"username":"sara"}]})");
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, 7);
        QVERIFY(screen);
        if (members)
            QVERIFY(showMembers(harness));
        QQuickItem *list = harness.findVisible(members ? "memberList" : "channelList", screen);
        QVERIFY(list);
        // The requests made on opening must be over and forgotten, or they would count as the
        // pull's.
        QVERIFY(waitForRequestsToEnd());
        service.forget();

        // 30 pixels are too few. Waiting for requests before the check gives a wrongly started
        // reload time to show.
        QVERIFY(harness.pullDown(list, 30));
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(service.routes(), QList<QByteArray>());
        // 300 pixels are enough, on either page, and one pull asks for each route once.
        QVERIFY(harness.pullDown(list, 300));
        QTRY_COMPARE(service.routes(), (QList<QByteArray>{"servers/7", "servers/7/members"}));
    }

    // Presence and roles in each member's row, as records may carry them.
    void memberRows()
    {
        ScriptedService service;
        service.answer("servers/7", R"({"server":{"name":"Cucina"}})");
        // Five forms of presence: 1, 0, no field, 1.0 and the text "1". The decimal counts as
        // online, although an id written like that is refused; the text does not. An empty role
        // list and a missing one both leave the bare presence word.
        service.answer("servers/7/members", R"({"members":[
            {"id":1,"username":"sara","online":1,"roles":"Admin, Cuochi"},
            {"id":2,"username":"marco","online":0,"roles":"Cuochi"},
            {"id":3,"username":"luca"},
            {"id":4,"username":"èlla","online":1.0,"roles":""},
            {"id":5,"username":"gino","online":"1"}
        ]})");
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, 7);
        QVERIFY(screen);
        // Attached after the first load; it watches the filled member model while the page is
        // shown.
        QAbstractItemModelTester tester(stateOf(screen)->members(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(showMembers(harness));

        struct Row { const char *title, *subtitle, *letter; bool green; };
        // The separator appears just when there are roles to follow it. The letter is the first of
        // the name in upper case, accents included: "èlla" gives "È".
        const QList<Row> expected = {{"@sara", "Online · Admin, Cuochi", "S", true},
                                     {"@marco", "Offline · Cuochi", "M", false},
                                     {"@luca", "Offline", "L", false},
                                     {"@èlla", "Online", "È", true},
                                     {"@gino", "Offline", "G", false}};
        // Taken from the avatar itself, so the test holds no colour value of its own and survives
        // a change of shade.
        const QColor green = harness.findVisible("memberAvatar")->property("onlineGreen").value<QColor>();
        for (int row = 0; row < expected.size(); ++row) {
            QQuickItem *tile = harness.findVisible(QStringLiteral("memberRow%1").arg(row), screen);
            QVERIFY(tile);
            QCOMPARE(textOf(harness.findVisible("tileTitle", tile)), QString::fromUtf8(expected[row].title));
            QCOMPARE(textOf(harness.findVisible("tileSubtitle", tile)), QString::fromUtf8(expected[row].subtitle));
            QQuickItem *avatar = harness.findVisible("memberAvatar", tile);
            QCOMPARE(textOf(harness.findVisible("avatarLetter", avatar)), QString::fromUtf8(expected[row].letter));
            // Checks both ways: an online member must have the green, an offline one must have
            // some other colour.
            QCOMPARE(avatar->property("color").value<QColor>() == green, expected[row].green);
        }
        // Five members fill memberRow0 to memberRow4, so a visible memberRow5 would be one row too
        // many.
        QVERIFY(!harness.findVisible(QStringLiteral("memberRow%1").arg(expected.size()), screen));
    }

    // "Annulla", Escape or a blank name send nothing from the new-channel dialog; "Annulla",
    // Escape or a tap outside it send nothing from the leave confirmation.
    void dialogsSendNothingUnlessConfirmed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed"); // into the new-channel field
        QTest::addColumn<QString>("close"); // "dialogConfirm", "dialogCancel", "escape", "outside"

        // The button is pressed with three spaces in the field: the dialog closes as usual, but no
        // channel is asked for.
        QTest::newRow("new channel, blank") << "newChannelButton" << "   " << "dialogConfirm";
        QTest::newRow("new channel, Annulla") << "newChannelButton" << "svago" << "dialogCancel";
        QTest::newRow("new channel, Escape") << "newChannelButton" << "svago" << "escape";
        QTest::newRow("leave, Annulla") << "leaveButton" << "" << "dialogCancel";
        QTest::newRow("leave, Escape") << "leaveButton" << "" << "escape";
        QTest::newRow("leave, tap outside") << "leaveButton" << "" << "outside";
    }

    void dialogsSendNothingUnlessConfirmed()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, close);

        // The member is the one signed in, because the service lets a member leave. Had the owner
        // been used, a leave sent by mistake would have been refused and the member list would
        // look untouched.
        const Person owner = newPerson(QStringLiteral("capo"));
        const Person member = newPerson(QStringLiteral("socio"));
        const qint64 server = serverWith(owner, &member);
        // Read before the dialog opens, to be compared with the list afterwards.
        const QStringList channelsBefore = channelNames(owner.token, server);
        signIn(member);
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, server);
        QVERIFY(screen);
        ServerScreenState *state = stateOf(screen);
        QVERIFY(state->hasDetail());
        // Both spies start after the screen has loaded. A request that succeeded would show as a
        // reload, a refused one as a notice, so zero of both rules out either outcome.
        QSignalSpy loads(state, &ServerScreenState::loadingChanged);
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        harness.click(harness.findVisible(button, screen));
        QTRY_VERIFY(harness.findVisible("dialogConfirm"));
        if (button == "newChannelButton") {
            QQuickItem *field = harness.findVisible("channelNameField");
            QCOMPARE(textOf(harness.findVisible("dialogTitle")), QStringLiteral("Nuovo canale testuale"));
            QCOMPARE(field->property("label").toString(), QStringLiteral("Nome (a-z 0-9 _ -)"));
            QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("generale-2"));
            QCOMPARE(textOf(harness.findVisible("dialogConfirm")), QStringLiteral("Crea"));
            // For the cancel and Escape rows "svago" is a valid name, so it is the way of closing,
            // not the text, that keeps it from being sent.
            harness.typeText(field, typed);
        } else {
            QCOMPARE(textOf(harness.findVisible("dialogTitle")), QStringLiteral("Uscire dal server?"));
            QCOMPARE(textOf(harness.findVisible("dialogConfirm")), QStringLiteral("Esci"));
        }
        QCOMPARE(textOf(harness.findVisible("dialogCancel")), QStringLiteral("Annulla"));
        harness.saveScreenshot(QStringLiteral("server-dialog-") + button);

        if (close == "escape")
            QTest::keyClick(harness.window(), Qt::Key_Escape);
        else if (close == "outside")
            QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        else
            harness.click(harness.findVisible(close));
        QTRY_VERIFY(!harness.findVisible("dialogConfirm"));
        // Without this wait the counts below could be read before a request sent by mistake had
        // been answered.
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(loads.size(), 0);
        QCOMPARE(notices.size(), 0);
        // The blank page and the server's screen. Leaving the server would have closed the screen
        // and left 1.
        QCOMPARE(harness.stackDepth(), 2);
        QCOMPARE(channelNames(owner.token, server), channelsBefore);
        QVERIFY(memberNames(owner.token, server).contains(member.username));
    }

    // A new channel's name goes out trimmed and in lower case, and the list reloads with it; a
    // refused one reads in the snackbar and reloads nothing.
    void newChannelTrimmedAndLowerCased()
    {
        const Person owner = newPerson(QStringLiteral("capo"));
        const qint64 server = serverWith(owner, nullptr);
        signIn(owner);
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, server);
        QVERIFY(screen);
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        // Fills in and confirms the dialog as a user would. It waits for the dialog to go before
        // returning, so the button underneath can be reached for the next call.
        auto create = [&](const QString &typed) {
            harness.click(harness.findVisible("newChannelButton", screen));
            QTRY_VERIFY(harness.findVisible("channelNameField"));
            harness.typeText(harness.findVisible("channelNameField"), typed);
            harness.click(harness.findVisible("dialogConfirm"));
            QTRY_VERIFY(!harness.findVisible("channelNameField"));
        };
        // Spaces in front, a space and a tab behind, and capitals: "giochi-da-tavolo" must be what
        // remains.
        create(QStringLiteral("  Giochi-Da-Tavolo \t"));
        // The new row shows up after the reload, so the page is read again until it is there.
        QTRY_VERIFY(shownChannelPage(harness).contains(QStringLiteral("giochi-da-tavolo")));
        QVERIFY(channelNames(owner.token, server).contains(QStringLiteral("giochi-da-tavolo")));

        // Sends the duplicate directly to learn how the service words its refusal. The snackbar is
        // compared with that answer, so the test keeps working if the wording changes.
        const QString refusal = sendAs(owner.token, QStringLiteral("servers/%1/channels").arg(server),
                                       QCborMap{{QStringLiteral("name"), QStringLiteral("giochi-da-tavolo")}, {QStringLiteral("type"), QStringLiteral("text")}})
                                    .failure;
        QVERIFY(!refusal.isEmpty());
        QVERIFY(waitForRequestsToEnd());
        // Created once the first reload is over, so that it sees just what the refused attempt
        // causes.
        QSignalSpy loads(stateOf(screen), &ServerScreenState::loadingChanged);
        // Typed differently, but in lower case it is the name that already exists.
        create(QStringLiteral("GIOCHI-da-tavolo"));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), refusal);
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(loads.size(), 0);
    }

    // Each press of "Invita" asks for a new code and shows it, selectable, with one "OK".
    void inviteFetchedAnewEachPress()
    {
        // The guest stays outside the server and serves at the end to try the code.
        const Person owner = newPerson(QStringLiteral("capo"));
        const Person guest = newPerson(QStringLiteral("ospite"));
        const qint64 server = serverWith(owner, nullptr);
        signIn(owner);
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, server);
        QVERIFY(screen);

        QStringList codes;
        // The second press shows whether the code is asked for again or kept from the first.
        for (int press = 0; press < 2; ++press) {
            harness.click(harness.findVisible("inviteButton", screen));
            QTRY_VERIFY(harness.findVisible("inviteCode"));
            QQuickItem *code = harness.findVisible("inviteCode");
            QCOMPARE(textOf(harness.findVisible("dialogTitle")), QStringLiteral("Codice invito"));
            QVERIFY(code->property("readOnly").toBool());
            QVERIFY(code->property("selectByMouse").toBool());
            QCOMPARE(textOf(harness.findVisible("dialogConfirm")), QStringLiteral("OK"));
            // With nothing to confirm or call off, the dialog has a single button.
            QVERIFY(!harness.findVisible("dialogCancel"));
            // Read while the dialog is open; the field is gone once it closes.
            codes.append(textOf(code));
            harness.saveScreenshot(QStringLiteral("server-invite"));
            harness.click(harness.findVisible("dialogConfirm"));
            QTRY_VERIFY(!harness.findVisible("inviteCode"));
        }
        QVERIFY(!codes.at(0).isEmpty());
        // Two presses, two codes: a remembered one would be equal.
        QVERIFY(codes.at(0) != codes.at(1));
        // The code shown is one the service knows.
        QCOMPARE(answerOf(sendAs(guest.token, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), codes.at(1)))).value(QStringLiteral("server_id")).toInteger(), server);
    }

    // An answer without a code shows an empty code; a refusal shows no dialog, only the
    // snackbar.
    void inviteWithoutCodeOrRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // Empty when the code dialog is expected, otherwise the refusal that the snackbar has to
        // show. The test chooses its branch by this.
        QTest::addColumn<QString>("notice");

        QTest::newRow("no code") << 201 << QByteArray("{}") << "";
        QTest::newRow("null code") << 201 << QByteArray(R"({"code":null})") << "";
        QTest::newRow("refused") << 403 << QByteArray(R"({"error":{"message":"Solo il proprietario e gli amministratori possono farlo."}})")
                                 << "Solo il proprietario e gli amministratori possono farlo.";
    }

    void inviteWithoutCodeOrRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);

        ScriptedService service;
        service.answer("servers/7", R"({"server":{"name":"Cucina"}})");
        service.answer("servers/7/members", R"({"members":[]})");
        service.answer("servers/7/invites", TestResponse::json(status, answer));
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, 7);
        QVERIFY(screen);
        // Both spies stand before the press, so that neither the notice nor the signal can be
        // missed.
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QSignalSpy ready(stateOf(screen), &ServerScreenState::inviteReady);

        harness.click(harness.findVisible("inviteButton", screen));
        QVERIFY(waitForRequestsToEnd());
        if (notice.isEmpty()) {
            QTRY_VERIFY(harness.findVisible("inviteCode"));
            // A missing code and a null one lead to the same dialog with an empty field, with no
            // error reported.
            QCOMPARE(textOf(harness.findVisible("inviteCode")), QString());
            QCOMPARE(notices.size(), 0);
        } else {
            QTRY_COMPARE(notices.size(), 1);
            QCOMPARE(notices.at(0).at(0).toString(), notice);
            // The signal that opens the dialog must not come with a refusal.
            QCOMPARE(ready.size(), 0);
            QVERIFY(!harness.find("inviteCode"));
        }
    }

    // "Esci" confirmed: the member is out and the screen closes; the owner, whom the service
    // does not let go, reads why and stays.
    void leaveConfirmed()
    {
        const Person owner = newPerson(QStringLiteral("capo"));
        const Person member = newPerson(QStringLiteral("socio"));
        const qint64 server = serverWith(owner, &member);
        // The owner's leave is tried directly first, to learn the service's words. Being refused,
        // it leaves the server as it was for the loop.
        const QString refusal = actAs(owner.token, QStringLiteral("servers/%1/leave").arg(server)).failure;
        QVERIFY(!refusal.isEmpty());
        // Shared by both turns of the loop, so its count carries over from the owner to the
        // member.
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        // The owner goes first: this turn adds the one notice, and the member's turn then has to
        // leave the count at 1. Each person gets a new harness, built after signing in.
        for (const Person *who : {&owner, &member}) {
            signIn(*who);
            ScreenHarness harness(QStringLiteral("Item"));
            QQuickItem *screen = openServer(harness, server);
            QVERIFY(screen);
            harness.click(harness.findVisible("leaveButton", screen));
            QTRY_VERIFY(harness.findVisible("dialogConfirm"));
            harness.click(harness.findVisible("dialogConfirm"));
            QVERIFY(waitForRequestsToEnd());
            if (who == &owner) {
                QTRY_COMPARE(notices.size(), 1);
                QCOMPARE(notices.at(0).at(0).toString(), refusal);
                QCOMPARE(harness.stackDepth(), 2);
            } else {
                // The screen closed itself and just the blank page is left.
                QTRY_COMPARE(harness.stackDepth(), 1);
                QCOMPARE(notices.size(), 1);
            }
        }
        // The exact list shows both results at once: the member is out and the owner is still in.
        QCOMPARE(memberNames(owner.token, server), QStringList{owner.username});
    }

    // The sheet opens once the roles request has ended, however it ended, and offers every
    // role but the one all members have; "Assegna" waits for a choice, which a new opening
    // forgets. Closing it by a tap outside sends nothing.
    void memberSheetAfterRoles_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("roles");
        QTest::addColumn<QStringList>("offered");

        // "is_everyone" with the value 1 keeps a role out; with 0, or without the field as for
        // "Cuochi", it is offered.
        QTest::newRow("roles") << 200 << QByteArray(R"({"roles":[{"id":1,"name":"@everyone","is_everyone":1},{"id":2,"name":"Admin","is_everyone":0},{"id":3,"name":"Cuochi"}]})")
                               << QStringList{"Admin", "Cuochi"};
        QTest::newRow("only everyone") << 200 << QByteArray(R"({"roles":[{"id":1,"name":"@everyone","is_everyone":1}]})") << QStringList();
        // Roles that can't be read don't block the sheet: kicking and banning need none, so it
        // opens with an empty drop-down and no notice.
        QTest::newRow("refused") << 403 << QByteArray(R"({"error":{"message":"Non fai parte di questo server."}})") << QStringList();
        // One bad id spoils the whole list. "Admin" has a good id, yet it isn't offered either,
        // because 3.0 beside it is not an integer.
        QTest::newRow("role without an integer id") << 200 << QByteArray(R"({"roles":[{"id":2,"name":"Admin"},{"id":3.0,"name":"Cuochi"}]})") << QStringList();
    }

    void memberSheetAfterRoles()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, roles);
        QFETCH(QStringList, offered);

        ScriptedService service;
        service.answer("servers/7", R"({"server":{"name":"Cucina"}})");
        service.answer("servers/7/members", R"({"members":[{"id":4,"username":"marco","online":1}]})");
        TestResponse slowRoles = TestResponse::json(status, roles);
        // Leaves a gap between request and answer in which the test can see that the sheet isn't
        // open yet.
        slowRoles.delayMs = 400;
        service.answer("servers/7/roles", slowRoles);
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, 7);
        QVERIFY(screen);
        ServerScreenState *state = stateOf(screen);
        QVERIFY(showMembers(harness));
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QList<int> rolesWhenReady;
        // Notes how many roles the model holds at the very moment the signal comes. A sheet that
        // opened before its roles were in would be caught here even if they arrived shortly after.
        connect(state, &ServerScreenState::memberSheetReady, this, [&] { rolesWhenReady.append(state->roles()->count()); });

        // The first opening makes a choice; the second must start without it.
        for (int opening = 0; opening < 2; ++opening) {
            // Forgets the requests of the opening before, so the wait below ends on this one's
            // roles request.
            service.forget();
            harness.click(harness.findVisible("memberRow0", screen));
            QTRY_VERIFY(service.routes().contains("servers/7/roles"));
            // The answer is on its way back: no sheet yet.
            QVERIFY(!harness.findVisible("memberSheetTitle"));
            QTRY_VERIFY(harness.findVisible("memberSheetTitle"));
            QObject *sheet = screen->findChild<QObject *>(QStringLiteral("memberSheet"));
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->property("opened").toBool());
            QCOMPARE(textOf(harness.findVisible("memberSheetTitle")), QStringLiteral("@marco"));
            QQuickItem *dropDown = harness.findVisible("roleDropDown");
            QCOMPARE(dropDownTexts(dropDown), offered);
            // Empty text and a disabled "Assegna" belong together: there is no role to send yet.
            // On the second opening this proves that the choice was dropped.
            QCOMPARE(textOf(harness.findVisible("dropDownText", dropDown)), QString());
            QQuickItem *assign = harness.findVisible("assignButton");
            QVERIFY(!assign->isEnabled());
            QCOMPARE(textOf(assign), QStringLiteral("Assegna"));
            QCOMPARE(textOf(harness.findVisible("kickButton")), QStringLiteral("Espelli"));
            QCOMPARE(textOf(harness.findVisible("banButton")), QStringLiteral("Banna"));
            // These two act on the member alone and need no role, so they are ready at once, even
            // when the roles were refused.
            QVERIFY(harness.findVisible("kickButton")->isEnabled());
            QVERIFY(harness.findVisible("banButton")->isEnabled());

            harness.saveScreenshot(QStringLiteral("server-member-sheet-") + QTest::currentDataTag());
            if (!offered.isEmpty()) {
                harness.click(dropDown);
                QTRY_VERIFY(harness.findVisible("dropDownItem1"));
                harness.saveScreenshot(QStringLiteral("server-member-sheet-menu"));
                // Takes the second entry, "Cuochi", which exists in the one row that offers roles
                // at all.
                harness.click(harness.findVisible("dropDownItem1"));
                QTRY_COMPARE(textOf(harness.findVisible("dropDownText", dropDown)), offered.at(1));
                QVERIFY(assign->isEnabled());
            }

            // Near the top edge, in the middle: a point outside the sheet.
            QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(harness.window()->width() / 2, 20));
            QTRY_VERIFY(!harness.find("memberSheetTitle"));
        }
        QVERIFY(waitForRequestsToEnd());
        // One entry for each opening, with the full number of roles: 2 and 2 in the first row, 0
        // and 0 in the others.
        QCOMPARE(rolesWhenReady, (QList<int>{int(offered.size()), int(offered.size())}));
        QCOMPARE(service.routes(), QList<QByteArray>{"servers/7/roles"}); // and nothing sent
        // A failed roles request is not reported to the user; the empty drop-down is its one
        // effect.
        QCOMPARE(notices.size(), 0);
    }

    // Each action closes the sheet, then goes out; the reload shows its effect. A plain
    // member is refused by the service, reads why and nothing reloads.
    void moderation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("asOwner");

        QTest::newRow("assign") << "assignButton" << true;
        QTest::newRow("kick") << "kickButton" << true;
        QTest::newRow("ban") << "banButton" << true;
        QTest::newRow("kick refused") << "kickButton" << false;
        QTest::newRow("ban refused") << "banButton" << false;
    }

    void moderation()
    {
        QFETCH(QString, button);
        QFETCH(bool, asOwner);

        const Person owner = newPerson(QStringLiteral("capo"));
        const Person member = newPerson(QStringLiteral("socio"));
        // A third person gives the plain member someone to act on who is not the owner.
        const Person other = newPerson(QStringLiteral("altro"));
        const qint64 server = serverWith(owner, &member);
        // The other person joins with a code of their own, since serverWith() brings in one member
        // at most.
        sendAs(other.token, QStringLiteral("invites/join"),
               requestBody(QStringLiteral("code"), answerOf(actAs(owner.token, QStringLiteral("servers/%1/invites").arg(server))).value(QStringLiteral("code"))));
        // The owner acts on the member; in the refused rows the member acts on the other person.
        const Person &actor = asOwner ? owner : member;
        const Person &target = asOwner ? member : other;
        QString refusal;
        if (!asOwner) {
            // The same action sent directly gives the service's wording. It is refused, so the
            // target is still there when the screen tries it.
            refusal = sendAs(actor.token, QStringLiteral("servers/%1/%2").arg(server).arg(button == "kickButton" ? "kick" : "ban"),
                             requestBody(QStringLiteral("user_id"), target.id))
                          .failure;
            QVERIFY(!refusal.isEmpty());
        }
        signIn(actor);
        ScreenHarness harness(QStringLiteral("Item"));
        QQuickItem *screen = openServer(harness, server);
        QVERIFY(screen);
        ServerScreenState *state = stateOf(screen);
        QVERIFY(showMembers(harness));
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        // Looked up by name, because the order of the rows is the service's choice.
        QQuickItem *row = memberRowNamed(harness, '@' + target.username);
        QVERIFY(row);
        QObject *sheet = openSheet(harness, screen, row);
        QVERIFY(sheet);
        if (button == "assignButton") {
            QQuickItem *dropDown = harness.findVisible("roleDropDown");
            // A new server has a single role to offer besides the one everybody holds.
            QCOMPARE(dropDownTexts(dropDown), QStringList{"Admin"});
            harness.click(dropDown);
            QTRY_VERIFY(harness.findVisible("dropDownItem0"));
            harness.click(harness.findVisible("dropDownItem0"));
            // The button comes alive with the choice; a click before that would do nothing.
            QTRY_VERIFY(harness.findVisible("assignButton")->isEnabled());
        }
        QVERIFY(waitForRequestsToEnd());
        // Created when all is quiet, so the count below belongs to the action alone.
        QSignalSpy loads(state, &ServerScreenState::loadingChanged);
        harness.click(harness.findVisible(button));
        QVERIFY(!sheet->property("opened").toBool()); // closed before anything went out
        QVERIFY(waitForRequestsToEnd());
        // The action is followed by a reload, and the rows are not to be read before that has
        // ended.
        QTRY_VERIFY(!state->loading());

        if (!asOwner) {
            // Refused: the service's words in the snackbar, no reload, and the target still on the
            // server.
            QTRY_COMPARE(notices.size(), 1);
            QCOMPARE(notices.at(0).at(0).toString(), refusal);
            QCOMPARE(loads.size(), 0);
            QVERIFY(memberNames(owner.token, server).contains(target.username));
            return;
        }
        QCOMPARE(notices.size(), 0);
        QCOMPARE(loads.size(), 2); // one reload, started and ended
        if (button == "assignButton") {
            // Searched for again: the reload may have replaced the row's item, so the one found
            // earlier is not reused.
            QQuickItem *updated = memberRowNamed(harness, '@' + target.username);
            QVERIFY(updated);
            // The subtitle ends with the new role, after the presence word and the separator.
            QVERIFY(textOf(harness.findVisible("tileSubtitle", updated)).endsWith(QStringLiteral(" · Admin")));
        } else {
            // Gone from the screen and from the service, so the row was not merely hidden.
            QVERIFY(!memberRowNamed(harness, '@' + target.username));
            QVERIFY(!memberNames(owner.token, server).contains(target.username));
        }
    }
};

// Unlike the endpoint tests, these open windows and send mouse and key events, so they need a full
// GUI application.
QTEST_MAIN(TestServerScreen)
#include "test_server_screen.moc"
