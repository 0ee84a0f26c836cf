// The message feed that every message view runs, against the real local service, over both
// conversations it runs on: a direct-message thread and a server channel, each shared case
// run once per kind. The full load, polls that append only what is new (also a burst larger
// than a page, and into an empty conversation), older pages in front, sending, deleting,
// late answers that must not show a message twice, a conversation the user cannot read, a
// view closed while requests are out, and the feed declared in QML as the views declare it.
// Odd records come from a conversation of canned pages.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <deque>
#include <functional>
#include <limits>
#include <memory>

#include <QCoro/QCoroTask>

#include "app/app_engine.h"
#include "foundation/app_settings.h"
#include "foundation/notices.h"
#include "app_harness.h"
#include "client/api_exception.h"
#include "feed/channel_conversation.h"
#include "feed/message_feed.h"
#include "feed/thread_conversation.h"
#include "local_service.h"
#include "records/json_reader.h"
#include "service_calls.h"
#include "session/session_store.h"
#include "settings_scope.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

using Kind = ServiceConversation::Kind;
Q_DECLARE_METATYPE(ServiceConversation::Kind)

namespace {

QList<qint64> idsOf(const MessageListModel &model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.data(model.index(row), MessageListModel::MessageIdRole).toLongLong());
    return ids;
}

QList<qint64> idsOf(const QCborArray &messages)
{
    QList<qint64> ids;
    for (const QCborValue &message : messages)
        ids.append(message.toMap().value(QStringLiteral("id")).toInteger());
    return ids;
}

QVariant roleOf(const MessageListModel &model, int row, int role)
{
    return model.data(model.index(row), role);
}

// Runs the awaitables to their end, whatever order their answers come back in.
void awaitAll(std::vector<QCoro::Task<>> tasks)
{
    for (QCoro::Task<> &task : tasks)
        QCoro::waitFor(std::move(task));
}

// The route of a conversation's messages at the service.
QString messagesRoute(Kind kind, qint64 id)
{
    return (kind == Kind::Thread ? QStringLiteral("dm/threads/%1/messages") : QStringLiteral("channels/%1/messages")).arg(id);
}

// A conversation that answers from a script of pages (JSON texts), for records the service
// would never send.
class CannedConversation : public Conversation
{
public:
    void setPages(std::deque<QByteArray> pages) { *m_pages = std::move(pages); }

    ConversationCalls calls() const override
    {
        return {[pages = m_pages](ApiClient &, std::optional<qint64>) {
                    QByteArray page = pages->empty() ? QByteArray("[]") : pages->front();
                    if (pages->size() > 1)
                        pages->pop_front();
                    return answer(readJson(QString::fromUtf8(page)).value_or(QCborValue()).toArray());
                },
                [](ApiClient &, QString) { return done(); }, [](ApiClient &, qint64) { return done(); }};
    }

private:
    static QCoro::Task<QCborArray> answer(QCborArray page) { co_return page; }
    static QCoro::Task<QCborMap> done() { co_return QCborMap(); }

    std::shared_ptr<std::deque<QByteArray>> m_pages = std::make_shared<std::deque<QByteArray>>();
};

// A thread or a channel that notes every page the feed asks for (the `before` of each), and
// can send one of them with a token the service refuses.
class CountingConversation : public ServiceConversation
{
public:
    using ServiceConversation::ServiceConversation;

    QList<std::optional<qint64>> &asked() const { return m_counts->asked; }
    QList<qint64> &removed() const { return m_counts->removed; }
    void refuseFetch(qsizetype index) { m_counts->refused = index; }

    ConversationCalls calls() const override
    {
        ConversationCalls calls = ServiceConversation::calls();
        calls.fetch = [counts = m_counts, fetch = calls.fetch](ApiClient &client, std::optional<qint64> before) {
            const qsizetype index = counts->asked.size();
            counts->asked.append(before);
            return fetch(index == counts->refused ? counts->stale : client, before);
        };
        calls.remove = [counts = m_counts, remove = calls.remove](ApiClient &client, qint64 messageId) {
            counts->removed.append(messageId);
            return remove(client, messageId);
        };
        return calls;
    }

private:
    struct Counts
    {
        QList<std::optional<qint64>> asked;
        QList<qint64> removed;
        qsizetype refused = -1; // the fetch that goes out with a stale token
        ApiClient stale{QStringLiteral("scaduto")};
    };
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace

class TestMessageFeed : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna, m_bruno, m_carla;
    qint64 m_server = 0; // anna's, bruno a member; carla in none of anna's
    int m_conversations = 0;

    // A conversation in which someone else writes: a thread between anna and a new user, or
    // a new channel of anna's server in which bruno writes.
    struct Place
    {
        Kind kind;
        qint64 id = 0;
        QByteArray other; // the token of the one who writes
        QString otherName;
    };

