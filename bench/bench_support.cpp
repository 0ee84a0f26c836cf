/*
 * Prepares the ground for the view benchmarks and takes their frame timings: it sets the Qt
 * environment, starts the service, waits on the event loop for feeds and frames, and fills the
 * service's database. The environment has to be set before the application object exists, and the
 * service started and anna registered before seeding, because the seeders look her up by username.
 * Each seeder opens its own connection to murvo.sqlite in the folder it is given and groups its
 * bulk rows in a db.write call. The timing helpers spin local event loops, so other pending work
 * of the client runs inside the measured span too.
 */
#include "bench_support.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include "db/database.h"
#include "quick_items.h"
#include "http/api_error.h"
#include "store/channels.h"
#include "store/direct_messages.h"
#include "store/presence.h"
#include "store/servers.h"

void useOffscreenSoftwareScene()
{
    // Set whatever the environment already holds, while the two variables below give way to an
    // existing value: a run can pick another platform but keeps the software backend.
    qputenv("QT_QUICK_BACKEND", "software");
    // The platform asks for a frame through a timer of its idle time (5 ms by default), and a
    // frame time would count that wait on top of the client's work: the frame comes at once.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int countFromEnvironment(const char *name, int fallback)
{
    // An unset variable or one that is not a number reads as 0, so it takes the fallback just as 0
    // and negatives do: "abc" and "-5" give the fallback, "500" gives 500.
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

bool BenchWorld::start()
{
    if (!m_service.start())
        return false;
    // Reached only once the service is up, so a failed start leaves the client pointed where it
    // was.
    useLocalService(m_service);
    return true;
}

QObject *loadedPaneFeed(QQuickItem *root)
{
    // The wait's result can be dropped because the lambda leaves what it found in pane: after 20 s
    // without a pane it is still null, and so is the feed below. The load then has 20 s of its
    // own, so a call can block for about 40 s.
    QQuickItem *pane = nullptr;
    (void)QTest::qWaitFor([&] { return (pane = findItem(root, QStringLiteral("chatPane"), true)); }, 20000);
    QObject *feed = pane ? pane->property("feed").value<QObject *>() : nullptr;
    if (!feed || !QTest::qWaitFor([&] { return !feed->property("loading").toBool(); }, 20000))
        return nullptr;
    return feed;
}

QObject *childOfClass(QObject *root, const char *className)
{
    for (QObject *child : root->children()) {
        // The name must match exactly: an object of a derived class is not found under its base's
        // name, as it would be with inherits().
        if (QString::fromLatin1(child->metaObject()->className()) == QLatin1String(className))
            return child;
    }
    return nullptr;
}

bool nextFrame(QQuickWindow &window)
{
    // An event loop of its own, not QTest::qWaitFor: that sleeps 10 ms between its passes over
    // the events, and the frame would be charged for the sleep.
    QEventLoop loop;
    bool shown = false;
    // With loop as the context object the lambda runs in this thread, even if the frame is swapped
    // on another. Nothing here asks for a frame, so the caller must have changed something in the
    // window first.
    const QMetaObject::Connection once = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        shown = true;
        loop.quit();
    });
    // Tied to loop, so when the frame comes first the pending shot is dropped with the loop
    // instead of reaching a dead object.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(once);
    return shown;
}

bool runUntil(const std::function<bool()> &done, int limitMs)
{
    // A condition that already holds returns without handling any events. done is called again at
    // each pass, inside the caller's timed span, so it should be cheap and free of side effects.
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Emitted whenever the loop is about to wait for more: everything pending has been handled.
    const QMetaObject::Connection check = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                                           &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(limitMs);
    loop.exec();
    QObject::disconnect(check);
    // Asked afresh instead of remembering who ended the loop: a condition met just as the limit
    // fires still counts.
    return done();
}

