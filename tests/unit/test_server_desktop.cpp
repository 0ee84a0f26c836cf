// The desktop server workspace: the first-open chain and chip taps against the local service,
// creating a server, and from a scripted test server the odd records, the member split, what a
// reload keeps, and answers of an earlier selection that arrive after a later one.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "desktop/chat_pane_slot.h"
#include "ui/theme/desk.h"
#include "desktop/server_desktop_state.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

qint64 createServerAs(const QByteArray &token, const QString &name)
{
    const Settled created = sendAs(token, QStringLiteral("servers"), requestBody({{QStringLiteral("name"), name}}));
    return created.answer ? created.answer->value(QStringLiteral("server_id")).toInteger() : 0;
}

// The channels of a server as the service lists them: name -> id.
QHash<QString, qint64> channelIds(const QByteArray &token, qint64 serverId)
{
    QHash<QString, qint64> ids;
    const Settled detail = readAs(token, QStringLiteral("servers/%1").arg(serverId));
    for (const QCborValue &channel : detail.answer.value_or(QCborMap()).value(QStringLiteral("channels")).toArray())
        ids.insert(channel.toMap().value(QStringLiteral("name")).toString(), channel.toMap().value(QStringLiteral("id")).toInteger());
    return ids;
}

// A scripted service: each route's answer by its path (without /api/v1/ and the query).
// Message pages are always empty; anything unscripted is a 404.
class ScriptedService
{
public:
    using Answer = std::function<TestResponse()>;

    ScriptedService()
    {
        m_server.setHandler([this](const TestRequest &request) {
            const QByteArray path = pathOf(request);
            m_asked.append(path);
            if (path.startsWith("channels/"))
                return TestResponse::json(200, R"({"messages":[]})");
            const auto answer = m_answers.constFind(path);
            return answer == m_answers.constEnd() ? TestResponse::json(404, R"({"error":{"message":"?"}})") : (*answer)();
        });
        useTestServer(m_server);
        m_home.writeSession(R"({"token":"tok"})");
    }

    // Every request meets silence: the answers are always on their way.
    void silence()
    {
        m_server.setHandler([this](const TestRequest &request) {
            m_asked.append(pathOf(request));
            TestResponse response;
            response.action = TestResponse::Action::Silent;
            return response;
        });
    }
    void answer(const QByteArray &path, const QByteArray &json)
    {
        m_answers.insert(path, [json] { return TestResponse::json(200, json); });
    }
    void answer(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    int asked(const QByteArray &path) const { return int(m_asked.count(path)); }

private:
    static QByteArray pathOf(const TestRequest &request)
    {
        const QByteArray path = request.target.mid(int(qstrlen("/api/v1/")));
        return path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    }

    SettingsScope m_settings;
    TemporarySessionHome m_home;
    TlsTestServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QByteArrayList m_asked;
};

} // namespace

