// Sign-in to home: the whole app (Main.qml, as the program loads it) offscreen on the software
// scene graph, against a local service. One measurement per process, so that what the home
// screen loads is loaded for the first time, as it is for a user:
//   --start login    from the click on "Accedi" (a valid account typed in) to the first frame
//                    of the home screen with its first section's list of threads drawn;
//   --start session  with a stored session, from loading Main.qml (the gate) to that frame.
// --layout desktop (1280x800, the direct-message workspace) or phone (420x800, the threads
// list). The service's share is the time during which at least one request of the app was
// on its way (from the reply's creation to its end, the TLS handshake included: the
// connection pool starts empty, as after a start); the client's share is the rest. Prints
// one line of figures; bench/signin runs it in rounds beside the floor.

#include <QAbstractItemModel>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "app_harness.h"
#include "bench_support.h"
#include "client/network_access.h"
#include "quick_items.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// The intervals during which the app's requests were on their way, from the manager's side:
// a reply is made its child as the request starts, and `finished` says when it ended.
class RequestTimes : public QObject
{
public:
    explicit RequestTimes(const QElapsedTimer &clock) : m_clock(clock)
    {
        sharedNetwork().installEventFilter(this);
        connect(&sharedNetwork(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            const auto started = m_started.constFind(reply);
            if (started == m_started.cend())
                return;
            m_spans.append({*started, m_clock.nsecsElapsed() / 1e6});
            m_started.remove(reply);
        });
    }

    void clear()
    {
        m_started.clear();
        m_spans.clear();
    }

    int requests() const { return int(m_spans.size()); }
    QList<std::pair<double, double>> spans() const { return m_spans; }

    // Milliseconds of [from, to] during which at least one request was on its way.
    double waitingWithin(double from, double to) const
    {
        QList<std::pair<double, double>> spans = m_spans;
        std::sort(spans.begin(), spans.end());
        double covered = 0;
        double reached = from;
        for (const auto &[start, end] : spans) {
            const double a = std::max(start, reached);
            const double b = std::min(end, to);
            if (b > a) {
                covered += b - a;
                reached = b;
            }
        }
        return covered;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The reply is only being constructed when it is added: it is told apart by its
        // `finished` later, everything else the manager makes never appears there.
        if (event->type() == QEvent::ChildAdded && watched == &sharedNetwork())
            m_started.insert(static_cast<QChildEvent *>(event)->child(), m_clock.nsecsElapsed() / 1e6);
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    QHash<QObject *, double> m_started;
    QList<std::pair<double, double>> m_spans;
};

// The first frame in which the list of threads is in view with rows in it.
bool listShown(QQuickWindow *window)
{
    QQuickItem *list = findItem(window->contentItem(), QStringLiteral("threadList"), true);
    if (!list || list->property("count").toInt() == 0)
        return false;
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
    return row && row->isVisible() && row->height() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption layoutOption(QStringLiteral("layout"), QStringLiteral("desktop or phone"), QStringLiteral("LAYOUT"), QStringLiteral("desktop"));
    const QCommandLineOption startOption(QStringLiteral("start"), QStringLiteral("login or session"), QStringLiteral("START"), QStringLiteral("login"));
    parser.addOptions({layoutOption, startOption});
    parser.process(app);
    const bool phone = parser.value(layoutOption) == QLatin1String("phone");
    const bool fromSession = parser.value(startOption) == QLatin1String("session");

    BenchWorld world;
    if (!world.start())
        return 1;
    // anna with a few threads, the newest first, each with some history.
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    registerUser(QStringLiteral("bruno"));
    seedThread(world.storeDir(), anna, 200);
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("amico%1").arg(i);
        const QByteArray friendToken = registerUser(name);
        const Settled opened = sendAs(friendToken, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
        const qint64 thread = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        sendAs(friendToken, QStringLiteral("dm/threads/%1/messages").arg(thread), requestBody(QStringLiteral("body"), QStringLiteral("Ciao da %1").arg(name)));
    }
    if (fromSession)
        world.storeSession(anna);
    // Nothing of the set-up's connections is left for the app to reuse.
    sharedNetwork().clearConnectionCache();

    QElapsedTimer clock;
    clock.start();
    RequestTimes requests(clock);
    installAppFonts();
    QQmlApplicationEngine engine;
    configureEngine(engine);
    double from = clock.nsecsElapsed() / 1e6;
    engine.load(QUrl(QStringLiteral("qrc:/Murvo/Main.qml")));
    QPointer<QQuickWindow> window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    window->resize(phone ? QSize(420, 800) : QSize(1280, 800));

    if (!fromSession) {
        QQuickItem *button = nullptr;
        if (!QTest::qWaitFor([&] { return (button = findItem(window->contentItem(), QStringLiteral("loginButton"), true)); }, 20000))
            return 1;
        QTest::qWait(300); // the login screen settled, as a user reads it before typing
        typeInto(findItem(window->contentItem(), QStringLiteral("emailField"), true), QStringLiteral("anna@example.com"));
        typeInto(findItem(window->contentItem(), QStringLiteral("passwordField"), true), QStringLiteral("correct horse"));
        QTest::qWait(100);
        sharedNetwork().clearConnectionCache();
        requests.clear();
        from = clock.nsecsElapsed() / 1e6;
        clickItem(button);
    }

    // The list is looked at as each frame is prepared; the swap that follows shows it.
    bool inFrame = false;
    double shownAt = -1;
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (!inFrame && listShown(window))
            inFrame = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (inFrame && shownAt < 0)
            shownAt = clock.nsecsElapsed() / 1e6;
    }, Qt::DirectConnection);
    if (!runUntil([&] { return shownAt >= 0; }, 30000)) {
        std::printf("the home screen's list was never drawn\n");
        return 1;
    }
    // MURVO_BENCH_TRACE=1: when each request ran, to see where the client's share lies.
    if (qEnvironmentVariableIntValue("MURVO_BENCH_TRACE") == 1) {
        for (const auto &[start, end] : requests.spans())
            std::printf("  request %.1f .. %.1f ms\n", start - from, end - from);
    }
    const double total = shownAt - from;
    const double waiting = requests.waitingWithin(from, shownAt);
    std::printf("signin layout %s start %s total-ms %.1f service-ms %.1f client-ms %.1f requests %d\n",
                phone ? "phone" : "desktop", fromSession ? "session" : "login", total, waiting, total - waiting,
                requests.requests());
    return 0;
}
