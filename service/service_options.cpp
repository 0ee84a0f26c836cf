/*
 * Turns the command line into a ServiceOptions, or into a Usage text to print instead of starting.
 * parse() declares the options, lets QCommandLineParser split the arguments and then copies the
 * values over the struct's defaults, so a number that was not given keeps the default of its
 * field. The first problem found is the one reported, as a Usage with error set; --help gives one
 * without it. Rules that join several options come last, since they read fields filled in before.
 */
#include "service_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <limits>
#include <optional>
#include <type_traits>

namespace {

// "127.0.0.1:8443", "localhost:0", "[::1]:8443".
bool parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    // The last colon is the one before the port, as an IPv6 address has colons of its own:
    // "[::1]:8443" splits into "[::1]" and "8443". No colon, or one at the very start, is refused,
    // so a host part is there from here on.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    // QHostAddress reads IPv6 without brackets, so "[::1]" becomes "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // An empty or non-numeric port, as in "localhost:", clears ok. The range is tested while the
    // number is still a uint, because the cast to quint16 would quietly turn 65537 into 1.
    const uint number = text.mid(colon + 1).toUInt(&ok);
    if (!ok || number > 65535)
        return false;
    // setAddress() reads numeric addresses and looks up no names, so this one name is translated
    // by hand, to the IPv4 loopback address 127.0.0.1.
    if (host == QLatin1String("localhost"))
        *address = QHostAddress::LocalHost;
    else if (!address->setAddress(host))
        return false;
    *port = quint16(number);
    return true;
}

} // namespace

QString ServiceOptions::defaultDataDir()
{
    // Qt returns an empty string when it cannot determine the location; the home directory then
    // takes its place.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base.isEmpty() ? QDir::homePath() : base).filePath(QStringLiteral("murvo-service"));
}