    Place fresh(Kind kind, int count)
    {
        Place place{kind, 0, {}, {}};
        const int n = ++m_conversations;
        if (kind == Kind::Thread) {
            place.otherName = QStringLiteral("amico%1").arg(n);
            place.other = registerUser(place.otherName);
            const Settled opened = sendAs(place.other, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
            place.id = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        } else {
            place.otherName = QStringLiteral("bruno");
            place.other = m_bruno;
            QCborMap body = requestBody(QStringLiteral("name"), QStringLiteral("canale-%1").arg(n));
            body.insert(QStringLiteral("type"), QStringLiteral("text"));
            const Settled made = sendAs(m_anna, QStringLiteral("servers/%1/channels").arg(m_server), body);
            place.id = made.answer ? made.answer->value(QStringLiteral("channel_id")).toInteger() : 0;
        }
        for (int i = 1; i <= count; ++i)
            write(place.other, place, QStringLiteral("messaggio %1").arg(i));
        return place;
    }

    // The id the service gave the message, 0 when it refused.
    qint64 write(const QByteArray &token, const Place &place, const QString &text)
    {
        const Settled sent = sendAs(token, messagesRoute(place.kind, place.id), requestBody(QStringLiteral("body"), text));
        return sent.answer ? sent.answer->value(QStringLiteral("message")).toMap().value(QStringLiteral("id")).toInteger() : 0;
    }

    // `count` messages of the other one, as fast as they go; the ids the service gave them.
    QList<qint64> burst(const Place &place, int count)
    {
        QList<qint64> ids;
        for (int i = 1; i <= count; ++i) {
            const qint64 id = write(place.other, place, QStringLiteral("raffica %1").arg(i));
            if (id == 0)
                break;
            ids.append(id);
        }
        return ids;
    }

    // The whole history, oldest first, paged back through the service.
    QList<qint64> allServiceIds(const Place &place)
    {
        QList<qint64> ids;
        const QString first = messagesRoute(place.kind, place.id) + QStringLiteral("?limit=50");
        QString route = first;
        for (;;) {
            const Settled page = readAs(m_anna, route);
            const QList<qint64> older = page.answer ? idsOf(page.answer->value(QStringLiteral("messages")).toArray()) : QList<qint64>();
            if (older.isEmpty())
                return ids;
            ids = older + ids;
            route = first + QStringLiteral("&before=%1").arg(older.first());
        }
    }

    QList<qint64> serviceIds(const Place &place)
    {
        const Settled page = readAs(m_anna, messagesRoute(place.kind, place.id) + QStringLiteral("?limit=50"));
        return page.answer ? idsOf(page.answer->value(QStringLiteral("messages")).toArray()) : QList<qint64>();
    }

    struct Screen
    {
        std::unique_ptr<MessageFeed> feed = std::make_unique<MessageFeed>();
        std::unique_ptr<QAbstractItemModelTester> tester;
        CountingConversation *conversation = nullptr;
        MessageListModel &model() const { return *feed->messages(); }
    };

    // A feed as the phone screens set it up (the pane differs only in two settings).
    Screen openScreen(Kind kind, qint64 id, bool phone = true)
    {
        Screen screen;
        screen.conversation = new CountingConversation(kind, id, screen.feed.get());
        screen.feed->setConversation(screen.conversation);
        screen.feed->setIdentityFromService(phone);
        screen.feed->setReportsLoadErrors(phone);
        screen.tester = std::make_unique<QAbstractItemModelTester>(
            screen.feed->messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return screen;
    }

    Screen openScreen(const Place &place, bool phone = true) { return openScreen(place.kind, place.id, phone); }

    static void kinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("thread") << Kind::Thread;
        QTest::newRow("channel") << Kind::Channel;
    }

    static void kindsOnPhoneAndPane()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("phone");
        QTest::newRow("thread, phone screen") << Kind::Thread << true;
        QTest::newRow("thread, pane") << Kind::Thread << false;
        QTest::newRow("channel, phone screen") << Kind::Channel << true;
        QTest::newRow("channel, pane") << Kind::Channel << false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        m_bruno = registerUser(QStringLiteral("bruno"));
        m_carla = registerUser(QStringLiteral("carla"));
        QVERIFY(!m_anna.isEmpty() && !m_bruno.isEmpty() && !m_carla.isEmpty());
        SessionStore::saveNow(QString::fromLatin1(m_anna));

        const Settled server = sendAs(m_anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Piazza")));
        QVERIFY2(server.answer, qPrintable(server.failure));
        m_server = server.answer->value(QStringLiteral("server_id")).toInteger();
        const Settled invite = actAs(m_anna, QStringLiteral("servers/%1/invites").arg(m_server));
        QVERIFY2(invite.answer, qPrintable(invite.failure));
        const Settled joined = sendAs(m_bruno, QStringLiteral("invites/join"),
                                      requestBody(QStringLiteral("code"), invite.answer->value(QStringLiteral("code")).toString()));
        QVERIFY2(joined.answer, qPrintable(joined.failure));
    }

    // The newest page, oldest first, with the user known (from the service on the phone
    // screens, told in the pane) and the view sent to the end; a poll that finds nothing
    // touches nothing; the next messages of both sides arrive by poll, and a burst larger
    // than a page arrives whole: the newest page, then the one before it.
    void fullLoadThenPolls_data() { kindsOnPhoneAndPane(); }

    void fullLoadThenPolls()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, phone);
        const Place place = fresh(kind, 60);
        QVERIFY(place.id > 0);
        Screen screen = openScreen(place, phone);
        if (!phone)
            screen.feed->setMe(QStringLiteral("anna"));
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QSignalSpy loading(screen.feed.get(), &MessageFeed::loadingChanged);

        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!screen.feed->loading());
        QCOMPARE(screen.feed->error(), QString());
        QCOMPARE(screen.feed->me(), QStringLiteral("anna"));
        QCOMPARE(idsOf(screen.model()), serviceIds(place));
        QCOMPARE(screen.model().count(), 50);
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 60"));
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::OwnRole).toBool(), false);
        QCOMPARE(jumps.count(), 1);

        QSignalSpy changes(screen.feed->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(screen.feed->messages(), &QAbstractItemModel::rowsInserted);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(jumps.count(), 1);

        QVERIFY(write(place.other, place, QStringLiteral("nuovo 1")) > 0);
        QVERIFY(write(m_anna, place, QStringLiteral("nuovo 2")) > 0);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 52);
        QCOMPARE(idsOf(screen.model()).mid(2), serviceIds(place));
        QCOMPARE(roleOf(screen.model(), 50, MessageListModel::AuthorLabelRole).toString(), QLatin1Char('@') + place.otherName);
        QCOMPARE(roleOf(screen.model(), 51, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("Tu"));
        QCOMPARE(roleOf(screen.model(), 51, MessageListModel::OwnRole).toBool(), true);
        QCOMPARE(jumps.count(), 2);

        const QList<qint64> burstIds = burst(place, 55);
        QCOMPARE(burstIds.size(), 55);
        screen.conversation->asked().clear();
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 107);
        QCOMPARE(idsOf(screen.model()).mid(52), burstIds);
        QCOMPARE(screen.conversation->asked(), (QList<std::optional<qint64>>{std::nullopt, burstIds.at(5)}));
    }

    // However many messages come between two polls, the next poll shows them all, once, in
    // order and in one update, paging back until its pages reach what is shown. Past its page
    // limit it shows what it fetched, and the part of the burst it never reached stays out
    // for good rather than turning up later out of order.
    void burstsBetweenPolls_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pageLimit"); // 0: the feed's own
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("shown"); // the newest this many of the burst

        for (const Kind kind : {Kind::Thread, Kind::Channel}) {
            const char *name = kind == Kind::Thread ? "thread" : "channel";
            QTest::addRow("%s: one page holds them and the newest shown", name) << kind << 49 << 0 << 1 << 49;
            QTest::addRow("%s: exactly a page", name) << kind << 50 << 0 << 2 << 50;
            QTest::addRow("%s: 120 at once", name) << kind << 120 << 0 << 3 << 120;
            // A lower limit than the feed's own keeps the burst small enough to write quickly.
            QTest::addRow("%s: past the page limit", name) << kind << 260 << 3 << 4 << 200;
        }
    }

    void burstsBetweenPolls()
    {
        QFETCH(Kind, kind);
        QFETCH(int, count);
        QFETCH(int, pageLimit);
        QFETCH(int, requests);
        QFETCH(int, shown);
        const Place place = fresh(kind, 3);
        Screen screen = openScreen(place, false);
        const SettingsScope settings;
        if (pageLimit > 0)
            AppSettings::instance().pollGapPages = pageLimit;
        QCoro::waitFor(screen.feed->fullLoad());
        const QList<qint64> before = idsOf(screen.model());
        QCOMPARE(before.size(), 3);

        const QList<qint64> burstIds = burst(place, count);
        QCOMPARE(burstIds.size(), count);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QSignalSpy inserts(screen.feed->messages(), &QAbstractItemModel::rowsInserted);
        screen.conversation->asked().clear();
        QCoro::waitFor(screen.feed->pollOnce());

        QCOMPARE(idsOf(screen.model()), before + burstIds.mid(count - shown));
        QCOMPARE(roleOf(screen.model(), screen.model().count() - 1, MessageListModel::BodyRole).toString(),
                 QStringLiteral("raffica %1").arg(count));
        QCOMPARE(screen.conversation->asked().size(), requests);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(jumps.count(), 1);

        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), before + burstIds.mid(count - shown));
        QCOMPARE(screen.conversation->asked().size(), requests + 1);
        QCOMPARE(jumps.count(), 1);
    }

    // A burst met by a timer's poll, a send and its poll at once: every message once, in order.
    void burstWhilePollsAndSendRace_data() { kinds(); }

    void burstWhilePollsAndSendRace()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 3);
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(burst(place, 120).size(), 120);

        screen.feed->setDraft(QStringLiteral("eccomi"));
        std::vector<QCoro::Task<>> racing;
        racing.push_back(screen.feed->pollOnce());
        racing.push_back(screen.feed->sendDraft());
        racing.push_back(screen.feed->pollOnce());
        awaitAll(std::move(racing));

        const QList<qint64> all = allServiceIds(place);
        QCOMPARE(all.size(), 124);
        QCOMPARE(idsOf(screen.model()), all);
        QCOMPARE(roleOf(screen.model(), 123, MessageListModel::BodyRole).toString(), QStringLiteral("eccomi"));
    }

    // A page back that fails drops the whole poll, so the next poll still sees the gap and
    // closes it: appending what came before the failure would have lost the middle for good.
    void failedPageBackLeavesTheGapToTheNextPoll_data() { kinds(); }

    void failedPageBackLeavesTheGapToTheNextPoll()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 3);
        Screen screen = openScreen(place, false);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(burst(place, 120).size(), 120);

        screen.conversation->asked().clear();
        screen.conversation->refuseFetch(1); // the first page back
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.conversation->asked().size(), 2);
        QCOMPARE(screen.model().count(), 3);

        screen.conversation->refuseFetch(-1);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), allServiceIds(place));
        QCOMPARE(screen.model().count(), 123);
    }

    // A conversation without messages shows the other one's first ones at the next poll.
    void emptyConversationReceivesByPoll_data() { kindsOnPhoneAndPane(); }

    void emptyConversationReceivesByPoll()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, phone);
        const Place place = fresh(kind, 0);
        Screen screen = openScreen(place, phone);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 0);

        QCoro::waitFor(screen.feed->pollOnce()); // still nothing there: nothing changes
        QCOMPARE(screen.model().count(), 0);
        QCOMPARE(jumps.count(), 1);

        write(place.other, place, QStringLiteral("ciao!"));
        write(place.other, place, QStringLiteral("ci sei?"));
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), serviceIds(place));
        QCOMPARE(screen.model().count(), 2);
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("ciao!"));
        QCOMPARE(jumps.count(), 2);

        write(place.other, place, QStringLiteral("allora?"));
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), serviceIds(place));
        QCOMPARE(screen.model().count(), 3);
    }

    // Each press asks for the page before the oldest message shown and puts it in front
    // without a jump, until the start of the history; two presses whose answers overlap
    // never show a message twice.
    void olderPages_data() { kinds(); }

    void olderPages()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 170);
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);

        const qint64 oldestShown = idsOf(screen.model()).constFirst();
        std::vector<QCoro::Task<>> presses;
        presses.push_back(screen.feed->olderLoad());
        presses.push_back(screen.feed->olderLoad());
        awaitAll(std::move(presses));
        QCOMPARE(screen.model().count(), 100);

        QList<std::optional<qint64>> expectedAsks{std::nullopt, oldestShown, oldestShown};
        for (int press = 0; press < 2; ++press) {
            expectedAsks.append(idsOf(screen.model()).constFirst());
            QCoro::waitFor(screen.feed->olderLoad());
        }
        QCOMPARE(screen.model().count(), 170);
        expectedAsks.append(idsOf(screen.model()).constFirst());
        QCoro::waitFor(screen.feed->olderLoad()); // the beginning: an empty page
        QCOMPARE(screen.conversation->asked(), expectedAsks);

        const QList<qint64> ids = idsOf(screen.model());
        QCOMPARE(ids, allServiceIds(place));
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QVERIFY(std::adjacent_find(ids.cbegin(), ids.cend()) == ids.cend());
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 1"));
        QCOMPARE(jumps.count(), 0);
    }

    // A list followed at its end keeps only the newest messages up to the cap when a poll
    // appends past it (the new first row starting its author's run); one scrolled back keeps
    // everything. "Carica precedenti" then pages the dropped ones back as it always does.
    void capDropsTheOldestOnlyAtTheEnd_data() { kinds(); }

    void capDropsTheOldestOnlyAtTheEnd()
    {
        QFETCH(Kind, kind);
        const SettingsScope settings;
        AppSettings::instance().viewMessageCap = 60;
        const Place place = fresh(kind, 50);
        Screen screen = openScreen(place, false);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 50);

        QCOMPARE(burst(place, 20).size(), 20);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 70);

        screen.feed->setAtEnd(true);
        QVERIFY(write(m_anna, place, QStringLiteral("in fondo")) > 0);
        QVERIFY(write(place.other, place, QStringLiteral("ultimo")) > 0);
        QSignalSpy removals(screen.feed->messages(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(screen.feed->messages(), &QAbstractItemModel::dataChanged);
        QCoro::waitFor(screen.feed->pollOnce());
        const QList<qint64> all = allServiceIds(place);
        QCOMPARE(all.size(), 72);
        QCOMPARE(idsOf(screen.model()), all.mid(12));
        QCOMPARE(removals.count(), 1);
        QCOMPARE(roleOf(screen.model(), 59, MessageListModel::BodyRole).toString(), QStringLiteral("ultimo"));
        // The new first row shows its author again, so the view must hear that it changed.
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::ContinuationRole).toBool(), false);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), 0);

        QCoro::waitFor(screen.feed->pollOnce()); // nothing new: nothing goes
        QCOMPARE(screen.model().count(), 60);

        screen.conversation->asked().clear();
        QCoro::waitFor(screen.feed->olderLoad());
        QCOMPARE(screen.conversation->asked(), (QList<std::optional<qint64>>{all.at(12)}));
        QCOMPARE(idsOf(screen.model()), all);
    }

    // A poll from the timer and the poll that a send runs may both bring the sent message.
    void pollAndSendRace_data() { kinds(); }

    void pollAndSendRace()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 3);
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());

        write(place.other, place, QStringLiteral("dall'altra parte"));
        screen.feed->setDraft(QStringLiteral("  ciao  "));
        std::vector<QCoro::Task<>> racing;
        racing.push_back(screen.feed->pollOnce());
        racing.push_back(screen.feed->sendDraft());
        racing.push_back(screen.feed->pollOnce());
        awaitAll(std::move(racing));

        QCOMPARE(idsOf(screen.model()), serviceIds(place));
        QCOMPARE(screen.model().count(), 5);
        QCOMPARE(roleOf(screen.model(), 4, MessageListModel::BodyRole).toString(), QStringLiteral("ciao"));
        QCOMPARE(screen.feed->draft(), QString());
        QVERIFY(!screen.feed->sending());
    }

    // What send does with the draft: trimmed, never sent when blank, shown as the user's own
    // by the send's poll also in an empty list; the service's refusal goes to the snackbar and
    // the draft is kept.
    void sending_data() { kinds(); }

    void sending()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 0);
        Screen screen = openScreen(place);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QSignalSpy sent(screen.feed.get(), &MessageFeed::sent);
        QSignalSpy sendingFlag(screen.feed.get(), &MessageFeed::sendingChanged);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 0);

        screen.feed->setDraft(QStringLiteral("   \n "));
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(screen.feed->draft(), QStringLiteral("   \n "));
        QCOMPARE(sendingFlag.count(), 0);
        QCOMPARE(serviceIds(place).size(), 0);

        screen.feed->setDraft(QStringLiteral("\tprimo "));
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(sendingFlag.count(), 2);
        QCOMPARE(screen.model().count(), 1); // the send's poll shows it in the empty list
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("primo"));
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("Tu"));
        QCOMPARE(idsOf(screen.model()), serviceIds(place));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(notices.count(), 0);

        const QString tooLong(4001, QLatin1Char('a'));
        screen.feed->setDraft(tooLong);
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(notices.count(), 1);
        QVERIFY(!notices.first().first().toString().isEmpty());
        QCOMPARE(screen.feed->draft(), tooLong);
        QVERIFY(!screen.feed->sending());
        QCOMPARE(sent.count(), 1);
    }

    // The field stays editable while a message is on its way. When the service takes it, only
    // the text that went out leaves the field, with the white space after it; a field changed
    // in any other way is left as the user made it. A refused send keeps everything.
    void typingWhileSending_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("left");
        QTest::newRow("nothing typed") << "ciao" << "ciao" << "";
        QTest::newRow("a second line") << "ciao" << "ciao\n  seconda riga" << "seconda riga";
        QTest::newRow("spaces the send trimmed") << " ciao \n" << " ciao \n\tcome va" << "come va";
        QTest::newRow("changed in front") << "ciao" << "oh, ciao" << "oh, ciao";
        QTest::newRow("emptied") << "ciao" << "" << "";
        QTest::newRow("replaced") << "ciao" << "buonasera" << "buonasera";
    }

    void typingWhileSending()
    {
        QFETCH(QString, sent);
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, left);
        const Place place = fresh(Kind::Thread, 0);
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());

        screen.feed->setDraft(sent);
        QCoro::Task<> sending = screen.feed->sendDraft();
        QVERIFY(screen.feed->sending()); // on its way: the answer has not come yet
        screen.feed->setDraft(typedMeanwhile);
        QCoro::waitFor(std::move(sending));
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), sent.trimmed());
        QCOMPARE(screen.feed->draft(), left);

        // Refused (too long): nothing leaves the field, whatever was typed meanwhile.
        const QString tooLong(4001, QLatin1Char('a'));
        screen.feed->setDraft(tooLong);
        sending = screen.feed->sendDraft();
        screen.feed->setDraft(tooLong + typedMeanwhile);
        QCoro::waitFor(std::move(sending));
        QCOMPARE(screen.feed->draft(), tooLong + typedMeanwhile);
    }

    // The delete sign hands over the row's id as QML holds it, a number: a whole one deletes
    // that message; anything that names no id ("12", a fraction, NaN) deletes nothing.
    void deletingTakesOnlyIdsFromTheView()
    {
        const Place place = fresh(Kind::Thread, 0);
        const qint64 kept = write(m_anna, place, QStringLiteral("resta"));
        const qint64 gone = write(m_anna, place, QStringLiteral("va via"));
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(idsOf(screen.model()), (QList<qint64>{kept, gone}));

        for (const QVariant &noId : {QVariant(QString::number(kept)), QVariant(double(kept) + 0.5),
                                     QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant()})
            screen.feed->remove(noId);
        screen.feed->remove(QVariant(double(gone))); // as the view hands it over
        QTRY_COMPARE(idsOf(screen.model()), QList<qint64>{kept});
        QCOMPARE(screen.conversation->removed(), QList<qint64>{gone});
    }

    // Deleting one's own message removes its row and the message; someone else's is refused
    // with the service's text in the snackbar and stays.
    void deleting_data() { kinds(); }

    void deleting()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 2);
        QVERIFY(write(m_anna, place, QStringLiteral("mio")) > 0);
        Screen screen = openScreen(place);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QCoro::waitFor(screen.feed->fullLoad());
        const QList<qint64> ids = idsOf(screen.model());
        QCOMPARE(ids.size(), 3);

        QCoro::waitFor(screen.feed->removeMessage(ids.at(0)));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Puoi eliminare solo i tuoi messaggi."));
        QCOMPARE(idsOf(screen.model()), ids);

        QCoro::waitFor(screen.feed->removeMessage(ids.at(2)));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(idsOf(screen.model()), ids.mid(0, 2));
        QCOMPARE(serviceIds(place), ids.mid(0, 2));
    }

    // A conversation the user cannot read (a thread that does not exist, a channel of a server
    // she is not in): the phone screens show the service's own text, the pane stays silent,
    // nothing is listed.
    void loadFailure_data() { kindsOnPhoneAndPane(); }

    void loadFailure()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, phone);
        qint64 id = 987654;
        if (kind == Kind::Channel) {
            const Settled server = sendAs(m_carla, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Altrove")));
            QVERIFY2(server.answer, qPrintable(server.failure));
            QCborMap body = requestBody(QStringLiteral("name"), QStringLiteral("segreto"));
            body.insert(QStringLiteral("type"), QStringLiteral("text"));
            const Settled channel = sendAs(m_carla, QStringLiteral("servers/%1/channels").arg(server.answer->value(QStringLiteral("server_id")).toInteger()), body);
            QVERIFY2(channel.answer, qPrintable(channel.failure));
            id = channel.answer->value(QStringLiteral("channel_id")).toInteger();
            QVERIFY(write(m_carla, Place{kind, id, {}, {}}, QStringLiteral("non per anna")) > 0);
        }
        const Settled refused = readAs(m_anna, messagesRoute(kind, id) + QStringLiteral("?limit=50"));
        QVERIFY(!refused.answer);
        QVERIFY(!refused.failure.isEmpty());

        Screen screen = openScreen(kind, id, phone);
        QCoro::waitFor(screen.feed->fullLoad());
        QVERIFY(!screen.feed->loading());
        QCOMPARE(screen.feed->error(), phone ? refused.failure : QString());
        QCOMPARE(screen.model().count(), 0);
    }

    // Closing the view while every kind of request is out: nothing is touched afterwards, and
    // what the user asked for (the send, the delete) is still carried out.
    void closedWhileRequestsAreOut_data() { kinds(); }

    void closedWhileRequestsAreOut()
    {
        QFETCH(Kind, kind);
        const Place place = fresh(kind, 60);
        QVERIFY(write(m_anna, place, QStringLiteral("da eliminare")) > 0);
        Screen screen = openScreen(place);
        QCoro::waitFor(screen.feed->fullLoad());
        write(place.other, place, QStringLiteral("in arrivo"));
        const QList<qint64> shown = idsOf(screen.model());

        screen.feed->reload();
        screen.feed->poll();
        screen.feed->loadOlder();
        screen.feed->setDraft(QStringLiteral("parto"));
        screen.feed->send();
        screen.feed->remove(shown.constLast());
        screen.tester.reset();
        screen.feed.reset();

        QVERIFY(waitForRequestsToEnd());
        const QList<qint64> after = serviceIds(place);
        QVERIFY(!after.contains(shown.constLast()));
        const Settled newest = readAs(m_anna, messagesRoute(kind, place.id) + QStringLiteral("?limit=50"));
        QVERIFY2(newest.answer, qPrintable(newest.failure));
        QCOMPARE(newest.answer->value(QStringLiteral("messages")).toArray().last().toMap().value(QStringLiteral("body")).toString(),
                 QStringLiteral("parto"));
    }

    // The feed as the views declare it: it starts on completion and its own timer brings the
    // other one's message.
    void declaredInQml_data() { kinds(); }

    void declaredInQml()
    {
        QFETCH(Kind, kind);
        SettingsScope settings;
        AppSettings::instance().pollInterval = std::chrono::milliseconds(200);
        const Place place = fresh(kind, 3);
        QVERIFY(place.id > 0);

        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine);
        const QByteArray conversation = kind == Kind::Thread ? "ThreadConversation { threadId: feed.place }"
                                                             : "ChannelConversation { channelId: feed.place }";
        // Bound, as the views bind it: QML in Qt 6.4 refuses a literal for a 64-bit property.
        component.setData("import Murvo\nMessageFeed { id: feed; identityFromService: true; property double place: "
                              + QByteArray::number(place.id) + "; conversation: " + conversation + " }",
                          QUrl(QStringLiteral("qrc:/test/Feed.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *feed = qobject_cast<MessageFeed *>(root.get());
        QVERIFY(feed);
        QTRY_COMPARE(feed->messages()->count(), 3);
        QCOMPARE(feed->me(), QStringLiteral("anna"));

        const qint64 next = write(place.other, place, QStringLiteral("dal timer"));
        QVERIFY(next > 0);
        QTRY_COMPARE(idsOf(*feed->messages()).constLast(), next);
        root.reset();
        waitForRequestsToEnd();
    }

    // Records the service would never send: odd ids and missing keys.
    void oddRecords()
    {
        MessageFeed feed;
        CannedConversation conversation;
        feed.setConversation(&conversation);
        feed.setMissingAuthor(QStringLiteral("?"));
        feed.setMe(QStringLiteral("mario"));
        QAbstractItemModelTester tester(feed.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        conversation.setPages({
            R"([{"id":1,"username":"mario","body":"uno","created_at":"ieri"},
                {"id":2,"username":"mario","body":12.5},
                {"id":3},
                {"id":4,"username":"?","body":{"x":1},"created_at":1700000000},
                {"id":5,"username":"lucia","body":"مرحبا 👋"}])",
            R"([{"id":6.0,"username":"lucia"}])",          // a poll with a non-integer id appends nothing
            R"([{"id":6,"username":"lucia"},{"username":"senza id"}])",
        });
        QCoro::waitFor(feed.fullLoad());
        const MessageListModel &model = *feed.messages();
        QCOMPARE(model.count(), 5);

        const QStringList labels = {QStringLiteral("Tu"), QStringLiteral("Tu"), QStringLiteral("@?"),
                                    QStringLiteral("@?"), QStringLiteral("@lucia")};
        // Row 3 follows a message without username: the text of that username is empty, not "?".
        const QList<bool> continuation = {false, true, false, false, false};
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(roleOf(model, row, MessageListModel::AuthorLabelRole).toString(), labels.at(row));
            QCOMPARE(roleOf(model, row, MessageListModel::ContinuationRole).toBool(), continuation.at(row));
        }
        QCOMPARE(roleOf(model, 1, MessageListModel::BodyRole).toString(), QStringLiteral("12.5"));
        QCOMPARE(roleOf(model, 3, MessageListModel::BodyRole).toString(), QString());
        QCOMPARE(roleOf(model, 3, MessageListModel::CreatedAtRole).toString(), QStringLiteral("1700000000"));
        QCOMPARE(roleOf(model, 4, MessageListModel::BodyRole).toString(), QStringLiteral("مرحبا 👋"));

        QCoro::waitFor(feed.pollOnce());
        QCOMPARE(model.count(), 5);
        QCoro::waitFor(feed.pollOnce());
        QCOMPARE(model.count(), 6); // the message without an id is left out, id 6 is shown
        QCOMPARE(roleOf(model, 5, MessageListModel::MessageIdRole).toLongLong(), 6);

        // A message without an id as the oldest one: older pages cannot be asked for.
        conversation.setPages({R"([{"username":"x"},{"id":9}])"});
        QCoro::waitFor(feed.fullLoad());
        QCoro::waitFor(feed.olderLoad());
        QCOMPARE(model.count(), 2);
        QVERIFY(!roleOf(model, 0, MessageListModel::MessageIdRole).isValid());
    }

    // Every kind of value a username may come as, read the same way in both looks: text as
    // written (numbers and booleans in words), missing or null as no author, and an object or an
    // array as an author without a name.
    void usernamesOfEveryKind_data()
    {
        QTest::addColumn<QString>("missingAuthor");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<bool>>("continuation");
        QTest::newRow("pane") << QStringLiteral("?")
                              << QStringList{"@7", "@7", "@?", "@?", "@?", "@true", "@", "Tu"}
                              << QList<bool>{false, true, false, false, false, false, false, false};
        QTest::newRow("phone") << QString() << QStringList{"@7", "@7", "", "@", "@", "@true", "@", "Tu"}
                               << QList<bool>{false, true, false, true, true, false, false, false};
    }
    void usernamesOfEveryKind()
    {
        QFETCH(QString, missingAuthor);
        QFETCH(QStringList, labels);
        QFETCH(QList<bool>, continuation);
        MessageFeed feed;
        CannedConversation conversation;
        feed.setConversation(&conversation);
        feed.setMissingAuthor(missingAuthor);
        feed.setMe(QStringLiteral("mario"));
        conversation.setPages({R"([{"id":1,"username":7},{"id":2,"username":7},{"id":3,"username":null},
                                   {"id":4,"username":{"a":1}},{"id":5,"username":[1]},{"id":6,"username":true},
                                   {"id":7,"username":""},{"id":8,"username":"mario"}])"});
        QCoro::waitFor(feed.fullLoad());
        const MessageListModel &model = *feed.messages();
        QCOMPARE(model.count(), labels.size());
        for (int row = 0; row < model.count(); ++row) {
            QCOMPARE(roleOf(model, row, MessageListModel::AuthorLabelRole).toString(), labels.at(row));
            QCOMPARE(roleOf(model, row, MessageListModel::ContinuationRole).toBool(), continuation.at(row));
            QCOMPARE(roleOf(model, row, MessageListModel::OwnRole).toBool(), row == 7);
        }
        QCOMPARE(model.usernameAt(5), QStringLiteral("true"));
        QCOMPARE(model.usernameAt(3), QString());
    }

    // A message without an integer id in a poll's answer is left out and the others are shown,
    // poll after poll, also while it stays among the newest (a fault used to stop every later
    // poll). The newest shown without one, or an empty list, does not stop the poll either.
    void pollSkipsMessagesWithoutIntegerId_data()
    {
        QTest::addColumn<QByteArray>("load");
        QTest::addColumn<QByteArray>("odd");
        QTest::addColumn<QList<qint64>>("expected"); // 0: the row without an integer id

        const QByteArray twoShown = R"([{"id":1},{"id":2}])";
        const QList<qint64> after = {1, 2, 4, 5};
        QTest::newRow("fractional id") << twoShown << QByteArray(R"({"id":3.0,"body":"x"})") << after;
        QTest::newRow("id as text") << twoShown << QByteArray(R"({"id":"3"})") << after;
        QTest::newRow("null id") << twoShown << QByteArray(R"({"id":null})") << after;
        QTest::newRow("no id") << twoShown << QByteArray(R"({"body":"senza id"})") << after;
        QTest::newRow("not a record") << twoShown << QByteArray(R"("3")") << after;
        QTest::newRow("into an empty list") << QByteArray("[]") << QByteArray(R"({"id":3.5})") << QList<qint64>{2, 4, 5};
        QTest::newRow("newest shown without id") << QByteArray(R"([{"id":1},{"body":"x"}])")
                                                 << QByteArray(R"({"id":3.0})") << QList<qint64>{1, 0, 2, 4, 5};
    }

    void pollSkipsMessagesWithoutIntegerId()
    {
        QFETCH(QByteArray, load);
        QFETCH(QByteArray, odd);
        QFETCH(QList<qint64>, expected);
        MessageFeed feed;
        CannedConversation conversation;
        feed.setConversation(&conversation);
        QAbstractItemModelTester tester(feed.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        conversation.setPages({
            load,
            "[{\"id\":2}," + odd + ",{\"id\":4}]",
            "[{\"id\":2}," + odd + ",{\"id\":4},{\"id\":5}]",
        });
        QCoro::waitFor(feed.fullLoad());
        QCoro::waitFor(feed.pollOnce());
        QCoro::waitFor(feed.pollOnce());
        QCOMPARE(idsOf(*feed.messages()), expected);
        QCoro::waitFor(feed.pollOnce()); // the same answer again: nothing twice
        QCOMPARE(idsOf(*feed.messages()), expected);
    }

    // The phone screens name no author for a message without one, and nothing is anyone's
    // own when the user is unknown.
    void phoneLabels()
    {
        MessageFeed feed;
        CannedConversation conversation;
        feed.setConversation(&conversation);
        conversation.setPages({R"([{"id":1,"body":"senza autore"},{"id":2,"username":""},{"id":3,"username":"mario"}])"});
        QCoro::waitFor(feed.fullLoad());
        const MessageListModel &model = *feed.messages();
        QCOMPARE(roleOf(model, 0, MessageListModel::AuthorLabelRole).toString(), QString());
        QCOMPARE(roleOf(model, 1, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("@"));
        QCOMPARE(roleOf(model, 2, MessageListModel::OwnRole).toBool(), false);
        feed.setMe(QStringLiteral("mario"));
        QCOMPARE(roleOf(model, 2, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("Tu"));
        QCOMPARE(roleOf(model, 0, MessageListModel::OwnRole).toBool(), false);
    }
};

QTEST_MAIN(TestMessageFeed)
#include "test_message_feed.moc"
