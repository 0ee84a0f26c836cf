// Desktop notifications of the messages a poll brings while the window is in the background.
// The test runs on a private session bus (dbus-run-session, see tests/CMakeLists.txt) where a
// stand-in notification service records what it is asked, and the message feeds run against
// the real local service: what a notification says (author, channel, first line, how many
// more, plain text), that a conversation's next one replaces it and that it is closed with its
// view; what is never notified, and that nothing reaches for the bus until a notification is
// due; no service and no bus at all, and a bus that never answers; a click bringing the window
// forward; the real views; the setting that turns them off.
//
// Nothing here waits for time to pass: "nothing was notified" is shown by a notification that
// must come (a sentinel) arriving alone, and "the client has handled the service's signals" by a
// reply the service sent after them.

#include <QCborMap>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "foundation/app_settings.h"
#include "app/arrival_alerts.h"
#include "app/command_line.h"
#include "app/desktop_notifier.h"
#include "app_harness.h"
#include "fake_notification_service.h"
#include "feed/channel_conversation.h"
#include "feed/message_feed.h"
#include "feed/thread_conversation.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"
#include "session/session_store.h"
#include "settings_scope.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

using Kind = ServiceConversation::Kind;
Q_DECLARE_METATYPE(ServiceConversation::Kind)