std::variant<ServiceOptions, ServiceOptions::Usage> ServiceOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The local Murvo chat service: HTTPS with its own certificate authority."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Address and port to serve on; port 0 picks a free one (default 127.0.0.1:8443)."),
        QStringLiteral("ADDR:PORT"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder for the database and TLS files."),
                                  QStringLiteral("DIR"), defaultDataDir());
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Fill an empty database with demo data."));
    const QCommandLineOption tokenLifetime(
        QStringLiteral("token-lifetime"),
        QStringLiteral("Seconds a sign-in stays valid (default 30 days)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password"),
        QStringLiteral("Password of every demo user (default murvo-demo)."),
        QStringLiteral("PASSWORD"));
    const QCommandLineOption demoChatInterval(
        QStringLiteral("demo-chat-interval"),
        QStringLiteral("With --demo, two demo friends post a line, one in a thread and one in a channel, every SECONDS to twice that (default 10)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption stallTimeout(
        QStringLiteral("stall-timeout-ms"),
        QStringLiteral("Milliseconds a client gets for its TLS handshake, for each request from its first byte to its last, and for reading an answer (default 15000)."),
        QStringLiteral("MS"));
    const QCommandLineOption passwordQueue(
        QStringLiteral("password-queue"),
        QStringLiteral("Sign-ins and registrations whose password may wait for hashing at once; more are refused with 503 (default 32)."),
        QStringLiteral("N"));
    const QCommandLineOption postEvery(
        QStringLiteral("post-every-ms"),
        QStringLiteral("For soak runs: every MS milliseconds --post-as posts a numbered line into --post-channel and --post-thread."),
        QStringLiteral("MS"));
    const QCommandLineOption postAs(QStringLiteral("post-as"),
                                    QStringLiteral("The user who posts with --post-every-ms."),
                                    QStringLiteral("USERNAME"));
    const QCommandLineOption postChannel(QStringLiteral("post-channel"),
                                         QStringLiteral("The channel --post-every-ms posts into."),
                                         QStringLiteral("ID"));
    const QCommandLineOption postThread(QStringLiteral("post-thread"),
                                        QStringLiteral("The direct-message thread --post-every-ms posts into."),
                                        QStringLiteral("ID"));
    // An option must be in this list to be known to the parser; one declared above but left out
    // here would be rejected as unknown.
    parser.addOptions({listen, data, demo, tokenLifetime, demoPassword, demoChatInterval,
                       stallTimeout, passwordQueue, postEvery, postAs, postChannel, postThread});

    // Unlike process(), parse() neither prints nor exits, so errors and --help are turned into a
    // Usage by hand. The first argument is taken to be the program's name and skipped. An unknown
    // option next to --help counts as an error, because this test comes first.
    if (!parser.parse(arguments))
        return Usage{parser.errorText() + u'\n' + parser.helpText(), true};
    if (parser.isSet(help))
        return Usage{parser.helpText(), false};
    if (!parser.positionalArguments().isEmpty())
        return Usage{QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first(),
                     true};

    ServiceOptions options;
    if (parser.isSet(listen) && !parseListen(parser.value(listen), &options.address, &options.port))
        return Usage{QStringLiteral("--listen wants ADDR:PORT, e.g. 127.0.0.1:8443"), true};
    // Needs no isSet(): the option was declared with defaultDataDir() as its default, which
    // value() returns when --data is absent.
    options.dataDir = parser.value(data);
    options.demo = parser.isSet(demo);
    if (parser.isSet(demoPassword))
        options.demoPassword = parser.value(demoPassword);
    // A whole-number option read into its field when given; the line saying what it wants when
    // it is not a number within [min, max].
    std::optional<QString> refused;
    // Once refused is set, later calls return at once, so the first complaint is kept. The range
    // is tested on the qint64 before the cast, so min and max must fit the field's own type. For
    // example, "--demo-chat-interval 0" converts well but lies below 1: the field keeps its 10 and
    // the text in wants is stored.
    const auto readInteger = [&](const QCommandLineOption &option, qint64 min, qint64 max, auto &field,
                                 const char *wants) {
        if (refused || !parser.isSet(option))
            return;
        bool ok = false;
        const qint64 number = parser.value(option).toLongLong(&ok);
        if (ok && number >= min && number <= max)
            field = static_cast<std::remove_reference_t<decltype(field)>>(number);
        else
            refused = QString::fromLatin1(wants);
    };
    readInteger(demoChatInterval, 1, 86400, options.demoChatIntervalSeconds,
                "--demo-chat-interval wants seconds between 1 and 86400");
    readInteger(tokenLifetime, 1, std::numeric_limits<qint64>::max(), options.tokenLifetimeSeconds,
                "--token-lifetime wants a positive number of seconds");
    readInteger(stallTimeout, 100, 3600 * 1000, options.stallTimeoutMs,
                "--stall-timeout-ms wants milliseconds between 100 and 3600000");
    readInteger(passwordQueue, 1, 10000, options.passwordQueue,
                "--password-queue wants a number between 1 and 10000");
    // With a minimum of 10, the field's default of 0 cannot be typed in, so a value above 0 below
    // means that the option was given and accepted.
    readInteger(postEvery, 10, 86400 * 1000, options.postEveryMs,
                "--post-every-ms wants milliseconds between 10 and 86400000");
    // Ids are taken from 1 up, because 0 in this field and the next stands for no place to post
    // into.
    readInteger(postChannel, 1, std::numeric_limits<qint64>::max(), options.postChannel,
                "--post-channel wants a channel id");
    readInteger(postThread, 1, std::numeric_limits<qint64>::max(), options.postThread,
                "--post-thread wants a thread id");
    options.postAs = parser.value(postAs);
    // An absent --post-as and an empty one look alike here, and both are refused. Without
    // --post-every-ms the name is not checked at all.
    if (!refused && options.postEveryMs > 0 && options.postAs.isEmpty())
        refused = QStringLiteral("--post-every-ms wants --post-as");
    // Lines nobody typed belong in a run on this machine, never on a service others reach.
    if (!refused && options.postEveryMs > 0 && !options.address.isLoopback())
        refused = QStringLiteral("--post-every-ms serves only on a loopback address");
    if (refused)
        return Usage{*refused, true};
    return options;
}