QList<double> scrollToEdge(QQuickWindow &window, QQuickItem *list, bool up)
{
    QList<double> ms;
    QElapsedTimer clock;
    // The bound ends the loop if the list never reports its edge. A list already at the edge gives
    // no figures.
    for (int guard = 0; guard < 100000; ++guard) {
        if (list->property(up ? "atYBeginning" : "atYEnd").toBool())
            break;
        // Read again at each step, since a list view estimates its origin and content height and
        // corrects them as delegates are made. With origin 0, content 1000 and height 400 the end
        // is 600, and scrolling down from 0 goes to 240, 480 and 600.
        const qreal y = list->property("contentY").toReal();
        const qreal origin = list->property("originY").toReal();
        const qreal end = origin + list->property("contentHeight").toReal() - list->height();
        clock.start();
        list->setProperty("contentY", up ? std::max(origin, y - 240) : std::min(end, y + 240));
        (void)nextFrame(window);
        ms.append(clock.nsecsElapsed() / 1e6);
    }
    return ms;
}

SeededThread seedThread(const QString &dataDir, const QByteArray &annaToken, int messages)
{
    // The service runs meanwhile; SQLite's write-ahead log lets this second connection write
    // while it idles.
    Database db(QDir(dataDir).filePath(QStringLiteral("murvo.sqlite")));
    Presence presence(db);
    DirectMessages threads(db, presence);
    const auto idOf = [&](const QString &username) {
        SqlStatement query = db.statement(QStringLiteral("SELECT id FROM users WHERE username = ?"));
        query.bind(username).exec();
        return query.next() ? query.value(0).toLongLong() : 0;
    };
    const qint64 anna = idOf(QStringLiteral("anna"));
    const qint64 bruno = idOf(QStringLiteral("bruno"));
    SeededThread seeded;
    seeded.token = annaToken;
    try {
        seeded.threadId = threads.open(anna, QStringLiteral("bruno"));
    } catch (const ApiError &refused) {
        // The ids are printed because idOf gives 0 for a username it does not find, which tells a
        // missing user from another refusal. The exception then goes on to the caller.
        std::fprintf(stderr, "seed: dm/open refused (%d %s), users %lld %lld\n", refused.status(),
                     qPrintable(refused.message()), (long long)anna, (long long)bruno);
        throw;
    }
    // Runs of one to four messages per author, bodies of one to a few lines, as a chat has.
    static const QStringList bodies = {
        QStringLiteral("ok"),
        QStringLiteral("Ci vediamo dopo al solito posto?"),
        QStringLiteral("Ho finito adesso, arrivo tra dieci minuti. Se tardo inizia pure senza di me, "
                       "ti raggiungo appena posso 😊"),
        QStringLiteral("Perfetto 👍"),
        QStringLiteral("Ieri sera abbiamo parlato a lungo del progetto: secondo me la parte difficile "
                       "non è scrivere il codice ma decidere cosa lasciare fuori dalla prima versione, "
                       "e su questo dobbiamo metterci d'accordo prima di lunedì."),
    };
    db.write([&] {
        int sent = 0;
        int run = 0;
        while (sent < messages) {
            const qint64 author = run++ % 2 ? bruno : anna;
            // run has already been incremented here, so lengths go 4, 3, 2, 1 and repeat: anna
            // writes 4, bruno 3, anna 2, bruno 1. Nothing is random, so equal counts give equal
            // threads.
            const int length = 1 + (run * 7) % 4;
            // Testing sent here as well cuts the last run short, so exactly `messages` are
            // written. The body index mixes both counters: the first run takes bodies 1, 4, 2 and
            // 0.
            for (int i = 0; i < length && sent < messages; ++i, ++sent)
                threads.send(author, seeded.threadId, bodies.at((sent * 13 + run) % bodies.size()));
        }
    });
    return seeded;
}

