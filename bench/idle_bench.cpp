// The desktop workspaces left open where nothing new arrives: the direct-message workspace on a
// quiet thread, then the server workspace on a quiet channel. What their polls cost over a
// minute each: the CPU time (also per 30 s), the TLS handshakes after the first connection, and
// the frames and model changes that polls finding nothing caused (all three should be nothing
// at all). Prints figures; never passes or fails.

#include <QAbstractItemModel>
#include <QCborArray>
#include <QCborMap>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_harness.h"
#include "bench_support.h"
#include "local_service.h"
#include "client/network_access.h"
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

// The workspace's pane once its first load is done, or nothing.
QObject *loadedFeed(QmlScene &scene)
{
    QQuickItem *pane = nullptr;
    (void)QTest::qWaitFor([&] { return (pane = scene.findVisible(QStringLiteral("chatPane"))); }, 20000);
    QObject *feed = pane ? pane->property("feed").value<QObject *>() : nullptr;
    if (!feed || !QTest::qWaitFor([&] { return !feed->property("loading").toBool(); }, 20000))
        return nullptr;
    return feed;
}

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

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int seconds = countFromEnvironment("MURVO_BENCH_SECONDS", 60);

    TemporarySessionHome home;
    LocalService service;
    if (!service.start())
        return 1;
    useLocalService(service);
    // Counted from the first request on: the first connection's handshake is the one expected.
    int handshakes = 0;
    QObject::connect(&sharedNetwork(), &QNetworkAccessManager::encrypted, [&] { ++handshakes; });
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    registerUser(QStringLiteral("bruno"));
    const SeededThread thread = seedThread(service.dataDir() + QStringLiteral("/service"), anna, 200);
    home.writeSession("{\"token\":\"" + anna + "\"}");

    {
        QmlScene scene("DmDesktop {}", QSize(1280, 800));
        if (!scene.ready())
            return 1;
        QObject *state = childOfClass(scene.root(), "DmDesktopState");
        if (!QTest::qWaitFor([&] { return !state->property("loading").toBool()
                                          && state->property("threads").value<QAbstractItemModel *>()->rowCount() > 0; }, 20000))
            return 1;
        QMetaObject::invokeMethod(state, "select", Q_ARG(QVariant, QVariant::fromValue(thread.threadId)));
        Watched watched{loadedFeed(scene), {state->property("threads").value<QAbstractItemModel *>()}};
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
        Watched watched{loadedFeed(scene), {}};
        if (!watched.feed)
            return 1;
        for (const char *list : {"servers", "channels", "online", "offline", "pane"})
            watched.models.append(state->property(list).value<QAbstractItemModel *>());
        measure("server workspace", scene, watched, seconds, handshakes);
    }
    return 0;
}
