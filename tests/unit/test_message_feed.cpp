// The message feed that every message view runs, against the real local service: the full
// load, polls that append only what is new (also a burst larger than a page, and into an empty
// conversation), older pages in front, sending, deleting, late answers that must not show a
// message twice, and a view closed while requests are out. Odd records come from a
// conversation of canned pages.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "client/api_exception.h"
#include "app_harness.h"
#include "records/json_reader.h"
#include "local_service.h"
#include "feed/message_feed.h"
#include "service_calls.h"
#include "session/session_store.h"
#include "feed/thread_conversation.h"

namespace {

QCborMap textBody(const QString &key, const QString &value)
{
    QCborMap body;
    body.insert(key, value);
    return body;
}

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

// A conversation that answers from a script of pages (JSON texts), for records the service
// would never send.
class CannedConversation : public Conversation
{
public:
    std::deque<QByteArray> pages;
    bool refuseSend = false;

    QCoro::Task<QCborArray> fetch(std::optional<qint64>) const override
    {
        QByteArray page = pages.empty() ? QByteArray("[]") : pages.front();
        if (pages.size() > 1)
            const_cast<CannedConversation *>(this)->pages.pop_front();
        const QString text = QString::fromUtf8(page);
        return answer(readJson(text).value_or(QCborValue()).toArray());
    }
    QCoro::Task<> send(QString) const override { return outcome(refuseSend); }
    QCoro::Task<> remove(qint64) const override { return outcome(false); }

private:
    static QCoro::Task<QCborArray> answer(QCborArray page) { co_return page; }
    static QCoro::Task<> outcome(bool refuse)
    {
        if (refuse)
            throw ApiException(QStringLiteral("Messaggio rifiutato"));
        co_return;
    }
};

// A thread that notes every page the feed asks for (the `before` of each), and can run a step
// just before one of them goes out.
class CountingThread : public ThreadConversation
{
public:
    using ThreadConversation::ThreadConversation;
    mutable QList<std::optional<qint64>> asked;
    std::function<void(qsizetype)> beforeFetch;

    QCoro::Task<QCborArray> fetch(std::optional<qint64> before) const override
    {
        if (beforeFetch)
            beforeFetch(asked.size());
        asked.append(before);
        return ThreadConversation::fetch(before);
    }
};

} // namespace

