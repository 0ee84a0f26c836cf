// The desktop workspaces left open where nothing new arrives: the direct-message workspace on a
// quiet thread, then the server workspace on a quiet channel; then the home screen on a quiet
// account of 50 threads with the unread watcher off and on, and the service's dm/threads. What their polls cost over a
// minute each: the CPU time (also per 30 s), the TLS handshakes after the first connection, and
// the frames and model changes that polls finding nothing caused (all three should be nothing
// at all). Prints figures; never passes or fails.

#include <QAbstractItemModel>
#include <QCborArray>
#include <QCborMap>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QGuiApplication>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_harness.h"
#include "bench_support.h"
#include "client/network_access.h"
#include "domain/unread_watcher.h"
#include "foundation/app_settings.h"
#include "raw_request.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

int *changeCounter()
{
    static int changes = 0;
    return &changes;
}

void watch(QAbstractItemModel *model)
{
    int *counter = changeCounter();
    const auto bump = [counter] { ++*counter; };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, bump);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, bump);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, bump);
    QObject::connect(model, &QAbstractItemModel::dataChanged, bump);
    QObject::connect(model, &QAbstractItemModel::modelReset, bump);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, bump);
}

// Animations still running in the tree: each keeps the animation timer ticking.
void runningAnimations(QObject *object, QStringList &found)
{
    if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()) {
        QObject *owner = object->parent();
        found.append(QString::fromLatin1(owner ? owner->metaObject()->className() : "?") + QLatin1Char('/')
                     + owner->objectName());
    }
    for (QObject *child : object->children())
        runningAnimations(child, found);
}

struct Watched
{
    QObject *feed = nullptr;
    QList<QAbstractItemModel *> models; // the workspace's own lists besides the pane's messages
};

// Leaves the workspace alone for `seconds` and prints what it cost meanwhile.
void measure(const char *what, QmlScene &scene, const Watched &watched, int seconds, const int &handshakes)
{
    // Let the first frames and the snackbar-free settling finish before counting.
    QTest::qWait(2000);
    *changeCounter() = 0;
    QList<QMetaObject::Connection> connections;
    watch(watched.feed->property("messages").value<QAbstractItemModel *>());
    for (QAbstractItemModel *model : watched.models)
        watch(model);
    int frames = 0;
    connections.append(QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] { ++frames; }));
    const int handshakesBefore = handshakes;
    const double cpuBefore = cpuSeconds();
    // An event loop of its own: QTest::qWait wakes every few milliseconds and would be counted.
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);

    QStringList animations;
    runningAnimations(scene.root(), animations);
    for (QQuickItem *item : scene.root()->childItems())
        runningAnimations(item, animations);
    std::printf("%s: idle for %d s with nothing new (about %d polls of %d messages)\n", what, seconds, seconds / 5,
                watched.feed->property("messages").value<QAbstractItemModel *>()->rowCount());
    std::printf("  running animations:        %lld %s\n", (long long)animations.size(), qPrintable(animations.join(u' ')));
    std::printf("  cpu time:                  %.3f s   (%.3f s per 30 s; goal < 0.25 s per 30 s)\n", cpu, cpu * 30 / seconds);
    std::printf("  tls handshakes meanwhile:  %d       (before, since the first request: %d; goal 0)\n", handshakes - handshakesBefore, handshakesBefore);
    std::printf("  frames meanwhile:          %d       (goal 0)\n", frames);
    std::printf("  model changes meanwhile:   %d       (goal 0)\n", *changeCounter());
}

// The home screen (desktop layout, Messaggi with no conversation open) left alone for `seconds`
// on a quiet account, with the unread watcher at `interval` (0: off): what it costs. Returns the
// CPU seconds per 30 s.
double measureHome(const char *what, std::chrono::milliseconds interval, int seconds, const int &handshakes)
{
    AppSettings::instance().watchInterval = interval;
    int watches = 0;
    const QMetaObject::Connection counting =
        QObject::connect(UnreadWatcher::instance(), &UnreadWatcher::watchEnded, [&watches] { ++watches; });
    QmlScene scene("HomeScreen {}", QSize(1280, 800));
    if (!scene.ready())
        return -1;
    // The first watch (the baseline, a page of each thread) and the column's load are done.
    if (interval.count() > 0 && !QTest::qWaitFor([&] { return watches > 0; }, 20000))
        return -1;
    QTest::qWait(2000);
    int frames = 0;
    const QMetaObject::Connection drawing =
        QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    watches = 0;
    const int handshakesBefore = handshakes;
    const double cpuBefore = cpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    QObject::disconnect(drawing);
    QObject::disconnect(counting);
    std::printf("%s: idle for %d s, watcher every %lld ms\n", what, seconds, (long long)interval.count());
    std::printf("  watches:                   %d       (of %d unread threads)\n", watches,
                UnreadWatcher::instance()->unreadThreads());
    std::printf("  cpu time:                  %.3f s   (%.3f s per 30 s)\n", cpu, cpu * 30 / seconds);
    std::printf("  tls handshakes meanwhile:  %d       (goal 0)\n", handshakes - handshakesBefore);
    std::printf("  frames meanwhile:          %d       (goal 0)\n", frames);
    return cpu * 30 / seconds;
}

