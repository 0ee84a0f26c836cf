// The message feed over a text channel of a server, against the real local service: the
// newest page, polls that bring what other members post (a burst larger than a page
// included), older pages asked for with `before`, sending, deleting one's own message and the
// refusal to delete another's, a channel the user cannot see, and the channel declared in QML
// as the views declare it, polling by its own timer.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "client/api_client.h"
#include "app/app_engine.h"
#include "app_harness.h"
#include "app/app_settings.h"
#include "feed/channel_conversation.h"
#include "local_service.h"
#include "feed/message_feed.h"
#include "service_calls.h"
#include "session/session_store.h"
#include "settings_scope.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// QCoro's waitFor of this version never returns from a task that throws: a failure comes back
// as nothing, with its text in a warning.
template <typename T>
QCoro::Task<std::optional<T>> settledValue(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const ApiException &e) {
        qWarning("refused: %s", qPrintable(e.message()));
    } catch (...) {
        qWarning("failed without a refusal");
    }
    co_return std::nullopt;
}

template <typename T>
std::optional<T> valueOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(settledValue(std::move(task)));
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

// A channel that notes the `before` of every page the feed asks for.
class CountingChannel : public ChannelConversation
{
public:
    using ChannelConversation::ChannelConversation;
    mutable QList<std::optional<qint64>> asked;

    QCoro::Task<QCborArray> fetch(std::optional<qint64> before) const override
    {
        asked.append(before);
        return ChannelConversation::fetch(before);
    }
};

} // namespace

