// A day in a minute: the app left open on a busy conversation. The local service posts a line
// every 200 ms (MURVO_BENCH_POST_MS) into a channel and a direct-message thread; the desktop
// server workspace shows the channel for MURVO_BENCH_SECONDS (600), then the phone chat shows
// the thread as long. Every 30 s it prints the rows in the view, the resident memory, the live
// QObjects, the open file descriptors and sockets and the CPU time of those 30 s; at the end of
// each layout, what grew after its first minute. MURVO_BENCH_CAP sets the most messages a view
// keeps (5,000 by default), so that a short run can reach it. Prints figures; never passes or
// fails. Loopback only: the service it starts listens on 127.0.0.1.

#include <QAbstractItemModel>
#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <private/qhooks_p.h>

#include <atomic>
#include <cstdio>

#include <unistd.h>

#include "app_harness.h"
#include "bench_support.h"
#include "foundation/app_settings.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// Every QObject made and destroyed in the process, whatever thread or owner: Qt calls these
// hooks from QObject's constructor and destructor.
std::atomic<qint64> liveObjects{0};

void countObjects()
{
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(+[](QObject *) { ++liveObjects; });
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(+[](QObject *) { --liveObjects; });
}

struct Descriptors
{
    int open = 0;
    int sockets = 0;
};

Descriptors openDescriptors()
{
    Descriptors found;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        ++found.open;
        // A socket's link names no file but "socket:[inode]".
        char target[64] = {};
        const QByteArray path = "/proc/self/fd/" + entry.toLatin1();
        if (readlink(path.constData(), target, sizeof target - 1) > 0 && qstrncmp(target, "socket:", 7) == 0)
            ++found.sockets;
    }
    return found;
}

struct Sample
{
    int second = 0;
    int rows = 0;
    long rssKb = 0;
    qint64 objects = 0;
    Descriptors fds;
    double cpu = 0; // seconds since the previous sample
};

Sample sample(int second, const QAbstractItemModel *messages, double cpu)
{
    return {second, messages->rowCount(), residentKb(), liveObjects.load(), openDescriptors(), cpu};
}

void printSample(const Sample &s)
{
    std::printf("  %4d s  rows %5d  rss %7ld kB  qobjects %6lld  fds %3d  sockets %2d  cpu %.2f s\n", s.second, s.rows,
                s.rssKb, (long long)s.objects, s.fds.open, s.fds.sockets, s.cpu);
    std::fflush(stdout);
}

// Leaves the view alone for `seconds`, sampling every 30 s, and prints what grew after the
// first minute.
void soak(const char *what, QObject *feed, int seconds)
{
    const auto *messages = feed->property("messages").value<QAbstractItemModel *>();
    std::printf("%s: %d s\n", what, seconds);
    QList<Sample> samples{sample(0, messages, 0)};
    printSample(samples.last());
    double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    for (int second = 30; second <= seconds; second += 30) {
        // An event loop of its own: QTest::qWait wakes every few milliseconds and would be counted.
        QEventLoop idle;
        QTimer::singleShot(std::max<qint64>(0, second * 1000 - clock.elapsed()), &idle, &QEventLoop::quit);
        idle.exec();
        const double cpu = cpuSeconds();
        samples.append(sample(second, messages, cpu - cpuBefore));
        cpuBefore = cpu;
        printSample(samples.last());
    }
    const Sample &first = samples.size() > 2 ? samples.at(2) : samples.first(); // at 60 s
    const Sample &last = samples.last();
    QList<double> cpu;
    for (qsizetype i = 1; i < samples.size(); ++i)
        cpu.append(samples.at(i).cpu);
    std::printf("  after the first minute (%d s to %d s): rss %+ld kB (goal < 5 MB), qobjects %+lld, fds %+d, sockets %+d\n",
                first.second, last.second, last.rssKb - first.rssKb, (long long)(last.objects - first.objects),
                last.fds.open - first.fds.open, last.fds.sockets - first.fds.sockets);
    std::printf("  cpu per 30 s: median %.2f s, max %.2f s; rows %d at the end (most kept: %d)\n", percentile(cpu, 0.5),
                cpu.isEmpty() ? 0.0 : *std::max_element(cpu.begin(), cpu.end()), last.rows,
                AppSettings::instance().viewMessageCap);
}


} // namespace

int main(int argc, char **argv)
{
    countObjects();
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int seconds = countFromEnvironment("MURVO_BENCH_SECONDS", 600);
    const int postMs = countFromEnvironment("MURVO_BENCH_POST_MS", 200);
    AppSettings::instance().viewMessageCap = countFromEnvironment("MURVO_BENCH_CAP", AppSettings::instance().viewMessageCap);

    // A fresh database: the thread seeded below and the first channel of anna's server are the
    // first of their kind, id 1 each.
    BenchWorld world({QStringLiteral("--post-every-ms"), QString::number(postMs), QStringLiteral("--post-as"),
                          QStringLiteral("bruno"), QStringLiteral("--post-channel"), QStringLiteral("1"),
                          QStringLiteral("--post-thread"), QStringLiteral("1")});
    if (!world.start())
        return 1;
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    const QByteArray bruno = registerUser(QStringLiteral("bruno"));
    const SeededThread thread = seedThread(world.storeDir(), anna, 200);
    const Settled created = sendAs(anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Affollato")));
    const qint64 serverId = created.answer ? created.answer->value(QStringLiteral("server_id")).toInteger() : 0;
    const Settled invite = actAs(anna, QStringLiteral("servers/%1/invites").arg(serverId));
    const QString code = invite.answer ? invite.answer->value(QStringLiteral("code")).toString() : QString();
    const bool joined = sendAs(bruno, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), code)).answer.has_value();
    const QCborArray channels = arrayOf(readAs(anna, QStringLiteral("servers/%1").arg(serverId)), QStringLiteral("channels"));
    if (thread.threadId != 1 || !joined || channels.at(0).toMap().value(QStringLiteral("id")).toInteger() != 1) {
        std::printf("the thread and the channel are not the first of their kind\n");
        return 1;
    }
    world.storeSession(anna);
    std::printf("a line every %d ms into the channel and the thread; views keep at most %d messages\n", postMs,
                AppSettings::instance().viewMessageCap);

    {
        QmlScene scene("ServerDesktop {}", QSize(1280, 800));
        if (!scene.ready())
            return 1;
        QObject *feed = loadedPaneFeed(scene.root());
        if (!feed)
            return 1;
        QTest::qWait(2000);
        soak("desktop, server workspace on the channel (1280x800)", feed, seconds);
    }
    {
        QmlScene scene("ChatScreen { threadId: 1; title: \"@bruno\" }", QSize(420, 800));
        if (!scene.ready())
            return 1;
        QObject *feed = childOfClass(scene.root(), "MessageFeed");
        if (!feed || !QTest::qWaitFor([&] { return !feed->property("loading").toBool(); }, 20000))
            return 1;
        QTest::qWait(2000);
        soak("phone chat on the thread (420x800)", feed, seconds);
    }
    return 0;
}
