#pragma once

// What the view benchmarks share: a local service with users and a thread seeded straight
// into its database, a signed-in session, and figures printed as "name value" lines.

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/resource.h>

#include "app_harness.h"
#include "local_service.h"

class QObject;
class QQuickItem;
class QQuickWindow;

// What every view benchmark runs against: a session home of its own and a local service on
// loopback (with extra arguments, if any) that the client is pointed at once started.
class BenchWorld
{
public:
    explicit BenchWorld(const QStringList &serviceArguments = {}) : m_service(serviceArguments) {}

    // Starts the service and points the client at it; false when it did not start.
    bool start();
    // The folder of the service's store, for seeding it directly.
    QString storeDir() const { return m_service.dataDir() + QStringLiteral("/service"); }
    // Stores this token as the signed-in session, as a sign-in would.
    void storeSession(const QByteArray &token) { m_home.writeSession("{\"token\":\"" + token + "\"}"); }
    TemporarySessionHome &home() { return m_home; }

private:
    TemporarySessionHome m_home;
    LocalService m_service;
};

// The chat pane a workspace shows, once shown, and its feed once its first load is done; or
// nothing.
QObject *loadedPaneFeed(QQuickItem *root);

// The view benchmarks draw offscreen with the software scene graph unless told otherwise; call
// before the application object is made.
void useOffscreenSoftwareScene();

// A positive whole number from the environment, or fallback.
int countFromEnvironment(const char *name, int fallback);

// The first direct child of root whose class is className (a view's state object), or nothing.
QObject *childOfClass(QObject *root, const char *className);

// Waits for the next frame the window shows; false when none came within a second.
bool nextFrame(QQuickWindow &window);

// Runs the event loop until `done` holds, looked at each time the loop has handled what was
// pending; false when `limitMs` passes first. For waits inside a timed span: QTest::qWaitFor
// sleeps 10 ms between its passes over the events, and the span would be charged for the sleep.
bool runUntil(const std::function<bool()> &done, int limitMs);

// Scrolls a list view 240 px a frame (two wheel notches) up to its start or down to its end;
// each figure is the time from moving the list to the frame that shows it (a frame that never
// comes counts its full wait of a second).
QList<double> scrollToEdge(QQuickWindow &window, QQuickItem *list, bool up);

struct SeededThread
{
    QByteArray token; // anna's
    qint64 threadId = 0;
};

// anna and bruno, their one-to-one thread and `messages` messages in it, written in one
// transaction through the service's own store (posting them one by one would take minutes).
SeededThread seedThread(const QString &dataDir, const QByteArray &annaToken, int messages);

// `threads` one-to-one threads of anna's with as many new users (amico0001 …), each holding
// `messages` messages, written straight into the database as seedServer does.
void seedQuietThreads(const QString &dataDir, int threads, int messages);

struct SeededServer
{
    qint64 serverId = 0;
    int members = 0; // besides anna, its owner
    int online = 0;
    int channels = 0;
};

// A server of anna's with `members` other members (every third of them online), `categories`
// categories and `channels` channels spread over them, through the service's own store and
// database (the members are written straight into it: registering them would hash a password
// each).
SeededServer seedServer(const QString &dataDir, int members, int categories, int channels);

inline double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min<qsizetype>(values.size() - 1, qsizetype(std::ceil(p * values.size())) - 1);
    return values.at(std::max<qsizetype>(0, at));
}

inline void printFigures(const char *name, const QList<double> &ms)
{
    std::printf("%-28s n=%-5lld p50=%.2f ms  p95=%.2f ms  max=%.2f ms\n", name, (long long)ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), ms.isEmpty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

inline long residentKb(const char *field = "VmRSS:")
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::atol(line + length);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