class TestChannelFeed : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna, m_bruno, m_carla;
    qint64 m_server = 0; // anna's, bruno a member; carla in none of anna's
    int m_channels = 0;

    // A new channel of anna's server in which bruno writes `count` messages.
    qint64 freshChannel(int count)
    {
        ApiClient anna(QString::fromLatin1(m_anna));
        const std::optional<qint64> channel
            = valueOf(anna.createChannel(m_server, QStringLiteral("canale-%1").arg(++m_channels)));
        if (!channel)
            return 0;
        for (int i = 1; i <= count; ++i)
            post(m_bruno, *channel, QStringLiteral("messaggio %1").arg(i));
        return *channel;
    }

    // The id the service gave the message, 0 when it refused.
    qint64 post(const QByteArray &token, qint64 channel, const QString &text)
    {
        ApiClient client(QString::fromLatin1(token));
        const std::optional<QCborMap> sent = valueOf(client.channelSend(channel, text));
        return sent ? sent->value(QStringLiteral("message")).toMap().value(QStringLiteral("id")).toInteger() : 0;
    }

    QList<qint64> newestServiceIds(qint64 channel)
    {
        ApiClient anna(QString::fromLatin1(m_anna));
        return idsOf(valueOf(anna.channelMessages(channel)).value_or(QCborArray()));
    }

    struct Screen
    {
        std::unique_ptr<MessageFeed> feed = std::make_unique<MessageFeed>();
        std::unique_ptr<QAbstractItemModelTester> tester;
        CountingChannel *conversation = nullptr;
        MessageListModel &model() const { return *feed->messages(); }
    };

    // A feed as the channel screen sets it up; the pane differs only in two settings.
    Screen openScreen(qint64 channel, bool phone = true)
    {
        Screen screen;
        screen.conversation = new CountingChannel(channel, screen.feed.get());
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
        m_bruno = registerUser(QStringLiteral("bruno"));
        m_carla = registerUser(QStringLiteral("carla"));
        QVERIFY(!m_anna.isEmpty() && !m_bruno.isEmpty() && !m_carla.isEmpty());
        SessionStore::saveNow(QString::fromLatin1(m_anna));

        // The server is made and joined through the client's own calls.
        ApiClient anna(QString::fromLatin1(m_anna));
        m_server = valueOf(anna.createServer(QStringLiteral("Piazza"))).value_or(0);
        QVERIFY(m_server > 0);
        const QString code = valueOf(anna.createInvite(m_server)).value_or(QString());
        QVERIFY(!code.isEmpty());
        ApiClient bruno(QString::fromLatin1(m_bruno));
        QCOMPARE(valueOf(bruno.joinServer(code)), std::optional<qint64>(m_server));
    }

    // The newest page with the user known; a poll that finds nothing changes nothing; another
    // member's next message arrives by poll; a burst larger than a page arrives whole.
    void loadAndPolls_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone screen") << true;
        QTest::newRow("pane") << false;
    }

    void loadAndPolls()
    {
        QFETCH(bool, phone);
        const qint64 channel = freshChannel(60);
        QVERIFY(channel > 0);
        Screen screen = openScreen(channel, phone);
        if (!phone)
            screen.feed->setMe(QStringLiteral("anna"));
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);

        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.feed->error(), QString());
        QCOMPARE(screen.feed->me(), QStringLiteral("anna"));
        QCOMPARE(screen.model().count(), 50);
        QCOMPARE(idsOf(screen.model()), newestServiceIds(channel));
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 60"));
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("@bruno"));
        QCOMPARE(roleOf(screen.model(), 49, MessageListModel::OwnRole).toBool(), false);
        QCOMPARE(jumps.count(), 1);

        QSignalSpy inserts(screen.feed->messages(), &QAbstractItemModel::rowsInserted);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(jumps.count(), 1);

        const qint64 next = post(m_bruno, channel, QStringLiteral("ci siete?"));
        QVERIFY(next > 0);
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 51);
        QCOMPARE(idsOf(screen.model()).constLast(), next);
        QCOMPARE(roleOf(screen.model(), 50, MessageListModel::BodyRole).toString(), QStringLiteral("ci siete?"));
        QCOMPARE(jumps.count(), 2);

        QList<qint64> burst;
        for (int i = 1; i <= 55; ++i)
            burst.append(post(m_bruno, channel, QStringLiteral("raffica %1").arg(i)));
        QVERIFY(!burst.contains(0));
        screen.conversation->asked.clear();
        QCoro::waitFor(screen.feed->pollOnce());
        QCOMPARE(screen.model().count(), 106);
        QCOMPARE(idsOf(screen.model()).mid(51), burst);
        QCOMPARE(screen.conversation->asked.size(), 2); // the newest page, then the one before it
        QCOMPARE(screen.conversation->asked.at(1), std::optional<qint64>(burst.at(5)));
    }

    // "Carica precedenti": each press asks for the page before the oldest message shown and
    // puts it in front without a jump, until the start of the history.
    void olderPages()
    {
        const qint64 channel = freshChannel(120);
        QVERIFY(channel > 0);
        Screen screen = openScreen(channel);
        QCoro::waitFor(screen.feed->fullLoad());
        QCOMPARE(screen.model().count(), 50);
        QSignalSpy jumps(screen.feed.get(), &MessageFeed::jumpToEnd);

        QList<std::optional<qint64>> expectedAsks{std::nullopt};
        for (int press = 0; press < 3; ++press) {
            expectedAsks.append(idsOf(screen.model()).constFirst());
            QCoro::waitFor(screen.feed->olderLoad());
        }
        QCOMPARE(screen.conversation->asked, expectedAsks);

        const QList<qint64> ids = idsOf(screen.model());
        QCOMPARE(ids.size(), 120);
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QVERIFY(std::adjacent_find(ids.cbegin(), ids.cend()) == ids.cend());
        QCOMPARE(roleOf(screen.model(), 0, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 1"));
        QCOMPARE(roleOf(screen.model(), 119, MessageListModel::BodyRole).toString(), QStringLiteral("messaggio 120"));
        QCOMPARE(jumps.count(), 0);
    }

    // A send shows the trimmed text as the user's own at once; the user's own message is
    // deleted from the list and the channel; another member's is refused with the service's
    // text and stays.
    void sendAndDelete()
    {
        const qint64 channel = freshChannel(2);
        QVERIFY(channel > 0);
        Screen screen = openScreen(channel);
        QSignalSpy failures(screen.feed.get(), &MessageFeed::actionFailed);
        QCoro::waitFor(screen.feed->fullLoad());
        const QList<qint64> bruno = idsOf(screen.model());
        QCOMPARE(bruno.size(), 2);

        screen.feed->setDraft(QStringLiteral("  ciao a tutti\n"));
        QCoro::waitFor(screen.feed->sendDraft());
        QCOMPARE(screen.feed->draft(), QString());
        QCOMPARE(screen.model().count(), 3);
        QCOMPARE(roleOf(screen.model(), 2, MessageListModel::BodyRole).toString(), QStringLiteral("ciao a tutti"));
        QCOMPARE(roleOf(screen.model(), 2, MessageListModel::AuthorLabelRole).toString(), QStringLiteral("Tu"));
        QCOMPARE(roleOf(screen.model(), 2, MessageListModel::OwnRole).toBool(), true);
        const QList<qint64> shown = idsOf(screen.model());
        QCOMPARE(newestServiceIds(channel), shown);

        QCoro::waitFor(screen.feed->removeMessage(bruno.at(0)));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(), QStringLiteral("Puoi eliminare solo i tuoi messaggi."));
        QCOMPARE(idsOf(screen.model()), shown);

        QCoro::waitFor(screen.feed->removeMessage(shown.at(2)));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(idsOf(screen.model()), bruno);
        QCOMPARE(newestServiceIds(channel), bruno);
    }

    // A channel of a server the user is not in: the phone screen shows the service's own text,
    // the pane stays silent, and nothing is listed.
    void channelOfAnotherServer_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone screen") << true;
        QTest::newRow("pane") << false;
    }

    void channelOfAnotherServer()
    {
        QFETCH(bool, phone);
        ApiClient carla(QString::fromLatin1(m_carla));
        const std::optional<qint64> server = valueOf(carla.createServer(QStringLiteral("Altrove")));
        QVERIFY(server);
        const std::optional<qint64> channel = valueOf(carla.createChannel(*server, QStringLiteral("segreto")));
        QVERIFY(channel);
        QVERIFY(post(m_carla, *channel, QStringLiteral("non per anna")) > 0);
        const Settled refused = readAs(m_anna, QStringLiteral("channels/%1/messages?limit=50").arg(*channel));
        QVERIFY(!refused.answer);

        Screen screen = openScreen(*channel, phone);
        QCoro::waitFor(screen.feed->fullLoad());
        QVERIFY(!screen.feed->loading());
        QCOMPARE(screen.feed->error(), phone ? refused.failure : QString());
        QCOMPARE(screen.model().count(), 0);
    }

    // The channel as the views declare it: the feed starts on completion and its own timer
    // brings another member's message.
    void declaredInQml()
    {
        SettingsScope settings;
        AppSettings::instance().pollInterval = std::chrono::milliseconds(200);
        const qint64 channel = freshChannel(3);
        QVERIFY(channel > 0);

        QQmlEngine engine;
        configureEngine(engine);
        QQmlComponent component(&engine);
        // Bound, as the views bind it: QML in Qt 6.4 refuses a literal for a 64-bit property.
        component.setData("import Murvo\nMessageFeed { id: feed; identityFromService: true; property double channel: "
                              + QByteArray::number(channel)
                              + "; conversation: ChannelConversation { channelId: feed.channel } }",
                          QUrl(QStringLiteral("qrc:/test/ChannelFeed.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *feed = qobject_cast<MessageFeed *>(root.get());
        QVERIFY(feed);
        QTRY_COMPARE(feed->messages()->count(), 3);
        QCOMPARE(feed->me(), QStringLiteral("anna"));

        const qint64 next = post(m_bruno, channel, QStringLiteral("dal timer"));
        QTRY_COMPARE(idsOf(*feed->messages()).constLast(), next);
        root.reset();
        waitForRequestsToEnd();
    }
};

QTEST_MAIN(TestChannelFeed)
#include "test_channel_feed.moc"
