// The desktop direct-message workspace left open on a thread where nothing new arrives: what
// its polls cost over a minute. Prints the CPU time, the TLS handshakes after the first
// connection, and the frames and model changes that polls finding nothing caused (all three
// should be nothing at all). Prints figures; never passes or fails.

#include <QAbstractItemModel>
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("MURVO_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("MURVO_BENCH_SECONDS") : 60;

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


    QmlScene scene("DmDesktop {}", QSize(1280, 800));
    if (!scene.ready())
        return 1;
    QObject *state = nullptr;
    for (QObject *child : scene.root()->children()) {
        if (QString::fromLatin1(child->metaObject()->className()) == QStringLiteral("DmDesktopState"))
            state = child;
    }
    if (!QTest::qWaitFor([&] { return !state->property("loading").toBool()
                                      && state->property("threads").value<QAbstractItemModel *>()->rowCount() > 0; }, 20000))
        return 1;
    QMetaObject::invokeMethod(state, "select", Q_ARG(QVariant, QVariant::fromValue(thread.threadId)));
    QQuickItem *pane = nullptr;
    (void)QTest::qWaitFor([&] { return (pane = scene.findVisible(QStringLiteral("chatPane"))); }, 5000); // no pane: the check below ends the run
    QObject *feed = pane ? pane->property("feed").value<QObject *>() : nullptr;
    if (!feed || !QTest::qWaitFor([&] { return !feed->property("loading").toBool(); }, 20000))
        return 1;
    // Let the first frames and the snackbar-free settling finish before counting.
    QTest::qWait(2000);

    watch(feed->property("messages").value<QAbstractItemModel *>());
    watch(state->property("threads").value<QAbstractItemModel *>());
    int frames = 0;
    QObject::connect(&scene.window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    const int handshakesBefore = handshakes;
    const double cpuBefore = cpuSeconds();
    // An event loop of its own: QTest::qWait wakes every few milliseconds and would be counted.
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = cpuSeconds() - cpuBefore;

    QStringList animations;
    runningAnimations(scene.root(), animations);
    for (QQuickItem *item : scene.root()->childItems())
        runningAnimations(item, animations);
    std::printf("running animations:          %lld %s\n", (long long)animations.size(), qPrintable(animations.join(u' ')));
    std::printf("idle for %d s on a thread with nothing new (about %d polls)\n", seconds, seconds / 5);
    std::printf("cpu time:                    %.3f s   (goal < 0.5 s per 60 s)\n", cpu);
    std::printf("tls handshakes meanwhile:    %d       (before, since the first request: %d; goal 0)\n", handshakes - handshakesBefore, handshakesBefore);
    std::printf("frames meanwhile:            %d       (goal 0)\n", frames);
    std::printf("model changes meanwhile:     %d       (goal 0)\n", *changeCounter());
    return 0;
}