class TestServerDesktop : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<TemporarySessionHome> m_home;
    QByteArray m_anna;
    qint64 m_alfa = 0;
    qint64 m_beta = 0;
    qint64 m_alfaGenerale = 0;
    qint64 m_alfaAnnunci = 0;
    std::unique_ptr<QmlScene> m_scene;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    // Outlives the view, whose reads it answers.
    std::unique_ptr<ScriptedService> m_scripted;

    ScriptedService &scripted()
    {
        m_scripted = std::make_unique<ScriptedService>();
        return *m_scripted;
    }

    void signInAs(const QByteArray &token) { m_home->writeSession("{\"token\":\"" + token + "\"}"); }

    bool showDesktop()
    {
        m_testers.clear();
        m_scene = std::make_unique<QmlScene>("ServerDesktop {}", QSize(1200, 720));
        if (!m_scene->ready() || !state())
            return false;
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
                 state()->servers(), state()->channels(), state()->memberRows(), state()->pane()})
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        return true;
    }

    ServerDesktopState *state() const { return m_scene->root()->findChild<ServerDesktopState *>(); }

    // The visible items of these names, top to bottom (or left to right).
    QList<QQuickItem *> shown(const QStringList &names, bool byX = false) const
    {
        QList<QQuickItem *> items;
        for (const QString &name : names) {
            for (QQuickItem *item : m_scene->findAll(name)) {
                if (item->isVisible())
                    items.append(item);
            }
        }
        std::sort(items.begin(), items.end(), [byX](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
            return byX ? pa.x() < pb.x() : pa.y() < pb.y();
        });
        return items;
    }

    QStringList texts(const QList<QQuickItem *> &items) const
    {
        QStringList found;
        for (QQuickItem *item : items)
            found.append(textOf(item));
        return found;
    }

    // Headings and channel names of the channel column, as the user reads them.
    QStringList channelColumn() const { return texts(shown({QStringLiteral("channelHeading"), QStringLiteral("channelName")})); }
    QList<QQuickItem *> chips() const { return shown({QStringLiteral("serverChip")}, true); }
    QStringList chipNames() const { return texts(chips()); }
    QStringList checkedChips() const
    {
        QStringList checked;
        for (QQuickItem *chip : chips()) {
            if (chip->property("checked").toBool())
                checked.append(textOf(chip));
        }
        return checked;
    }
    QQuickItem *chipNamed(const QString &name) const
    {
        for (QQuickItem *chip : chips()) {
            if (textOf(chip) == name)
                return chip;
        }
        return nullptr;
    }
    QQuickItem *channelRow(const QString &name) const
    {
        for (QQuickItem *label : shown({QStringLiteral("channelName")})) {
            if (textOf(label) == name) {
                for (QQuickItem *up = label; up; up = up->parentItem()) {
                    if (up->objectName() == QStringLiteral("channelRow"))
                        return up;
                }
            }
        }
        return nullptr;
    }
    bool highlighted(const QString &channel) const
    {
        QQuickItem *background = channelRow(channel)->property("background").value<QQuickItem *>();
        return background->property("color").value<QColor>() == Desk::selected();
    }
    // Taps a channel's row once the column has laid it out.
    void clickChannel(const QString &name)
    {
        QTRY_VERIFY(channelRow(name));
        QVERIFY(waitForFrames(&m_scene->window()));
        m_scene->click(channelRow(name));
    }
    void clickChip(const QString &name)
    {
        QTRY_VERIFY(chipNamed(name));
        QVERIFY(waitForFrames(&m_scene->window()));
        m_scene->click(chipNamed(name));
    }
    QQuickItem *pane() const { return m_scene->findVisible(QStringLiteral("chatPane")); }
    QString paneIdentity() const { return pane() ? pane()->property("identity").toString() : QString(); }
    QQuickItem *inWindow(const char *name) const
    {
        return QmlScene::find(m_scene->window().contentItem(), QString::fromLatin1(name), true);
    }

    void submitCreate(const QString &typed, bool confirm = true)
    {
        m_scene->click(m_scene->findVisible(QStringLiteral("createServerButton")));
        QTRY_VERIFY(inWindow("serverNameField"));
        QCOMPARE(textOf(inWindow("dialogTitle")), QStringLiteral("Crea server"));
        QCOMPARE(inWindow("serverNameField")->property("label").toString(), QStringLiteral("Nome"));
        QCOMPARE(textOf(inWindow("dialogCancel")), QStringLiteral("Annulla"));
        QCOMPARE(textOf(inWindow("dialogConfirm")), QStringLiteral("Crea"));
        inWindow("serverNameField")->setProperty("text", typed);
        m_scene->click(inWindow(confirm ? "dialogConfirm" : "dialogCancel"));
        QTRY_VERIFY(!inWindow("serverNameField"));
    }

    // Anna's first server shown with its first channel open.
    void showAlfa()
    {
        QVERIFY(showDesktop());
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaGenerale));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_home = std::make_unique<TemporarySessionHome>();
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        m_alfa = createServerAs(m_anna, QStringLiteral("Alfa"));
        m_beta = createServerAs(m_anna, QStringLiteral("Beta"));
        // Made after "generale", outside every category: first in the column, second in the
        // service's order.
        const Settled annunci = sendAs(m_anna, QStringLiteral("servers/%1/channels").arg(m_alfa),
                                       requestBody({{QStringLiteral("name"), QStringLiteral("annunci")}, {QStringLiteral("type"), QStringLiteral("text")}}));
        QVERIFY2(annunci.answer, qPrintable(annunci.failure));
        const QHash<QString, qint64> channels = channelIds(m_anna, m_alfa);
        m_alfaGenerale = channels.value(QStringLiteral("generale"));
        m_alfaAnnunci = channels.value(QStringLiteral("annunci"));
        QVERIFY(m_alfa && m_beta && m_alfaGenerale && m_alfaAnnunci);
    }

    void init()
    {
        useLocalService(m_service);
        signInAs(m_anna);
    }

    void cleanup()
    {
        m_testers.clear();
        m_scene.reset();
        QVERIFY(waitForRequestsToEnd());
        m_scripted.reset();
    }

    // Opening selects the first server and opens its first channel in the service's order,
    // which is not the column's first row; tapping another row opens that channel in a new pane.
    void firstOpenChain()
    {
        QVERIFY(showDesktop());
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaGenerale));
        QCOMPARE(serverNames(m_anna), (QStringList{"Alfa", "Beta"}));
        QCOMPARE(chipNames(), serverNames(m_anna));
        QCOMPARE(checkedChips(), QStringList{"Alfa"});
        QVERIFY(QmlScene::find(chipNamed(QStringLiteral("Alfa")), QStringLiteral("chipCheck"), true));
        QVERIFY(!QmlScene::find(chipNamed(QStringLiteral("Beta")), QStringLiteral("chipCheck"), true));
        QCOMPARE(state()->selectedServer(), m_alfa);
        QTRY_COMPARE(channelColumn(), (QStringList{"annunci", "CANALI TESTUALI", "generale"}));
        QVERIFY(highlighted(QStringLiteral("generale")));
        QVERIFY(!highlighted(QStringLiteral("annunci")));
        QCOMPARE(pane()->property("title").toString(), QStringLiteral("#generale"));
        QCOMPARE(pane()->property("topic").toString(), QString());
        QCOMPARE(pane()->property("me").toString(), QStringLiteral("anna"));
        QVERIFY(!m_scene->findVisible(QStringLiteral("noChannel")));
        QVERIFY(!m_scene->findVisible(QStringLiteral("noServerSelected")));
        QTRY_COMPARE(texts(shown({QStringLiteral("memberName")})), QStringList{"@anna"});
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("onlineHeading"))), QStringLiteral("ONLINE — 1"));
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("offlineHeading"))), QStringLiteral("OFFLINE — 0"));
        QQuickItem *add = m_scene->findVisible(QStringLiteral("createServerButton"));
        QCOMPARE(add->property("toolTip").toString(), QStringLiteral("Crea server"));
        QCOMPARE(add->property("iconName").toString(), QStringLiteral("add"));
        m_scene->saveScreenshot(QStringLiteral("server-desktop"));

        QPointer<QQuickItem> first = pane();
        clickChannel(QStringLiteral("annunci"));
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaAnnunci));
        QTRY_VERIFY(!first);
        QCOMPARE(pane()->property("title").toString(), QStringLiteral("#annunci"));
        QVERIFY(highlighted(QStringLiteral("annunci")));
        QVERIFY(!highlighted(QStringLiteral("generale")));
    }

    // A pane replaced just as its page arrived (the feed asked its list to jump to the end, and
    // the jump waits for the list to be laid out) goes without the jump ever reaching it.
    void paneReplacedAsItsPageArrives()
    {
        showAlfa();
        QTRY_VERIFY(channelRow(QStringLiteral("annunci")));
        QPointer<QQuickItem> first = pane();
        QMetaObject::invokeMethod(first->property("feed").value<QObject *>(), "jumpToEnd");
        state()->selectChannel(m_alfaAnnunci);
        QTRY_VERIFY(!first);
        QVERIFY(waitForFrames(&m_scene->window()));
        QCOMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaAnnunci));
    }

    // Without servers, and until the first answers arrive (or when they fail), the bar reads
    // "Nessun server" and the centre asks for a server.
    void withoutServers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no servers") << "none";
        QTest::newRow("answers on their way") << "silent";
        QTest::newRow("load refused") << "refused";
    }

    void withoutServers()
    {
        QFETCH(QString, kind);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        if (kind == "none")
            signInAs(registerUser(QStringLiteral("senzaserver")));
        else if (kind == "silent")
            scripted().silence();
        else
            signInAs("not-a-token");
        QVERIFY(showDesktop());
        if (kind == "silent")
            QTRY_COMPARE(m_scripted->asked("auth/me"), 1);
        else
            QVERIFY(waitForRequestsToEnd());
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("noServers"))), QStringLiteral("Nessun server"));
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("noServerSelected"))),
                 QStringLiteral("Crea o entra in un server dal portale o qui."));
        QVERIFY(chips().isEmpty());
        QVERIFY(!m_scene->findVisible(QStringLiteral("channelColumn")));
        QVERIFY(!m_scene->findVisible(QStringLiteral("memberColumn")));
        QVERIFY(m_scene->findVisible(QStringLiteral("createServerButton")));
        QCOMPARE(notices.size(), 0);
    }

    // Tapping the selected chip empties the channel column to its progress circle and closes
    // the pane at once, then reloads and opens the server's first channel again.
    void retappingSelectedChipReloads()
    {
        showAlfa();
        clickChannel(QStringLiteral("annunci"));
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaAnnunci));

        QSignalSpy detail(state(), &ServerDesktopState::hasDetailChanged);
        clickChip(QStringLiteral("Alfa"));
        QVERIFY(!state()->hasDetail());
        QVERIFY(!state()->hasSelectedChannel());
        QVERIFY(state()->pane()->empty());
        QTRY_VERIFY(m_scene->findVisible(QStringLiteral("channelsProgress")));
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaGenerale));
        QCOMPARE(detail.size(), 2); // gone, then back
        QCOMPARE(checkedChips(), QStringList{"Alfa"});
        QVERIFY(!m_scene->findVisible(QStringLiteral("channelsProgress")));
        QTRY_COMPARE(channelColumn(), (QStringList{"annunci", "CANALI TESTUALI", "generale"}));
    }

    // A new server is selected as a tap on its chip would; its channels and its pane replace
    // those of the server shown before.
    void createdServerIsSelected()
    {
        QByteArray owner = registerUser(QStringLiteral("creatrice"));
        QVERIFY(createServerAs(owner, QStringLiteral("Prima")));
        signInAs(owner);
        QVERIFY(showDesktop());
        QTRY_VERIFY(pane());
        const QString before = paneIdentity();

        submitCreate(QStringLiteral("  Seconda  "));
        QTRY_COMPARE(checkedChips(), QStringList{"Seconda"});
        QCOMPARE(chipNames(), serverNames(owner));
        QVERIFY(chipNames().contains(QStringLiteral("Prima")));
        const qint64 created = state()->selectedServer();
        const qint64 generale = channelIds(owner, created).value(QStringLiteral("generale"));
        QVERIFY(generale);
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(generale));
        QVERIFY(paneIdentity() != before);
        QTRY_COMPARE(channelColumn(), (QStringList{"CANALI TESTUALI", "generale"}));
        QTRY_COMPARE(texts(shown({QStringLiteral("memberName")})), QStringList{"@creatrice"});
    }

    // A blank name and "Annulla" send nothing; a refused name is told in the window's snackbar.
    // Either way the server shown stays.
    void createSendsNothingOrIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("notice");
        QTest::newRow("blank") << QStringLiteral("   ") << true << QString();
        QTest::newRow("Annulla") << QStringLiteral("Gamma") << false << QString();
        QTest::newRow("too long") << QString(101, QLatin1Char('x')) << true
                                  << QStringLiteral("Il nome del server supera i 100 caratteri.");
    }

    void createSendsNothingOrIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, notice);
        showAlfa();
        const QStringList servers = serverNames(m_anna);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        submitCreate(typed, confirm);
        if (!notice.isEmpty())
            QTRY_COMPARE(notices.size(), 1);
        // Had anything been sent, its answer would have arrived by now.
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QCOMPARE(notices.at(0).at(0).toString(), notice);
        QCOMPARE(serverNames(m_anna), servers);
        QCOMPARE(paneIdentity(), QStringLiteral("ch-%1").arg(m_alfaGenerale));
    }

    // Records as a service might send them: the column lists uncategorised channels first, an
    // empty category as its heading alone, and no channel of category 0 when no category has
    // that id; the pane shows the channel's topic. Members split by an online of exactly 1,
    // in their order; a member without a name shows "@" and "?". A server without channels
    // asks for a channel.
    void oddRecordsAndMemberSplit()
    {
        ScriptedService &service = scripted();
        service.answer("auth/me", R"({"user":{"username":"anna"}})");
        service.answer("servers", R"({"servers":[{"id":1,"name":"Uno"},{"id":2,"name":"Vuoto"}]})");
        service.answer("servers/1", R"({"server":{"id":1},"channels":[
            {"id":11,"name":"regole","topic":"Leggere prima","category_id":5},
            {"id":12,"name":"fuori","topic":"","category_id":0},
            {"id":13,"name":"libero","topic":null,"category_id":null}],
            "categories":[{"id":5,"name":"Info"},{"id":6,"name":"Vuota"}]})");
        service.answer("servers/1/members", R"({"members":[
            {"username":"bruno","online":0},{"username":"anna","online":1},
            {"username":"carla","online":"1"},{"online":1.0},{"username":"dario"}]})");
        service.answer("servers/2", R"({"server":{"id":2},"categories":[{"id":1,"name":"Testo"}]})");
        service.answer("servers/2/members", R"({"members":[]})");

        QVERIFY(showDesktop());
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-11"));
        // The column builds its rows at its next layout.
        QTRY_COMPARE(channelColumn(), (QStringList{"libero", "INFO", "regole", "VUOTA"}));
        QCOMPARE(pane()->property("title").toString(), QStringLiteral("#regole"));
        QCOMPARE(pane()->property("topic").toString(), QStringLiteral("Leggere prima"));
        QTRY_COMPARE(textOf(m_scene->findVisible(QStringLiteral("onlineHeading"))), QStringLiteral("ONLINE — 2"));
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("offlineHeading"))), QStringLiteral("OFFLINE — 3"));
        QCOMPARE(texts(shown({QStringLiteral("onlineHeading"), QStringLiteral("offlineHeading"), QStringLiteral("memberName")})),
                 (QStringList{"ONLINE — 2", "@anna", "@", "OFFLINE — 3", "@bruno", "@carla", "@dario"}));
        QStringList letters;
        for (QQuickItem *row : shown({QStringLiteral("memberRow")}))
            letters.append(textOf(QmlScene::find(row, QStringLiteral("avatarLetter"))));
        QCOMPARE(letters, (QStringList{"A", "?", "B", "C", "D"}));
        m_scene->saveScreenshot(QStringLiteral("server-desktop-odd"));

        clickChip(QStringLiteral("Vuoto"));
        QTRY_VERIFY(state()->hasDetail());
        QTRY_COMPARE(channelColumn(), QStringList{"TESTO"});
        QVERIFY(!state()->hasSelectedChannel());
        QVERIFY(!pane());
        QCOMPARE(textOf(m_scene->findVisible(QStringLiteral("noChannel"))), QStringLiteral("Seleziona un canale"));
        QTRY_COMPARE(textOf(m_scene->findVisible(QStringLiteral("offlineHeading"))), QStringLiteral("OFFLINE — 0"));
    }

    // A server of many members costs the column only the rows in sight (and a few around
    // them); scrolling to its end shows the last member under the offline heading.
    void memberColumnBuildsOnlyRowsInSight()
    {
        ScriptedService &service = scripted();
        service.answer("auth/me", R"({"user":{"username":"anna"}})");
        service.answer("servers", R"({"servers":[{"id":1,"name":"Uno"}]})");
        service.answer("servers/1", R"({"channels":[{"id":11,"name":"regole","category_id":null}]})");
        // Built from plain literals: moc loses its way in raw strings with unbalanced braces.
        QByteArrayList members;
        for (int i = 0; i < 600; ++i) {
            members.append("{\"id\":" + QByteArray::number(100 + i) + ",\"username\":\"m" + QByteArray::number(i)
                           + "\",\"online\":" + (i < 200 ? "1" : "0") + "}");
        }
        service.answer("servers/1/members", "{\"members\":[" + members.join(',') + "]}");

        QVERIFY(showDesktop());
        QTRY_COMPARE(textOf(m_scene->findVisible(QStringLiteral("onlineHeading"))), QStringLiteral("ONLINE — 200"));
        QCOMPARE(state()->memberRows()->rowCount(), 2 + 600); // the two headings and everyone
        const qsizetype built = m_scene->findAll(QStringLiteral("memberRow")).size();
        QVERIFY2(built < 100, qPrintable(QString::number(built)));

        QQuickItem *list = m_scene->findVisible(QStringLiteral("memberList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(texts(shown({QStringLiteral("memberName")})).endsWith(QStringLiteral("@m599")));
        list->setProperty("contentY", list->property("contentY").toReal() - 400 * 42);
        QTRY_COMPARE(textOf(m_scene->findVisible(QStringLiteral("offlineHeading"))), QStringLiteral("OFFLINE — 400"));
    }

    // A reload keeps the selected channel and its pane while the channel is still there (its
    // topic follows the detail in place); when the channel is gone, the first channel opens.
    void reloadKeepsSelectedChannel()
    {
        ScriptedService &service = scripted();
        // Shared with the handler, which may still answer a request after this function.
        auto topic = std::make_shared<QByteArray>("prima");
        auto withLibero = std::make_shared<bool>(true);
        service.answer("auth/me", R"({"user":{"username":"anna"}})");
        service.answer("servers", R"({"servers":[{"id":1,"name":"Uno"}]})");
        service.answer("servers/1", [topic, withLibero] {
            const QByteArray libero = R"({"id":13,"name":"libero","topic":")" + *topic + R"(","category_id":null},)";
            return TestResponse::json(200, R"({"channels":[)" + (*withLibero ? libero : QByteArray())
                                               + R"({"id":11,"name":"regole","category_id":null}]})");
        });
        service.answer("servers/1/members", R"({"members":[]})");

        QVERIFY(showDesktop());
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-13"));
        clickChannel(QStringLiteral("regole"));
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-11"));
        clickChannel(QStringLiteral("libero"));
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-13"));
        QPointer<QQuickItem> libero = pane();

        *topic = "dopo";
        QSignalSpy channel(state(), &ServerDesktopState::selectedChannelChanged);
        QMetaObject::invokeMethod(state(), "loadServer");
        QTRY_COMPARE(pane()->property("topic").toString(), QStringLiteral("dopo"));
        QCOMPARE(pane(), libero.data());
        QCOMPARE(channel.size(), 0);

        *withLibero = false;
        QMetaObject::invokeMethod(state(), "loadServer");
        QTRY_COMPARE(paneIdentity(), QStringLiteral("ch-11"));
        QTRY_VERIFY(!libero);
        QTRY_COMPARE(channelColumn(), QStringList{"regole"});
        QVERIFY(highlighted(QStringLiteral("regole")));
    }

    // The answers for a selection arrive after a later selection's: they are dropped, whether
    // the later selection is another server or a second tap on the same chip.
    void lateAnswersOfEarlierSelectionDropped_data()
    {
        QTest::addColumn<QString>("secondTap");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<QString>("member");
        QTest::newRow("another server") << "Veloce" << "ch-201" << QStringList{"veloce"} << "@vera";
        QTest::newRow("the same server again") << "Lento" << "ch-102" << QStringList{"nuovo"} << "@nina";
    }

    void lateAnswersOfEarlierSelectionDropped()
    {
        QFETCH(QString, secondTap);
        QFETCH(QString, pane);
        QFETCH(QStringList, column);
        QFETCH(QString, member);
        ScriptedService &service = scripted();
        auto lentoDetails = std::make_shared<int>(0); // shared with the handler, which may outlive this function
        service.answer("auth/me", R"({"user":{"username":"anna"}})");
        service.answer("servers", R"({"servers":[{"id":1,"name":"Lento"},{"id":2,"name":"Veloce"}]})");
        service.answer("servers/1", [lentoDetails] {
            // The first selection's detail comes late and is not what the server holds now.
            if ((*lentoDetails)++ == 0) {
                TestResponse late = TestResponse::json(200, R"({"channels":[{"id":101,"name":"vecchio","category_id":null}]})");
                late.delayMs = 1500;
                return late;
            }
            return TestResponse::json(200, R"({"channels":[{"id":102,"name":"nuovo","category_id":null}]})");
        });
        service.answer("servers/1/members", [lentoDetails] {
            return TestResponse::json(200, *lentoDetails > 1 ? R"({"members":[{"username":"nina","online":1}]})"
                                                            : R"({"members":[{"username":"olga","online":1}]})");
        });
        service.answer("servers/2", R"({"channels":[{"id":201,"name":"veloce","category_id":null}]})");
        service.answer("servers/2/members", R"({"members":[{"username":"vera","online":1}]})");

        QVERIFY(showDesktop());
        QTRY_COMPARE(service.asked("servers/1"), 1);
        clickChip(secondTap);
        QTRY_COMPARE(paneIdentity(), pane);
        // The late answers reach the workspace after the later ones were shown.
        QTRY_COMPARE(service.asked("servers/1/members"), secondTap == QStringLiteral("Lento") ? 2 : 1);
        QVERIFY(waitForRequestsToEnd());
        // Had they been applied, the views would show them after this many frames.
        QVERIFY(waitForFrames(&m_scene->window()));
        QCOMPARE(paneIdentity(), pane);
        QCOMPARE(channelColumn(), column);
        QCOMPARE(texts(shown({QStringLiteral("memberName")})), QStringList{member});
        QCOMPARE(checkedChips(), QStringList{secondTap});
    }
};

QTEST_MAIN(TestServerDesktop)
#include "test_server_desktop.moc"
