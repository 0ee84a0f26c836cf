// Service load benchmark: how many channel polls per second murvo-service answers, and how
// fast, while many clients poll one channel over kept-alive HTTPS connections and a few of
// them post. Prints figures only; it passes or fails nothing.
//
//   cmake --build BUILD --target murvo-bench-service-load     (builds murvo-service too)
//   BUILD/bench/service_load/murvo-bench-service-load [--rate 1000] [--clients 48]
//       [--posters 4] [--post-interval-ms 100] [--seconds 15] [--service PATH] [--data DIR]
//
// It starts the service on a free loopback port with a fresh data folder on disk (a temporary
// one unless --data is given), registers a user per client, makes a server with a channel of
// 200 messages, and gives every client one connection of its own. Pollers ask for
// channels/{id}/messages?limit=50, posters post every --post-interval-ms. Two runs follow,
// each after a 2-second warm-up that is not counted:
//   saturated  every poller asks again as soon as it is answered: the service's ceiling (its
//              latencies are mostly queueing behind the other pollers);
//   paced      the pollers share --rate polls per second on a fixed schedule; a latency counts
//              from the planned moment, so a slow answer is charged for the wait it caused.
//   watched    the paced run again, with the unread watchers of --watchers clients (500) mixed
//              in: each reads dm/threads every --watch-period-ms (15 s) and then the newest
//              page of every thread whose preview changed since its last read, while a DM
//              poster writes --dm-posts per second into the accounts' threads (the warm-up
//              lasts a whole period, so that each watcher has read once). The watchers'
//              reads go over --watcher-connections kept-alive connections (100), each taking
//              its clients' turns in order: the service's limit of open connections would not
//              hold one per watcher beside the pollers, and what a read costs it is the same.
// Figures: requests per second, p50/p99/max latency of polls and posts (and of the watchers'
// two kinds of read), answers that were not 200/201, the service's CPU use (and its storage
// thread's), the clients' own, how long the threads of each (summed) were ready to run while
// no core was free, the machine and its load average (the clients share the machine with the
// service, and so does anything else running: a run whose threads waited long for a core
// measured the machine more than the service).
// A login storm follows (--storm-logins N, 0 skips it; --storm-rounds R): N clients sign in at
// the same moment, each on a connection of its own, while one more client asks auth/me back
// to back; printed are the p50/p99/max of auth/me sent while any login was unanswered, beside
// the same figures on a quiet service, and how long the storm took to be answered. Password
// hashing is slow on purpose, so this shows whether a sign-in holds up everyone else.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

struct Target
{
    quint16 port = 0;
    QSslConfiguration tls;
};

// One HTTP/1.1 request at a time over one kept-alive TLS connection. Answers are read by their
// Content-Length, which the service always sends.
class Connection : public QObject
{
public:
    using Done = std::function<void(int status, const QByteArray &body)>;

    explicit Connection(const Target &target) : m_target(target)
    {
        m_socket.setSslConfiguration(target.tls);
        m_socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
        QObject::connect(&m_socket, &QSslSocket::encrypted, this, [this] { flush(); });
        QObject::connect(&m_socket, &QSslSocket::readyRead, this, [this] { read(); });
        QObject::connect(&m_socket, &QSslSocket::sslErrors, this, [](const QList<QSslError> &errors) {
            std::fprintf(stderr, "TLS error: %s\n", qPrintable(errors.value(0).errorString()));
        });
        QObject::connect(&m_socket, &QSslSocket::disconnected, this, [this] {
            // The service closed on us; a pending request fails and the next one reconnects.
            if (m_done) {
                Done done = std::move(m_done);
                m_done = nullptr;
                done(0, {});
            }
        });
    }

    ~Connection() override
    {
        // The socket may report its closing while it is torn down; nobody is listening then.
        QObject::disconnect(&m_socket, nullptr, this, nullptr);
    }

