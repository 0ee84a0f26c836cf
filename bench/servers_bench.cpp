// A big server on the desktop workspace and on the phone's "Membri" page: 2,000 members (a
// third online) and 300 channels in 30 categories. How long a tap on its chip takes until both
// columns are drawn, and how much of that is the client's own (after the service's answers are
// in); the frame times while scrolling the channel and member columns and the phone's member
// list; the resident memory with it shown. Prints figures; never passes or fails.

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_harness.h"
#include "bench_support.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// Down to the end of a list and back up to its start.
QList<double> scrollThrough(QQuickWindow &window, QQuickItem *list)
{
    QList<double> ms = scrollToEdge(window, list, false); // first down: the operands of + are unsequenced
    ms += scrollToEdge(window, list, true);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int members = countFromEnvironment("MURVO_BENCH_MEMBERS", 2000);
    const int taps = 7;

    BenchWorld world;
    if (!world.start())
        return 1;
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    QElapsedTimer seeding;
    seeding.start();
    const SeededServer server = seedServer(world.storeDir(), members, 30, 300);
    std::printf("seeded %d members (%d online) and %d channels in %lld ms\n", server.members, server.online,
                server.channels, (long long)seeding.elapsed());
    world.storeSession(anna);

    const long rssBefore = residentKb();
    {
        QmlScene scene("ServerDesktop {}", QSize(1280, 800));
        if (!scene.ready())
            return 1;
        QQuickWindow &window = scene.window();
        QObject *state = childOfClass(scene.root(), "ServerDesktopState");
        auto *channels = state->property("channels").value<QAbstractItemModel *>();
        auto *memberRows = state->property("memberRows").value<QAbstractItemModel *>();
        const auto complete = [&] {
            return state->property("hasDetail").toBool() && channels->rowCount() > 0
                   && memberRows->rowCount() == 2 + server.members + 1;
        };
        if (!QTest::qWaitFor(complete, 60000)) {
            std::printf("the server never showed whole\n");
            return 1;
        }
        QTest::qWait(300);

        // A tap on the chip shows the server again from its load: the columns empty, then fill
        // when both answers are in. The service's share ends when the channel column takes its
        // rows; the client's is the tap itself up to the requests, and from the answers to the
        // frame that shows them.
        QElapsedTimer clock;
        qint64 answersAt = -1;
        QObject::connect(channels, &QAbstractItemModel::modelAboutToBeReset, [&] {
            if (clock.isValid() && state->property("hasDetail").toBool() == false)
                answersAt = clock.nsecsElapsed();
        });
        QObject::connect(channels, &QAbstractItemModel::rowsAboutToBeInserted, [&] {
            if (clock.isValid() && answersAt < 0)
                answersAt = clock.nsecsElapsed();
        });
        QList<double> totalMs, clientMs;
        QQuickItem *chip = scene.findVisible(QStringLiteral("serverChip"));
        for (int tap = 0; tap < taps && chip; ++tap) {
            answersAt = -1;
            clock.start();
            scene.click(chip);
            if (!runUntil([&] { return !state->property("hasDetail").toBool(); }, 5000) || !runUntil(complete, 60000)) {
                std::printf("tap %d: the server did not show again\n", tap + 1);
                break;
            }
            (void)nextFrame(window);
            const double total = clock.nsecsElapsed() / 1e6;
            totalMs.append(total);
            if (answersAt >= 0)
                clientMs.append(total - answersAt / 1e6);
            QTest::qWait(200);
        }
        printFigures("chip tap: until drawn", totalMs);
        printFigures("chip tap: after the answers", clientMs);

        std::printf("rss with the server shown: %ld kB (before: %ld kB, peak %ld kB)\n", residentKb(), rssBefore,
                    residentKb("VmHWM:"));
        printFigures("scroll: channel column", scrollThrough(window, scene.findVisible(QStringLiteral("channelList"))));
        printFigures("scroll: member column", scrollThrough(window, scene.findVisible(QStringLiteral("memberList"))));
    }

    {
        // The page as the phone's server screen shows it, over the server's state.
        QmlScene scene(QStringLiteral("Item { property QtObject serverState: state\n"
                                      "ServerScreenState { id: state; serverId: Number(%1) }\n"
                                      "MembersPage { anchors.fill: parent; rows: state.members; refreshing: false } }")
                           .arg(server.serverId)
                           .toUtf8(),
                       QSize(420, 800));
        if (!scene.ready())
            return 1;
        QQuickItem *list = scene.findVisible(QStringLiteral("memberList"));
        QObject *state = scene.root()->property("serverState").value<QObject *>();
        auto *model = state ? state->property("members").value<QAbstractItemModel *>() : nullptr;
        if (!list || !model || !QTest::qWaitFor([&] { return model->rowCount() == server.members + 1; }, 60000)) {
            std::printf("the phone member page never filled\n");
            return 1;
        }
        QTest::qWait(300);
        printFigures("scroll: phone member page", scrollThrough(scene.window(), list));
        std::printf("rss with the phone page: %ld kB (peak %ld kB)\n", residentKb(), residentKb("VmHWM:"));
    }
    std::printf("goals: chip tap < 150 ms of client time, p95 frame < 16 ms, rss < 120 MB\n");
    return 0;
}
