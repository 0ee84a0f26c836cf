#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <variant>

// How the service was asked to run, from its command line.
struct ServiceOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8443; // 0: any free port, printed once listening
    QString dataDir;
    bool demo = false;
    QString demoPassword = QStringLiteral("murvo-demo"); // every demo user's, printed at start
    int demoChatIntervalSeconds = 10; // the chatty demo friend posts every 1-2x this long
    qint64 tokenLifetimeSeconds = 30 * 24 * 3600;
    // A client gets this long for its TLS handshake and each request, and for reading an answer.
    int stallTimeoutMs = 15000;
    // Password hashes and checks waiting or running at once; more are refused with 503. At a
    // quarter of a second each, the last of them waits about 8 s on one worker.
    int passwordQueue = 32;
    // For soak runs: every postEveryMs (0: never) a numbered line from postAs into the channel
    // postChannel and the direct-message thread postThread (0: none).
    int postEveryMs = 0;
    QString postAs;
    qint64 postChannel = 0;
    qint64 postThread = 0;

    struct Usage
    {
        QString text;
        bool error; // false for --help
    };
    // Either the options or what to print instead of starting.
    static std::variant<ServiceOptions, Usage> parse(const QStringList &arguments);

    static QString defaultDataDir();
};