    void send(const QByteArray &method, const QByteArray &route, const QByteArray &token,
              const QByteArray &body, Done done)
    {
        m_done = std::move(done);
        m_buffer.clear();
        m_request = method + " /api/v1/" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            m_request += "Authorization: Bearer " + token + "\r\n";
        if (!body.isEmpty())
            m_request += "Content-Type: application/json\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n";
        m_request += "\r\n" + body;
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_target.port);
        else
            flush();
    }

private:
    void flush()
    {
        if (m_socket.isEncrypted() && !m_request.isEmpty()) {
            m_socket.write(m_request);
            m_request.clear();
        }
    }

    void read()
    {
        m_buffer += m_socket.readAll();
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0 || !m_done)
            return;
        const QByteArray head = m_buffer.left(headerEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (m_buffer.size() < headerEnd + 4 + length)
            return;
        const int status = m_buffer.mid(9, 3).toInt();
        const QByteArray body = m_buffer.mid(headerEnd + 4, length);
        m_buffer.remove(0, headerEnd + 4 + length);
        Done done = std::move(m_done);
        m_done = nullptr;
        done(status, body);
    }

    Target m_target;
    QSslSocket m_socket;
    QByteArray m_request;
    QByteArray m_buffer;
    Done m_done;
};

// Runs one request to completion; for the set-up only.
std::pair<int, QJsonObject> call(Connection &connection, const QByteArray &method, const QByteArray &route,
                                 const QByteArray &token = {}, const QJsonObject &body = {})
{
    int status = -1;
    QByteArray answer;
    const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    connection.send(method, route, token, bytes, [&](int s, const QByteArray &b) {
        status = s;
        answer = b;
    });
    QElapsedTimer waited;
    waited.start();
    while (status < 0 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return {status, QJsonDocument::fromJson(answer).object()};
}

struct Figures
{
    QList<double> pollMs;
    QList<double> postMs;
    qint64 failures = 0;
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = qsizetype(std::ceil(p * values.size())) - 1;
    return values.at(std::clamp<qsizetype>(at, 0, values.size() - 1));
}

// A client that keeps asking until the run ends. A poller with no period asks back to back
// (the service's ceiling); with a period it asks on a fixed schedule, and its latency counts
// from the planned moment, so an answer that held up the next request is charged for it.
// A poster sends, waits its pause, and sends again.
class Client
{
public:
    Client(const Target &target, QByteArray token, QByteArray pollRoute, QByteArray postRoute,
           double periodMs, Figures &figures, const bool &running)
        : m_connection(target), m_token(std::move(token)), m_pollRoute(std::move(pollRoute)),
          m_postRoute(std::move(postRoute)), m_periodMs(periodMs), m_figures(figures), m_running(running)
    {
        m_clock.start();
    }

    // Starts after `offsetMs`, so that paced clients do not all ask at the same moment.
    void start(double offsetMs)
    {
        m_planned = m_clock.nsecsElapsed() / 1e6 + offsetMs;
        QTimer::singleShot(int(offsetMs), Qt::PreciseTimer, &m_connection, [this] { ask(); });
    }

private:
    void ask()
    {
        if (!m_running)
            return;
        const bool posting = !m_postRoute.isEmpty();
        const double sentAt = m_clock.nsecsElapsed() / 1e6;
        const double from = m_periodMs > 0 ? std::min(m_planned, sentAt) : sentAt;
        const QByteArray body = posting ? QByteArray(R"({"body":"carico )") + QByteArray::number(++m_sent) + "\"}" : QByteArray();
        m_connection.send(posting ? "POST" : "GET", posting ? m_postRoute : m_pollRoute, m_token, body,
                          [this, posting, from](int status, const QByteArray &) {
                              const double now = m_clock.nsecsElapsed() / 1e6;
                              if (!m_running)
                                  return;
                              (posting ? m_figures.postMs : m_figures.pollMs).append(now - from);
                              if (status != (posting ? 201 : 200))
                                  ++m_figures.failures;
                              if (m_periodMs <= 0) {
                                  ask();
                                  return;
                              }
                              m_planned += m_periodMs;
                              QTimer::singleShot(int(std::max(0.0, m_planned - now)), Qt::PreciseTimer, &m_connection,
                                                 [this] { ask(); });
                          });
    }

    Connection m_connection;
    QByteArray m_token;
    QByteArray m_pollRoute;
    QByteArray m_postRoute; // empty for a poller
    double m_periodMs;      // 0: back to back
    Figures &m_figures;
    const bool &m_running;
    QElapsedTimer m_clock;
    double m_planned = 0;
    qint64 m_sent = 0;
};

// The unread watchers of many clients over one connection: every period each of its clients
// in turn reads dm/threads (its turn planned at an even share of the period) and then, one by
// one, the newest page of each thread whose preview changed since that client's last read. The
// first read of each client only learns the previews, as a watcher just started does. Latency
// counts from the planned moment.
class WatcherLine
{
public:
    struct Figures
    {
        QList<double> threadsMs;
        QList<double> pageMs;
        qint64 failures = 0;
    };

    WatcherLine(const Target &target, QList<QByteArray> tokens, double periodMs, Figures &figures, const bool &running)
        : m_connection(target), m_periodMs(periodMs), m_figures(figures), m_running(running)
    {
        for (QByteArray &token : tokens)
            m_clients.push_back({std::move(token), {}, false});
        m_clock.start();
    }

    void start(double offsetMs)
    {
        m_planned = m_clock.nsecsElapsed() / 1e6 + offsetMs;
        QTimer::singleShot(int(offsetMs), Qt::PreciseTimer, &m_connection, [this] { readThreads(); });
    }

private:
    struct WatchedClient
    {
        QByteArray token;
        QHash<qint64, QString> previews;
        bool primed = false;
    };

    void readThreads()
    {
        if (!m_running)
            return;
        WatchedClient &client = m_clients.at(m_turn);
        const double from = std::min(m_planned, m_clock.nsecsElapsed() / 1e6);
        m_connection.send("GET", "dm/threads", client.token, {}, [this, &client, from](int status, const QByteArray &body) {
            if (!m_running)
                return;
            m_figures.threadsMs.append(m_clock.nsecsElapsed() / 1e6 - from);
            if (status != 200)
                ++m_figures.failures;
            QList<qint64> changed;
            const QJsonArray threads = QJsonDocument::fromJson(body).object().value(QStringLiteral("threads")).toArray();
            for (const QJsonValue &value : threads) {
                const QJsonObject thread = value.toObject();
                const qint64 id = thread.value(QStringLiteral("id")).toInteger();
                const QString preview = thread.value(QStringLiteral("preview")).toString();
                const auto known = client.previews.constFind(id);
                if (client.primed && (known == client.previews.cend() || *known != preview))
                    changed.append(id);
                client.previews.insert(id, preview);
            }
            client.primed = true;
            readPages(client, changed);
        });
    }

    void readPages(WatchedClient &client, QList<qint64> changed)
    {
        if (!m_running)
            return;
        if (changed.isEmpty()) {
            next();
            return;
        }
        const qint64 thread = changed.takeFirst();
        const double sentAt = m_clock.nsecsElapsed() / 1e6;
        m_connection.send("GET", "dm/threads/" + QByteArray::number(thread) + "/messages?limit=50", client.token, {},
                          [this, &client, changed, sentAt](int status, const QByteArray &) {
                              if (!m_running)
                                  return;
                              m_figures.pageMs.append(m_clock.nsecsElapsed() / 1e6 - sentAt);
                              if (status != 200)
                                  ++m_figures.failures;
                              readPages(client, changed);
                          });
    }

    void next()
    {
        m_turn = (m_turn + 1) % m_clients.size();
        m_planned += m_periodMs / double(m_clients.size());
        const double now = m_clock.nsecsElapsed() / 1e6;
        QTimer::singleShot(int(std::max(0.0, m_planned - now)), Qt::PreciseTimer, &m_connection, [this] { readThreads(); });
    }

    Connection m_connection;
    std::vector<WatchedClient> m_clients;
    double m_periodMs;
    Figures &m_figures;
    const bool &m_running;
    QElapsedTimer m_clock;
    double m_planned = 0;
    size_t m_turn = 0;
};

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()) : QStringLiteral("?\n");
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString firstLineWith(const QString &path, const QString &prefix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix.toLatin1()))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return {};
}