namespace {

// Sets an environment variable (a null value removes it) and puts the old value back when it
// goes out of scope.
class EnvironmentScope
{
public:
    EnvironmentScope(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentScope(const EnvironmentScope &) = delete;
    EnvironmentScope &operator=(const EnvironmentScope &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// The names a later list holds that an earlier one did not: a new connection to the bus.
QStringList added(const QStringList &before, const QStringList &after)
{
    QStringList names;
    for (const QString &name : after) {
        if (!before.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QHash<QString, QByteArray> m_tokens; // anna is the user; the others write to her
    qint64 m_server = 0;                 // anna's, with bruno and carla as members
    int m_made = 0;
    FakeNotificationService m_fake;
    // The window the feeds' views sit in, and another application's window, which takes the
    // activation away from it.
    QQuickWindow m_window;
    QWindow m_elsewhere;
    // What main() makes for its window: the feeds' arrivals decided on and notified.
    std::unique_ptr<ArrivalAlerts> m_alerts;

    DesktopNotifier *notifier() const { return qobject_cast<DesktopNotifier *>(m_alerts->notifier()); }

    // A conversation of anna's in which someone else writes: a thread with a new user, or a
    // new channel of her server ("#stanza-N"), where bruno writes.
    struct Place
    {
        Kind kind;
        qint64 id = 0;
        QString title; // what the view gives the conversation
        QString other; // who writes
    };

    Place fresh(Kind kind, int count = 1)
    {
        const int n = ++m_made;
        Place place{kind, 0, {}, {}};
        if (kind == Kind::Thread) {
            place.other = QStringLiteral("amico%1").arg(n);
            m_tokens.insert(place.other, registerUser(place.other));
            const Settled opened = sendAs(m_tokens.value(place.other), QStringLiteral("dm/open"),
                                          requestBody(QStringLiteral("username"), QStringLiteral("anna")));
            place.id = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        } else {
            place.other = QStringLiteral("bruno");
            const QString name = QStringLiteral("stanza-%1").arg(n);
            place.title = QStringLiteral("#") + name;
            QCborMap body = requestBody(QStringLiteral("name"), name);
            body.insert(QStringLiteral("type"), QStringLiteral("text"));
            const Settled made = sendAs(m_tokens.value(QStringLiteral("anna")), QStringLiteral("servers/%1/channels").arg(m_server), body);
            place.id = made.answer ? made.answer->value(QStringLiteral("channel_id")).toInteger() : 0;
        }
        for (int i = 1; i <= count; ++i)
            write(place.other, place, QStringLiteral("messaggio %1").arg(i));
        return place;
    }

    // The id the service gave the message, 0 when it refused.
    qint64 write(const QString &who, const Place &place, const QString &text)
    {
        const QString route = (place.kind == Kind::Thread ? QStringLiteral("dm/threads/%1/messages")
                                                          : QStringLiteral("channels/%1/messages")).arg(place.id);
        const Settled sent = sendAs(m_tokens.value(who), route, requestBody(QStringLiteral("body"), text));
        return sent.answer ? sent.answer->value(QStringLiteral("message")).toMap().value(QStringLiteral("id")).toInteger() : 0;
    }

    // A feed in a view of the window, set up as the desktop pane sets it up; with its first
    // page loaded unless told otherwise.
    struct View
    {
        std::unique_ptr<QQuickItem> item;
        MessageFeed *feed = nullptr;
        int count() const { return feed->messages()->count(); }
    };

    View open(const Place &place, bool load = true)
    {
        View view;
        view.item = std::make_unique<QQuickItem>();
        view.item->setParentItem(m_window.contentItem());
        view.feed = new MessageFeed(view.item.get());
        ServiceConversation *conversation = nullptr;
        if (place.kind == Kind::Thread)
            conversation = new ThreadConversation(place.id, view.feed);
        else
            conversation = new ChannelConversation(place.id, view.feed);
        conversation->setTitle(place.title);
        view.feed->setConversation(conversation);
        view.feed->setMe(QStringLiteral("anna"));
        if (load)
            QCoro::waitFor(view.feed->fullLoad());
        return view;
    }

    bool toBackground()
    {
        m_elsewhere.requestActivate();
        return QTest::qWaitForWindowActive(&m_elsewhere) && !m_window.isActive();
    }

    bool toForeground()
    {
        m_window.requestActivate();
        return QTest::qWaitForWindowActive(&m_window);
    }

    // Proves that nothing was notified before it: messages that must be notified, in a channel
    // of their own, and they alone arrive at the service. There are two: the client sends the
    // second only once the first one's id is back, so by the time it arrives, whatever the
    // client sent before or along with the first (one answer of the service can set off several
    // notifications) has arrived as well.
    void expectOnlySentinel()
    {
        const qsizetype before = m_fake.notifications().size();
        const Place sentinel = fresh(Kind::Channel, 0);
        View view = open(sentinel);
        QVERIFY(toBackground());
        const QStringList texts{QStringLiteral("sentinella"), QStringLiteral("ancora la sentinella")};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QVERIFY(write(QStringLiteral("carla"), sentinel, texts.at(i)) > 0);
            QCoro::waitFor(view.feed->pollOnce());
            QTRY_VERIFY(m_fake.notifications().size() > before + i);
        }
        QCOMPARE(m_fake.notifications().size(), before + texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(m_fake.notifications().at(before + i).summary, QStringLiteral("@carla \u00b7 ") + sentinel.title);
            QCOMPARE(m_fake.notifications().at(before + i).body, texts.at(i));
        }
    }

    static QStringList defaultCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session (ctest does)");
        QVERIFY(m_fake.start());
        // What main() declares; notifications name the same desktop entry and icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("app.murvo.Murvo"));
        QVERIFY(m_service.start());
        useLocalService(m_service);
        for (const QString name : {QStringLiteral("anna"), QStringLiteral("bruno"), QStringLiteral("carla")}) {
            m_tokens.insert(name, registerUser(name));
            QVERIFY(!m_tokens.value(name).isEmpty());
        }
        SessionStore::saveNow(QString::fromLatin1(m_tokens.value(QStringLiteral("anna"))));
        const Settled server = sendAs(m_tokens.value(QStringLiteral("anna")), QStringLiteral("servers"),
                                      requestBody(QStringLiteral("name"), QStringLiteral("Piazza")));
        QVERIFY2(server.answer, qPrintable(server.failure));
        m_server = server.answer->value(QStringLiteral("server_id")).toInteger();
        const Settled invite = actAs(m_tokens.value(QStringLiteral("anna")), QStringLiteral("servers/%1/invites").arg(m_server));
        QVERIFY2(invite.answer, qPrintable(invite.failure));
        for (const QString name : {QStringLiteral("bruno"), QStringLiteral("carla")}) {
            const Settled joined = sendAs(m_tokens.value(name), QStringLiteral("invites/join"),
                                          requestBody(QStringLiteral("code"), invite.answer->value(QStringLiteral("code")).toString()));
            QVERIFY2(joined.answer, qPrintable(joined.failure));
        }

        m_window.resize(400, 300);
        m_window.show();
        m_elsewhere.resize(200, 200);
        m_elsewhere.show();
    }

    void init()
    {
        // Each case starts from a client that has not reached for the bus yet.
        m_alerts = std::make_unique<ArrivalAlerts>(&m_window);
        QVERIFY(notifier());
        m_fake.clear();
        m_fake.setCapabilities(defaultCapabilities());
        QVERIFY(m_fake.start());
        QVERIFY(toForeground());
    }

    void cleanup() { m_alerts.reset(); }

    // A poll's message of someone else, in the background: one notification naming the author
    // (and the channel), with the message's first line, the app's name and icon, a click action
    // and the desktop entry. The conversation's next one replaces it, through the one bus
    // connection; closing the view closes it.
    void notifiesReplacesAndCloses_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("thread") << Kind::Thread;
        QTest::newRow("channel") << Kind::Channel;
    }

    void notifiesReplacesAndCloses()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind);
        QVERIFY(place.id > 0);
        View view = open(place);
        const QStringList namesBefore = m_fake.busNames();
        QVERIFY(toBackground());

        QVERIFY(write(place.other, place, QStringLiteral("Ciao anna!\nCome va?")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        const FakeNotificationService::Notification first = m_fake.notifications().at(0);
        const QString title = QStringLiteral("@") + place.other + (kind == Kind::Channel ? QStringLiteral(" \u00b7 ") + place.title : QString());
        QCOMPARE(first.summary, title);
        QCOMPARE(first.body, QStringLiteral("Ciao anna!"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.appName, QStringLiteral("Murvo"));
        QCOMPARE(first.appIcon, QStringLiteral("app.murvo.Murvo"));
        QCOMPARE(first.actions, QStringList({QStringLiteral("default"), QStringLiteral("Apri")}));
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.murvo.Murvo"));
        QCOMPARE(first.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
        QCOMPARE(first.expireTimeout, -1);

        QVERIFY(write(place.other, place, QStringLiteral("Ci sei?")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QTRY_COMPARE(m_fake.notifications().size(), 2);
        const FakeNotificationService::Notification second = m_fake.notifications().at(1);
        QCOMPARE(second.replacesId, first.id);
        QCOMPARE(second.id, first.id);
        QCOMPARE(second.summary, title);
        QCOMPARE(second.body, QStringLiteral("Ci sei?"));
        QCOMPARE(added(namesBefore, m_fake.busNames()).size(), 1);
        QCOMPARE(m_fake.capabilityQueries(), 1);

        view.item.reset();
        QTRY_VERIFY(m_fake.closed().contains(first.id));
    }

    // What one poll's notification says, from who wrote what (anna is the user) and what the
    // service can show. One notification per poll: the first new message of others, and how
    // many more of theirs came with it; the user's own are not counted and alone say nothing.
    // The body is what was written, never markup, also for a service that reads markup.
    void whatIsNotified_data()
    {
        QTest::addColumn<QStringList>("writes"); // "who:text", in order
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("summary"); // before " · #stanza-N"; empty: no notification
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        const QStringList click{QStringLiteral("default"), QStringLiteral("Apri")};
        const QStringList markup{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
        const QString hostile = QStringLiteral("<b>ciao</b> & <img src=\"http://x/y.png\"> <a href=\"x\">qui</a>");

        QTest::newRow("one message") << QStringList{"bruno:Ciao a tutti"} << defaultCapabilities() << "@bruno"
                                     << "Ciao a tutti" << click;
        QTest::newRow("several, own left out")
            << QStringList{"bruno:uno", "anna:mio", "carla:due", "bruno:tre"} << defaultCapabilities()
            << "@bruno e altri 2" << "uno" << click;
        QTest::newRow("own first") << QStringList{"anna:mio", "carla:ciao"} << defaultCapabilities() << "@carla" << "ciao" << click;
        QTest::newRow("only own") << QStringList{"anna:mio", "anna:ancora"} << defaultCapabilities() << QString() << QString()
                                  << QStringList();
        QTest::newRow("blank lines first") << QStringList{"bruno:\n \n   prima riga  \r\nseconda"} << defaultCapabilities()
                                           << "@bruno" << "prima riga" << click;
        QTest::newRow("long line") << QStringList{"bruno:" + QString(300, QLatin1Char('a'))} << defaultCapabilities() << "@bruno"
                                   << QString(199, QLatin1Char('a')) + QStringLiteral("\u2026") << click;
        QTest::newRow("cut between halves of an emoji")
            << QStringList{"bruno:" + QString(198, QLatin1Char('a')) + QStringLiteral("\U0001F355\U0001F355")} << defaultCapabilities()
            << "@bruno" << QString(198, QLatin1Char('a')) + QStringLiteral("\u2026") << click;
        QTest::newRow("markup, service reads none") << QStringList{"bruno:" + hostile} << defaultCapabilities() << "@bruno" << hostile
                                                    << click;
        QTest::newRow("markup, service reads markup") << QStringList{"bruno:" + hostile} << markup << "@bruno" << hostile.toHtmlEscaped()
                                                      << click;
        // A message that names the user is the one notified, and says so instead of counting.
        QTest::newRow("mention") << QStringList{"bruno:uno", "carla:@Anna, ci sei?", "bruno:tre"} << defaultCapabilities()
                                 << "@carla ti ha menzionato" << "@Anna, ci sei?" << click;
        QTest::newRow("another name that starts like the user's")
            << QStringList{"bruno:@annamaria ciao", "carla:scrivi a anna@murvo.it"} << defaultCapabilities() << "@bruno e altri 1"
            << "@annamaria ciao" << click;
        QTest::newRow("the user naming herself") << QStringList{"anna:io sono @anna", "bruno:ok"} << defaultCapabilities() << "@bruno"
                                                 << "ok" << click;
        QTest::newRow("service without actions") << QStringList{"bruno:Ciao"} << QStringList{QStringLiteral("body")} << "@bruno"
                                                 << "Ciao" << QStringList();
    }

    void whatIsNotified()
    {
        QFETCH(QStringList, writes);
        QFETCH(QStringList, capabilities);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QStringList, actions);
        m_fake.setCapabilities(capabilities);
        const Place place = fresh(Kind::Channel);
        View view = open(place);
        QVERIFY(toBackground());
        for (const QString &written : writes) {
            const qsizetype colon = written.indexOf(QLatin1Char(':'));
            QVERIFY(write(written.left(colon), place, written.mid(colon + 1)) > 0);
        }
        const int before = view.count();
        QCoro::waitFor(view.feed->pollOnce());
        QCOMPARE(view.count(), before + writes.size());

        if (summary.isEmpty()) {
            expectOnlySentinel();
            return;
        }
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        expectOnlySentinel(); // one poll, one notification: no second one follows
        const FakeNotificationService::Notification shown = m_fake.notifications().at(0);
        QCOMPARE(shown.summary, summary + QStringLiteral(" \u00b7 ") + place.title);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.actions, actions);
    }

    // Never notified: what a full load or "Carica precedenti" brings, the first poll before any
    // load (it brings history, not news), anything while the window is active, anything while
    // notifications are off. In none of these does the client so much as connect to the bus.
    void quiet_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"full load", "older page", "first poll before any load", "active window", "turned off"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void quiet()
    {
        QFETCH(QString, what);
        SettingsScope settings;
        const QStringList namesBefore = m_fake.busNames();
        const bool older = what == QLatin1String("older page");
        const bool unloaded = what == QLatin1String("first poll before any load");
        const Place place = fresh(Kind::Channel, older ? 55 : 1);
        View view = open(place, !unloaded);
        const int expected = older ? 55 : 2;

        if (what == QLatin1String("active window")) {
            QVERIFY(m_window.isActive());
        } else {
            QVERIFY(toBackground());
            if (what == QLatin1String("turned off"))
                AppSettings::instance().notifications = false;
        }
        if (!older)
            QVERIFY(write(place.other, place, QStringLiteral("nuovo")) > 0);
        if (older)
            QCoro::waitFor(view.feed->olderLoad());
        else if (what == QLatin1String("full load"))
            QCoro::waitFor(view.feed->fullLoad());
        else
            QCoro::waitFor(view.feed->pollOnce());
        // The messages did arrive; they were only not announced.
        QCOMPARE(view.count(), expected);

        QCOMPARE(added(namesBefore, m_fake.busNames()), QStringList());
        QCOMPARE(m_fake.capabilityQueries(), 0);
        AppSettings::instance().notifications = true;
        expectOnlySentinel();
    }

    // No notification service on the bus: nothing shows; once a service is there, the next
    // arrival is notified, as a new notification.
    void withoutService()
    {
        const Place place = fresh(Kind::Channel);
        View view = open(place);
        m_fake.stop();
        QVERIFY(toBackground());
        const QStringList namesBefore = m_fake.busNames();
        QSignalSpy checked(notifier(), &DesktopNotifier::serviceChecked);
        QVERIFY(write(place.other, place, QStringLiteral("persa")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QCOMPARE(view.count(), 2);
        // The client asked the bus; the bus answers at once that nobody serves the name.
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(checked.at(0).at(0).toBool(), false);
        QCOMPARE(added(namesBefore, m_fake.busNames()).size(), 1);

        QVERIFY(m_fake.start());
        QVERIFY(write(place.other, place, QStringLiteral("ritrovata")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        QCOMPARE(m_fake.notifications().at(0).body, QStringLiteral("ritrovata"));
        QCOMPARE(m_fake.notifications().at(0).replacesId, 0u);
    }

    // No session bus at all, or one that is gone: the app goes on as before, silently, and
    // never starts a bus of its own.
    void withoutBus_data()
    {
        QTest::addColumn<QByteArray>("address"); // null: none named
        QTest::newRow("none named") << QByteArray();
        QTest::newRow("gone") << QByteArray("unix:path=/nonexistent/murvo-test-bus");
    }

    void withoutBus()
    {
        QFETCH(QByteArray, address);
        const Place place = fresh(Kind::Thread);
        View view = open(place);
        QTemporaryDir runtimeDir; // holds no bus socket
        EnvironmentScope bus("DBUS_SESSION_BUS_ADDRESS", address);
        EnvironmentScope runtime("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        QVERIFY(toBackground());

        QSignalSpy settled(notifier(), &DesktopNotifier::busSettled);
        QVERIFY(write(place.other, place, QStringLiteral("nel vuoto")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QCOMPARE(view.count(), 2);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(notifier()->bus(), DesktopNotifier::Bus::Absent);
        // One try for the run: the next arrival does not ask again.
        QVERIFY(write(place.other, place, QStringLiteral("ancora nel vuoto")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QCOMPARE(view.count(), 3);
        QCOMPARE(settled.size(), 1);
        QCOMPARE(m_fake.notifications().size(), 0);
        QCOMPARE(m_fake.capabilityQueries(), 0);
    }

    // A bus that takes the connection and never says a word (a hung bus daemon): the window goes
    // on while the client waits for it, its events and timers still come through, a poll ends
    // as it always does, other D-Bus calls go through, and what arrives meanwhile waits. When
    // the bus gives up the connection, nothing shows and nothing else changes. A client that
    // closes meanwhile leaves nothing behind that holds up the next one.
    void hungBus_data()
    {
        QTest::addColumn<bool>("closedFirst"); // the client goes away before the bus does
        QTest::newRow("bus gives up") << false;
        QTest::newRow("client closes first") << true;
    }

    void hungBus()
    {
        QFETCH(bool, closedFirst);
        const Place place = fresh(Kind::Thread);
        View view = open(place);
        QTemporaryDir socketDir;
        QLocalServer silent;
        QVERIFY(silent.listen(socketDir.filePath(QStringLiteral("bus"))));
        {
            EnvironmentScope bus("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=") + silent.fullServerName().toLocal8Bit());
            QVERIFY(toBackground());
            QSignalSpy settled(notifier(), &DesktopNotifier::busSettled);

            QVERIFY(write(place.other, place, QStringLiteral("nel silenzio")) > 0);
            QCoro::waitFor(view.feed->pollOnce());
            QCOMPARE(view.count(), 2);
            // The client has reached the bus and waits for it to speak, and meanwhile the event
            // loop runs: the connection is taken here, a posted timer fires, a poll ends.
            QTRY_VERIFY(silent.hasPendingConnections());
            bool fired = false;
            QTimer::singleShot(0, this, [&fired] { fired = true; });
            QTRY_VERIFY(fired);
            QVERIFY(write(place.other, place, QStringLiteral("ancora nel silenzio")) > 0);
            QCoro::waitFor(view.feed->pollOnce());
            QCOMPARE(view.count(), 3);
            QCOMPARE(notifier()->bus(), DesktopNotifier::Bus::Connecting);
            QCOMPARE(settled.size(), 0);
            // Nor does anything else that speaks D-Bus wait for it (Qt has one thread for every
            // connection): a call on the real bus goes through.
            QVERIFY(!m_fake.busNames().isEmpty());

            if (closedFirst)
                m_alerts.reset();
            // The bus goes away: the client's connection ends.
            while (QLocalSocket *connection = silent.nextPendingConnection())
                delete connection;
            silent.close();
            if (!closedFirst) {
                QTRY_COMPARE(settled.size(), 1);
                QCOMPARE(notifier()->bus(), DesktopNotifier::Bus::Absent);
            }
        }
        QCOMPARE(m_fake.notifications().size(), 0);
        // A new client on the real bus is served as ever.
        m_alerts = std::make_unique<ArrivalAlerts>(&m_window);
        expectOnlySentinel();
    }

    // A click on the notification brings its window forward; another action, or a click on
    // a notification that is not ours (the service tells every client), does nothing.
    void clickBringsWindowForward()
    {
        const Place place = fresh(Kind::Thread);
        View view = open(place);
        QVERIFY(toBackground());
        QVERIFY(write(place.other, place, QStringLiteral("Guarda qui")) > 0);
        QCoro::waitFor(view.feed->pollOnce());
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        const uint id = m_fake.notifications().at(0).id;

        m_fake.invokeAction(id + 1000, QStringLiteral("default"));
        m_fake.invokeAction(id, QStringLiteral("rispondi"));
        // The service's signals and its replies reach the client in the order sent: the client
        // sends a conversation's next notification only once it has the reply to the one before,
        // sent after both clicks, so the third one arrives once the client has handled them.
        for (const QString text : {QStringLiteral("Dopo i clic"), QStringLiteral("Ancora dopo")}) {
            QVERIFY(write(place.other, place, text) > 0);
            QCoro::waitFor(view.feed->pollOnce());
        }
        QTRY_COMPARE(m_fake.notifications().size(), 3);
        QVERIFY(!m_window.isActive());

        m_fake.invokeAction(id, QStringLiteral("default"));
        QTRY_VERIFY(m_window.isActive());
    }

    // The views as the app builds them: the phone channel and thread screens and the server
    // workspace's pane, each polling by itself, notify with their conversation's name.
    void realViews_data()
    {
        QTest::addColumn<QString>("view");
        for (const char *view : {"ServerChannelScreen", "ChatScreen", "ServerDesktop"})
            QTest::newRow(view) << QString::fromLatin1(view);
    }

    void realViews()
    {
        QFETCH(QString, view);
        SettingsScope settings;
        AppSettings::instance().pollInterval = std::chrono::milliseconds(200);
        const Place place = fresh(view == QLatin1String("ChatScreen") ? Kind::Thread : Kind::Channel);
        QByteArray qml;
        if (view == QLatin1String("ServerChannelScreen"))
            qml = QStringLiteral("ServerChannelScreen { channelId: %1; name: \"%2\" }").arg(place.id).arg(place.title.mid(1)).toUtf8();
        else if (view == QLatin1String("ChatScreen"))
            qml = QStringLiteral("ChatScreen { threadId: %1; title: \"@%2\" }").arg(place.id).arg(place.other).toUtf8();
        else
            qml = "ServerDesktop {}";
        QmlScene scene(qml);
        QVERIFY(scene.ready());
        // The scene's window is the app's one window here.
        m_alerts = std::make_unique<ArrivalAlerts>(&scene.window());

        MessageFeed *feed = nullptr;
        QString expected = QStringLiteral("@") + place.other + (place.title.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + place.title);
        Place shown = place;
        if (view == QLatin1String("ServerDesktop")) {
            // The workspace opens a channel of its own choosing; bruno writes there.
            QTRY_VERIFY(scene.find(QStringLiteral("chatPane")));
            QQuickItem *pane = scene.find(QStringLiteral("chatPane"));
            feed = pane->property("feed").value<MessageFeed *>();
            QVERIFY(feed);
            const auto *channel = qobject_cast<ChannelConversation *>(feed->conversation());
            QVERIFY(channel);
            shown.id = channel->channelId();
            const QString title = textOf(scene.find(QStringLiteral("paneTitle")));
            QVERIFY(title.startsWith(QLatin1Char('#')));
            expected = QStringLiteral("@bruno \u00b7 ") + title;
        } else {
            feed = scene.root()->findChild<MessageFeed *>();
            QVERIFY(feed);
        }
        QTRY_VERIFY(!feed->loading());
        QVERIFY(toBackground());
        QVERIFY(!scene.window().isActive());

        QVERIFY(write(place.other, shown, QStringLiteral("Dalla vista")) > 0);
        QTRY_COMPARE(m_fake.notifications().size(), 1);
        QCOMPARE(m_fake.notifications().at(0).summary, expected);
        QCOMPARE(m_fake.notifications().at(0).body, QStringLiteral("Dalla vista"));
    }

    // --no-notifications or MURVO_NOTIFICATIONS with a clear "off" turn notifications off;
    // anything else leaves them on.
    void setting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment"); // null: unset
        QTest::addColumn<bool>("on");
        QTest::newRow("default") << QStringList() << QByteArray() << true;
        QTest::newRow("option") << QStringList{"--no-notifications"} << QByteArray() << false;
        QTest::newRow("option over the environment") << QStringList{"--no-notifications"} << QByteArray("1") << false;
        QTest::newRow("environment 0") << QStringList() << QByteArray("0") << false;
        QTest::newRow("environment off") << QStringList() << QByteArray(" Off ") << false;
        QTest::newRow("environment false") << QStringList() << QByteArray("FALSE") << false;
        QTest::newRow("environment 1") << QStringList() << QByteArray("1") << true;
        QTest::newRow("environment empty") << QStringList() << QByteArray("") << true;
        QTest::newRow("environment other") << QStringList() << QByteArray("forse") << true;
    }

    void setting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, on);
        EnvironmentScope variable("MURVO_NOTIFICATIONS", environment);
        AppSettings settings;
        const CommandLineOutcome outcome = parseCommandLine(QStringList{QStringLiteral("murvo")} + arguments, settings);
        QVERIFY(!outcome.exitCode);
        QCOMPARE(settings.notifications, on);
    }
};

QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