// How long the service takes to answer dm/threads on one kept-alive connection, as a watcher's
// reads find it (round trips over loopback TLS, so an upper bound for the service itself).
void measureThreadsRoute(const QByteArray &token, int count)
{
    RawConnection connection;
    if (!connection.open())
        return;
    QList<double> ms;
    int threads = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!connection.send(httpRequest("GET", QStringLiteral("dm/threads"), {}, token)))
            return;
        const RawReply reply = connection.next();
        ms.append(timer.nsecsElapsed() / 1e6);
        if (reply.status != 200)
            return;
        threads = int(reply.json.value(QStringLiteral("threads")).toArray().size());
    }
    std::printf("dm/threads of %d threads, one kept-alive connection:\n", threads);
    printFigures("  answer (round trip)", ms);
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int seconds = countFromEnvironment("MURVO_BENCH_SECONDS", 60);

    BenchWorld world;
    if (!world.start())
        return 1;
    // Counted from the first request on: the first connection's handshake is the one expected.
    int handshakes = 0;
    QObject::connect(&sharedNetwork(), &QNetworkAccessManager::encrypted, [&] { ++handshakes; });
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    registerUser(QStringLiteral("bruno"));
    const SeededThread thread = seedThread(world.storeDir(), anna, 200);
    world.storeSession(anna);

    {
        QmlScene scene("DmDesktop {}", QSize(1280, 800));
        if (!scene.ready())
            return 1;
        QObject *state = childOfClass(scene.root(), "DmDesktopState");
        if (!QTest::qWaitFor([&] { return !state->property("loading").toBool()
                                          && state->property("threads").value<QAbstractItemModel *>()->rowCount() > 0; }, 20000))
            return 1;
        QMetaObject::invokeMethod(state, "select", Q_ARG(QVariant, QVariant::fromValue(thread.threadId)));
        Watched watched{loadedPaneFeed(scene.root()), {state->property("threads").value<QAbstractItemModel *>()}};
        if (!watched.feed)
            return 1;
        measure("direct-message workspace", scene, watched, seconds, handshakes);
    }

    // A server whose first channel holds a page of messages and gets no more.
    QCborMap named;
    named.insert(QStringLiteral("name"), QStringLiteral("Quieto"));
    const Settled created = sendAs(anna, QStringLiteral("servers"), named);
    const qint64 serverId = created.answer ? created.answer->value(QStringLiteral("server_id")).toInteger() : 0;
    const Settled detail = readAs(anna, QStringLiteral("servers/%1").arg(serverId));
    const QCborArray channels = detail.answer.value_or(QCborMap()).value(QStringLiteral("channels")).toArray();
    if (!serverId || channels.isEmpty())
        return 1;
    const qint64 channelId = channels.first().toMap().value(QStringLiteral("id")).toInteger();
    for (int n = 1; n <= 50; ++n) {
        QCborMap message;
        message.insert(QStringLiteral("body"), QStringLiteral("messaggio %1").arg(n));
        if (!sendAs(anna, QStringLiteral("channels/%1/messages").arg(channelId), message).answer)
            return 1;
    }
    {
        QmlScene scene("ServerDesktop {}", QSize(1280, 800));
        if (!scene.ready())
            return 1;
        QObject *state = childOfClass(scene.root(), "ServerDesktopState");
        Watched watched{loadedPaneFeed(scene.root()), {}};
        if (!watched.feed)
            return 1;
        for (const char *list : {"servers", "channels", "online", "offline", "pane"})
            watched.models.append(state->property(list).value<QAbstractItemModel *>());
        measure("server workspace", scene, watched, seconds, handshakes);
    }

    // The unread watcher: anna's quiet account with 50 threads (bruno's and 49 more, ten
    // messages each), nothing open, nobody writing.
    seedQuietThreads(world.storeDir(), 49, 10);
    measureThreadsRoute(anna, 200);
    const double off = measureHome("home screen, watcher off", std::chrono::milliseconds(0), seconds, handshakes);
    const double on = measureHome("home screen, watcher on", std::chrono::milliseconds(15000), seconds, handshakes);
    std::printf("the watcher's cost: %.3f s cpu per 30 s (goal < 0.05 s)\n", on - off);
    return 0;
}