// What a process's threads ran and waited, in seconds, from the kernel's schedstat: CPU time,
// the part of it on the main thread (the service's storage thread), and the time they were
// ready to run while no core was free. Counted per thread, so that a thread that ends (an idle
// password worker) takes only its own time along.
class CpuUse
{
public:
    explicit CpuUse(qint64 pid) : m_pid(pid) { m_start = sample(); }

    struct Since
    {
        double ran = 0;
        double mainThread = 0;
        double waited = 0;
    };

    Since sinceStart() const
    {
        Since since;
        const QHash<qint64, std::pair<double, double>> now = sample();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const std::pair<double, double> start = m_start.value(it.key());
            since.ran += it->first - start.first;
            since.waited += it->second - start.second;
            if (it.key() == m_pid)
                since.mainThread = it->first - start.first;
        }
        return since;
    }

private:
    // Thread id -> (ran, waited).
    QHash<qint64, std::pair<double, double>> sample() const
    {
        QHash<qint64, std::pair<double, double>> threads;
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(m_pid);
        for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks + thread + QStringLiteral("/schedstat"));
            if (!schedstat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = schedstat.readAll().trimmed().split(' ');
            threads.insert(thread.toLongLong(), {fields.value(0).toDouble() / 1e9, fields.value(1).toDouble() / 1e9});
        }
        return threads;
    }

    qint64 m_pid;
    QHash<qint64, std::pair<double, double>> m_start;
};

