// The tray icon with the unread count, in the application main() makes: its
// tooltip and picture follow the count, a click or "Apri Murvo" brings the window forward,
// "Esci" ends the program; without the setting there is no icon. And the settings that turn
// the watcher and the tray off, from the command line and the environment.

#if MURVO_DESKTOP_INTEGRATION
#include <QGuiApplication>
#else
#include <QApplication>
#endif
#include <QCborArray>
#include <QCborMap>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/command_line.h"
#include "app/tray_icon.h"
#include "app/unread_indicators.h"
#include "domain/unread_watcher.h"

using namespace std::chrono_literals;

namespace {

QCborArray othersMessages(qint64 first, qint64 last)
{
    QCborArray page;
    for (qint64 id = first; id <= last; ++id) {
        QCborMap message;
        message.insert(QStringLiteral("id"), id);
        message.insert(QStringLiteral("username"), QStringLiteral("giulia"));
        message.insert(QStringLiteral("body"), QStringLiteral("ciao"));
        page.append(message);
    }
    return page;
}

// How many pixels of the picture are the badge's red.
int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 70 && c.blue() < 70 && c.alpha() > 200)
                ++red;
        }
    }
    return red;
}

class EnvironmentScope
{
public:
    EnvironmentScope(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

class TestUnreadTray : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UnreadWatcher::instance()->readState()->forget(); }

    // The tooltip and the picture say the count; what a user clicks brings the window forward.
    void followsTheCount()
    {
        QWindow window;
        window.resize(300, 200);
        QWindow elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        UnreadIndicators indicators(&window, true);
        TrayIcon *tray = indicators.tray();
        QVERIFY(tray);
        QCOMPARE(UnreadIndicators::current(), &indicators);
        QCOMPARE(tray->toolTip(), QStringLiteral("Murvo"));
        QVERIFY(!tray->icon().isNull());

        ReadState *state = UnreadWatcher::instance()->readState();
        state->takeAsRead(4, QStringLiteral("a"), 10);
        state->applyPage(4, QStringLiteral("b"), othersMessages(9, 12), QStringLiteral("anna"));
        QCOMPARE(tray->toolTip(), QStringLiteral("Murvo \u2014 2 messaggi non letti"));
        state->takeAsRead(5, QStringLiteral("a"), 10);
        state->applyPage(5, QStringLiteral("b"), othersMessages(100, 149), QStringLiteral("anna"));
        state->takeAsRead(6, QStringLiteral("a"), 10);
        state->applyPage(6, QStringLiteral("b"), othersMessages(200, 249), QStringLiteral("anna"));
        QCOMPARE(tray->toolTip(), QStringLiteral("Murvo \u2014 99+ messaggi non letti"));
        state->forget();
        QCOMPARE(tray->toolTip(), QStringLiteral("Murvo"));

        // The count on the picture, at tray sizes.
        for (const int size : {16, 22, 32, 64}) {
            const QImage plain = UnreadIndicators::trayImage(QString(), size);
            const QImage counted = UnreadIndicators::trayImage(QStringLiteral("3"), size);
            const QImage many = UnreadIndicators::trayImage(QStringLiteral("99+"), size);
            QCOMPARE(plain.size(), QSize(size, size));
            QCOMPARE(redPixels(plain), 0);
            QVERIFY2(redPixels(counted) > size * size / 16, qPrintable(QString::number(size)));
            QVERIFY(redPixels(many) >= redPixels(counted));
        }

        // A click, and "Apri Murvo": the window shows, in front and active.
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!window.isVisible());
        emit tray->activated();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        elsewhere.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCOMPARE(tray->menuEntries(), QStringList({QStringLiteral("Apri Murvo"), QStringLiteral("Esci")}));
        tray->pickMenuEntry(0);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // "Esci" ends the program's event loop.
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // never waits for ever
        QTimer::singleShot(0, tray, [tray] { tray->pickMenuEntry(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Without the setting: no icon at all, and the window still asks for attention.
    void withoutTray()
    {
        QWindow window;
        UnreadIndicators indicators(&window, false);
        QVERIFY(!indicators.tray());
    }

    // --watch-interval / MURVO_WATCH_INTERVAL and --no-tray / MURVO_TRAY.
    void settings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("watchEnvironment"); // null: unset
        QTest::addColumn<QByteArray>("trayEnvironment");
        QTest::addColumn<int>("exitCode");  // -1: goes on
        QTest::addColumn<qint64>("interval"); // ms
        QTest::addColumn<bool>("tray");
        QTest::newRow("defaults") << QStringList() << QByteArray() << QByteArray() << -1 << qint64(15000) << true;
        QTest::newRow("off") << QStringList{"--watch-interval", "0"} << QByteArray() << QByteArray() << -1 << qint64(0) << true;
        QTest::newRow("seconds") << QStringList{"--watch-interval=30"} << QByteArray() << QByteArray() << -1 << qint64(30000) << true;
        QTest::newRow("a fraction") << QStringList{"--watch-interval", "2.5"} << QByteArray() << QByteArray() << -1 << qint64(2500) << true;
        QTest::newRow("environment") << QStringList() << QByteArray("0") << QByteArray() << -1 << qint64(0) << true;
        QTest::newRow("option over the environment") << QStringList{"--watch-interval", "20"} << QByteArray("0") << QByteArray()
                                                     << -1 << qint64(20000) << true;
        QTest::newRow("not a number") << QStringList{"--watch-interval", "spesso"} << QByteArray() << QByteArray() << 2 << qint64(0)
                                      << true;
        QTest::newRow("negative") << QStringList{"--watch-interval=-5"} << QByteArray() << QByteArray() << 2 << qint64(0) << true;
        QTest::newRow("more than a day") << QStringList() << QByteArray("100000") << QByteArray() << 2 << qint64(0) << true;
        QTest::newRow("no tray") << QStringList{"--no-tray"} << QByteArray() << QByteArray() << -1 << qint64(15000) << false;
        QTest::newRow("tray off in the environment") << QStringList() << QByteArray() << QByteArray("off") << -1 << qint64(15000) << false;
        QTest::newRow("tray, a stray value") << QStringList() << QByteArray() << QByteArray("forse") << -1 << qint64(15000) << true;
    }

    void settings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, watchEnvironment);
        QFETCH(QByteArray, trayEnvironment);
        QFETCH(int, exitCode);
        QFETCH(qint64, interval);
        QFETCH(bool, tray);
        EnvironmentScope watch("MURVO_WATCH_INTERVAL", watchEnvironment);
        EnvironmentScope trayVariable("MURVO_TRAY", trayEnvironment);
        AppSettings settings;
        const CommandLineOutcome outcome = parseCommandLine(QStringList{QStringLiteral("murvo")} + arguments, settings);
        QCOMPARE(outcome.exitCode.value_or(-1), exitCode);
        if (exitCode >= 0)
            return;
        QCOMPARE(qint64(settings.watchInterval.count()), interval);
        QCOMPARE(settings.tray, tray);
    }
};

QTEST_MAIN(TestUnreadTray)
#include "test_unread_tray.moc"
