/*
 * Turns arguments and environment variables into settings, or into an exit code when the program
 * should stop. Parsing errors, help and version are dealt with first, before any setting is
 * touched. After that each setting is resolved in turn, and the host is checked last, whatever
 * source it came from.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>

std::optional<std::chrono::milliseconds> watchIntervalOf(const QString &seconds)
{
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // Fractions are taken to the millisecond; a day is more than anyone waits for a message.
    if (!ok || !(value >= 0) || value > 86400)
        return std::nullopt;
    return std::chrono::milliseconds(qRound64(value * 1000));
}

CommandLineOutcome parseCommandLine(const QStringList &arguments, AppSettings &settings)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Murvo, desktop client of the Murvo chat service."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Service host[:port] (env MURVO_HOST, default %1).")
                                      .arg(QString::fromLatin1(AppSettings::defaultHost)),
                                  QStringLiteral("host"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"),
                                    QStringLiteral("PEM file of extra CA certificates to trust, "
                                                   "besides the system's (env MURVO_CA_FILE)."),
                                    QStringLiteral("file"));
    const QCommandLineOption noNotifications(QStringLiteral("no-notifications"),
                                             QStringLiteral("Show no desktop notifications of new messages "
                                                            "(env MURVO_NOTIFICATIONS=0)."));
    const QCommandLineOption noSpellCheck(QStringLiteral("no-spellcheck"),
                                          QStringLiteral("Mark no misspelt words in the composers "
                                                         "(env MURVO_SPELLCHECK=0)."));
    // The default shown is read from a fresh AppSettings, not from the settings passed in, and is
    // cut to whole seconds.
    const QCommandLineOption watchInterval(QStringLiteral("watch-interval"),
                                           QStringLiteral("Seconds between two looks for unread messages in every "
                                                          "conversation; 0 turns unread counts, the tray icon, their "
                                                          "notifications and the connection bar off "
                                                          "(env MURVO_WATCH_INTERVAL, default %1).")
                                               .arg(AppSettings().watchInterval.count() / 1000),
                                           QStringLiteral("seconds"));
    const QCommandLineOption noTray(QStringLiteral("no-tray"),
                                    QStringLiteral("Put no icon with the unread count in the system tray (env MURVO_TRAY=0)."));
    parser.addOptions({help, version, host, caFile, noNotifications, watchInterval, noTray, noSpellCheck});

    // Both streams are buffered and write out when they are destroyed, so every return below still
    // prints its text.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // parse() reports a bad option by returning false, where process() would print and end the
    // program itself. That leaves the exit to the caller.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n";
        return {2};
    }
    if (parser.isSet(help)) {
        // Without an application object helpText() has no program name and puts this placeholder
        // in its place.
        out << parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("murvo"));
        // Zero is a set exit code and still means stop; going on is the empty optional.
        return {0};
    }
    if (parser.isSet(version)) {
        out << "murvo " << MURVO_VERSION << "\n";
        return {0};
    }

    // An empty variable counts as unset. An empty --host does not: it is taken as given, hides
    // MURVO_HOST and is refused by the check at the end.
    const QString envHost = qEnvironmentVariable("MURVO_HOST");
    const QString envCa = qEnvironmentVariable("MURVO_CA_FILE");
    if (parser.isSet(host))
        settings.host = parser.value(host);
    else if (!envHost.isEmpty())
        settings.host = envHost;
    if (parser.isSet(caFile))
        settings.caFile = parser.value(caFile);
    else if (!envCa.isEmpty())
        settings.caFile = envCa;
    // Only a clear "off" turns them off: a stray value keeps the default.
    static const QStringList offValues{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                       QStringLiteral("off")};
    // The switches only ever turn a setting off. " OFF " in the variable counts as off after
    // trimming and ignoring case, while "1" leaves the setting as the caller passed it.
    if (parser.isSet(noNotifications)
        || offValues.contains(qEnvironmentVariable("MURVO_NOTIFICATIONS").trimmed(), Qt::CaseInsensitive))
        settings.notifications = false;
    if (parser.isSet(noSpellCheck)
        || offValues.contains(qEnvironmentVariable("MURVO_SPELLCHECK").trimmed(), Qt::CaseInsensitive))
        settings.spellCheck = false;
    if (parser.isSet(noTray) || offValues.contains(qEnvironmentVariable("MURVO_TRAY").trimmed(), Qt::CaseInsensitive))
        settings.tray = false;

    // Unlike the switches, a malformed value here stops the program. The variable is read only
    // when the option is absent: with --watch-interval 30, a MURVO_WATCH_INTERVAL of "abc" does no
    // harm. A variable of nothing but spaces counts as unset, but an option of nothing but spaces
    // is an error.
    const QString envWatch = qEnvironmentVariable("MURVO_WATCH_INTERVAL").trimmed();
    if (parser.isSet(watchInterval) || !envWatch.isEmpty()) {
        const QString given = parser.isSet(watchInterval) ? parser.value(watchInterval).trimmed() : envWatch;
        const std::optional<std::chrono::milliseconds> interval = watchIntervalOf(given);
        if (!interval) {
            err << "murvo: the watch interval is a number of seconds from 0 to 86400, not \"" << given << "\"\n";
            // The host, certificate file and switches may already have been changed by now, so
            // settings are not to be used after an exit code.
            return {2};
        }
        settings.watchInterval = *interval;
    }

    // Trimming is for this test alone; the stored host keeps any spaces around it.
    if (settings.host.trimmed().isEmpty()) {
        err << "murvo: the service host must not be empty\n";
        return {2};
    }
    return {};
}