// auth/me back to back on one connection while `pending` says so; latencies of the requests
// sent while it was true. With no storm, `pending` counts down a fixed number of requests.
class MeAsker
{
public:
    MeAsker(const Target &target, QByteArray token) : m_connection(target), m_token(std::move(token)) { m_clock.start(); }

    void askWhile(std::function<bool()> pending, QList<double> &into)
    {
        if (!pending())
            return;
        const double sentAt = m_clock.nsecsElapsed() / 1e6;
        m_connection.send("GET", "auth/me", m_token, {}, [this, sentAt, pending, &into](int status, const QByteArray &) {
            into.append(m_clock.nsecsElapsed() / 1e6 - sentAt);
            if (status != 200)
                ++m_failures;
            askWhile(pending, into);
        });
    }

    Connection &connection() { return m_connection; }
    qint64 failures() const { return m_failures; }

private:
    Connection m_connection;
    QByteArray m_token;
    QElapsedTimer m_clock;
    qint64 m_failures = 0;
};

void loginStorm(const Target &target, const QByteArray &token, int logins, int rounds)
{
    MeAsker asker(target, token);
    QList<double> quietMs;
    call(asker.connection(), "GET", "auth/me", token); // the handshake is not counted
    int quietLeft = 300;
    asker.askWhile([&] { return quietLeft-- > 0; }, quietMs);
    while (quietLeft >= 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    QList<double> stormMs;
    QList<double> stormSeconds;
    qint64 loginFailures = 0;
    for (int round = 0; round < rounds; ++round) {
        // Every login connection is made (and its handshake done) before the storm starts.
        std::vector<std::unique_ptr<Connection>> connections;
        for (int i = 0; i < logins; ++i) {
            connections.push_back(std::make_unique<Connection>(target));
            call(*connections.back(), "GET", "auth/me", token);
        }
        int unanswered = logins;
        QElapsedTimer storm;
        storm.start();
        for (int i = 0; i < logins; ++i) {
            const QString name = QStringLiteral("carico%1").arg(i);
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), name + QStringLiteral("@example.com")},
                                                              {QStringLiteral("password"), QStringLiteral("correct horse battery")}})
                                        .toJson(QJsonDocument::Compact);
            connections.at(i)->send("POST", "auth/login", {}, body, [&](int status, const QByteArray &) {
                if (status != 200)
                    ++loginFailures;
                --unanswered;
            });
        }
        bool asking = true;
        asker.askWhile([&] { return asking = unanswered > 0; }, stormMs);
        while (unanswered > 0 || asking)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        stormSeconds.append(storm.nsecsElapsed() / 1e9);
    }

    std::printf("\nlogin storm: %d logins at once on connections of their own, %d rounds; auth/me back to back on one more\n",
                logins, rounds);
    std::printf("  auth/me quiet  %lld   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", (long long)quietMs.size(),
                percentile(quietMs, 0.5), percentile(quietMs, 0.99), percentile(quietMs, 1.0));
    std::printf("  auth/me storm  %lld   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", (long long)stormMs.size(),
                percentile(stormMs, 0.5), percentile(stormMs, 0.99), percentile(stormMs, 1.0));
    std::printf("  storm answered in %.2f s on average; %lld logins and %lld auth/me not answered 200\n",
                std::accumulate(stormSeconds.begin(), stormSeconds.end(), 0.0) / qMax<qsizetype>(1, stormSeconds.size()),
                (long long)loginFailures, (long long)asker.failures());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption clientsOption(QStringLiteral("clients"), QStringLiteral("Pollers, each on its own connection."), QStringLiteral("N"), QStringLiteral("48"));
    const QCommandLineOption postersOption(QStringLiteral("posters"), QStringLiteral("Posters besides the pollers."), QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption intervalOption(QStringLiteral("post-interval-ms"), QStringLiteral("A poster's pause between posts."), QStringLiteral("MS"), QStringLiteral("100"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the measured run."), QStringLiteral("S"), QStringLiteral("15"));
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("The murvo-service binary."), QStringLiteral("PATH"), QStringLiteral(MURVO_SERVICE_BINARY));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder (default: a fresh temporary one)."), QStringLiteral("DIR"));
    const QCommandLineOption stormOption(QStringLiteral("storm-logins"), QStringLiteral("Logins sent at once in the login storm (0: no storm)."), QStringLiteral("N"), QStringLiteral("24"));
    const QCommandLineOption roundsOption(QStringLiteral("storm-rounds"), QStringLiteral("How many login storms are measured."), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Polls per second of the paced run, shared by the pollers."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption watchersOption(QStringLiteral("watchers"), QStringLiteral("Clients whose unread watcher is mixed into the third run (0: no third run)."), QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption watchPeriodOption(QStringLiteral("watch-period-ms"), QStringLiteral("How often each watcher reads dm/threads."), QStringLiteral("MS"), QStringLiteral("15000"));
    const QCommandLineOption watcherConnectionsOption(QStringLiteral("watcher-connections"), QStringLiteral("Connections the watchers' reads share."), QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption dmPostsOption(QStringLiteral("dm-posts"), QStringLiteral("Direct messages per second during the watched run."), QStringLiteral("N"), QStringLiteral("2"));
    parser.addOptions({rateOption, stormOption, roundsOption, clientsOption, postersOption, intervalOption, secondsOption, serviceOption, dataOption,
                       watchersOption, watchPeriodOption, watcherConnectionsOption, dmPostsOption});
    parser.process(app);
    const int pollers = parser.value(clientsOption).toInt();
    const int posters = parser.value(postersOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    const double pollRate = parser.value(rateOption).toDouble();
    const double postPause = parser.value(intervalOption).toDouble();
    const int stormLogins = parser.value(stormOption).toInt();
    const int stormRounds = parser.value(roundsOption).toInt();
    const int watchers = parser.value(watchersOption).toInt();
    const double watchPeriod = parser.value(watchPeriodOption).toDouble();
    const int watcherConnections = std::max(1, parser.value(watcherConnectionsOption).toInt());
    const double dmPosts = parser.value(dmPostsOption).toDouble();

    QTemporaryDir scratch;
    const QString dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : scratch.filePath(QStringLiteral("service"));

    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(parser.value(serviceOption), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), dataDir});
    Target target;
    QString caFile;
    QElapsedTimer starting;
    starting.start();
    while (target.port == 0 && starting.elapsed() < 30000 && service.state() != QProcess::NotRunning) {
        service.waitForReadyRead(1000);
        while (service.canReadLine()) {
            const QString line = QString::fromUtf8(service.readLine()).trimmed();
            if (line.startsWith(QLatin1String("murvo-service ca-file ")))
                caFile = line.section(u' ', 2);
            if (line.startsWith(QLatin1String("murvo-service listening on ")))
                target.port = line.section(u':', -1).toUShort();
        }
    }
    if (target.port == 0) {
        std::fprintf(stderr, "murvo-service did not start\n");
        return 1;
    }
    target.tls = QSslConfiguration::defaultConfiguration();
    target.tls.setCaCertificates(QSslCertificate::fromPath(caFile));

    // Set-up: one account per client, a server, a channel with history.
    std::printf("setting up %d accounts...\n", pollers + posters);
    std::fflush(stdout);
    Connection setup(target);
    QList<QByteArray> tokens;
    for (int i = 0; i < pollers + posters; ++i) {
        const QString name = QStringLiteral("carico%1").arg(i);
        const auto [status, answer] = call(setup, "POST", "auth/register", {},
                                           {{QStringLiteral("username"), name},
                                            {QStringLiteral("email"), name + QStringLiteral("@example.com")},
                                            {QStringLiteral("password"), QStringLiteral("correct horse battery")}});
        if (status != 200 && status != 201) {
            std::fprintf(stderr, "register failed: %d\n", status);
            return 1;
        }
        tokens.append(answer.value(QStringLiteral("token")).toString().toLatin1());
    }
    const auto [created, server] = call(setup, "POST", "servers", tokens.at(0), {{QStringLiteral("name"), QStringLiteral("Carico")}});
    const qint64 serverId = server.value(QStringLiteral("server_id")).toInteger();
    const auto [invited, invite] = call(setup, "POST", "servers/" + QByteArray::number(serverId) + "/invites", tokens.at(0));
    for (const QByteArray &token : tokens.mid(1))
        call(setup, "POST", "invites/join", token, {{QStringLiteral("code"), invite.value(QStringLiteral("code"))}});
    const auto [made, channel] = call(setup, "POST", "servers/" + QByteArray::number(serverId) + "/channels", tokens.at(0),
                                      {{QStringLiteral("name"), QStringLiteral("carico")}, {QStringLiteral("type"), QStringLiteral("text")}});
    const QByteArray messages = "channels/" + QByteArray::number(channel.value(QStringLiteral("channel_id")).toInteger()) + "/messages";
    for (int i = 0; i < 200; ++i) {
        const auto [status, answer] = call(setup, "POST", messages, tokens.at(i % tokens.size()),
                                           {{QStringLiteral("body"), QStringLiteral("Messaggio di prova numero %1, lungo quanto una riga di chat.").arg(i)}});
        if (status != 201) {
            std::fprintf(stderr, "posting failed: %d\n", status);
            return 1;
        }
    }

    // Direct-message threads for the watchers: each account with the next three, a few lines in
    // each, so that every account's dm/threads lists about six.
    struct DmThread
    {
        QByteArray route;
        QByteArray token; // one who is in it
    };
    QList<DmThread> dmThreads;
    if (watchers > 0) {
        for (int i = 0; i < tokens.size(); ++i) {
            for (int step = 1; step <= 3; ++step) {
                const QString other = QStringLiteral("carico%1").arg((i + step) % tokens.size());
                const auto [status, opened] = call(setup, "POST", "dm/open", tokens.at(i), {{QStringLiteral("username"), other}});
                const QByteArray route = "dm/threads/" + QByteArray::number(opened.value(QStringLiteral("thread_id")).toInteger()) + "/messages";
                if (status != 200 && status != 201) {
                    std::fprintf(stderr, "dm/open failed: %d\n", status);
                    return 1;
                }
                dmThreads.append({route, tokens.at(i)});
                for (int line = 0; line < 3; ++line)
                    call(setup, "POST", route, tokens.at(i), {{QStringLiteral("body"), QStringLiteral("Ciao, riga %1").arg(line)}});
            }
        }
    }

    const auto run = [&](double pollRate, bool watched) {
        // A short warm-up (handshakes, caches) that is not counted, then the measured seconds.
        Figures figures;
        bool running = true;
        std::vector<std::unique_ptr<Client>> clients;
        const double pollPeriod = pollRate > 0 ? 1000.0 * pollers / pollRate : 0;
        for (int i = 0; i < pollers + posters; ++i) {
            const bool poller = i < pollers;
            clients.push_back(std::make_unique<Client>(target, tokens.at(i), messages + "?limit=50",
                                                       poller ? QByteArray() : messages,
                                                       poller ? pollPeriod : postPause, figures, running));
            clients.back()->start(poller ? pollPeriod * i / pollers : postPause * (i - pollers) / qMax(1, posters));
        }
        // The watchers take turns on their connections, clients spread over them in order; a
        // DM poster changes threads' previews at its pace.
        WatcherLine::Figures watcherFigures;
        std::vector<std::unique_ptr<WatcherLine>> lines;
        QList<double> dmPostMs;
        std::unique_ptr<Connection> dmPoster;
        std::function<void()> postDm;
        if (watched) {
            const int lineCount = std::min(watcherConnections, watchers);
            for (int l = 0; l < lineCount; ++l) {
                QList<QByteArray> lineTokens;
                for (int w = l; w < watchers; w += lineCount)
                    lineTokens.append(tokens.at(w % tokens.size()));
                lines.push_back(std::make_unique<WatcherLine>(target, lineTokens, watchPeriod, watcherFigures, running));
                lines.back()->start(watchPeriod / lineTokens.size() * l / lineCount);
            }
            dmPoster = std::make_unique<Connection>(target);
            qint64 sent = 0;
            postDm = [&, sent]() mutable {
                if (!running || dmThreads.isEmpty())
                    return;
                const DmThread &thread = dmThreads.at(qsizetype(sent % dmThreads.size()));
                const QByteArray body = "{\"body\":\"riga " + QByteArray::number(++sent) + "\"}";
                QElapsedTimer took;
                took.start();
                dmPoster->send("POST", thread.route, thread.token, body, [&, took](int status, const QByteArray &) {
                    if (!running)
                        return;
                    dmPostMs.append(took.nsecsElapsed() / 1e6);
                    if (status != 201)
                        ++watcherFigures.failures;
                    QTimer::singleShot(int(1000 / std::max(0.1, dmPosts)), dmPoster.get(), [&] { postDm(); });
                });
            };
            postDm();
        }
        // A watcher's first read only learns the previews: the watched run warms up for a whole
        // period, so that every read counted may find changes.
        runFor(watched ? std::max(2000, int(watchPeriod)) : 2000);
        figures = {};
        watcherFigures.threadsMs.clear();
        watcherFigures.pageMs.clear();
        watcherFigures.failures = 0;
        dmPostMs.clear();
        const CpuUse serviceUse(service.processId());
        const CpuUse clientUse(QCoreApplication::applicationPid());
        QElapsedTimer measured;
        measured.start();
        runFor(seconds * 1000);
        const double elapsed = measured.nsecsElapsed() / 1e9;
        const CpuUse::Since serviceCpu = serviceUse.sinceStart();
        const CpuUse::Since clientCpu = clientUse.sinceStart();
        running = false;
        const Figures result = figures;
        const WatcherLine::Figures watcherResult = watcherFigures;
        const QList<double> dmPostResult = dmPostMs;
        clients.clear();
        lines.clear();
        dmPoster.reset();

        const QString title = pollRate <= 0 ? QStringLiteral("saturated: every poller asks again as soon as answered")
                            : watched ? QStringLiteral("watched: %1 polls/s asked for, with the unread watchers of %2 clients "
                                                       "(dm/threads every %3 s, over %4 connections) and %5 direct messages/s")
                                            .arg(pollRate).arg(watchers).arg(watchPeriod / 1000).arg(std::min(watcherConnections, watchers)).arg(dmPosts)
                                      : QStringLiteral("paced: %1 polls/s asked for").arg(pollRate);
        std::printf("\n%s\n", qPrintable(title));
        std::printf("  polls          %lld, %.0f/s   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                    (long long)result.pollMs.size(), result.pollMs.size() / elapsed, percentile(result.pollMs, 0.5),
                    percentile(result.pollMs, 0.99), percentile(result.pollMs, 1.0));
        std::printf("  posts          %lld, %.0f/s   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                    (long long)result.postMs.size(), result.postMs.size() / elapsed, percentile(result.postMs, 0.5),
                    percentile(result.postMs, 0.99), percentile(result.postMs, 1.0));
        if (watched) {
            std::printf("  dm/threads     %lld, %.0f/s   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                        (long long)watcherResult.threadsMs.size(), watcherResult.threadsMs.size() / elapsed,
                        percentile(watcherResult.threadsMs, 0.5), percentile(watcherResult.threadsMs, 0.99),
                        percentile(watcherResult.threadsMs, 1.0));
            std::printf("  changed pages  %lld, %.0f/s   p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                        (long long)watcherResult.pageMs.size(), watcherResult.pageMs.size() / elapsed,
                        percentile(watcherResult.pageMs, 0.5), percentile(watcherResult.pageMs, 0.99),
                        percentile(watcherResult.pageMs, 1.0));
            std::printf("  dm posts       %lld, %.0f/s   p50 %.2f ms  p99 %.2f ms\n", (long long)dmPostResult.size(),
                        dmPostResult.size() / elapsed, percentile(dmPostResult, 0.5), percentile(dmPostResult, 0.99));
        }
        const qsizetype all = result.pollMs.size() + result.postMs.size() + watcherResult.threadsMs.size()
                              + watcherResult.pageMs.size() + dmPostResult.size();
        std::printf("  all requests   %.0f/s over %.1f s, %lld not answered 200/201\n", all / elapsed, elapsed,
                    (long long)(result.failures + watcherResult.failures));
        std::printf("  service CPU    %.0f%% of one core, %.0f%% on its storage thread; waited for a core %.0f ms/s\n",
                    100.0 * serviceCpu.ran / elapsed, 100.0 * serviceCpu.mainThread / elapsed,
                    1000.0 * serviceCpu.waited / elapsed);
        std::printf("  client CPU     %.0f%% of one core; waited for a core %.0f ms/s\n", 100.0 * clientCpu.ran / elapsed,
                    1000.0 * clientCpu.waited / elapsed);
        std::fflush(stdout);
    };

    std::printf("machine          %s, %d logical cores, %s %s, Qt %s\n",
                qPrintable(firstLineWith(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"))),
                QThread::idealThreadCount(), qPrintable(QSysInfo::kernelType()), qPrintable(QSysInfo::kernelVersion()),
                qVersion());
    std::printf("load average     %s", qPrintable(loadAverage()));
    std::printf("data folder      %s (on disk unless that path is a tmpfs)\n", qPrintable(QDir(dataDir).absolutePath()));
    std::printf("clients          %d pollers, %d posters (pause %.0f ms), one kept-alive TLS connection each\n",
                pollers, posters, postPause);
    run(0, false);
    run(pollRate, false);
    if (watchers > 0)
        run(pollRate, true);
    if (stormLogins > 0)
        loginStorm(target, tokens.at(0), stormLogins, stormRounds);
    std::printf("\nload average     %s", qPrintable(loadAverage()));

    service.kill();
    service.waitForFinished(5000);
    return 0;
}