void seedQuietThreads(const QString &dataDir, int threads, int messages)
{
    Database db(QDir(dataDir).filePath(QStringLiteral("murvo.sqlite")));
    SqlStatement owner = db.statement(QStringLiteral("SELECT id FROM users WHERE username = 'anna'"));
    owner.exec();
    const qint64 anna = owner.next() ? owner.value(0).toLongLong() : 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db.write([&] {
        for (int t = 1; t <= threads; ++t) {
            SqlStatement user = db.statement(QStringLiteral(
                "INSERT INTO users (username, email, password_hash, created_at) VALUES (?, ?, '-', ?)"));
            user.bind(QStringLiteral("amico%1").arg(t, 4, 10, QLatin1Char('0')))
                .bind(QStringLiteral("amico%1@murvo.local").arg(t))
                .bind(now)
                .exec();
            const qint64 peer = user.lastInsertId();
            SqlStatement thread = db.statement(QStringLiteral(
                "INSERT INTO dm_threads (is_group, name, user_low, user_high, created_at, last_activity) "
                "VALUES (0, '', ?, ?, ?, ?)"));
            // The pair is stored smaller id first, whoever opened the thread: ids 1 and 7 give (1,
            // 7). Taking t off the last activity gives each thread its own second, with thread 1
            // the most recent.
            thread.bind(qMin(anna, peer)).bind(qMax(anna, peer)).bind(now).bind(now - t).exec();
            const qint64 threadId = thread.lastInsertId();
            for (const qint64 member : {anna, peer})
                db.statement(QStringLiteral("INSERT INTO dm_members (thread_id, user_id, joined_at) VALUES (?, ?, ?)"))
                    .bind(threadId)
                    .bind(member)
                    .bind(now)
                    .exec();
            // Odd messages are the peer's and even ones anna's, so an even count ends on a message
            // of hers.
            for (int m = 1; m <= messages; ++m)
                db.statement(QStringLiteral(
                                 "INSERT INTO dm_messages (thread_id, user_id, body, created_at) VALUES (?, ?, ?, ?)"))
                    .bind(threadId)
                    .bind(m % 2 ? peer : anna)
                    .bind(QStringLiteral("messaggio %1 della conversazione %2").arg(m).arg(t))
                    .bind(now)
                    .exec();
        }
    });
}

SeededServer seedServer(const QString &dataDir, int members, int categories, int channels)
{
    Database db(QDir(dataDir).filePath(QStringLiteral("murvo.sqlite")));
    Servers servers(db);
    Channels channelStore(db);
    SqlStatement owner = db.statement(QStringLiteral("SELECT id FROM users WHERE username = 'anna'"));
    owner.exec();
    const qint64 anna = owner.next() ? owner.value(0).toLongLong() : 0;

    SeededServer seeded;
    seeded.serverId = servers.create(anna, QStringLiteral("Grande comunità"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db.write([&] {
        for (int i = 1; i <= members; ++i) {
            // Online here means a last_seen of now, and the others get an empty value. Ten members
            // give three online: 3, 6 and 9.
            const bool online = i % 3 == 0;
            SqlStatement user = db.statement(QStringLiteral(
                "INSERT INTO users (username, email, password_hash, created_at, last_seen) VALUES (?, ?, '-', ?, ?)"));
            user.bind(QStringLiteral("membro%1").arg(i, 4, 10, QLatin1Char('0')))
                .bind(QStringLiteral("membro%1@murvo.local").arg(i))
                .bind(now)
                .bind(online ? QVariant(now) : QVariant())
                .exec();
            SqlStatement member = db.statement(
                QStringLiteral("INSERT INTO server_members (server_id, user_id, joined_at) VALUES (?, ?, ?)"));
            member.bind(seeded.serverId).bind(user.lastInsertId()).bind(now).exec();
            seeded.online += online ? 1 : 0;
        }
    });
    seeded.members = members;
    for (int c = 0; c < categories; ++c) {
        const qint64 category = servers.addCategory(anna, seeded.serverId, QStringLiteral("Categoria %1").arg(c + 1));
        // Stepping by the number of categories deals the channels out in turn: 8 channels over 3
        // categories give 1, 4, 7, then 2, 5, 8, then 3, 6. With no categories the outer loop does
        // not run, so no channel is made and the count stays 0.
        for (int n = c; n < channels; n += categories) {
            channelStore.create(anna, seeded.serverId, QStringLiteral("canale-%1").arg(n + 1),
                                {category, QStringLiteral("Di cosa si parla nel canale %1").arg(n + 1)});
            ++seeded.channels;
        }
    }
    return seeded;
}