class TestMessageFeed : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna, m_bruno;
    int m_threads = 0;

    // A new thread between anna and a new user, who writes `count` messages into it; anna is
    // the one signed in.
    qint64 freshThread(int count, QByteArray *otherToken = nullptr)
    {
        const QString other = QStringLiteral("amico%1").arg(++m_threads);
        const QByteArray token = registerUser(other);
        const Settled opened = sendAs(token, QStringLiteral("dm/open"), textBody(QStringLiteral("username"), QStringLiteral("anna")));
        const qint64 thread = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        for (int i = 1; i <= count; ++i)
            write(token, thread, QStringLiteral("messaggio %1").arg(i));
        if (otherToken)
            *otherToken = token;
        return thread;
    }

    void write(const QByteArray &token, qint64 thread, const QString &text)
    {
        const Settled sent = sendAs(token, QStringLiteral("dm/threads/%1/messages").arg(thread),
                                    textBody(QStringLiteral("body"), text));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
    }

    // `count` messages of the other user, as fast as they go; the ids the service gave them.
    QList<qint64> burst(const QByteArray &token, qint64 thread, int count)
    {
        QList<qint64> ids;
        const QString route = QStringLiteral("dm/threads/%1/messages").arg(thread);
        for (int i = 1; i <= count; ++i) {
            const Settled sent = sendAs(token, route, textBody(QStringLiteral("body"), QStringLiteral("raffica %1").arg(i)));
            if (!sent.answer)
                break;
            ids.append(sent.answer->value(QStringLiteral("message")).toMap().value(QStringLiteral("id")).toInteger());
        }
        return ids;
    }

    // The whole history, oldest first, paged back through the service.
    QList<qint64> allServiceIds(qint64 thread)
    {
        QList<qint64> ids;
        QString route = QStringLiteral("dm/threads/%1/messages?limit=50").arg(thread);
        for (;;) {
            const Settled page = readAs(m_anna, route);
            const QList<qint64> older = page.answer ? idsOf(page.answer->value(QStringLiteral("messages")).toArray()) : QList<qint64>();
            if (older.isEmpty())
                return ids;
            ids = older + ids;
            route = QStringLiteral("dm/threads/%1/messages?limit=50&before=%2").arg(thread).arg(older.first());
        }
    }

    QList<qint64> serviceIds(qint64 thread)
    {
        const Settled page = readAs(m_anna, QStringLiteral("dm/threads/%1/messages?limit=50").arg(thread));
        return page.answer ? idsOf(page.answer->value(QStringLiteral("messages")).toArray()) : QList<qint64>();
    }

    struct Screen
    {
        std::unique_ptr<MessageFeed> feed = std::make_unique<MessageFeed>();
        std::unique_ptr<QAbstractItemModelTester> tester;
        CountingThread *conversation = nullptr;
        MessageListModel &model() const { return *feed->messages(); }
    };

    // A feed as the phone screen sets it up (the pane differs only in two settings).
    Screen openScreen(qint64 thread, bool phone = true)
    {
        Screen screen;
        screen.conversation = new CountingThread(thread, screen.feed.get());
        screen.feed->setConversation(screen.conversation);
        screen.feed->setIdentityFromService(phone);
        screen.feed->setReportsLoadErrors(phone);
        screen.tester = std::make_unique<QAbstractItemModelTester>(
            screen.feed->messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return screen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        QVERIFY(!m_anna.isEmpty());
        SessionStore::saveNow(QString::fromLatin1(m_anna));
    }

    // The newest page, oldest first, with the user known and the view sent to the end; a
    // poll appends only what is newer, and a poll that finds nothing touches nothing.
    void fullLoadThenPolls()
    {
        QByteArray bruno;
        const qint64 thread = freshThread(60, &bruno);
        Screen screen = openScreen(thread);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QSignalSpy loading(screen.feed.get(), &MessageFeed::loadingChanged);

        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!screen.feed->loading());
        QCOMPARE(screen.feed->error(), QString());
        QCOMPARE(screen.feed->me(), QStringLiteral("anna"));
        QCOMPARE(idsOf(screen.model()), serviceIds(thread));
        QCOMPARE(screen.model().count(), 50);
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 60"));
        QCOMPARE(jumps.count(), 1);

        QSignalSpy changes(screen.feed->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(screen.feed->messages(), &QAbstractItemModel::rowsInserted);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(jumps.count(), 1);

        write(bruno, thread, QStringLiteral("nuovo 1"));
        write(m_anna, thread, QStringLiteral("nuovo 2"));
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 52);
        QCOMPARE(idsOf(screen.model()).mid(2), serviceIds(thread));
        QCOMPARE(roleOf(screen.model(), 50, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("@%1").arg(QStringLiteral("amico%1").arg(m_threads)));
        QCOMPARE(roleOf(screen.model(), 51, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("Tu"));
        QCOMPARE(roleOf(screen.model(), 51, MessageListModel::OwnRole).toBool(), true);
        QCOMPARE(jumps.count(), 2);

        // More than a page between two polls: the whole burst arrives.
        QCOMPARE(burst(bruno, thread, 55).size(), 55);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 107);
        QCOMPARE(roleOf(screen.model(), 52, MessageListModel::BodyRole).toString(), QStringLiteral("raffica 1"));
        QCOMPARE(roleOf(screen.model(), 106, MessageListModel::BodyRole).toString(), QStringLiteral("raffica 55"));
    }

    // However many messages come between two polls, the next poll shows them all, once, in
    // order and in one update, paging back until its pages reach what is shown. Past its page
    // limit it shows what it fetched, and the part of the burst it never reached stays out
    // for good rather than turning up later out of order.
    void burstsBetweenPolls_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pageLimit"); // 0: the feed's own
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("shown"); // the newest this many of the burst

        QTest::newRow("one page holds them and the newest shown") << 49 << 0 << 1 << 49;
        QTest::newRow("exactly a page") << 50 << 0 << 2 << 50;
        QTest::newRow("120 at once") << 120 << 0 << 3 << 120;
        // A lower limit than the feed's own keeps the burst small enough to write quickly.
        QTest::newRow("past the page limit") << 260 << 3 << 4 << 200;
    }

    void burstsBetweenPolls()
    {
        QFETCH(int, count);
        QFETCH(int, pageLimit);
        QFETCH(int, requests);
        QFETCH(int, shown);
        QByteArray other;
        const qint64 thread = freshThread(3, &other);
        Screen screen = openScreen(thread, false);
        if (pageLimit > 0)
            screen.feed->setGapPageLimit(pageLimit);
        QCoro::waitFor(screen.feed->fullLoad());
        const QList<qint64> before = idsOf(screen.model());
        QCOMPARE(before.size(), 3);

        const QList<qint64> burstIds = burst(other, thread, count);
        QCOMPARE(burstIds.size(), count);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QSignalSpy inserts(screen.feed->messages(), &QAbstractItemModel::rowsInserted);
        screen.conversation->asked.clear();
        QCoro::waitFor(screen.feed->pollOnce());

        QCOMPARE(idsOf(screen.model()), before + burstIds.mid(count - shown));
        QCOMPARE(roleOf(screen.model(), screen.model().count() - 1, MessageListModel::BodyRole).toString(),
                 QStringLiteral("raffica %1").arg(count));
        QCOMPARE(screen.conversation->asked.size(), requests);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(jumps.count(), 1);

        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), before + burstIds.mid(count - shown));
        QCOMPARE(screen.conversation->asked.size(), requests + 1);
        QCOMPARE(jumps.count(), 1);
    }

    // A burst met by a timer's poll, a send and its poll at once: every message once, in order.
    void burstWhilePollsAndSendRace()
    {
        QByteArray other;
        const qint64 thread = freshThread(3, &other);
        Screen screen = openScreen(thread);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(burst(other, thread, 120).size(), 120);

        screen.feed->setDraft(QStringLiteral("eccomi"));
        std::vector<QCoro::Task<>> racing;
        racing.push_back(screen.feed->pollOnce());
        racing.push_back(screen.feed->sendDraft());
        racing.push_back(screen.feed->pollOnce());
        awaitAll(std::move(racing));

        const QList<qint64> all = allServiceIds(thread);
        QCOMPARE(all.size(), 124);
        QCOMPARE(idsOf(screen.model()), all);
        QCOMPARE(roleOf(screen.model(), 123, MessageListModel::BodyRole).toString(), QStringLiteral("eccomi"));
    }

    // A page back that fails drops the whole poll, so the next poll still sees the gap and
    // closes it: appending what came before the failure would have lost the middle for good.
    void failedPageBackLeavesTheGapToTheNextPoll()
    {
        QByteArray other;
        const qint64 thread = freshThread(3, &other);
        Screen screen = openScreen(thread, false);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(burst(other, thread, 120).size(), 120);

        // The second page goes out with a token the service refuses.
        screen.conversation->asked.clear();
        screen.conversation->beforeFetch = [](qsizetype fetched) {
            if (fetched == 1)
                SessionStore::saveNow(QStringLiteral("scaduto"));
        };
        QCoro::waitFor(screen.feed->pollOnce());
        SessionStore::saveNow(QString::fromLatin1(m_anna));
        QCOMPARE(screen.conversation->asked.size(), 2);
        QCOMPARE(screen.model().count(), 3);

        screen.conversation->beforeFetch = nullptr;
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), allServiceIds(thread));
        QCOMPARE(screen.model().count(), 123);
    }

    // A conversation without messages shows the other person's first ones at the next poll.
    void emptyConversationReceivesByPoll_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone screen") << true;
        QTest::newRow("pane") << false;
    }

    void emptyConversationReceivesByPoll()
    {
        QFETCH(bool, phone);
        QByteArray other;
        const qint64 thread = freshThread(0, &other);
        Screen screen = openScreen(thread, phone);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 0);

        QCoro::waitFor(screen.feed->pollOnce()); // still nothing there: nothing changes
        QCOMPARE(screen.model().count(), 0);
        QCOMPARE(jumps.count(), 1);

        write(other, thread, QStringLiteral("ciao!"));
        write(other, thread, QStringLiteral("ci sei?"));
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), serviceIds(thread));
        QCOMPARE(screen.model().count(), 2);
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("ciao!"));
        QCOMPARE(jumps.count(), 2);

        write(other, thread, QStringLiteral("allora?"));
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(idsOf(screen.model()), serviceIds(thread));
        QCOMPARE(screen.model().count(), 3);
    }

    // Older pages go in front without a jump; the start of the history changes nothing; two
    // presses whose answers overlap never show a message twice.
    void olderPages()
    {
        const qint64 thread = freshThread(120);
        Screen screen = openScreen(thread);
        QCoro::waitFor(screen.feed->fullLoad());
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);

        std::vector<QCoro::Task<>> presses;
        presses.push_back(screen.feed->olderLoad());
        presses.push_back(screen.feed->olderLoad());
        awaitAll(std::move(presses));
        QCOMPARE(screen.model().count(), 100);

        QCoro::waitFor(screen.feed->olderLoad());
        QCoro::waitFor(screen.feed->olderLoad()); // the beginning: an empty page
        const QList<qint64> ids = idsOf(screen.model());
        QCOMPARE(ids.size(), 120);
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QVERIFY(std::adjacent_find(ids.cbegin(), ids.cend()) == ids.cend());
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 1"));
        QCOMPARE(jumps.count(), 0);
    }

    // A poll from the timer and the poll that a send runs may both bring the sent message.
    void pollAndSendRace()
    {
        QByteArray bruno;
        const qint64 thread = freshThread(3, &bruno);
        Screen screen = openScreen(thread);
        QCoro::waitFor(screen.feed->fullLoad());

        write(bruno, thread, QStringLiteral("dall'altra parte"));
        screen.feed->setDraft(QStringLiteral("  ciao  "));
        std::vector<QCoro::Task<>> racing;
        racing.push_back(screen.feed->pollOnce());
        racing.push_back(screen.feed->sendDraft());
        racing.push_back(screen.feed->pollOnce());
        awaitAll(std::move(racing));

        QCOMPARE(idsOf(screen.model()), serviceIds(thread));
        QCOMPARE(screen.model().count(), 5);
        QCOMPARE(roleOf(screen.model(), 4, MessageListModel::BodyRole).toString(), QStringLiteral("ciao"));
        QCOMPARE(screen.feed->draft(), QString());
        QVERIFY(!screen.feed->sending());
    }

    // What send does with the draft: trimmed, refused when blank, a full load on an empty list,
    // and the service's refusal shown with the draft kept.
    void sending()
    {
        const qint64 thread = freshThread(0);
        Screen screen = openScreen(thread);
        QSignalSpy failures(screen.feed.get(), &MessageFeed::actionFailed);
        QSignalSpy sent(screen.feed.get(), &MessageFeed::sent);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 0);

        screen.feed->setDraft(QStringLiteral("   \n "));
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(screen.feed->draft(), QStringLiteral("   \n "));
        QCOMPARE(serviceIds(thread).size(), 0);

        screen.feed->setDraft(QStringLiteral("\tprimo "));
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(screen.model().count(), 1); // the send's poll shows it in the empty list
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("primo"));
        QCOMPARE(sent.count(), 1);

        const QString tooLong(4001, QLatin1Char('a'));
        screen.feed->setDraft(tooLong);
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(failures.count(), 1);
        QVERIFY(!failures.first().first().toString().isEmpty());
        QCOMPARE(screen.feed->draft(), tooLong);
        QVERIFY(!screen.feed->sending());
        QCOMPARE(sent.count(), 1);
    }

    // Deleting one's own message removes its row at once; someone else's is refused.
    void deleting()
    {
        QByteArray bruno;
        const qint64 thread = freshThread(2, &bruno);
        write(m_anna, thread, QStringLiteral("mio"));
        Screen screen = openScreen(thread);
        QSignalSpy failures(screen.feed.get(), &MessageFeed::actionFailed);
        QCoro::waitFor(screen.feed->fullLoad());
        const QList<qint64> ids = idsOf(screen.model());

        QCoro::waitFor(screen.feed->removeMessage(ids.at(0)));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(idsOf(screen.model()), ids);

        QCoro::waitFor(screen.feed->removeMessage(ids.at(2)));
        QCOMPARE(idsOf(screen.model()), ids.mid(0, 2));
        QCOMPARE(serviceIds(thread), ids.mid(0, 2));
    }

    // A failed load shows its text on the phone screens and nothing in the pane; the list stays.
    void loadFailure_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone screen") << true;
        QTest::newRow("pane") << false;
    }

    void loadFailure()
    {
        QFETCH(bool, phone);
        Screen screen = openScreen(987654, phone);
        QCoro::waitFor(screen.feed->fullLoad());
        QVERIFY(!screen.feed->loading());
        QCOMPARE(screen.feed->error().isEmpty(), !phone);
        QCOMPARE(screen.model().count(), 0);
    }

    // Closing the view while every kind of request is out: nothing is touched afterwards.
    void closedWhileRequestsAreOut()
    {
        QByteArray bruno;
        const qint64 thread = freshThread(60, &bruno);
        Screen screen = openScreen(thread);
        QCoro::waitFor(screen.feed->fullLoad());
        write(bruno, thread, QStringLiteral("in arrivo"));

        screen.feed->reload();
        screen.feed->poll();
        screen.feed->loadOlder();
        screen.feed->setDraft(QStringLiteral("parto"));
        screen.feed->send();
        screen.feed->remove(idsOf(screen.model()).first());
        screen.tester.reset();
        screen.feed.reset();

        QTimer settle;
        settle.start(1500);
        QCoro::waitFor(qCoro(settle).waitForTimeout());
        QCOMPARE(serviceIds(thread).constLast() > 0, true); // the service is still serving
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
        conversation.pages = {
            R"([{"id":1,"username":"mario","body":"uno","created_at":"ieri"},
                {"id":2,"username":"mario","body":12.5},
                {"id":3},
                {"id":4,"username":"?","body":{"x":1},"created_at":1700000000},
                {"id":5,"username":"lucia","body":"مرحبا 👋"}])",
            R"([{"id":6.0,"username":"lucia"}])",          // a poll with a non-integer id appends nothing
            R"([{"id":6,"username":"lucia"},{"username":"senza id"}])",
        };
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
        conversation.pages = {R"([{"username":"x"},{"id":9}])"};
        QCoro::waitFor(feed.fullLoad());
        QCoro::waitFor(feed.olderLoad());
        QCOMPARE(model.count(), 2);
        QVERIFY(!roleOf(model, 0, MessageListModel::MessageIdRole).isValid());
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
        conversation.pages = {
            load,
            "[{\"id\":2}," + odd + ",{\"id\":4}]",
            "[{\"id\":2}," + odd + ",{\"id\":4},{\"id\":5}]",
        };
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
        conversation.pages = {R"([{"id":1,"body":"senza autore"},{"id":2,"username":""},{"id":3,"username":"mario"}])"};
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

QTEST_GUILESS_MAIN(TestMessageFeed)
#include "test_message_feed.moc"
