#include "app/startup_probe.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool requested(const char *name)
{
    return qEnvironmentVariableIntValue(name) == 1;
}

// Milliseconds since the program was launched. A launcher that stamps the moment right before
// it executes the program (MURVO_LAUNCHED_AT: seconds since the epoch with microseconds, as
// bash's $EPOCHREALTIME, whose decimal point follows the locale) gives the exact span.
// Otherwise it is counted from the kernel's start of this process (fork time, so the dynamic
// loader and static initialisers are included), which /proc only knows in clock ticks (10 ms
// here): the figure then reads up to one tick long.
double msSinceLaunch()
{
    if (QByteArray stamp = qgetenv("MURVO_LAUNCHED_AT"); !stamp.isEmpty()) {
        bool ok = false;
        const double launched = stamp.replace(',', '.').toDouble(&ok);
        timespec now{};
        if (ok && clock_gettime(CLOCK_REALTIME, &now) == 0)
            return (double(now.tv_sec) - launched + double(now.tv_nsec) / 1e9) * 1000.0;
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: fields are counted after the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int startTimeField = 22 - 3; // field 22 of stat(5), counted from field 3
    if (fields.size() <= startTimeField)
        return -1;
    const double startSeconds = fields[startTimeField].toDouble() / double(sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

QByteArray peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "-1";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    }
    return "-1";
}

// Lives as long as the window. afterSynchronizing and frameSwapped come from the render
// thread with the threaded render loop; the GUI thread is blocked while the scene is
// synchronised, so that is where the window's content is looked at, and the swap that follows
// is the first one showing it.
class FrameProbe
{
public:
    FrameProbe(QQuickWindow *window, std::function<bool()> contentShown)
        : m_contentShown(std::move(contentShown))
    {
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] {
            if (!m_contentSynced.load() && m_contentShown())
                m_contentSynced.store(true);
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (m_contentSynced.load() && !m_reported.exchange(true))
                report();
        }, Qt::DirectConnection);
        QObject::connect(window, &QObject::destroyed, [this] { delete this; });
    }

private:
    static void report()
    {
        const double ms = msSinceLaunch();
        // CPU time of all threads so far: unlike the wall time, barely moved by other load on
        // the machine.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::fprintf(stderr, "first-frame-ms %.1f\ncpu-ms %.1f\npeak-rss-kb %s\n", ms, cpuMs,
                     peakRssKb().constData());
        std::fflush(stderr);
        // Straight out, from whichever thread this is: nothing after the first frame is measured.
        if (requested("MURVO_EXIT_AFTER_FIRST_FRAME"))
            std::_Exit(0);
    }

    std::function<bool()> m_contentShown;
    std::atomic<bool> m_contentSynced{false};
    std::atomic<bool> m_reported{false};
};

} // namespace

void reportFirstFrame(QQuickWindow *window)
{
    if (!window || !requested("MURVO_REPORT_FIRST_FRAME"))
        return;
    new FrameProbe(window, [] { return true; });
}

void reportLoginScreenFrame(const QQmlApplicationEngine &engine)
{
    if (!requested("MURVO_REPORT_FIRST_FRAME") || engine.rootObjects().isEmpty())
        return;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QQuickItem *stack = window ? window->findChild<QQuickItem *>(QStringLiteral("navigationStack")) : nullptr;
    if (!stack)
        return;
    new FrameProbe(window, [stack = QPointer<QQuickItem>(stack)] {
        const auto *current = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        // QML types are named after their file: "LoginScreen_QMLTYPE_12".
        return current && QByteArray(current->metaObject()->className()).startsWith("LoginScreen_");
    });
}
