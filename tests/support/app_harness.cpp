#include "app_harness.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "foundation/app_settings.h"
#include "client/network_access.h"
#include "tls_test_server.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

TemporarySessionHome::TemporarySessionHome()
    : m_oldAppData(qgetenv("APPDATA")), m_oldUserProfile(qgetenv("USERPROFILE")), m_oldXdg(qgetenv("XDG_CONFIG_HOME"))
{
    qunsetenv("APPDATA");
    qunsetenv("USERPROFILE");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

TemporarySessionHome::~TemporarySessionHome()
{
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("APPDATA", m_oldAppData);
    restore("USERPROFILE", m_oldUserProfile);
    restore("XDG_CONFIG_HOME", m_oldXdg);
}

QString TemporarySessionHome::sessionFile() const
{
    return m_dir.filePath(QStringLiteral("Murvo/session.json"));
}

void TemporarySessionHome::writeSession(const QByteArray &content) const
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("Murvo")));
    QFile file(sessionFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray TemporarySessionHome::readSession() const
{
    QFile file(sessionFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void useTestServer(const TlsTestServer &server)
{
    AppSettings::instance().host = server.host();
    trustExtraCaFile(server.caFile());
}

AppHarness::AppHarness(QSize initialSize)
{
    static bool fontsInstalled = false;
    if (!fontsInstalled) {
        installAppFonts();
        fontsInstalled = true;
    }
    configureEngine(m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Murvo/Main.qml")));
    if (!m_engine.rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    // Before any event is handled: the gate, if there is one, has not answered yet.
    m_firstScreenType = currentScreenType();
    if (m_window && initialSize.isValid())
        m_window->resize(initialSize);
    if (m_window)
        if (!QTest::qWaitForWindowExposed(m_window))
            qWarning("the app window was never exposed");
}

QQuickItem *AppHarness::stack() const
{
    // Items declared in a Window are the window's QObject children, not its content item's.
    return m_window ? m_window->findChild<QQuickItem *>(QStringLiteral("navigationStack")) : nullptr;
}

QQuickItem *AppHarness::currentScreen() const
{
    QQuickItem *s = stack();
    return s ? s->property("currentItem").value<QQuickItem *>() : nullptr;
}

int AppHarness::stackDepth() const
{
    QQuickItem *s = stack();
    return s ? s->property("depth").toInt() : 0;
}

QString AppHarness::currentScreenType() const
{
    const QQuickItem *screen = currentScreen();
    if (!screen)
        return {};
    // QML types are named after their file: "LoginScreen_QMLTYPE_12".
    const QString name = QString::fromLatin1(screen->metaObject()->className());
    return name.section(QStringLiteral("_QMLTYPE_"), 0, 0);
}

void AppHarness::resize(int width, int height)
{
    if (m_window)
        m_window->resize(width, height);
}

QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

bool waitForRequestsToEnd(int limitMs)
{
    // A reply lives, as the network manager's child, from the first attempt until the last one
    // has finished: the fallback is sent before the first reply is released. A request may also
    // still be waiting for its session read on the pool, and is sent one event-loop pass after
    // that read ends; so the quiet state must hold over several passes.
    QNetworkAccessManager &network = sharedNetwork();
    int quietPasses = 0;
    const bool settled = QTest::qWaitFor([&] {
        const bool quiet = network.findChildren<QNetworkReply *>().isEmpty()
                           && QThreadPool::globalInstance()->activeThreadCount() == 0;
        quietPasses = quiet ? quietPasses + 1 : 0;
        return quietPasses >= 5;
    }, limitMs);
    if (!settled)
        qWarning("requests still on their way after %d ms", limitMs);
    return settled;
}

bool waitForFrames(QQuickWindow *window, int count, int limitMs)
{
    if (!window)
        return false;
    int drawn = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { ++drawn; });
    // A window with nothing new to show draws nothing: ask for each frame.
    const bool done = QTest::qWaitFor([&] {
        if (drawn < count)
            window->update();
        return drawn >= count;
    }, limitMs);
    QObject::disconnect(connection);
    return done;
}
