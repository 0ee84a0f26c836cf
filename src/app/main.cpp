#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <memory>
#include <optional>

#if !MURVO_DESKTOP_INTEGRATION
// The portable build's tray icon (QSystemTrayIcon), its menu and its message balloon are widgets
// where the platform draws none of its own.
#include <QApplication>
#endif

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "app/arrival_alerts.h"
#include "foundation/app_settings.h"
#include "app/command_line.h"
#include "app/first_screen.h"
#include "app/malloc_arenas.h"
#include "client/network_access.h"
#include "app/startup_probe.h"
#include "app/unread_indicators.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

int main(int argc, char *argv[])
{
    shareMallocArenasWhenRenderingThreaded();
    // Before the application object, so --help can name the program without a window system.
    QCoreApplication::setApplicationName(QStringLiteral("murvo"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    AppSettings &settings = AppSettings::instance();
    if (const CommandLineOutcome outcome = parseCommandLine(arguments, settings); outcome.exitCode)
        return *outcome.exitCode;

#if MURVO_DESKTOP_INTEGRATION
    const auto app = std::make_unique<QGuiApplication>(argc, argv);
#else
    // The portable build's notifications are the tray's messages, whose icon needs the widgets'
    // application object.
    const std::unique_ptr<QGuiApplication> app = std::make_unique<QApplication>(argc, argv);
#endif
    QGuiApplication::setApplicationVersion(QStringLiteral(MURVO_VERSION));
    // The installed desktop entry's id (packaging/), so the desktop matches the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(MURVO_APP_ID));

    if (!settings.caFile.isEmpty() && !trustExtraCaFile(settings.caFile)) {
        std::fprintf(stderr, "murvo: no PEM certificate in %s\n", qPrintable(settings.caFile));
        return 2;
    }
    QQmlApplicationEngine engine;
    configureEngine(engine);
    const QUrl mainUrl(QStringLiteral("qrc:/Murvo/Main.qml"));
    // The window's types load on the engine's own thread while this one installs the fonts;
    // load() below finds them under way and waits only for what is left.
    const QQmlComponent typesLoading(&engine, mainUrl, QQmlComponent::Asynchronous);
    if (const QStringList missing = installAppFonts(); !missing.isEmpty()) {
        // Drawing with whatever the machine has would hide a broken build behind boxes.
        std::fprintf(stderr, "murvo: this build lacks its fonts: %s\n", qPrintable(missing.join(QStringLiteral("; "))));
        return 3;
    }

    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, app.get(),
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(mainUrl);
    // The user hears of what arrives while the app's one window is in the background.
    std::optional<ArrivalAlerts> alerts;
    // What the unread watcher finds shows in the tray and the taskbar too; without the
    // watcher, nothing of it exists.
    std::optional<UnreadIndicators> indicators;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))) {
        // Nothing arrives and nothing is unread before the first screen: both wait for it
        // rather than hold it back.
        afterFirstScreen(window, [&alerts, &indicators, window, &settings] {
            alerts.emplace(window);
            if (settings.watchInterval.count() > 0)
                indicators.emplace(window, settings.tray);
        });
    }
    reportLoginScreenFrame(engine); // bench/startup only; nothing without its variable
    return app->exec();
}
